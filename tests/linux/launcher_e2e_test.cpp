// The real launcher program in a temporary install folder, driven with real
// mouse and keyboard input through X.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "desktop_user.h"
#include "form_layout.h"
#include "launcher_process.h"
#include "module1.h"
#include "test_system.h"

namespace velunara {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::click;
using testing::focus;
using testing::LauncherProcess;
using testing::press;
using testing::Shown;
using testing::TempFolder;

class LauncherEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { testing::installLauncher(install.path()); }

  // Japanese with a blank, as many players' folders are named.
  TempFolder install{"ベルナラ インストール"};
  TempFolder elsewhere{"作業 フォルダ"};
  fs::path probeRecord = elsewhere.path() / "probe.txt";
};

TEST_F(LauncherEndToEnd, AboutShowsNameVersionAndCreditThenQuitByKeyboard) {
  install.write("nowVersion.txt", "1.05 ,beta\r\n2.00\r\n");
  LauncherProcess launcher(install.path(), elsewhere.path(), probeRecord);
  const Shown window = launcher.waitShown("Velunara");
  EXPECT_EQ(window.at("focus"), "cmdRun");
  click(window, ControlId::cmdAbout);
  const Shown about = launcher.waitShown("このゲームは");
  EXPECT_EQ(about.at("kind"), "message");
  EXPECT_EQ(about.at("text"),
            "Velunara\\nただいまのバージョンは1.05です\\n制作：Velunara開発チーム");
  EXPECT_EQ(about.at("icon"), "dialog-information");
  EXPECT_EQ(about.at("buttons"), "_OK");
  focus(about);
  press("Return");
  launcher.waitHidden("このゲームは");
  // The clicked button keeps the focus; Tab moves on to Quit.
  focus(window);
  press("Tab");
  press("Return");
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
  EXPECT_EQ(launcher.shown().size(), 2U);
}

TEST_F(LauncherEndToEnd, EnterAtFirstShowStartsTheGameAndTheLauncherEnds) {
  install.write("nowVersion.txt", "1.05");
  fs::create_directories(install.path() / "Game_VN1");
  fs::copy_file(testing::standInProgram(), install.path() / "Game_VN1" / "RPG_RT.exe");
  const fs::path started = elsewhere.path() / "started.txt";
  LauncherProcess launcher(install.path(), elsewhere.path(), probeRecord,
                           {"VELUNARA_STAND_IN_RECORD=" + started.string()});
  focus(launcher.waitShown("Velunara"));
  press("Return");
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
  // The stand-in makes its record before it writes to it: wait for the
  // last line.
  ASSERT_TRUE(
      testing::waitFor([&] { return testing::readRecord(started).count("arguments") > 0; }));
  const testing::Record record = testing::readRecord(started);
  EXPECT_EQ(record.find("program")->second,
            testing::utf8Of(install.path() / "Game_VN1" / "RPG_RT.exe"));
  EXPECT_EQ(record.find("cwd")->second, testing::utf8Of(elsewhere.path()));
  EXPECT_EQ(record.find("arguments")->second, "0");
}

TEST_F(LauncherEndToEnd, MissingVersionFileIsReportedFirstAndTheCloseBoxEnds) {
  LauncherProcess launcher(install.path(), elsewhere.path(), probeRecord);
  const Shown error = launcher.waitShown("ダメっすよ！");
  EXPECT_EQ(error.at("text"), "バージョン指定ファイル(nowVersion.txt)がありません！");
  EXPECT_EQ(error.at("icon"), "dialog-error");
  EXPECT_EQ(launcher.shown().size(), 1U) << "the launcher window is not shown yet";
  focus(error);
  press("Return");
  const Shown window = launcher.waitShown("Velunara");
  EXPECT_EQ(window.at("focus"), "cmdRun");
  testing::pressCloseBox(std::stoul(window.at("xid")));
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
}

TEST_F(LauncherEndToEnd, MissingGameIsReportedAndTheLauncherStays) {
  install.write("nowVersion.txt", "1.05");
  LauncherProcess launcher(install.path(), elsewhere.path(), probeRecord);
  const Shown window = launcher.waitShown("Velunara");
  focus(window);
  press("Return");
  const Shown error = launcher.waitShown("ダメっすよ！");
  const std::string game = appRelativePath(install.utf8(), kGameExecutable);
  EXPECT_EQ(error.at("text").rfind("ゲームを起動できません！\\n" + game + "\\n", 0), 0U)
      << error.at("text");
  focus(error);
  press("Return");
  launcher.waitHidden("ダメっすよ！");
  EXPECT_EQ(launcher.waitForExit(500ms), -1) << "the launcher stays open";
  testing::pressCloseBox(std::stoul(window.at("xid")));
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
}

}  // namespace
}  // namespace velunara
