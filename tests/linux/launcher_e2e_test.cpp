// The real launcher program in a temporary install folder, driven with real
// mouse and keyboard input through X.

#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "desktop_user.h"
#include "first_start_wine.h"
#include "form_layout.h"
#include "launcher_process.h"
#include "on_screen_texts.h"
#include "process_table.h"
#include "test_system.h"

namespace velunara {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::click;
using test_support::focus;
using test_support::LauncherProcess;
using test_support::press;
using test_support::Shown;
using test_support::TempFolder;

class LauncherEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { test_support::installLauncher(install.path()); }

  // Dismisses the error box; the launcher stays open, and its close box
  // then ends it.
  static void dismissAndStay(LauncherProcess& launcher, const Shown& error, const Shown& window) {
    focus(error);
    press("Return");
    launcher.waitHidden(texts::kErrorTitle);
    EXPECT_EQ(launcher.waitForExit(500ms), -1) << "the launcher stays open";
    test_support::pressCloseBox(window);
    EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
  }

  // The install folder with a version, a one-page manual and the stand-in
  // as its game; what a run that opens the manual and starts the game adds
  // to its environment, the stand-in's record at `started`.
  std::vector<std::string> placeGameAndManual(const fs::path& started) const {
    install.write("nowVersion.txt", "1.05");
    install.write("Manual/index.html", "<!doctype html><meta charset=utf-8><title>目次</title>");
    fs::create_directories(install.path() / "Game_VN1");
    fs::copy_file(test_support::standInProgram(), install.path() / "Game_VN1" / "RPG_RT.exe");
    std::vector<std::string> environment = test_support::manualRunEnvironment();
    environment.push_back("VELUNARA_STAND_IN_RECORD=" + started.string());
    return environment;
  }

  // Japanese with a blank, as many players' folders are named.
  TempFolder install{"ベルナラ インストール"};
  TempFolder elsewhere{"作業 フォルダ"};
  fs::path probeRecord = elsewhere.path() / "probe.txt";
};

TEST_F(LauncherEndToEnd, AboutShowsNameVersionAndCreditThenQuitByKeyboard) {
  install.write("nowVersion.txt", "1.05 ,beta\r\n2.00\r\n");
  LauncherProcess launcher(install.path(), elsewhere.path(), probeRecord);
  const Shown window = launcher.waitShown(texts::kGameName);
  EXPECT_EQ(window.focus, "cmdRun");
  click(window, ControlId::About);
  const Shown about = launcher.waitShown(texts::kAboutTitle);
  EXPECT_EQ(about.kind, "message");
  EXPECT_EQ(about.text, test_support::reportedText(texts::aboutText("1.05")));
  EXPECT_EQ(about.icon, "dialog-information");
  EXPECT_EQ(about.buttons, "_OK");
  focus(about);
  press("Return");
  launcher.waitHidden(texts::kAboutTitle);
  // The clicked button keeps the focus; Tab moves on to Quit.
  focus(window);
  press("Tab");
  press("Return");
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
  EXPECT_EQ(launcher.shown().size(), 2U);
}

// At the desktop's text resolution (GDK_DPI_SCALE scales it as a desktop's
// text scaling does) and on a screen of twice the density (GDK_SCALE): the
// client area in the X server's pixels, and buttons where a click finds them.
TEST_F(LauncherEndToEnd, FollowsTheTextResolutionAndTheScreensScale) {
  struct Case {
    std::string variable;
    int width;
    int height;
  };
  const Case cases[] = {
      {"GDK_DPI_SCALE=1", 413, 407}, {"GDK_DPI_SCALE=1.5", 620, 611}, {"GDK_SCALE=2", 826, 814}};
  install.write("nowVersion.txt", "1.05");
  for (const Case& c : cases) {
    // On Wayland the compositor gives each output its scale; GTK takes
    // GDK_SCALE on X11 only.
    if (c.variable.starts_with("GDK_SCALE") && test_support::onWayland()) continue;
    const fs::path record = elsewhere.path() / (c.variable + ".txt");
    LauncherProcess launcher(install.path(), elsewhere.path(), record, {c.variable});
    const Shown window = launcher.waitShown(texts::kGameName);
    EXPECT_EQ(window.width, c.width) << c.variable;
    EXPECT_EQ(window.height, c.height) << c.variable;
    click(window, ControlId::About);
    const Shown about = launcher.waitShown(texts::kAboutTitle);
    focus(about);
    press("Return");
    launcher.waitHidden(texts::kAboutTitle);
    click(window, ControlId::Quit);
    EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS) << c.variable;
  }
}

