// The real Velunara.exe in a temporary install folder, driven with real
// input from this separate process, as a player would drive it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "desktop_user.h"
#include "folder_snapshot.h"
#include "form_layout.h"
#include "launcher_process.h"
#include "on_screen_texts.h"
#include "program_state.h"
#include "test_system.h"
#include "win32/wide.h"

namespace velunara {
namespace {

namespace fs = std::filesystem;
using test_support::besideTests;
using test_support::bringToFront;
using test_support::buttonsOf;
using test_support::clickOn;
using test_support::clientSize;
using test_support::controlOf;
using test_support::focusOf;
using test_support::FolderSnapshot;
using test_support::LauncherProcess;
using test_support::messageIcon;
using test_support::messageText;
using test_support::pressCloseBox;
using test_support::pressKey;
using test_support::quoted;
using test_support::TempFolder;
using test_support::waitFor;
using test_support::windowOf;

// The captions the windows are found by.
const std::wstring kLauncherCaption = widen(texts::kGameName);
const std::wstring kManualCaption = widen(texts::kManualCaption);
const std::wstring kAboutTitle = widen(texts::kAboutTitle);
const std::wstring kErrorTitle = widen(texts::kErrorTitle);

// Each test gets a fresh install folder and a separate working folder. Both have Japanese names
// with blanks, so paths must survive wide characters and quoting.
class LauncherEndToEnd : public ::testing::Test {
 protected:
  // Japanese with a blank, as many players' folders are named.
  TempFolder install{"ベルナラ インストール"};
  TempFolder elsewhere{"作業 フォルダ"};
};

// The version file has two lines, and its first line carries ",beta". The About box is expected to
// name 1.05, taken from the first line without what follows it.
TEST_F(LauncherEndToEnd, AboutShowsNameVersionAndCreditThenQuit) {
  install.write("nowVersion.txt", "1.05 ,beta\r\n2.00\r\n");
  const LauncherProcess launcher(install, elsewhere.path());
  HWND const window = launcher.waitReady();
  ASSERT_NE(window, nullptr);
  HWND const about = launcher.openAbout(window);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(messageText(about), widen(texts::aboutText("1.05")));
  // Which icon it is, the in-process tests check: another process's icon
  // handles cannot be compared with ours.
  EXPECT_NE(messageIcon(about), nullptr);
  EXPECT_EQ(buttonsOf(about), std::vector<std::wstring>{L"OK"});
  bringToFront(about);
  // The box's only button is OK, so Return closes it.
  pressKey(VK_RETURN);
  launcher.waitGone(kAboutTitle);
  bringToFront(window);
  clickOn(controlOf(window, ControlId::Quit));
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
}

TEST_F(LauncherEndToEnd, EnterAtFirstShowStartsTheGameMinimisedWithItsQuotedPath) {
  install.write("nowVersion.txt", "1.05");
  const fs::path game = install.path() / "Game_VN1" / "RPG_RT.exe";
  fs::create_directories(game.parent_path());
  fs::copy_file(test_support::standInProgram(), game);
  // Where an unquoted start would look first, at the blank in the folder name.
  const fs::path decoy = install.path().parent_path() / test_support::pathOf("ベルナラ.exe");
  fs::copy_file(test_support::standInProgram(), decoy, fs::copy_options::overwrite_existing);
  const fs::path record = elsewhere.path() / "record.txt";
  test_support::setEnvironment("VELUNARA_STAND_IN_RECORD", test_support::utf8Of(record));

  const LauncherProcess launcher(install, elsewhere.path());
  launcher.waitReady();
  // Return right after waitReady presses the focused button, which starts on Start game (see the
  // version-file test below).
  pressKey(VK_RETURN);
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS) << "the launcher ends once the game has started";
  // The record can still be appearing after the launcher has exited, so it is read only once it
  // holds a show entry.
  ASSERT_TRUE(waitFor([&] { return test_support::readRecord(record).count("show") > 0; }));
  const test_support::Record started = test_support::readRecord(record);
  fs::remove(decoy);
  EXPECT_EQ(started.count("program"), 1U) << "the decoy must not run";
  EXPECT_EQ(started.find("program")->second, test_support::utf8Of(game));
  // The command line is the game's path in quotes, so a path with a blank is not split at that
  // blank and the decoy does not run.
  EXPECT_EQ(started.find("commandLine")->second, narrow(quoted(game.wstring())));
  EXPECT_EQ(started.find("show")->second, "minimized and active");
  EXPECT_EQ(started.find("cwd")->second, test_support::utf8Of(elsewhere.path()));
}

TEST_F(LauncherEndToEnd, MissingGameIsReportedAndTheLauncherStays) {
  install.write("nowVersion.txt", "1.05");
  const LauncherProcess launcher(install, elsewhere.path());
  HWND const window = launcher.waitReady();
  pressKey(VK_RETURN);
  HWND const error = launcher.waitShown(kErrorTitle);
  ASSERT_NE(error, nullptr);
  const std::wstring game =
      widen(installFolderPath(install.utf8(), kGameExecutable, kWindowsSeparator));
  std::wstring expected = widen(texts::kGameNotStarted) + L"\r\n";
  expected += game;
  expected += L"\r\n";
  // rfind(expected, 0) == 0 checks that expected is a prefix of the text; whatever follows the
  // path is not compared.
  EXPECT_EQ(messageText(error).rfind(expected, 0), 0U) << narrow(messageText(error));
  EXPECT_NE(messageIcon(error), nullptr);
  bringToFront(error);
  pressKey(VK_RETURN);
  launcher.waitGone(kErrorTitle);
  // -1 here means the process is still running after 300 ms.
  EXPECT_EQ(launcher.waitForExit(300), -1) << "the launcher stays open";
  pressCloseBox(window);
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
}

TEST_F(LauncherEndToEnd, MissingVersionFileIsReportedFirstAndTheCloseBoxEnds) {
  const LauncherProcess launcher(install, elsewhere.path());
  // With no version file, the error box comes before the launcher window.
  HWND const error = launcher.waitShown(kErrorTitle);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(windowOf(launcher.id(), kLauncherCaption), nullptr) << "the launcher window waits";
  // The box has no owner, since no launcher window exists yet.
  EXPECT_EQ(::GetWindow(error, GW_OWNER), nullptr);
  bringToFront(error);
  pressKey(VK_RETURN);
  HWND const window = launcher.waitShown(kLauncherCaption);
  EXPECT_TRUE(waitFor([&] { return focusOf(window) == controlOf(window, ControlId::StartGame); }))
      << "the focus starts on Start game";
  pressCloseBox(window);
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
}

// Sets the system DPI that programs started from now on see, and puts the
// old one back.
class SystemDpi {
 public:
  // Opens HKCU\Control Panel\Desktop, creating it if needed, and remembers any LogPixels value so
  // the destructor can restore it.
  explicit SystemDpi(DWORD dpi) {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
    DWORD size = sizeof saved_;
    // If the value is absent, hadValue_ stays false, and the destructor deletes the value rather
    // than writing 0.
    hadValue_ = ::RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(&saved_), &size) == ERROR_SUCCESS;
    set(dpi);
  }
  SystemDpi(const SystemDpi&) = delete;
  SystemDpi& operator=(const SystemDpi&) = delete;
  ~SystemDpi() {
    if (hadValue_) {
      set(saved_);
    } else {
      ::RegDeleteValueW(key_, L"LogPixels");
    }
    ::RegCloseKey(key_);
  }

