// The GTK windows' own ways, beyond what every toolkit's windows do
// (tests/behaviour/): following the desktop's text resolution. Shown for
// real on the test display and driven with real input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "desktop_user.h"
#include "gtk_forms_fixture.h"
#include "picture_detail.h"

namespace velunara {
namespace {

using test_support::clickOn;
using test_support::clientHeight;
using test_support::clientWidth;
using test_support::differenceFromTitle;
using test_support::expectMatchesLayout;
using test_support::findWidget;
using test_support::gone;
using test_support::GtkFormsTest;
using test_support::kLauncher;
using test_support::kManual;
using test_support::placeOf;
using test_support::pressCloseBox;
using test_support::shown;
using test_support::shownWindow;
using test_support::showsPage;
using test_support::UserScript;

// Sets GTK's text resolution, as the desktop's text scaling does, and puts
// the one before back.
class TextResolution {
 public:
  // The current gtk-xft-dpi is read into saved_ before set() changes it, so the destructor can put
  // back what the desktop had. The value is kept as GTK stores it, in 1024ths of a dpi, so it is
  // written back unconverted.
  explicit TextResolution(int dpi) {
    g_object_get(gtk_settings_get_default(), "gtk-xft-dpi", &saved_, nullptr);
    set(dpi);
  }
  // Without copies, only one destructor restores the saved value.
  TextResolution(const TextResolution&) = delete;
  TextResolution& operator=(const TextResolution&) = delete;
  ~TextResolution() { g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", saved_, nullptr); }

  // Static, so a script step can move the resolution mid-test without touching saved_. For
  // example, 144 dpi is written as 147456. The object made at the test's start still restores the
  // value read when it was made.
  static void set(int dpi) {
    g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", dpi * 1024, nullptr);
  }

 private:
  int saved_ = 0;
};

// At a text resolution of 144 dpi the windows are half as large again, as
// their captions are, and they follow the desktop when it changes.
TEST_F(GtkFormsTest, WindowsFollowTheDesktopsTextResolution) {
  install.write("nowVersion.txt", "1.05");
  // The 3000-pixel-tall page is what the later step uses to check that page height does not
  // stretch the manual window.
  install.write("Manual/index.html",
                "<!doctype html><meta charset=utf-8><title>長いページ</title>"
                "<div style='height: 3000px'>長いページ</div>");
  // This is made before platform.run, so both windows first open at 144 dpi.
  const TextResolution resolution(144);
  // Laid out again, captions and all.
  const auto launcherAt = [](int dpi) {
    return [dpi] {
      GtkWindow* const window = shownWindow(kLauncher);
      const FormLayout& layout = launcherLayout();
      return clientWidth(window) == twipsToPixels(layout.clientWidth, dpi) &&
             std::ranges::all_of(layout.controls, [&](const ControlLayout& control) {
               return placeOf(findWidget(window, control.name)) == toPixels(control.rect, dpi);
             });
    };
  };
  // Checks the manual's width, height and its first control, the web view, all at `dpi`.
  const auto manualAt = [](int dpi) {
    return [dpi] {
      GtkWindow* const window = shownWindow(kManual);
      const FormLayout& layout = manualLayout();
      return window != nullptr && clientWidth(window) == twipsToPixels(layout.clientWidth, dpi) &&
             clientHeight(window) == twipsToPixels(layout.clientHeight, dpi) &&
             placeOf(findWidget(window, "webManual")) == toPixels(layout.controls[0].rect, dpi);
    };
  };
  // Each step's action ends by changing the resolution or clicking. The next step's condition then
  // waits for the result of that change.
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    GtkWindow* const window = shownWindow(kLauncher);
    expectMatchesLayout(window, launcherLayout(), 144);
    // These fixed numbers pin the 144 dpi result without going through twipsToPixels. A fault in
    // that conversion would otherwise appear on both sides of the comparison and go unnoticed.
    EXPECT_EQ(clientWidth(window), 620);
    EXPECT_EQ(clientHeight(window), 611);
    const std::pair<std::string_view, PixelRect> places[] = {{"Image1", {12, 12, 588, 444}},
                                                             {"cmdRun", {12, 480, 182, 50}},
                                                             {"cmdManual", {216, 480, 182, 50}},
                                                             {"cmdAbout", {420, 480, 182, 50}},
                                                             {"cmdQuit", {12, 552, 590, 50}}};
    for (const auto& [name, place] : places) {
      EXPECT_EQ(placeOf(launcherControl(name)), place) << name;
    }
    EXPECT_LT(differenceFromTitle(launcherControl("Image1"), platform.pictures().title.frame(320)),
              4.0)
        << "the title picture fills its control smoothly";
    // Changed inside the action, so the next condition, launcherAt(96), waits for the launcher to
    // follow.
    TextResolution::set(96);
  });
  script.then("it follows the desktop to 96 dpi", launcherAt(96), [&] {
    expectMatchesLayout(shownWindow(kLauncher), launcherLayout());
    TextResolution::set(144);
  });
  script.then("and back to 144 dpi", launcherAt(144), [&] {
    expectMatchesLayout(shownWindow(kLauncher), launcherLayout(), 144);
    // Opens the manual window, whose caption is kManual.
    clickOn(launcherControl("cmdManual"));
  });
  script.then("the manual shows", shown(kManual), [&] {
    GtkWindow* const manual = shownWindow(kManual);
    expectMatchesLayout(manual, manualLayout(), 144);
    // At 144 dpi the manual is 1143 x 810 pixels.
    EXPECT_EQ(clientWidth(manual), 1143);
    EXPECT_EQ(clientHeight(manual), 810);
    TextResolution::set(96);
  });
  // A long page's height must not stretch the manual as it grows again.
  script.then(
      "the open manual follows the desktop to 96 dpi",
      [&] { return manualAt(96)() && showsPage(install, "index.html")(); },
      [] { TextResolution::set(144); });
  // manualAt compares with ==, so a height grown by the page would fail here.
  script.then("and back to 144 dpi, exactly", manualAt(144),
              [] { pressCloseBox(shownWindow(kManual)); });
  script.then("the manual closes", gone(kManual), [] { pressCloseBox(shownWindow(kLauncher)); });
  // script.finished() then confirms every step ran before run() returned.
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
}

// A picture as the detail measure takes it.
test_support::RgbPicture rgbOf(GdkPixbuf* picture) {
  // Rows are found through the rowstride, since rows may be padded. Only the first three channels
  // of each pixel are copied, so an alpha channel is dropped. The cast keeps y times rowstride
  // from overflowing int.
  test_support::RgbPicture rgb{gdk_pixbuf_get_width(picture), gdk_pixbuf_get_height(picture), {}};
  for (int y = 0; y < rgb.height; ++y) {
    const guint8* pixel = gdk_pixbuf_read_pixels(picture) +
                          static_cast<std::ptrdiff_t>(y) * gdk_pixbuf_get_rowstride(picture);
    for (int x = 0; x < rgb.width; ++x, pixel += gdk_pixbuf_get_n_channels(picture)) {
      rgb.rgb.insert(rgb.rgb.end(), pixel, pixel + 3);
    }
  }
  return rgb;
}

// At high resolutions the title picture is as crisp as the buttons: drawn
// from a frame that covers the picture area, it shows more detail than the
// 320 x 240 picture stretched up to the area could.
TEST_F(GtkFormsTest, TitlePictureShowsMoreThanItsDesignedSizeAtHighResolutions) {
  install.write("nowVersion.txt", "1.05");
  // Starts at 96 dpi; each step's action moves to the next entry in resolutions.
  const TextResolution resolution(96);
  const auto launcherAt = [](int dpi) {
    return [dpi] {
      GtkWindow* const window = shownWindow(kLauncher);
      return window != nullptr &&
             clientWidth(window) == twipsToPixels(launcherLayout().clientWidth, dpi);
    };
  };
  const int resolutions[] = {96, 144, 192};
  UserScript script;
  for (std::size_t at = 0; at < std::size(resolutions); ++at) {
    const int dpi = resolutions[at];
    script.then(
        "the launcher shows at " + std::to_string(dpi) + " dpi", launcherAt(dpi), [&, at, dpi] {
          GdkPixbuf* const drawn = test_support::drawnPicture(launcherControl("Image1"));
          // The baseline: the 320-wide frame stretched bilinearly to the drawn size, as a picture
          // that only scales up would look.
          GdkPixbuf* const stretched = gdk_pixbuf_scale_simple(
              platform.pictures().title.frame(320), gdk_pixbuf_get_width(drawn),
              gdk_pixbuf_get_height(drawn), GDK_INTERP_BILINEAR);
          // Both pictures go through the same measure with the same 320 x 240 reference, so their
          // results compare directly.
          const double detail = test_support::detailBeyond(rgbOf(drawn), 320, 240);
          const double stretchedDetail = test_support::detailBeyond(rgbOf(stretched), 320, 240);
          std::printf(
              "title picture at %d dpi, %d x %d: detail %.2f, stretched from 320 x 240 %.2f\n", dpi,
              gdk_pixbuf_get_width(drawn), gdk_pixbuf_get_height(drawn), detail, stretchedDetail);
          RecordProperty("detail_at_" + std::to_string(dpi), std::to_string(detail));
          // Only above the standard resolution must the drawn picture beat the stretched one by
          // more than half again.
          if (dpi > kStandardDpi) {
            EXPECT_GT(detail, 1.5 * stretchedDetail) << dpi << " dpi";
          }
          g_object_unref(stretched);
          // drawnPicture returns a new reference, so both pictures are released here.
          g_object_unref(drawn);
          // Every step but the last moves on to the next resolution; the last step closes the
          // launcher instead.
          if (at + 1 < std::size(resolutions)) {
            TextResolution::set(resolutions[at + 1]);
          } else {
            pressCloseBox(shownWindow(kLauncher));
          }
        });
  }
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
}

}  // namespace
}  // namespace velunara

int main(int argc, char** argv) {
  // The preparation can end the run itself, and its exit code is returned as is.
  if (const auto ended = velunara::test_support::prepareTestRun(argc, argv)) return *ended;
  // The process becomes a Wayland client only when nothing it needs for Wayland is missing.
  if (velunara::test_support::onWayland() && velunara::test_support::waylandMissing().empty()) {
    velunara::test_support::becomeWaylandClient();
  }
  // Listing the tests needs no display.
  if (!GTEST_FLAG_GET(list_tests) && !gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "these tests need a display (DISPLAY, or weston's on Wayland)\n");
    return EXIT_FAILURE;
  }
  return RUN_ALL_TESTS();
}
