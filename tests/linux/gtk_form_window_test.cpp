// The launcher window, the message boxes and the manual window on GTK 3,
// shown for real on the test display and driven with real input.

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <algorithm>

#include "desktop_user.h"
#include "gtk_forms_fixture.h"
#include "huge_versions.h"
#include "message_dialog.h"
#include "pixels.h"
#include "program_state.h"

namespace velunara {
namespace {

using test_support::buttonLabels;
using test_support::clickOn;
using test_support::dismiss;
using test_support::findWidget;
using test_support::focusWindow;
using test_support::gone;
using test_support::GtkFormsTest;
using test_support::HugeVersion;
using test_support::hugeVersions;
using test_support::kLauncher;
using test_support::kManual;
using test_support::manualView;
using test_support::messageIcon;
using test_support::messageText;
using test_support::pressCloseBox;
using test_support::pressKey;
using test_support::shown;
using test_support::shownWindow;
using test_support::showsPage;
using test_support::TempFolder;
using test_support::UserScript;

int clientWidth(GtkWindow* window) {
  return gdk_window_get_width(gtk_widget_get_window(GTK_WIDGET(window)));
}
int clientHeight(GtkWindow* window) {
  return gdk_window_get_height(gtk_widget_get_window(GTK_WIDGET(window)));
}

PixelRect placeOf(GtkWidget* widget) {
  GtkAllocation place{};
  gtk_widget_get_allocation(widget, &place);
  return {place.x, place.y, place.width, place.height};
}

constexpr long kMoveAndClose = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;

// Size, border, icon and controls of a window against its layout at `dpi`.
void expectMatchesLayout(GtkWindow* window, const FormLayout& layout, int dpi = kStandardDpi) {
  EXPECT_EQ(gtk_window_get_title(window), layout.caption);
  EXPECT_FALSE(gtk_window_get_resizable(window));
  EXPECT_EQ(test_support::offeredFunctions(window), kMoveAndClose)
      << "no minimize, maximize or resize";
  EXPECT_EQ(clientWidth(window), twipsToPixels(layout.clientWidth, dpi));
  EXPECT_EQ(clientHeight(window), twipsToPixels(layout.clientHeight, dpi));
  GdkPixbuf* const icon = gtk_window_get_icon(window);
  if (layout.hasIcon) {
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 64);
    EXPECT_EQ(gdk_pixbuf_get_height(icon), 64);
  } else {
    EXPECT_EQ(icon, nullptr);
  }
  EXPECT_EQ(gtk_window_get_default_widget(window), nullptr) << "no default button";
  for (const ControlLayout& control : layout.controls) {
    GtkWidget* const widget = findWidget(window, control.name);
    ASSERT_NE(widget, nullptr) << control.name;
    EXPECT_EQ(placeOf(widget), toPixels(control.rect, dpi)) << control.name;
    if (control.kind == ControlKind::PushButton) {
      EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(widget)), control.caption);
      // The whole caption shows: none of it is cut off.
      GtkWidget* const label = gtk_bin_get_child(GTK_BIN(widget));
      int natural = 0;
      gtk_widget_get_preferred_width(label, nullptr, &natural);
      EXPECT_GE(gtk_widget_get_allocated_width(label), natural) << control.name;
    }
    EXPECT_EQ(control.kind == ControlKind::Browser, WEBKIT_IS_WEB_VIEW(widget)) << control.name;
  }
}

// How far, on average per colour channel, the picture control as drawn is
// from the title picture scaled to the control's size, each axis on its own.
double differenceFromTitle(GtkWidget* picture, GdkPixbuf* title) {
  const int width = gtk_widget_get_allocated_width(picture);
  const int height = gtk_widget_get_allocated_height(picture);
  cairo_surface_t* const surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* const cairo = cairo_create(surface);
  gtk_widget_draw(picture, cairo);
  cairo_destroy(cairo);
  GdkPixbuf* const drawn = gdk_pixbuf_get_from_surface(surface, 0, 0, width, height);
  cairo_surface_destroy(surface);
  GdkPixbuf* const expected = gdk_pixbuf_scale_simple(title, width, height, GDK_INTERP_BILINEAR);
  const double difference = test_support::meanChannelDifference(drawn, expected, 3);
  g_object_unref(drawn);
  g_object_unref(expected);
  return difference;
}