// An absurd text resolution (a typo, an infinite scale) is taken as the
// nearest the windows are laid out at, by GTK's own text too: no overflowing
// font size, no critical warning (fatal here), no window of 32,767 pixels.
TEST_F(LauncherEndToEnd, AbsurdTextResolutionIsTakenAsTheNearestSaneOne) {
  struct Case {
    std::string scale;
    int dpi;
    std::string size;  // the client area's, where the captions fit it
  };
  const Case cases[] = {{"1e7", kMostDpi, "2065x2035"},
                        {"inf", kMostDpi, "2065x2035"},
                        // The theme's padding around the captions does not shrink.
                        {"1e-9", kLeastDpi, ""}};
  install.write("nowVersion.txt", "1.05");
  for (const Case& c : cases) {
    const fs::path record = elsewhere.path() / ("scale " + c.scale + ".txt");
    LauncherProcess launcher(install.path(), elsewhere.path(), record,
                             {"GDK_DPI_SCALE=" + c.scale, "G_DEBUG=fatal-criticals"});
    const Shown window = launcher.waitShown(texts::kGameName);
    EXPECT_EQ(window.dpi, c.dpi) << c.scale;
    if (!c.size.empty()) {
      EXPECT_EQ(std::to_string(window.width) + "x" + std::to_string(window.height), c.size)
          << c.scale;
    }
    test_support::pressCloseBox(window);
    EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS) << c.scale;
  }
}

// Each window's title bar offers closing alone, whatever buttons the
// desktop's layout asks for (here a minimize and a maximize button too, as
// some desktops ask). On Wayland GTK draws the bar, with the close button
// only; on X11 the window manager draws it from the window's hints (which
// the behaviour tests read), and GTK draws none.
TEST_F(LauncherEndToEnd, TitleBarsOfferClosingAloneWhateverTheDesktopsLayout) {
  install.write("nowVersion.txt", "1.05");
  install.write("Manual/index.html", "<!doctype html><meta charset=utf-8><title>目次</title>");
  elsewhere.write("config/glib-2.0/settings/keyfile",
                  "[org/gnome/desktop/wm/preferences]\n"
                  "button-layout='icon:minimize,maximize,close'\n");
  std::vector<std::string> environment = test_support::manualRunEnvironment();
  environment.push_back("GSETTINGS_BACKEND=keyfile");
  environment.push_back("XDG_CONFIG_HOME=" + (elsewhere.path() / "config").string());
  LauncherProcess launcher(install.path(), elsewhere.path(), probeRecord, environment);
  const Shown window = launcher.waitShown(texts::kGameName);
  launcher.openAndCloseManual(window, install.path());
  click(window, ControlId::Quit);
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);

  const std::optional<std::string> expected =
      test_support::onWayland() ? std::optional<std::string>("close") : std::nullopt;
  std::vector<std::string> titles;
  for (const Shown& shown : launcher.shown()) {
    titles.push_back(shown.title);
    EXPECT_EQ(shown.titleButtons, expected) << shown.title;
  }
  EXPECT_EQ(titles, (std::vector<std::string>{std::string(texts::kGameName),
                                              std::string(texts::kManualCaption)}));
}

TEST_F(LauncherEndToEnd, EnterAtFirstShowStartsTheGameAndTheLauncherEnds) {
  install.write("nowVersion.txt", "1.05");
  fs::create_directories(install.path() / "Game_VN1");
  fs::copy_file(test_support::standInProgram(), install.path() / "Game_VN1" / "RPG_RT.exe");
  const fs::path started = elsewhere.path() / "started.txt";
  LauncherProcess launcher(install.path(), elsewhere.path(), probeRecord,
                           {"VELUNARA_STAND_IN_RECORD=" + started.string()});
  focus(launcher.waitShown(texts::kGameName));
  press("Return");
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
  // The stand-in makes its record before it writes to it: wait for the
  // last line.
  ASSERT_TRUE(test_support::waitFor(
      [&] { return test_support::readRecord(started).count("arguments") > 0; }));
  const test_support::Record record = test_support::readRecord(started);
  EXPECT_EQ(record.find("program")->second,
            test_support::utf8Of(install.path() / "Game_VN1" / "RPG_RT.exe"));
  EXPECT_EQ(record.find("cwd")->second, test_support::utf8Of(elsewhere.path()));
  EXPECT_EQ(record.find("arguments")->second, "0");
}