 private:
  void set(DWORD dpi) {
    ::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                     sizeof dpi);
  }
  HKEY key_ = nullptr;
  DWORD saved_ = 0;
  bool hadValue_ = false;
};

// 144 DPI is 150 per cent of 96. Under Wine, a new LogPixels applies to programs started after it
// is set.
TEST_F(LauncherEndToEnd, At144DpiTheWindowsScaleByHalfAgain) {
  if (!test_support::runningUnderWine()) {
    GTEST_SKIP() << "Windows takes a new system DPI only at the next sign-in";
  }
  install.write("nowVersion.txt", "1.05");
  // Declared before the launcher, so the old DPI is restored only after the launcher object is
  // gone.
  const SystemDpi dpi(144);
  const LauncherProcess launcher(install, elsewhere.path());
  HWND const window = launcher.waitShown(kLauncherCaption);
  ASSERT_NE(window, nullptr);
  // Both windows' client sizes are checked in pixels at 144 DPI.
  EXPECT_EQ(clientSize(window).cx, 620);
  EXPECT_EQ(clientSize(window).cy, 611);
  bringToFront(window);
  clickOn(controlOf(window, ControlId::Manual));
  HWND const manual = launcher.waitShown(kManualCaption);
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(clientSize(manual).cx, 1143);
  EXPECT_EQ(clientSize(manual).cy, 810);
  EXPECT_FALSE(::IsWindowEnabled(window)) << "the launcher takes no input meanwhile";
  pressCloseBox(manual);
  launcher.waitGone(kManualCaption);
  EXPECT_TRUE(::IsWindowEnabled(window));
  pressCloseBox(window);
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
}