TEST_F(GtkFormsTest, LauncherWindowFollowsItsLayout) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    GtkWindow* const window = shownWindow(kLauncher);
    expectMatchesLayout(window, launcherLayout());
    ASSERT_TRUE(platform.pictures().title);
    EXPECT_LT(differenceFromTitle(launcherControl("Image1"), platform.pictures().title.get()), 4.0)
        << "the title picture fills its control";
    // What AT-SPI gives screen readers: a picture named after the game.
    AtkObject* const picture = gtk_widget_get_accessible(launcherControl("Image1"));
    EXPECT_STREQ(atk_object_get_name(picture), "Velunara");
    EXPECT_EQ(atk_object_get_role(picture), ATK_ROLE_IMAGE);
    EXPECT_EQ(focusName(kLauncher), "cmdRun");
    EXPECT_EQ(platform.messageTitles.size(), 0U);
    pressCloseBox(window);
  });
  EXPECT_EQ(platform.run(launcherForm), EXIT_SUCCESS);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.ended, 0) << "the close box closes the window; nothing else runs";
}

// Sets GTK's text resolution, as the desktop's text scaling does, and puts
// the one before back.
class TextResolution {
 public:
  explicit TextResolution(int dpi) {
    g_object_get(gtk_settings_get_default(), "gtk-xft-dpi", &saved_, nullptr);
    set(dpi);
  }
  TextResolution(const TextResolution&) = delete;
  TextResolution& operator=(const TextResolution&) = delete;
  ~TextResolution() { g_object_set(gtk_settings_get_default(), "gtk-xft-dpi", saved_, nullptr); }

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
  install.write("Manual/index.html",
                "<!doctype html><meta charset=utf-8><title>長いページ</title>"
                "<div style='height: 3000px'>長いページ</div>");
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
  const auto manualAt = [](int dpi) {
    return [dpi] {
      GtkWindow* const window = shownWindow(kManual);
      const FormLayout& layout = manualLayout();
      return window != nullptr && clientWidth(window) == twipsToPixels(layout.clientWidth, dpi) &&
             clientHeight(window) == twipsToPixels(layout.clientHeight, dpi) &&
             placeOf(findWidget(window, "webManual")) == toPixels(layout.controls[0].rect, dpi);
    };
  };
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    GtkWindow* const window = shownWindow(kLauncher);
    expectMatchesLayout(window, launcherLayout(), 144);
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
    EXPECT_LT(differenceFromTitle(launcherControl("Image1"), platform.pictures().title.get()), 4.0)
        << "the title picture fills its control smoothly";
    TextResolution::set(96);
  });
  script.then("it follows the desktop to 96 dpi", launcherAt(96), [&] {
    expectMatchesLayout(shownWindow(kLauncher), launcherLayout());
    TextResolution::set(144);
  });
  script.then("and back to 144 dpi", launcherAt(144), [&] {
    expectMatchesLayout(shownWindow(kLauncher), launcherLayout(), 144);
    clickOn(launcherControl("cmdManual"));
  });
  script.then("the manual shows", shown(kManual), [&] {
    GtkWindow* const manual = shownWindow(kManual);
    expectMatchesLayout(manual, manualLayout(), 144);
    EXPECT_EQ(clientWidth(manual), 1143);
    EXPECT_EQ(clientHeight(manual), 810);
    TextResolution::set(96);
  });
  // A long page's height must not stretch the manual as it grows again.
  script.then(
      "the open manual follows the desktop to 96 dpi",
      [&] { return manualAt(96)() && showsPage(install, "index.html")(); },
      [] { TextResolution::set(144); });
  script.then("and back to 144 dpi, exactly", manualAt(144),
              [] { pressCloseBox(shownWindow(kManual)); });
  script.then("the manual closes", gone(kManual), [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
}

TEST_F(GtkFormsTest, TabFollowsTheTabOrderAndEnterOrSpacePressTheFocusedButton) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] { focusWindow(shownWindow(kLauncher)); });
  for (const char* next : {"cmdManual", "cmdAbout", "cmdQuit", "cmdRun", "cmdManual", "cmdAbout"}) {
    script.then("Tab", [] { pressKey("Tab"); })
        .then(
            std::string("focus on ") + next, [this, next] { return focusName(kLauncher) == next; },
            [] {});
  }
  script.then("Space on About", [] { pressKey("space"); })
      .then("About shows", shown("このゲームは"), [] { pressKey("Return"); })
      .then("About is dismissed", gone("このゲームは"), [] { pressKey("Tab"); })
      .then(
          "focus on Quit", [this] { return focusName(kLauncher) == "cmdQuit"; },
          [] { pressKey("Return"); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messageTitles, std::vector<std::string>{"このゲームは"});
  EXPECT_EQ(platform.ended, 1) << "Quit ends the program";
}