// Install folders whose names hold the byte 0x5C: Shift_JIS names unpacked
// from a Windows archive (表示 is 95 5C 8E A6; 表 alone ends in 5C) and a
// plain "\" in a Linux name. The launcher reads its version there, shows
// its manual and starts its game, all from the folder as it is.
TEST_F(LauncherEndToEnd, InstallFolderWhoseNameHoldsTheByte5CWorksThroughout) {
  for (const std::string name : {"\x95\x5C\x8E\xA6", "\x95\x5C", "back\\slash"}) {
    const fs::path folder = elsewhere.path() / name;
    fs::create_directories(folder / "Game_VN1");
    fs::create_directories(folder / "Manual");
    test_support::installLauncher(folder);
    std::ofstream(folder / "nowVersion.txt") << "1.05";
    std::ofstream(folder / "Manual" / "index.html")
        << "<!doctype html><meta charset=utf-8><title>目次</title>";
    fs::copy_file(test_support::standInProgram(), folder / "Game_VN1" / "RPG_RT.exe");
    const fs::path started = elsewhere.path() / "started.txt";
    fs::remove(started);
    std::vector<std::string> environment = test_support::manualRunEnvironment();
    environment.push_back("VELUNARA_STAND_IN_RECORD=" + started.string());
    LauncherProcess launcher(folder, elsewhere.path(), elsewhere.path() / (name + ".txt"),
                             environment);
    const Shown window = launcher.waitShown(texts::kGameName);
    EXPECT_EQ(launcher.shown().size(), 1U) << "no message before the window";
    EXPECT_EQ(launcher.readAbout(window), test_support::reportedText(texts::aboutText("1.05")));
    launcher.openAndCloseManual(window, folder);
    click(window, ControlId::StartGame);
    EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
    ASSERT_TRUE(test_support::waitFor(
        [&] { return test_support::readRecord(started).count("arguments") > 0; }));
    EXPECT_EQ(test_support::readRecord(started).find("program")->second,
              (folder / "Game_VN1" / "RPG_RT.exe").string());
  }
}

TEST_F(LauncherEndToEnd, MissingVersionFileIsReportedFirstAndTheCloseBoxEnds) {
  LauncherProcess launcher(install.path(), elsewhere.path(), probeRecord);
  const Shown error = launcher.waitShown(texts::kErrorTitle);
  EXPECT_EQ(error.text, texts::kVersionFileMissing);
  EXPECT_EQ(error.icon, "dialog-error");
  EXPECT_EQ(launcher.shown().size(), 1U) << "the launcher window is not shown yet";
  focus(error);
  press("Return");
  const Shown window = launcher.waitShown(texts::kGameName);
  EXPECT_EQ(window.focus, "cmdRun");
  test_support::pressCloseBox(window);
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
}

TEST_F(LauncherEndToEnd, MissingGameIsReportedAndTheLauncherStays) {
  install.write("nowVersion.txt", "1.05");
  LauncherProcess launcher(install.path(), elsewhere.path(), probeRecord);
  const Shown window = launcher.waitShown(texts::kGameName);
  focus(window);
  press("Return");
  const Shown error = launcher.waitShown(texts::kErrorTitle);
  // The path as Linux writes it, "/" throughout.
  const std::string game = test_support::utf8Of(install.path() / "Game_VN1" / "RPG_RT.exe");
  EXPECT_EQ(error.text.rfind(std::string(texts::kGameNotStarted) + "\\n" + game + "\\n", 0), 0U)
      << error.text;
  dismissAndStay(launcher, error, window);
}

