// The launcher's windows as the player meets them, written once and run on
// every toolkit: the launcher window, its buttons and keys, the message
// boxes and the manual, shown for real and driven with real input through
// the toolkit's DesktopDriver.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "desktop_driver.h"
#include "huge_versions.h"
#include "launcher.h"
#include "on_screen_texts.h"
#include "program_state.h"
#include "user_script.h"

namespace velunara {
namespace {

using test_support::HugeVersion;
using test_support::hugeVersions;
using test_support::Key;
using test_support::TempFolder;
using test_support::UserScript;

constexpr std::string_view kLauncher = texts::kGameName;
constexpr std::string_view kManual = texts::kManualCaption;
constexpr std::string_view kAbout = texts::kAboutTitle;
constexpr std::string_view kError = texts::kErrorTitle;

class WindowBehaviour : public ::testing::Test {
 protected:
  // Shows the launcher until its window closes; what run answers.
  int run() { return desktop->windows().run(launcherForm); }

  [[nodiscard]] auto shown(std::string_view title) const {
    return [this, title] { return desktop->shows(title); };
  }
  [[nodiscard]] auto gone(std::string_view title) const {
    return [this, title] { return !desktop->shows(title); };
  }
  // The launcher's control `control` has the keyboard focus.
  [[nodiscard]] auto focusOn(ControlId control) const {
    return [this, control] { return desktop->focus(kLauncher) == control; };
  }
  // The lines as this toolkit's boxes hold them.
  [[nodiscard]] std::string lines(const std::vector<std::string_view>& each) const {
    std::string text;
    for (std::size_t at = 0; at < each.size(); ++at) {
      if (at > 0) text += desktop->lineBreak();
      text += each[at];
    }
    return text;
  }

  TempFolder install{"ベルナラ インストール"};
  std::unique_ptr<test_support::DesktopDriver> desktop = test_support::makeDesktopDriver(install);
  test_support::CallRecord& record = desktop->record();
  Launcher launcher{desktop->services()};
  ManualForm manualForm{launcher};
  LauncherForm launcherForm{launcher, desktop->windows(), manualForm};
};

// The designer's name of the launcher's control, for a step's description.
std::string nameOf(ControlId id) {
  for (const ControlLayout& control : launcherLayout().controls) {
    if (control.id == id) return std::string(control.name);
  }
  return "?";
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

// --- The launcher window -------------------------------------------------

TEST_F(WindowBehaviour, LauncherWindowFollowsItsLayout) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    desktop->expectFollowsLayout(kLauncher, launcherLayout());
    EXPECT_EQ(desktop->accessibleName(ControlId::TitlePicture), texts::kGameName)
        << "screen readers call the title picture by the game's name";
    EXPECT_EQ(desktop->focus(kLauncher), ControlId::StartGame);
    EXPECT_EQ(record.messages.size(), 0U);
    desktop->close(kLauncher);
  });
  EXPECT_EQ(run(), EXIT_SUCCESS);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(record.ended, 0) << "the close box closes the window; nothing else runs";
}

// Tab goes round Start game, Manual, About, Quit; Space and Enter press
// the button with the focus; About's box is the launcher's, and Quit ends
// the program.
TEST_F(WindowBehaviour, TabFollowsTheTabOrderAndEnterOrSpacePressTheFocusedButton) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] { desktop->bringToFront(kLauncher); });
  for (const ControlId next : {ControlId::Manual, ControlId::About, ControlId::Quit,
                               ControlId::StartGame, ControlId::Manual, ControlId::About}) {
    script.then("Tab", [&] { desktop->press(Key::Tab); })
        .then("focus on " + nameOf(next), focusOn(next), [] {});
  }
  script.then("Space on About", [&] { desktop->press(Key::Space); })
      .then("About shows", shown(kAbout),
            [&] {
              EXPECT_EQ(desktop->ownerOf(kAbout), kLauncher);
              EXPECT_FALSE(desktop->takesInput(kLauncher)) << "the launcher waits for the box";
              desktop->press(Key::Enter);
            })
      .then("About is dismissed", gone(kAbout), [&] { desktop->press(Key::Tab); })
      .then("focus on Quit", focusOn(ControlId::Quit), [&] { desktop->press(Key::Enter); });
  run();
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(record.messageTitles(), std::vector<std::string>{std::string(kAbout)});
  EXPECT_EQ(record.ended, 1) << "Quit ends the program";
}

TEST_F(WindowBehaviour, EnterAtFirstShowStartsTheGame) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    desktop->bringToFront(kLauncher);
    desktop->press(Key::Enter);
  });
  run();
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(record.started, std::vector{installFolderPath(install.utf8(), kGameExecutable,
                                                          desktop->services().folderSeparator())});
  EXPECT_EQ(record.ended, 1);
}

TEST_F(WindowBehaviour, MissingVersionFileIsReportedBeforeTheWindowShows) {
  UserScript script;
  script.then("the error shows", shown(kError), [&] {
    EXPECT_FALSE(desktop->shows(kLauncher));
    EXPECT_EQ(desktop->messageText(kError), texts::kVersionFileMissing);
    desktop->close(kError);
  });
  script.then("the launcher shows", shown(kLauncher), [&] {
    EXPECT_EQ(desktop->focus(kLauncher), ControlId::StartGame);
    desktop->close(kLauncher);
  });
  run();
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(launcher.state().gameVersion, "???");
}