TEST_F(GtkFormsTest, EnterAtFirstShowStartsTheGame) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    focusWindow(shownWindow(kLauncher));
    pressKey("Return");
  });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.started,
            std::vector{installFolderPath(install.utf8(), kGameExecutable, kPosixSeparator)});
  EXPECT_EQ(platform.ended, 1);
}

TEST_F(GtkFormsTest, MessageBoxesShowTitleLinesIconAndOneButton) {
  struct Case {
    MessageStyle style;
    std::string_view icon;
  };
  for (const Case& c : {Case{MessageStyle::Stop, "dialog-error"},
                        Case{MessageStyle::Information, "dialog-information"}}) {
    UserScript script;
    script.then("the message shows", shown("題名"), [&] {
      GtkWindow* const dialog = shownWindow("題名");
      EXPECT_EQ(messageText(dialog), "一行目\n二行目 \n\n四行目");
      EXPECT_EQ(messageIcon(dialog), c.icon);
      EXPECT_EQ(buttonLabels(dialog), std::vector<std::string>{"_OK"});
      EXPECT_TRUE(gtk_window_get_modal(dialog));
      EXPECT_EQ(gtk_window_get_transient_for(dialog), nullptr) << "no launcher window yet";
      dismiss(dialog);
    });
    platform.showMessage("一行目\r\n二行目 \r\n\r\n四行目", c.style, "題名");
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(shownWindow("題名"), nullptr);
  }
}

bool inside(const GdkRectangle& part, const GdkRectangle& whole) {
  return part.x >= whole.x && part.y >= whole.y && part.x + part.width <= whole.x + whole.width &&
         part.y + part.height <= whole.y + whole.height;
}

std::string describe(const GdkRectangle& rect) {
  return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) +
         "x" + std::to_string(rect.height);
}

// The box, frame and all, and each of its buttons lie on its monitor.
void expectOnScreen(GtkWindow* box) {
  GdkWindow* const frame = gtk_widget_get_window(GTK_WIDGET(box));
  GdkRectangle screen{};
  gdk_monitor_get_geometry(
      gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(box)), frame), &screen);
  GdkRectangle extents{};
  gdk_window_get_frame_extents(frame, &extents);
  EXPECT_TRUE(inside(extents, screen)) << "the box at " << describe(extents);
  for (GtkButton* button : test_support::shownButtons(box)) {
    GdkRectangle place{};
    gtk_widget_get_allocation(GTK_WIDGET(button), &place);
    gtk_widget_translate_coordinates(GTK_WIDGET(button), GTK_WIDGET(box), 0, 0, &place.x, &place.y);
    int left = 0;
    int top = 0;
    gdk_window_get_origin(frame, &left, &top);
    place.x += left;
    place.y += top;
    EXPECT_TRUE(inside(place, screen)) << "its button at " << describe(place);
  }
}

// A version item at the reader's limit, of digits or of combining marks on
// one letter: the About box opens at once and lies on the screen, its
// button too.
TEST_F(GtkFormsTest, AboutBoxOfAHugeVersionOpensAtOnceAndFitsOnTheScreen) {
  for (const HugeVersion& c : hugeVersions()) {
    install.write("nowVersion.txt", c.text);
    launcher.startUp();
    ASSERT_EQ(launcher.state().gameVersion, c.text) << c.what;
    UserScript script;
    const gint64 asked = g_get_monotonic_time();
    script.then("About shows", shown("このゲームは"), [&] {
      const double seconds = static_cast<double>(g_get_monotonic_time() - asked) / G_USEC_PER_SEC;
      EXPECT_LT(seconds, 5.0) << c.what << ": a box takes a fraction of a second";
      GtkWindow* const box = shownWindow("このゲームは");
      expectOnScreen(box);
      EXPECT_TRUE(messageText(box).starts_with("Velunara\nただいまのバージョンは")) << c.what;
      dismiss(box);
    });
    launcher.about();
    EXPECT_TRUE(script.finished()) << c.what;
  }
}