// The game started after the manual was shown gets descriptors 0, 1 and 2
// only (none of those WebKit opened), every signal at its default and none
// blocked, and exactly the environment the launcher was started with.
TEST_F(LauncherEndToEnd, GameStartedAfterTheManualInheritsNothingOfTheLaunchers) {
  const fs::path started = elsewhere.path() / "started.txt";
  const std::vector<std::string> environment = placeGameAndManual(started);
  LauncherProcess launcher(install.path(), elsewhere.path(), probeRecord, environment);
  const Shown window = launcher.waitShown(texts::kGameName);
  launcher.openAndCloseManual(window, install.path());
  click(window, ControlId::StartGame);
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
  ASSERT_TRUE(test_support::waitFor(
      [&] { return test_support::readRecord(started).count("environment"); }));
  const test_support::Record record = test_support::readRecord(started);
  EXPECT_EQ(record.find("descriptors")->second, "0,1,2");
  EXPECT_EQ(record.find("ignoredSignals")->second, "0000000000000000");
  EXPECT_EQ(record.find("blockedSignals")->second, "0000000000000000");
  std::vector<std::string> inherited = test_support::valuesOf(record, "environment");
  std::vector<std::string> given = launcher.environment();
  std::ranges::sort(inherited);
  std::ranges::sort(given);
  EXPECT_EQ(inherited, given);
}

// A Windows game whose Wine fails: the launcher's window goes while Wine is
// watched, comes back where the player had put it, and says why in Wine's
// own words; the launcher stays. Also when the launcher's parent had it
// ignore SIGCHLD (some shells and game clients start programs so), with
// which no program's end could be waited for.
TEST_F(LauncherEndToEnd, WineThatFailsIsReportedAndTheLauncherComesBack) {
  install.write("nowVersion.txt", "1.05");
  install.write("Game_VN1/RPG_RT.exe", std::string("MZ\x90\0\3\0", 6));
  const fs::path wine =
      elsewhere.write("bin/wine", "#!/bin/sh\necho 'wine: the prefix is broken' >&2\nexit 1\n");
  fs::permissions(wine, fs::perms::owner_all);
  const char* const path = std::getenv("PATH");
  struct Case {
    std::string name;
    std::function<bool()> beforeStart;
  };
  const Case cases[] = {
      {"started plainly", {}},
      {"SIGCHLD ignored by its parent", [] { return std::signal(SIGCHLD, SIG_IGN) != SIG_ERR; }},
  };
  // A window manager places a window shown again as it would a new one (on
  // Wayland, the compositor is one).
  std::optional<test_support::WindowManager> windowManager;
  if (!test_support::onWayland()) windowManager.emplace();
  for (const Case& c : cases) {
    const fs::path record = elsewhere.path() / (c.name + ".txt");
    LauncherProcess launcher(
        install.path(), elsewhere.path(), record,
        {"PATH=" + wine.parent_path().string() + ":" + (path != nullptr ? path : "")},
        c.beforeStart);
    const Shown placed = launcher.waitShown(texts::kGameName);
    // The player moves the window before starting the game.
    test_support::moveWindow(placed, 321, 123);
    const std::string place = test_support::clientPlace(placed);
    focus(placed);
    press("Return");
    const Shown error = launcher.waitShown(texts::kErrorTitle);
    EXPECT_EQ(error.text, std::string(texts::kGameNotStarted) + "\\n" +
                              test_support::utf8Of(install.path() / "Game_VN1" / "RPG_RT.exe") +
                              "\\nwine: the prefix is broken")
        << c.name;
    std::vector<std::string> launcherWindow;
    for (const Shown& event : launcher.events()) {
      if (event.title == texts::kGameName) launcherWindow.push_back(event.event);
    }
    EXPECT_EQ(launcherWindow, (std::vector<std::string>{"shown", "hidden", "shown"}))
        << c.name << ": gone while Wine was watched, then back";
    const Shown back = launcher.waitShown(texts::kGameName, 2);
    // On Wayland the compositor places a window shown again as a new one,
    // and no client can ask it for a place (xdg-shell has no such request).
    if (!test_support::onWayland()) {
      EXPECT_EQ(std::to_string(back.x) + "," + std::to_string(back.y), place)
          << c.name << ": back where it was";
    }
    dismissAndStay(launcher, error, back);
  }
}

