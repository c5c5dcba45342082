// The window tables and the forms' handlers, without any toolkit: layouts
// turn into the pixels the windows must have, and each event reaches the
// right command.

#include "forms.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "on_screen_texts.h"
#include "recording_platform.h"

namespace velunara {
namespace {

using test_support::Message;
using test_support::RecordingPlatform;

const ControlLayout& controlOf(const FormLayout& form, ControlId id) {
  for (const ControlLayout& control : form.controls) {
    if (control.id == id) return control;
  }
  throw std::out_of_range("no such control");
}

TEST(FormLayout, GivesThePixelsOfBothWindowsAt96Dpi) {
  struct Case {
    const FormLayout& form;
    ControlId id;
    PixelRect pixels;
  };
  const Case cases[] = {
      {launcherLayout(), ControlId::TitlePicture, {8, 8, 392, 296}},
      {launcherLayout(), ControlId::StartGame, {8, 320, 121, 33}},
      {launcherLayout(), ControlId::Manual, {144, 320, 121, 33}},
      {launcherLayout(), ControlId::About, {280, 320, 121, 33}},
      {launcherLayout(), ControlId::Quit, {8, 368, 393, 33}},
      {manualLayout(), ControlId::ManualBrowser, {8, 8, 745, 521}},
  };
  for (const Case& c : cases) {
    const ControlLayout& control = controlOf(c.form, c.id);
    EXPECT_EQ(toPixels(control.rect, kStandardDpi), c.pixels) << control.name;
  }
  EXPECT_EQ(twipsToPixels(launcherLayout().clientWidth, kStandardDpi), 413);
  EXPECT_EQ(twipsToPixels(launcherLayout().clientHeight, kStandardDpi), 407);
  EXPECT_EQ(twipsToPixels(manualLayout().clientWidth, kStandardDpi), 762);
  EXPECT_EQ(twipsToPixels(manualLayout().clientHeight, kStandardDpi), 540);
}

TEST(FormLayout, ScalesToOtherDpisToTheNearestPixel) {
  struct Case {
    int twips;
    int dpi;
    int pixels;
  };
  for (const Case& c : {Case{6195, 144, 620},  // 619.5 rounds up
                        Case{6105, 144, 611},  // 610.5
                        Case{495, 120, 41},    // 41.25
                        Case{1815, 192, 242}, Case{0, 144, 0}, Case{7, 96, 0}, Case{8, 96, 1}}) {
    EXPECT_EQ(twipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
  }
}

// What a desktop says its text resolution is, as the windows are laid out
// at it: whole dots per inch, within sane bounds.
TEST(FormLayout, TakesAUsableResolutionFromWhateverTheDesktopSays) {
  const std::pair<double, int> cases[] = {
      {96, 96},
      {143.6, 144},
      {120.5, 121},
      {10, kLeastDpi},
      {480, 480},
      {1e7, kMostDpi},
      {std::numeric_limits<double>::infinity(), kMostDpi},
      {0, kStandardDpi},
      {-1, kStandardDpi},  // GDK's "not set"
      {std::numeric_limits<double>::quiet_NaN(), kStandardDpi},
  };
  for (const auto& [resolution, dpi] : cases) EXPECT_EQ(usableDpi(resolution), dpi) << resolution;
  EXPECT_EQ(twipsToPixels(launcherLayout().clientWidth, kMostDpi), 2065);
}

TEST(FormLayout, NamesCaptionsAndTabOrderAreThoseOfTheWindows) {
  const FormLayout& launcher = launcherLayout();
  EXPECT_EQ(launcher.caption, texts::kGameName);
  EXPECT_TRUE(launcher.hasIcon);
  std::vector<std::string_view> tabOrder(4);
  for (const ControlLayout& control : launcher.controls) {
    if (control.tabIndex)
      tabOrder.at(static_cast<std::size_t>(*control.tabIndex)) = control.caption;
  }
  EXPECT_EQ(tabOrder,
            (std::vector<std::string_view>{texts::kStartGameCaption, texts::kManualCaption,
                                           texts::kAboutCaption, texts::kQuitCaption}));
  EXPECT_FALSE(controlOf(launcher, ControlId::TitlePicture).tabIndex)
      << "the picture takes no focus";
  EXPECT_EQ(controlOf(launcher, ControlId::TitlePicture).accessibleName, texts::kGameName)
      << "screen readers call the title picture by the game's name";

  const FormLayout& manual = manualLayout();
  EXPECT_EQ(manual.caption, texts::kManualCaption);
  EXPECT_FALSE(manual.hasIcon);
  EXPECT_EQ(controlOf(manual, ControlId::ManualBrowser).kind, ControlKind::Browser);
}

// Tab visits the controls with a tab index by it, then the rest.
TEST(ControlsInTabOrder, FollowsTheTabIndexThenTheLayout) {
  std::vector<ControlId> order;
  for (const ControlLayout* control : controlsInTabOrder(launcherLayout())) {
    order.push_back(control->id);
  }
  EXPECT_EQ(order, (std::vector{ControlId::StartGame, ControlId::Manual, ControlId::About,
                                ControlId::Quit, ControlId::TitlePicture}));
}

// Window services that record what the forms ask of them.
class RecordingWindows final : public WindowServices {
 public:
  std::vector<std::string> modals;
  void showModal(Form& form) override { modals.emplace_back(form.layout().name); }
  int run(Form& /*mainForm*/) override { return 0; }
};

class RecordingBrowser final : public Browser, public FormControls {
 public:
  std::vector<std::string> locations;
  std::string instead;      // the last page to show where the location cannot be
  std::string unavailable;  // why the control could not be made, if it could not
  void navigate(const std::string& location, const std::string& insteadPage) override {
    locations.push_back(location);
    instead = insteadPage;
  }
  [[nodiscard]] std::string whyUnavailable() const override { return unavailable; }
  Browser& browser(ControlId id) override {
    EXPECT_EQ(id, ControlId::ManualBrowser);
    return *this;
  }
};

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.folder = "C:\\Games\\ベルナラ 1";
    platform.plainFiles.insert("C:\\Games\\ベルナラ 1\\nowVersion.txt");
    platform.items["C:\\Games\\ベルナラ 1\\nowVersion.txt"] = "1.05";
  }
  RecordingPlatform platform;
  RecordingWindows windows;
  RecordingBrowser controls;
  Launcher launcher{platform};
  std::chrono::steady_clock::time_point now;  // the manual's clock, moved by the test
  ManualForm manualForm{launcher, [this] { return now; }};
  LauncherForm launcherForm{launcher, windows, manualForm};
};

TEST_F(FormsTest, LauncherLoadRunsTheStartUp) {
  EXPECT_TRUE(launcherForm.load(controls));
  EXPECT_EQ(launcher.state().installFolder, "C:\\Games\\ベルナラ 1");
  EXPECT_EQ(launcher.state().gameVersion, "1.05");
  EXPECT_TRUE(controls.locations.empty());
}

// Without its install folder the launcher window does not show.
TEST_F(FormsTest, LauncherLoadWithoutAnInstallFolderClosesTheWindow) {
  platform.folder = "";
  EXPECT_FALSE(launcherForm.load(controls));
  EXPECT_EQ(platform.calls.back(), "endProgram");
}

TEST_F(FormsTest, EachButtonRunsItsCommand) {
  launcherForm.load(controls);
  platform.calls.clear();
  launcherForm.click(ControlId::About);
  launcherForm.click(ControlId::Manual);
  launcherForm.click(ControlId::StartGame);
  launcherForm.click(ControlId::Quit);
  launcherForm.click(ControlId::TitlePicture);  // not a button: nothing
  EXPECT_EQ(
      platform.calls,
      (std::vector<std::string>{
          "showMessage", "startProcess C:\\Games\\ベルナラ 1\\Game_VN1\\RPG_RT.exe MinimizedActive",
          "endProgram", "endProgram"}));
  EXPECT_EQ(platform.messages.at(0).title, texts::kAboutTitle);
  EXPECT_EQ(windows.modals, std::vector<std::string>{"frmManual"});
}

TEST_F(FormsTest, ManualLoadNavigatesToTheStartPageAsAPlainPath) {
  launcherForm.load(controls);
  EXPECT_TRUE(manualForm.load(controls));
  EXPECT_TRUE(manualForm.load(controls));  // each opening starts again at the start page
  EXPECT_EQ(controls.locations,
            std::vector<std::string>(2, "C:\\Games\\ベルナラ 1\\Manual\\index.html"));
}

// Where the start page cannot be shown, the window says so, and where it
// looked, in a page of its own; the path's characters are text, not markup.
TEST_F(FormsTest, ManualStartPageThatCannotBeShownIsSaidSoInAPage) {
  platform.folder = "C:\\Games\\<b>&amp;";
  launcherForm.load(controls);
  EXPECT_TRUE(manualForm.load(controls));
  const std::string& page = controls.instead;
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>")) << page;
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos) << page;
  EXPECT_NE(page.find(std::string(texts::kManualNotShown) + "<br>C:\\Games\\&lt;b&gt;&amp;amp;" +
                      "\\Manual\\index.html<br>" + std::string(texts::kStartPageUnreadable)),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
}

// No browser engine: the player is told why, and the window closes again
// without showing an empty page.
TEST_F(FormsTest, ManualWithoutABrowserSaysWhyAndDoesNotShow) {
  launcherForm.load(controls);
  platform.calls.clear();
  controls.unavailable = "エンジンがありません";
  EXPECT_FALSE(manualForm.load(controls));
  EXPECT_TRUE(controls.locations.empty());
  const Message expected{std::string(texts::kManualNotShown) + "\r\nエンジンがありません",
                         MessageStyle::Stop, std::string(texts::kErrorTitle)};
  EXPECT_EQ(platform.messages, std::vector<Message>{expected});
}

// Where each request of the manual's browser goes, by the one rule: its own
// pages show, even when a new window was asked for; web and mail addresses
// go to the desktop when the player asked, and are never shown; the rest
// is refused.
TEST_F(FormsTest, ManualBrowserShowsItsPagesAndHandsWebLinksToTheDesktop) {
  launcherForm.load(controls);
  platform.calls.clear();
  struct Case {
    std::string_view location;
    bool byPlayer;
    bool shown;
    std::string_view handedOver;  // what the desktop got, if anything
  };
  constexpr std::string_view kPage =
      "file:///C:/Games/%E3%83%99%E3%83%AB%E3%83%8A%E3%83%A9%201/Manual/2.html";
  const Case cases[] = {
      {kPage, true, true, ""},
      {"file:///C:/Games/%E3%83%99%E3%83%AB%E3%83%8A%E3%83%A9%201/Manual/2.html#top", true, true,
       ""},
      {"C:\\Games\\ベルナラ 1\\Manual\\index.html", false, true, ""},
      {"https://velunara.example/", true, false, "https://velunara.example/"},
      {"mailto:team@velunara.example", true, false, "mailto:team@velunara.example"},
      // A page's own doing (a script, a frame) does not reach the desktop.
      {"https://velunara.example/ad", false, false, ""},
      {"file:///C:/Windows/System32/calc.exe", true, false, ""},
      // The page's own script links and empty frames run or show in it.
      {"javascript:history.back()", true, true, ""},
      {"about:blank", false, true, ""},
      {"data:text/html,<p>hi", true, false, ""},
  };
  for (const Case& c : cases) {
    platform.calls.clear();
    const Navigation navigation{std::string(c.location), c.byPlayer};
    EXPECT_EQ(manualForm.beforeNavigate(ControlId::ManualBrowser, navigation), c.shown)
        << c.location;
    const std::vector<std::string> expected =
        c.handedOver.empty() ? std::vector<std::string>{}
                             : std::vector{"openWithDesktop " + std::string(c.handedOver)};
    EXPECT_EQ(platform.calls, expected) << c.location;
  }
  EXPECT_TRUE(platform.messages.empty());
}

// One press of the player's asks once: the same address asked for again
// within a second (the second click of a double-click, a key held down) is
// not handed over again; another address, or the same one later, is.
TEST_F(FormsTest, WebLinkIsHandedOverOnceWithinASecond) {
  launcherForm.load(controls);
  platform.calls.clear();
  using std::chrono::milliseconds;
  const auto ask = [this](std::string_view location, milliseconds later) {
    now += later;
    EXPECT_FALSE(
        manualForm.beforeNavigate(ControlId::ManualBrowser, {std::string(location), true}));
  };
  ask("https://velunara.example/", milliseconds(0));
  ask("https://velunara.example/", milliseconds(400));
  ask("https://velunara.example/", milliseconds(500));
  ask("https://velunara.example/news", milliseconds(50));
  ask("https://velunara.example/", milliseconds(0));
  ask("https://velunara.example/", milliseconds(999));
  ask("https://velunara.example/", milliseconds(1000));
  EXPECT_EQ(platform.calls, (std::vector<std::string>{
                                "openWithDesktop https://velunara.example/",
                                "openWithDesktop https://velunara.example/news",
                                "openWithDesktop https://velunara.example/",
                                "openWithDesktop https://velunara.example/",
                            }));
}

TEST_F(FormsTest, WebLinkTheDesktopWillNotTakeIsReported) {
  launcherForm.load(controls);
  platform.desktopAnswer = {false, "既定のブラウザーがありません"};
  EXPECT_FALSE(
      manualForm.beforeNavigate(ControlId::ManualBrowser, {"https://velunara.example/", true}));
  const Message expected{std::string(texts::kPageNotOpened) +
                             "\r\nhttps://velunara.example/\r\n既定のブラウザーがありません",
                         MessageStyle::Stop, std::string(texts::kErrorTitle)};
  EXPECT_EQ(platform.messages, std::vector<Message>{expected});
}

}  // namespace
}  // namespace velunara