// The launcher writes nothing: neither in its install folder and working
// folder nor in the user's temporary and application data folders. Under
// Wine here the manual shows no page (no HTML engine); what pages could
// write is checked on Linux.
class WritesNothing : public LauncherEndToEnd {
 protected:
  void SetUp() override {
    install.write("nowVersion.txt", "1.05");
    fs::create_directories(install.path() / "Game_VN1");
    fs::copy_file(test_support::standInProgram(), install.path() / "Game_VN1" / "RPG_RT.exe");
    // The launcher built beside the tests is copied in too, so the install folder holds the
    // launcher, its version file and the game.
    fs::copy_file(besideTests("Velunara.exe"), install.path() / "Velunara.exe");
    test_support::setEnvironment("VELUNARA_STAND_IN_RECORD", test_support::utf8Of(gameRecord()));
  }

  // Runs the launcher through `session` and expects every folder as it was.
  void expectWritesNothing(const std::function<void(const LauncherProcess&)>& session) {
    const fs::path temp = fs::temp_directory_path();
    // The stand-in game's record: the game's writing, not the launcher's.
    const fs::path game = records.path().lexically_relative(temp);
    struct Folder {
      std::string name;
      fs::path path;
      std::vector<fs::path> letBe;
    };
    // APPDATA and LOCALAPPDATA are read from this process's environment.
    const Folder folders[] = {{"install folder", install.path(), {}},
                              {"working folder", elsewhere.path(), {}},
                              {"%TEMP%", temp, {game}},
                              {"%APPDATA%", _wgetenv(L"APPDATA"), {}},
                              {"%LOCALAPPDATA%", _wgetenv(L"LOCALAPPDATA"), {}}};
    std::vector<FolderSnapshot> before;
    // All five snapshots are taken before the launcher starts.
    for (const Folder& folder : folders) before.emplace_back(folder.name, folder.path);
    {
      const LauncherProcess launcher(install, elsewhere.path());
      session(launcher);
      EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
    }
    std::vector<std::string> written;
    for (std::size_t at = 0; at < before.size(); ++at) {
      for (std::string& change : before[at].changes(folders[at].letBe)) {
        written.push_back(std::move(change));
      }
    }
    // Comparing against an empty list makes a failure print every change found.
    EXPECT_EQ(written, std::vector<std::string>{});
  }

  [[nodiscard]] fs::path gameRecord() const { return records.path() / "game.txt"; }

  TempFolder records{"records"};
};

TEST_F(WritesNothing, ThroughAboutTheManualAndQuit) {
  // This session covers About, the manual and Quit in one run. The assertions inside return only
  // from the lambda, and the folders are still compared afterwards.
  expectWritesNothing([](const LauncherProcess& launcher) {
    HWND const window = launcher.waitReady();
    ASSERT_NE(window, nullptr);
    HWND const about = launcher.openAbout(window);
    ASSERT_NE(about, nullptr);
    bringToFront(about);
    pressKey(VK_RETURN);
    launcher.waitGone(kAboutTitle);
    bringToFront(window);
    clickOn(controlOf(window, ControlId::Manual));
    HWND const manual = launcher.waitShown(kManualCaption);
    ASSERT_NE(manual, nullptr);
    pressCloseBox(manual);
    launcher.waitGone(kManualCaption);
    bringToFront(window);
    clickOn(controlOf(window, ControlId::Quit));
  });
}

TEST_F(WritesNothing, ThroughStartingTheGame) {
  expectWritesNothing([](const LauncherProcess& launcher) {
    launcher.waitReady();
    // Return presses Start game, which has the focus.
    pressKey(VK_RETURN);
  });
  // Checked after the folders are compared, to confirm the game really started. Its record lies in
  // records, which the %TEMP% check lets be.
  EXPECT_TRUE(waitFor([&] { return test_support::readRecord(gameRecord()).count("show") > 0; }))
      << "the game started";
}

}  // namespace
}  // namespace velunara