// Once the launcher has ended, whether the game was under way or the
// launcher was killed while it watched Wine, nothing running the launcher's
// program stays, and Wine still writes on into a pipe that is read.
TEST_F(LauncherEndToEnd, NothingOfTheLauncherStaysWhileWineWritesOn) {
  install.write("nowVersion.txt", "1.05");
  install.write("Game_VN1/RPG_RT.exe", std::string("MZ\x90\0\3\0", 6));
  const fs::path written = elsewhere.path() / "written.txt";
  const fs::path wine = elsewhere.write("bin/wine",
                                        "#!/bin/sh\necho 'wine: starting' >&2\nsleep 5\n"
                                        "echo 'wine: later words' >&2 && echo written > '" +
                                            written.string() + "'\n");
  fs::permissions(wine, fs::perms::owner_all);
  elsewhere.write("prefix/system.reg", "WINE REGISTRY Version 2\n");  // a prefix made before
  const char* const path = std::getenv("PATH");
  for (const bool killed : {false, true}) {
    fs::remove(written);
    LauncherProcess launcher(
        install.path(), elsewhere.path(), elsewhere.path() / (std::to_string(killed) + ".txt"),
        {"PATH=" + wine.parent_path().string() + ":" + (path != nullptr ? path : ""),
         "WINEPREFIX=" + (elsewhere.path() / "prefix").string()});
    focus(launcher.waitShown(texts::kGameName));
    press("Return");
    launcher.waitHidden(texts::kGameName);
    if (killed) ::kill(launcher.pid(), SIGKILL);
    EXPECT_EQ(launcher.waitForExit(), killed ? 128 + SIGKILL : EXIT_SUCCESS);
    std::vector<pid_t> copies;
    for (const test_support::Process& process : test_support::processes()) {
      std::error_code error;
      if (fs::read_symlink("/proc/" + std::to_string(process.pid) + "/exe", error) ==
          install.path() / "velunara") {
        copies.push_back(process.pid);
      }
    }
    EXPECT_EQ(copies, std::vector<pid_t>{}) << (killed ? "killed" : "ended");
    EXPECT_TRUE(test_support::waitFor([&] { return fs::exists(written); }, 15))
        << (killed ? "killed" : "ended") << ": Wine could not write on";
  }
}

// A first start in a new prefix that works, with a Wine that keeps Wine 8's
// order of lines and files: the launcher ends with success within a few
// seconds of Wine's saying that the prefix is made, long before the
// prefix's registry is saved, while the game runs on.
TEST_F(LauncherEndToEnd, FirstStartUnderWineEndsSoonAfterThePrefixIsMade) {
  install.write("nowVersion.txt", "1.05");
  install.write("Game_VN1/RPG_RT.exe", std::string("MZ\x90\0\3\0", 6));
  const fs::path record = elsewhere.path() / "wine.txt";
  const fs::path stop = elsewhere.path() / "stop";
  const fs::path prefix = elsewhere.path() / "new prefix";
  const fs::path wine = elsewhere.write(
      "bin/wine", test_support::firstStartWineScript({1500ms, "", "", 30s}, record, stop));
  fs::permissions(wine, fs::perms::owner_all);
  const char* const path = std::getenv("PATH");
  LauncherProcess launcher(
      install.path(), elsewhere.path(), probeRecord,
      {"PATH=" + wine.parent_path().string() + ":" + (path != nullptr ? path : ""),
       "WINEPREFIX=" + prefix.string()});
  focus(launcher.waitShown(texts::kGameName));
  press("Return");

  // The watch after the prefix is made is 4 s; then the launcher ends.
  const int status = launcher.waitForExit(25s);
  const auto ended = std::chrono::system_clock::now();

  EXPECT_EQ(status, EXIT_SUCCESS);
  const test_support::Record said = test_support::readRecord(record);
  if (said.count("saidMade") == 1) {
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
        ended - test_support::saidAt(said.find("saidMade")->second));
    EXPECT_GE(after, 3500ms);
    EXPECT_LE(after, 10s) << "the launcher ended long after the prefix was made";
  } else {
    ADD_FAILURE() << "Wine never said the prefix was made";
  }
  EXPECT_EQ(said.count("gameEnded"), 0U) << "the game runs on";
  EXPECT_FALSE(fs::exists(prefix / "system.reg"));
  // The game ends when the player ends it.
  std::ofstream(stop).put('\n');
  EXPECT_TRUE(test_support::waitFor(
      [&] { return test_support::readRecord(record).count("gameEnded") == 1; }, 15));
}