// --- Message boxes -------------------------------------------------------

TEST_F(WindowBehaviour, MessageBoxesShowTitleLinesIconAndOneButton) {
  for (const MessageStyle style : {MessageStyle::Stop, MessageStyle::Information}) {
    UserScript script;
    script.then("the message shows", shown("題名"), [&] {
      EXPECT_EQ(desktop->messageText("題名"), lines({"一行目", "二行目 ", "", "四行目"}));
      EXPECT_EQ(desktop->messageStyle("題名"), style);
      EXPECT_EQ(desktop->messageButtons("題名"),
                std::vector<std::string>{std::string(desktop->okButton())});
      EXPECT_TRUE(desktop->isModal("題名"));
      EXPECT_EQ(desktop->ownerOf("題名"), "") << "no launcher window yet";
      desktop->dismiss("題名");
    });
    desktop->services().showMessage("一行目\r\n二行目 \r\n\r\n四行目", style, "題名");
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(desktop->shows("題名"));
  }
}

// A version item at the reader's limit, of digits or of combining marks on
// one letter: the About box opens as any box does (within the script's
// patience for a step; no stopwatch, which a loaded machine would trip)
// and lies on the screen, its button too.
TEST_F(WindowBehaviour, AboutBoxOfAHugeVersionOpensAtOnceAndFitsOnTheScreen) {
  for (const HugeVersion& c : hugeVersions()) {
    install.write("nowVersion.txt", c.text);
    launcher.startUp();
    ASSERT_EQ(launcher.state().gameVersion, c.text) << c.what;
    UserScript script;
    script.then("About shows", shown(kAbout), [&] {
      EXPECT_EQ(desktop->offScreen(kAbout), std::vector<std::string>{}) << c.what;
      EXPECT_TRUE(desktop->messageText(kAbout).starts_with(
          lines({texts::kGameName, texts::kVersionBefore})))
          << c.what;
      desktop->dismiss(kAbout);
    });
    launcher.about();
    EXPECT_TRUE(script.finished()) << c.what;
  }
}

// --- The manual ----------------------------------------------------------

// Opened with the mouse, the manual shows modally over the launcher at its
// start page; closed, it is destroyed, browser and all; and every opening
// starts afresh.
TEST_F(WindowBehaviour, ManualOpensModallyAtItsStartPageEveryTime) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] { desktop->click(ControlId::Manual); });
  script.then("the manual shows", shown(kManual), [&] {
    desktop->expectFollowsLayout(kManual, manualLayout());
    EXPECT_TRUE(desktop->isModal(kManual));
    EXPECT_EQ(desktop->ownerOf(kManual), kLauncher);
    EXPECT_FALSE(desktop->takesInput(kLauncher)) << "the launcher is inert";
    // Aside, so that the launcher's buttons could be clicked.
    desktop->moveTo(kManual, 450);
  });
  std::chrono::steady_clock::time_point clicked;
  script.then(
      "the start page shows",
      [&] { return desktop->showsPage("index.html", "目次") && desktop->leftOf(kManual) >= 450; },
      [&] {
        if (desktop->whyNoPages().empty()) {
          EXPECT_EQ(desktop->focus(kManual), ControlId::ManualBrowser) << "the page has the keys";
        }
        // The launcher window takes no input meanwhile.
        desktop->click(ControlId::About);
        clicked = std::chrono::steady_clock::now();
      });
  script.then(
      "a moment passes",
      [&] { return std::chrono::steady_clock::now() - clicked > std::chrono::milliseconds(500); },
      [&] {
        EXPECT_FALSE(desktop->shows(kAbout));
        desktop->noteBrowser();
        desktop->close(kManual);
      });
  for (int again = 0; again < 3; ++again) {
    script.then("the manual closes", gone(kManual), [&] {
      EXPECT_TRUE(desktop->takesInput(kLauncher));
      desktop->click(ControlId::Manual);
    });
    script.then("it opens at the start page again", shown(kManual), [] {});
    script.then(
        "at the start page", [&] { return desktop->showsPage("index.html", "目次"); },
        [&] {
          EXPECT_TRUE(desktop->notedBrowserGone()) << "the earlier browser is gone";
          desktop->noteBrowser();
          desktop->close(kManual);
        });
  }
  script.then("the manual closes", gone(kManual), [&] { desktop->close(kLauncher); });
  run();
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(record.messages.size(), 0U);
}

// Opened from the keyboard with no Manual folder, the manual still shows
// and closes, saying in its page that it has no start page; the launcher
// says nothing.
TEST_F(WindowBehaviour, ManualWithoutItsFolderStillOpensAndCloses) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    desktop->bringToFront(kLauncher);
    desktop->press(Key::Tab);
    desktop->press(Key::Enter);
  });
  script.then("the manual shows", shown(kManual), [] {});
  script.then(
      "the manual says it cannot show its start page",
      [&] { return desktop->saysStartPageNotShown(); }, [&] { desktop->close(kManual); });
  script.then("the manual closes", gone(kManual), [&] { desktop->close(kLauncher); });
  run();
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(record.messages.size(), 0U) << "no message from the launcher";
}