TEST_F(GtkFormsTest, MissingVersionFileIsReportedBeforeTheWindowShows) {
  UserScript script;
  script.then("the error shows", shown("ダメっすよ！"), [&] {
    EXPECT_EQ(shownWindow(kLauncher), nullptr);
    EXPECT_EQ(messageText(shownWindow("ダメっすよ！")),
              "バージョン指定ファイル(nowVersion.txt)がありません！");
    dismiss(shownWindow("ダメっすよ！"));
  });
  script.then("the launcher shows", shown(kLauncher), [&] {
    EXPECT_EQ(focusName(kLauncher), "cmdRun");
    pressCloseBox(shownWindow(kLauncher));
  });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(launcher.state().gameVersion, "???");
}

// A two-page manual: the start page links to the second.
void writeManual(const TempFolder& install) {
  install.write("Manual/index.html",
                "<!doctype html><meta charset=utf-8><title>目次</title>"
                "<a id=to-controls href=controls.html>操作方法</a>");
  install.write("Manual/controls.html",
                "<!doctype html><meta charset=utf-8><title>操作方法</title>"
                "<a id=to-index href=index.html>戻る</a>");
}

// The manual window no longer covers the launcher's buttons.
bool movedAside() {
  int left = 0;
  int top = 0;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(shownWindow(kManual))), &left, &top);
  return left >= 450;
}

TEST_F(GtkFormsTest, ManualOpensModallyAtItsStartPageEveryTime) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  WebKitWebView* closedView = nullptr;
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { clickOn(launcherControl("cmdManual")); });
  script.then("the manual shows", shown(kManual), [&] {
    GtkWindow* const manual = shownWindow(kManual);
    expectMatchesLayout(manual, manualLayout());
    EXPECT_EQ(focusName(kManual), "webManual");
    EXPECT_TRUE(gtk_window_get_modal(manual));
    // With no window manager both windows open at the screen's corner; move
    // the manual aside so the launcher's buttons can be clicked.
    gtk_window_move(manual, 450, 0);
  });
  gint64 clicked = 0;
  script.then(
      "the start page loads",
      [&] { return showsPage(install, "index.html", "目次")() && movedAside(); },
      [&] {
        // The launcher window takes no input meanwhile.
        clickOn(launcherControl("cmdAbout"));
        clicked = g_get_monotonic_time();
      });
  script.then(
      "a moment passes", [&] { return g_get_monotonic_time() - clicked > G_USEC_PER_SEC / 2; },
      [&] {
        EXPECT_EQ(shownWindow("このゲームは"), nullptr);
        webkit_web_view_evaluate_javascript(manualView(),
                                            "document.getElementById('to-controls').click()", -1,
                                            nullptr, nullptr, nullptr, nullptr, nullptr);
      });
  script.then("the link is followed", showsPage(install, "controls.html", "操作方法"), [&] {
    // Closing destroys the window and its browser, not only hides them.
    g_object_add_weak_pointer(G_OBJECT(manualView()), reinterpret_cast<gpointer*>(&closedView));
    pressCloseBox(shownWindow(kManual));
  });
  for (int again = 0; again < 3; ++again) {
    script.then("the manual closes", gone(kManual), [&] { clickOn(launcherControl("cmdManual")); });
    script.then("it opens at the start page again", showsPage(install, "index.html", "目次"), [&] {
      EXPECT_EQ(closedView, nullptr) << "the earlier browser is gone";
      pressCloseBox(shownWindow(kManual));
    });
  }
  script.then("the manual closes", gone(kManual), [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messageTitles.size(), 0U);
}

TEST_F(GtkFormsTest, ManualWithoutItsFolderStillOpensAndCloses) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { clickOn(launcherControl("cmdManual")); });
  // WebKit keeps the address of a page it could not load.
  script.then("the manual has tried its start page", showsPage(install, "index.html"),
              [] { pressCloseBox(shownWindow(kManual)); });
  script.then("the manual closes", gone(kManual), [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messageTitles.size(), 0U) << "no message from the launcher";
}

}  // namespace
}  // namespace velunara

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display.
  if (!GTEST_FLAG_GET(list_tests) && !gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "these tests need an X display (DISPLAY)\n");
    return EXIT_FAILURE;
  }
  return RUN_ALL_TESTS();
}
