// The start-up sequence and the launcher's commands, against a recording
// stand-in for the system.

#include "launcher.h"

#include <gtest/gtest.h>

#include "recording_platform.h"

namespace velunara {
namespace {

using test_support::Message;
using test_support::RecordingPlatform;

const std::string kFolder = "C:\\Games\\Velunara";
const std::string kVersionPath = "C:\\Games\\Velunara\\nowVersion.txt";
const std::string kGamePath = "C:\\Games\\Velunara\\Game_VN1\\RPG_RT.exe";

const Message kMissingFileMessage{"バージョン指定ファイル(nowVersion.txt)がありません！",
                                  MessageStyle::Stop, "ダメっすよ！"};
const Message kUnreadableFileMessage{"バージョン指定ファイル(nowVersion.txt)を読み込めません！",
                                     MessageStyle::Stop, "ダメっすよ！"};

TEST(StartUp, LearnsTheFolderThenReadsTheVersionFromTheSamePath) {
  RecordingPlatform platform;
  platform.plainFiles = {kVersionPath};
  platform.items[kVersionPath] = "1.05";
  Launcher launcher(platform);

  launcher.startUp();

  EXPECT_EQ(launcher.state().installFolder, kFolder);
  EXPECT_EQ(launcher.state().gameVersion, "1.05");
  EXPECT_EQ(platform.calls,
            (std::vector<std::string>{"executableFolder", "isPlainFile " + kVersionPath,
                                      "readFirstItem " + kVersionPath}));
  EXPECT_TRUE(platform.messages.empty());
}

// No plain file (missing, a folder of that name, a hidden or system file:
// the platform answers "" for all of them): the message, then "???", and
// the file is never opened.
TEST(StartUp, NoPlainVersionFileIsReportedAndGivesQuestionMarks) {
  RecordingPlatform platform;
  platform.items[kVersionPath] = "1.05";  // would be read if it were asked for
  Launcher launcher(platform);

  launcher.startUp();

  EXPECT_EQ(launcher.state().gameVersion, "???");
  EXPECT_EQ(platform.messages, std::vector<Message>{kMissingFileMessage});
  EXPECT_EQ(platform.calls, (std::vector<std::string>{
                                "executableFolder", "isPlainFile " + kVersionPath, "showMessage"}));
}

// A file that vanished after the check, cannot be opened, or is empty is
// reported too, and the launcher carries on rather than ending.
TEST(StartUp, UnreadableVersionFileIsReportedAndGivesQuestionMarks) {
  RecordingPlatform platform;
  platform.plainFiles = {kVersionPath};
  platform.items[kVersionPath] = std::nullopt;
  Launcher launcher(platform);

  launcher.startUp();

  EXPECT_EQ(launcher.state().gameVersion, "???");
  EXPECT_EQ(platform.messages, std::vector<Message>{kUnreadableFileMessage});
  EXPECT_EQ(platform.calls,
            (std::vector<std::string>{"executableFolder", "isPlainFile " + kVersionPath,
                                      "readFirstItem " + kVersionPath, "showMessage"}));
}

// Runs `command` on a launcher that has started up, with what the start-up
// asked of the system forgotten, so only the command's own calls remain.
void runAfterStartUp(RecordingPlatform& platform, void (Launcher::*command)()) {
  Launcher launcher(platform);
  launcher.startUp();
  platform.calls.clear();
  platform.messages.clear();

  (launcher.*command)();
}

struct AboutCase {
  std::optional<std::string> versionItem;  // nothing: no version file
  std::string secondLine;
};

void PrintTo(const AboutCase& c, std::ostream* out) { *out << c.secondLine; }

class About : public ::testing::TestWithParam<AboutCase> {};

TEST_P(About, ShowsNameVersionAndCreditInOneInformationBox) {
  RecordingPlatform platform;
  if (GetParam().versionItem) {
    platform.plainFiles = {kVersionPath};
    platform.items[kVersionPath] = GetParam().versionItem;
  }

  runAfterStartUp(platform, &Launcher::about);

  const std::string text = "Velunara\r\n" + GetParam().secondLine + "\r\n制作：Velunara開発チーム";
  const Message expected{text, MessageStyle::Information, "このゲームは"};
  EXPECT_EQ(platform.messages, std::vector<Message>{expected});
  EXPECT_EQ(platform.calls, std::vector<std::string>{"showMessage"});
}

INSTANTIATE_TEST_SUITE_P(Versions, About,
                         ::testing::Values(AboutCase{"1.05", "ただいまのバージョンは1.05です"},
                                           AboutCase{std::nullopt, "ただいまのバージョンは???です"},
                                           AboutCase{"", "ただいまのバージョンはです"},
                                           AboutCase{" 1.0 β ",
                                                     "ただいまのバージョンは 1.0 β です"}));

TEST(StartGame, StartsTheGameMinimizedThenEndsTheLauncher) {
  RecordingPlatform platform;

  runAfterStartUp(platform, &Launcher::startGame);

  EXPECT_EQ(platform.calls, (std::vector<std::string>{
                                "startProcess " + kGamePath + " MinimizedActive", "endProgram"}));
  EXPECT_TRUE(platform.messages.empty());
}

// The box names the game's path as the player reads it; the system is
// still handed the path as it is.
TEST(StartGame, GameThatCannotStartIsReportedAndTheLauncherStays) {
  RecordingPlatform platform;
  platform.startAnswer = {std::nullopt, "The system cannot find the path specified"};
  platform.displayPaths[kGamePath] = "C:\\Games\\ベルナラ\\Game_VN1\\RPG_RT.exe";

  runAfterStartUp(platform, &Launcher::startGame);

  EXPECT_EQ(platform.calls, (std::vector<std::string>{
                                "startProcess " + kGamePath + " MinimizedActive", "showMessage"}));
  const Message expected{
      "ゲームを起動できません！\r\nC:\\Games\\ベルナラ\\Game_VN1\\RPG_RT.exe\r\nThe system "
      "cannot find the path specified",
      MessageStyle::Stop, "ダメっすよ！"};
  EXPECT_EQ(platform.messages, std::vector<Message>{expected});
}

// The player said no to the start (an elevation prompt): nothing to report,
// and the launcher stays.
TEST(StartGame, GameThePlayerDeclinedLeavesTheLauncherAsItWas) {
  RecordingPlatform platform;
  platform.startAnswer = {std::nullopt, {}, true};

  runAfterStartUp(platform, &Launcher::startGame);

  EXPECT_EQ(platform.calls,
            std::vector<std::string>{"startProcess " + kGamePath + " MinimizedActive"});
  EXPECT_TRUE(platform.messages.empty());
}

// Where the system cannot say where the launcher is, it says so and ends,
// rather than look for the version file and the game at the root.
TEST(StartUp, UnknownInstallFolderIsReportedAndEndsTheLauncher) {
  RecordingPlatform platform;
  platform.folder = "";
  platform.plainFiles = {"\\nowVersion.txt"};
  Launcher launcher(platform);

  EXPECT_FALSE(launcher.startUp());

  EXPECT_EQ(platform.calls,
            (std::vector<std::string>{"executableFolder", "showMessage", "endProgram"}));
  ASSERT_EQ(platform.messages.size(), 1U);
  EXPECT_TRUE(platform.messages[0].text.starts_with("インストールフォルダーがわかりません！\r\n"));
  EXPECT_EQ(platform.messages[0].title, "ダメっすよ！");
  EXPECT_EQ(platform.messages[0].style, MessageStyle::Stop);
}

TEST(Quit, EndsTheLauncherWithoutAsking) {
  RecordingPlatform platform;
  Launcher launcher(platform);

  launcher.quit();

  EXPECT_EQ(platform.calls, std::vector<std::string>{"endProgram"});
}

}  // namespace
}  // namespace velunara
