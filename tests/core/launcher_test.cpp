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

// Start-up learns the folder, then reads the version from the file beside
// the launcher. No plain file there (missing, a folder of that name, a
// hidden or system file: the platform answers no for all of them) is
// reported and never opened; a file that vanished after the check, cannot
// be opened or is empty is reported too; either way the launcher carries on
// with "???". Where the system cannot say where the launcher is, it says so
// and ends, rather than look for the version file and the game at the root.
TEST(StartUp, ReadsTheVersionBesideTheLauncherOrSaysWhyNot) {
  struct Case {
    std::string_view what;
    std::string folder;
    bool plainFile;
    std::optional<std::string> item;
    bool carriesOn;
    std::string version;
    std::vector<std::string> calls;
    std::vector<Message> messages;
  };
  const std::string kIsPlain = "isPlainFile " + kVersionPath;
  const std::string kRead = "readFirstItem " + kVersionPath;
  const Case cases[] = {
      {"readable", kFolder, true, "1.05", true, "1.05", {"executableFolder", kIsPlain, kRead}, {}},
      {"no plain file (an item that would be read if it were asked for)",
       kFolder,
       false,
       "1.05",
       true,
       "???",
       {"executableFolder", kIsPlain, "showMessage"},
       {kMissingFileMessage}},
      {"unreadable",
       kFolder,
       true,
       std::nullopt,
       true,
       "???",
       {"executableFolder", kIsPlain, kRead, "showMessage"},
       {kUnreadableFileMessage}},
      {"folder unknown",
       "",
       true,
       "1.05",
       false,
       "",
       {"executableFolder", "showMessage", "endProgram"},
       {{std::string(texts::kInstallFolderUnknown), MessageStyle::Stop, kErrorTitle}}},
  };
  for (const Case& c : cases) {
    RecordingPlatform platform;
    platform.folder = c.folder;
    const std::string versionPath = c.folder.empty() ? "\\nowVersion.txt" : kVersionPath;
    if (c.plainFile) platform.plainFiles = {versionPath};
    platform.items[versionPath] = c.item;
    Launcher launcher(platform);

    EXPECT_EQ(launcher.startUp(), c.carriesOn) << c.what;

    EXPECT_EQ(launcher.state().installFolder, c.folder) << c.what;
    EXPECT_EQ(launcher.state().gameVersion, c.version) << c.what;
    EXPECT_EQ(platform.calls, c.calls) << c.what;
    EXPECT_EQ(platform.messages, c.messages) << c.what;
  }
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

// The game is started minimized and active, then the launcher ends. A game
// that cannot start is reported, naming its path as the player reads it
// (the system is still handed the path as it is), and the launcher stays so
// the player can read why. A start the player said no to (an elevation
// prompt) leaves the launcher as it was, with nothing to report.
TEST(StartGame, StartsTheGameThenEndsOrSaysWhyAndStays) {
  const std::string kStart = "startProcess " + kGamePath + " MinimizedActive";
  const std::string kShownPath = "C:\\Games\\ベルナラ\\Game_VN1\\RPG_RT.exe";
  const std::string kReason = "The system cannot find the path specified";
  struct Case {
    std::string_view what;
    std::optional<std::uint32_t> processId;
    std::string failure;
    bool declined;
    std::vector<std::string> calls;
    std::vector<Message> messages;
  };
  const Case cases[] = {
      {"started", 1234, "", false, {kStart, "endProgram"}, {}},
      {"failed",
       std::nullopt,
       kReason,
       false,
       {kStart, "showMessage"},
       {{std::string(texts::kGameNotStarted) + "\r\n" + kShownPath + "\r\n" + kReason,
         MessageStyle::Stop, kErrorTitle}}},
      {"declined", std::nullopt, "", true, {kStart}, {}},
  };
  for (const Case& c : cases) {
    RecordingPlatform platform;
    platform.startAnswer = {c.processId, c.failure, c.declined};
    platform.displayPaths[kGamePath] = kShownPath;

    runAfterStartUp(platform, &Launcher::startGame);

    EXPECT_EQ(platform.calls, c.calls) << c.what;
    EXPECT_EQ(platform.messages, c.messages) << c.what;
  }
}

TEST(Quit, EndsTheLauncherWithoutAsking) {
  RecordingPlatform platform;
  Launcher launcher(platform);

  launcher.quit();

  EXPECT_EQ(platform.calls, std::vector<std::string>{"endProgram"});
}

}  // namespace
}  // namespace velunara