// A box the launcher raises while the manual shows is the manual's: over
// it, and keeping it from input until dismissed.
TEST_F(WindowBehaviour, MessageBoxOverTheManualIsOwnedByTheManual) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] { desktop->click(ControlId::Manual); });
  script.then("the manual shows", shown(kManual), [&] {
    desktop->services().showMessage("既定のブラウザーがありません", MessageStyle::Stop, "題名");
  });
  script.then("the box shows", shown("題名"), [&] {
    EXPECT_EQ(desktop->ownerOf("題名"), kManual);
    EXPECT_TRUE(desktop->isModal("題名"));
    EXPECT_FALSE(desktop->takesInput(kManual)) << "the manual waits for the box";
    desktop->dismiss("題名");
  });
  script.then("the box is dismissed", gone("題名"), [&] {
    EXPECT_TRUE(desktop->shows(kManual));
    EXPECT_TRUE(desktop->takesInput(kManual));
    EXPECT_FALSE(desktop->takesInput(kLauncher)) << "still under the manual";
    desktop->close(kManual);
  });
  script.then("the manual closes", gone(kManual), [&] {
    EXPECT_TRUE(desktop->takesInput(kLauncher));
    desktop->close(kLauncher);
  });
  run();
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(record.messageTitles(), std::vector<std::string>{"題名"});
}

// A link the page's own script clicks is followed within the manual.
TEST_F(WindowBehaviour, LinkClickedByThePagesScriptShowsItsPage) {
  if (const std::string why = desktop->whyNoPages(); !why.empty()) GTEST_SKIP() << why;
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] { desktop->click(ControlId::Manual); });
  script.then(
      "the start page shows", [&] { return desktop->showsPage("index.html", "目次"); },
      [&] { desktop->clickLinkByScript("to-controls"); });
  script.then(
      "the link is followed", [&] { return desktop->showsPage("controls.html", "操作方法"); },
      [&] { desktop->close(kManual); });
  script.then("the manual closes", gone(kManual), [&] { desktop->close(kLauncher); });
  run();
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(record.opened, std::vector<std::string>{}) << "a page of the manual stays in it";
  EXPECT_EQ(record.messages.size(), 0U);
}

// A web address goes to the player's browser only when the player follows
// it; a page of the manual, asked for in a window of its own or not, shows
// in the manual itself; the manual keeps its page otherwise.
TEST_F(WindowBehaviour, LinksGoWhereThePlayerAsked) {
  const std::string web = "https://velunara.example/";
  struct Case {
    std::string_view what;
    std::string location;
    bool newWindow;
    bool byPlayer;
    std::vector<std::string> opened;  // what reaches the desktop
    std::string_view shows;           // the manual's page after
  };
  const Case cases[] = {
      {"a web link the player follows", web, false, true, {web}, "index.html"},
      {"a web link a script follows", web, false, false, {}, "index.html"},
      {"a web site the player opens in a new window", web, true, true, {web}, "index.html"},
      {"a page the player opens in a new window", "controls.html", true, true, {}, "controls.html"},
  };
  install.write("nowVersion.txt", "1.05");
  for (const Case& c : cases) {
    // The start page is the one link, so a click anywhere in it follows it;
    // or its script follows it as it loads.
    install.write(
        "Manual/index.html",
        "<!doctype html><meta charset=utf-8><title>目次</title>"
        "<style>a { display: block; height: 100vh }</style><a href='" +
            c.location + "'" + (c.newWindow ? " target=_blank" : "") + ">リンク</a>" +
            (c.byPlayer ? "" : "<script>onload = () => document.links[0].click()</script>"));
    install.write("Manual/controls.html",
                  "<!doctype html><meta charset=utf-8><title>操作方法</title>");
    record.opened.clear();
    UserScript script;
    std::chrono::steady_clock::time_point followed;
    script.then("the launcher shows", shown(kLauncher), [&] { desktop->click(ControlId::Manual); });
    script.then(
        "the start page shows", [&] { return desktop->showsPage("index.html", "目次"); },
        [&] {
          desktop->followLink(c.location, c.newWindow, c.byPlayer);
          followed = std::chrono::steady_clock::now();
        });
    // What does not happen has had a moment to.
    script.then(
        "the link is dealt with",
        [&] {
          return record.opened == c.opened && desktop->showsPage(c.shows) &&
                 std::chrono::steady_clock::now() - followed > std::chrono::milliseconds(500);
        },
        [&] { desktop->close(kManual); });
    script.then("the manual closes", gone(kManual), [&] { desktop->close(kLauncher); });
    run();
    EXPECT_TRUE(script.finished()) << c.what;
    EXPECT_EQ(record.opened, c.opened) << c.what;
    EXPECT_EQ(record.messages.size(), 0U) << c.what;
  }
}

}  // namespace
}  // namespace velunara
