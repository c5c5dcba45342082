// The start-up sequence and the launcher's commands, against a recording
// stand-in for the system.

#include "launcher.h"

#include <gtest/gtest.h>

#include "on_screen_texts.h"
#include "recording_platform.h"

namespace velunara {
namespace {

using test_support::Message;
using test_support::RecordingPlatform;

const std::string kFolder = "C:\\Games\\Velunara";
const std::string kVersionPath = "C:\\Games\\Velunara\\nowVersion.txt";
const std::string kGamePath = "C:\\Games\\Velunara\\Game_VN1\\RPG_RT.exe";

const std::string kErrorTitle(texts::kErrorTitle);
const Message kMissingFileMessage{std::string(texts::kVersionFileMissing), MessageStyle::Stop,
                                  kErrorTitle};
const Message kUnreadableFileMessage{std::string(texts::kVersionFileUnreadable), MessageStyle::Stop,
                                     kErrorTitle};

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
  std::string shownVersion;
};

void PrintTo(const AboutCase& c, std::ostream* out) { *out << c.shownVersion; }

class About : public ::testing::TestWithParam<AboutCase> {};

TEST_P(About, ShowsNameVersionAndCreditInOneInformationBox) {
  RecordingPlatform platform;
  if (GetParam().versionItem) {
    platform.plainFiles = {kVersionPath};
    platform.items[kVersionPath] = GetParam().versionItem;
  }

  runAfterStartUp(platform, &Launcher::about);

  const Message expected{texts::aboutText(GetParam().shownVersion), MessageStyle::Information,
                         std::string(texts::kAboutTitle)};
  EXPECT_EQ(platform.messages, std::vector<Message>{expected});
  EXPECT_EQ(platform.calls, std::vector<std::string>{"showMessage"});
}

INSTANTIATE_TEST_SUITE_P(Versions, About,
                         ::testing::Values(AboutCase{"1.05", "1.05"},
                                           AboutCase{std::nullopt, "???"}, AboutCase{"", ""},
                                           AboutCase{" 1.0 β ", " 1.0 β "}));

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
  const std::string shownPath = "C:\\Games\\ベルナラ\\Game_VN1\\RPG_RT.exe";
  platform.displayPaths[kGamePath] = shownPath;

  runAfterStartUp(platform, &Launcher::startGame);

  EXPECT_EQ(platform.calls, (std::vector<std::string>{
                                "startProcess " + kGamePath + " MinimizedActive", "showMessage"}));
  const Message expected{std::string(texts::kGameNotStarted) + "\r\n" + shownPath +
                             "\r\nThe system cannot find the path specified",
                         MessageStyle::Stop, kErrorTitle};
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
  const Message expected{std::string(texts::kInstallFolderUnknown), MessageStyle::Stop,
                         kErrorTitle};
  EXPECT_EQ(platform.messages, std::vector<Message>{expected});
}

TEST(Quit, EndsTheLauncherWithoutAsking) {
  RecordingPlatform platform;
  Launcher launcher(platform);

  launcher.quit();

  EXPECT_EQ(platform.calls, std::vector<std::string>{"endProgram"});
}

}  // namespace
}  // namespace velunara