// Started with descriptors 0, 1 and 2 closed, the launcher puts /dev/null
// there before anything else opens a file, so its own files (the X
// connection, what WebKit opens for the manual) never take their places,
// and the game gets /dev/null as its standard descriptors.
TEST_F(LauncherEndToEnd, LauncherWithoutStandardDescriptorsGivesTheGameDevNull) {
  const fs::path started = elsewhere.path() / "started.txt";
  const std::vector<std::string> environment = placeGameAndManual(started);
  LauncherProcess launcher(install.path(), elsewhere.path(), probeRecord, environment,
                           [] { return ::close(0) == 0 && ::close(1) == 0 && ::close(2) == 0; });
  const Shown window = launcher.waitShown(texts::kGameName);
  launcher.openAndCloseManual(window, install.path());
  for (int fd = 0; fd <= 2; ++fd) {
    const fs::path own = "/proc/" + std::to_string(launcher.pid()) + "/fd/" + std::to_string(fd);
    std::error_code error;
    EXPECT_EQ(fs::read_symlink(own, error), "/dev/null") << "the launcher's " << fd;
  }
  click(window, ControlId::StartGame);
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
  ASSERT_TRUE(test_support::waitFor(
      [&] { return test_support::readRecord(started).count("environment"); }));
  EXPECT_EQ(test_support::readRecord(started).find("standard")->second,
            "/dev/null,/dev/null,/dev/null");
}

// Started through the dynamic loader, the launcher cannot learn its
// install folder: it says so and ends, rather than read /nowVersion.txt.
TEST_F(LauncherEndToEnd, LauncherThatCannotFindItsFolderSaysSoAndEnds) {
  constexpr const char* kLoader = "/lib64/ld-linux-x86-64.so.2";
  if (!fs::exists(kLoader)) GTEST_SKIP() << "no " << kLoader << " here";
  install.write("nowVersion.txt", "1.05");
  LauncherProcess launcher(install.path(), elsewhere.path(), probeRecord, {}, {}, {kLoader});
  const Shown error = launcher.waitShown(texts::kErrorTitle);
  EXPECT_EQ(error.text, test_support::reportedText(texts::kInstallFolderUnknown));
  focus(error);
  press("Return");
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
  EXPECT_EQ(launcher.shown().size(), 1U) << "no launcher window";
}

// Makes this process, and every one it starts, unable to make namespaces,
// as many containers' system-call filters do: unshare and clone with a
// namespace flag fail as not permitted; clone3 is said not to exist, so the
// C library falls back to clone. Only system calls: it runs between fork
// and exec.
bool forbidNamespaces() {
  constexpr std::uint32_t kNamespaces = CLONE_NEWNS | CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET |
                                        CLONE_NEWIPC | CLONE_NEWUTS | CLONE_NEWCGROUP;
  constexpr auto kArch = static_cast<std::uint32_t>(offsetof(seccomp_data, arch));
  constexpr auto kCall = static_cast<std::uint32_t>(offsetof(seccomp_data, nr));
  constexpr auto kFlags = static_cast<std::uint32_t>(offsetof(seccomp_data, args));  // lower half
  // A jump's offsets count from the statement after it.
  // clang-format off
  std::array<sock_filter, 12> program{{
      /* 0 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kArch),
      /* 1 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 7),     // else 9
      /* 2 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kCall),
      /* 3 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_unshare, 6, 0),          // 10
      /* 4 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 6, 0),           // 11
      /* 5 */ BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 0, 3),            // else 9
      /* 6 */ BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFlags),
      /* 7 */ BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kNamespaces, 2, 0),         // 10
      /* 8 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      /* 9 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      /* 10 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      /* 11 */ BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
  }};
  // clang-format on
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Where no namespaces can be made (many containers), WebKit cannot put the
// manual's page in its sandbox; the launcher sees that beforehand and shows
// the manual all the same, rather than being ended by WebKit.
TEST_F(LauncherEndToEnd, ManualShowsWhereNoSandboxCanBeMade) {
  install.write("nowVersion.txt", "1.05");
  install.write("Manual/index.html", "<!doctype html><meta charset=utf-8><title>目次</title>");
  LauncherProcess launcher(install.path(), elsewhere.path(), probeRecord,
                           test_support::manualRunEnvironment(), forbidNamespaces);
  const Shown window = launcher.waitShown(texts::kGameName);
  launcher.openAndCloseManual(window, install.path());
  click(window, ControlId::Quit);
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
}

}  // namespace
}  // namespace velunara
