// The operating-system services against real files and processes. The same
// tests run on Linux and, through Wine, on Windows.

#include "system_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#include "module1.h"
#include "test_system.h"

namespace velunara {
namespace {

using testing::pathOf;
using testing::TempFolder;
using testing::utf8Of;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Japanese, a blank, "表" (Shift_JIS trail byte 0x5C) and characters that
// code page 932 cannot hold.
constexpr std::string_view kAwkwardName = "ベルナラ 表 한🎮";

class TestedServices final : public SystemServices {
  void showMessage(const std::string&, MessageStyle, const std::string&) override {
    ADD_FAILURE() << "no message box is expected here";
  }
};

std::string inFolder(const TempFolder& folder, std::string_view name) {
  return appRelativePath(folder.utf8(), name);
}

// --- findPlainFile ---------------------------------------------------------

TEST(FindPlainFile, AnswersOnlyForPlainFilesAtExactlyThatPath) {
  TempFolder folder(kAwkwardName);
  folder.write("plain/nowVersion.txt", "1.05");
  std::filesystem::create_directories(folder.path() / "folder" / "nowVersion.txt");
  folder.write("wildcard/nowVersion.txt", "1.05");
  const auto hidden = folder.write("hidden/nowVersion.txt", "1.05");
  const auto system = folder.write("system/nowVersion.txt", "1.05");
  testing::addFileAttributes(hidden, true, false);
  testing::addFileAttributes(system, false, true);
  folder.write("dot/.nowVersion.txt", "1.05");

  enum class On { Both, Windows, Linux };
  struct Case {
    std::string_view relative;
    std::string_view expected;
    On on = On::Both;
  };
  const Case cases[] = {
      {"plain\\nowVersion.txt", "nowVersion.txt"},
      {"missing\\nowVersion.txt", ""},
      {"folder\\nowVersion.txt", ""},
      {"wildcard\\now*.txt", ""},
      {"wildcard\\nowVersion.tx?", ""},
      {"hidden\\nowVersion.txt", "", On::Windows},
      {"system\\nowVersion.txt", "", On::Windows},
      {"dot\\.nowVersion.txt", "", On::Linux},  // what Linux calls hidden
  };
  TestedServices services;
  for (const Case& c : cases) {
    if (c.on == (kWindows ? On::Linux : On::Windows)) continue;
    EXPECT_EQ(services.findPlainFile(inFolder(folder, c.relative)), c.expected) << c.relative;
  }
}

// --- readFirstItem ---------------------------------------------------------

std::string utf16(std::u16string_view text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const auto high = static_cast<char>(unit >> 8U);
    const auto low = static_cast<char>(unit & 0xFFU);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

struct ItemCase {
  std::string_view name;
  std::string content;
  std::optional<std::string> expected;
};

TEST(ReadFirstItem, ReadsTheFirstItemInEveryEncodingTheFileMayHave) {
  const ItemCase cases[] = {
      {"plain", "1.05\r\n2.00\r\n", "1.05"},
      {"comma", "1.05,beta\r\n", "1.05"},
      {"quoted", "\"1.05, beta\"\r\n", "1.05, beta"},
      {"leading blanks", "  \t1.05  \r\n", "1.05"},
      {"lone CR", "1.05\r2.00", "1.05"},
      {"lone LF", "1.05\n2.00", "1.05"},
      {"no line end", "1.05", "1.05"},
      {"second line never read", "1.05\n\xFF\xFE\x82", "1.05"},
      {"begins with a line end", "\r\n1.05", ""},
      {"only blanks", "   \t ", ""},
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "1.05,beta",
       "1.05"},
      {"UTF-8 Japanese", "第二版（表）,x\r\n", "第二版（表）"},
      {"UTF-16 LE", utf16(u"\"ver 1.05, 表\"\r\n2", false), "ver 1.05, 表"},
      {"UTF-16 BE", utf16(u"バージョン🎮\n2", true), "バージョン🎮"},
      {"UTF-16 odd length", utf16(u"1.05", false) + "\x31", "1.05\uFFFD"},
      // "第二版" then "表示" (0x95 0x5C: a trail byte that looks like "\"),
      // then "①", which only the Windows form of Shift_JIS has.
      {"Shift_JIS", "\x91\xE6\x93\xF1\x94\xC5\x95\x5C\x8E\xA6\x87\x40,x\r\n", "第二版表示①"},
      {"empty", "", std::nullopt},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", std::nullopt},
      {"UTF-16 mark alone", "\xFF\xFE", std::nullopt},
  };
  TempFolder folder(kAwkwardName);
  TestedServices services;
  for (const ItemCase& c : cases) {
    const std::string subfolder = "case " + std::string(c.name);
    folder.write(subfolder + "/nowVersion.txt", c.content);
    EXPECT_EQ(services.readFirstItem(inFolder(folder, subfolder + "\\nowVersion.txt")), c.expected)
        << c.name;
  }
}

TEST(ReadFirstItem, FailsWhereNoFileCanBeRead) {
  TempFolder folder(kAwkwardName);
  std::filesystem::create_directories(folder.path() / "nowVersion.txt");
  TestedServices services;
  EXPECT_EQ(services.readFirstItem(inFolder(folder, "nowVersion.txt")), std::nullopt);
  EXPECT_EQ(services.readFirstItem(inFolder(folder, "missing.txt")), std::nullopt);
}

// --- executableFolder and startProcess ------------------------------------

using testing::readRecord;
using testing::Record;

std::string only(const Record& record, const std::string& key) {
  EXPECT_EQ(record.count(key), 1U) << key;
  const auto found = record.find(key);
  return found == record.end() ? std::string() : found->second;
}

// Runs with the stand-in's record file set and the working directory moved
// to a folder of its own, and puts both back afterwards.
class StartProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(workingFolder());
    savedWorkingFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(workingFolder());
    testing::setEnvironment("VELUNARA_STAND_IN_RECORD", utf8Of(recordFile()));
  }
  void TearDown() override { std::filesystem::current_path(savedWorkingFolder_); }

  [[nodiscard]] std::filesystem::path recordFile() const { return base_.path() / "record.txt"; }
  [[nodiscard]] std::filesystem::path workingFolder() const { return base_.path() / "cwd 作業"; }

  // Places a copy of the stand-in at `relative` under the base folder.
  std::filesystem::path placeStandIn(std::string_view relative) const {
    const std::filesystem::path target = base_.path() / pathOf(relative).make_preferred();
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(testing::standInProgram(), target);
    return target;
  }

  // Starts `program` and waits for it; gives what it recorded.
  Record startAndRecord(const std::string& program) {
    const ProcessStart started = services_.startProcess(program, ShowState::MinimizedActive);
    EXPECT_TRUE(started.processId.has_value()) << started.failure;
    EXPECT_EQ(started.failure, "");
    if (started.processId) testing::waitForExit(*started.processId);
    return readRecord(recordFile());
  }

  TempFolder base_{kAwkwardName};
  TestedServices services_;

 private:
  std::filesystem::path savedWorkingFolder_;
};

TEST_F(StartProcess, StartsExactlyThatProgramWithNoArgumentsInTheLaunchersFolder) {
  const std::string install = utf8Of(base_.path() / "My Games");
  const std::filesystem::path program = placeStandIn("My Games/Game_VN1/RPG_RT.exe");
  // Where a careless start would look first for "...\My Games\...".
  placeStandIn(kWindows ? "My.exe" : "My");
  const std::string game = appRelativePath(install, kGameExecutable);

  const Record record = startAndRecord(game);

  EXPECT_EQ(record.count("program"), 1U) << "the decoy must not run";
  EXPECT_EQ(only(record, "program"), utf8Of(program));
  EXPECT_EQ(only(record, "folder"), utf8Of(base_.path() / "My Games" / "Game_VN1"));
  EXPECT_EQ(only(record, "cwd"), utf8Of(workingFolder()));
  EXPECT_EQ(only(record, "arguments"), "0");
  EXPECT_EQ(record.count("endProgram"), 0U) << "endProgram must not return";
  if (kWindows) {
    EXPECT_EQ(only(record, "commandLine"), "\"" + game + "\"");
    EXPECT_EQ(only(record, "show"), "2");
  }
}

TEST_F(StartProcess, ProgramInADeepFolderSeesItsWholeFolder) {
  // Longer than MAX_PATH on Windows and than the first guess on Linux. Wine
  // allows such paths everywhere; Windows itself only for programs that
  // declare themselves long-path aware in their manifest.
  std::string deep = "deep";
  for (int level = 0; level < 12; ++level) deep += "/フォルダ 階層 " + std::to_string(level);
  const std::filesystem::path program = placeStandIn(deep + "/RPG_RT.exe");
  ASSERT_GT(utf8Of(program).size(), 300U);

  const Record record = startAndRecord(utf8Of(program));

  EXPECT_EQ(only(record, "folder"), utf8Of(program.parent_path()));
}

TEST_F(StartProcess, ProgramAtTheDriveRootSeesTheRootAsItsFolder) {
  if (!kWindows) GTEST_SKIP() << "drive roots are a Windows matter";
  const std::filesystem::path program =
      "C:\\velunara-stand-in-" + std::to_string(std::random_device{}()) + ".exe";
  std::filesystem::copy_file(testing::standInProgram(), program);
  const Record record = startAndRecord(utf8Of(program));
  std::filesystem::remove(program);
  EXPECT_EQ(only(record, "folder"), "C:\\");
}

TEST_F(StartProcess, FailsWithTheSystemsReasonWhenNothingCanBeStarted) {
  // Executable on Linux, so that it fails as no program rather than for its permissions.
  const auto text = base_.write("not a program/RPG_RT.exe", "this is text, not a program\r\n");
  std::filesystem::permissions(text, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  const auto notExecutable = base_.write("not executable/RPG_RT", "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(
      notExecutable, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_directories(base_.path() / "a folder" / "RPG_RT.exe");

  std::vector<std::string_view> cases = {"missing\\RPG_RT.exe", "not a program\\RPG_RT.exe",
                                         "a folder\\RPG_RT.exe"};
  if (!kWindows) cases.push_back("not executable\\RPG_RT");
  for (std::string_view relative : cases) {
    const ProcessStart started =
        services_.startProcess(appRelativePath(base_.utf8(), relative), ShowState::MinimizedActive);
    EXPECT_FALSE(started.processId.has_value()) << relative;
    EXPECT_NE(started.failure, "") << relative;
  }
  EXPECT_FALSE(std::filesystem::exists(recordFile()));
}

#ifndef _WIN32
// On Linux a Windows game goes to Wine when there is one on the PATH.
class StartWindowsProgramOnLinux : public StartProcess {
 protected:
  void SetUp() override {
    StartProcess::SetUp();
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
    game_ = base_.write("game/Game_VN1/RPG_RT.exe", std::string("MZ\x90\0\3\0", 6));
    gamePath_ = appRelativePath(utf8Of(base_.path() / "game"), kGameExecutable);
  }
  void TearDown() override {
    testing::setEnvironment("PATH", savedPath_);
    StartProcess::TearDown();
  }
  std::string savedPath_;
  std::filesystem::path game_;
  std::string gamePath_;
};

TEST_F(StartWindowsProgramOnLinux, GoesToWineWhenWineIsOnThePath) {
  const std::filesystem::path wine = placeStandIn("bin/wine");
  testing::setEnvironment("PATH", utf8Of(wine.parent_path()));

  const Record record = startAndRecord(gamePath_);

  EXPECT_EQ(only(record, "program"), utf8Of(wine));
  EXPECT_EQ(only(record, "arguments"), "1");
  EXPECT_EQ(only(record, "argument1"), utf8Of(game_));
}

TEST_F(StartWindowsProgramOnLinux, FailsWithTheSystemsReasonWithoutWine) {
  std::filesystem::create_directories(base_.path() / "empty");
  testing::setEnvironment("PATH", utf8Of(base_.path() / "empty"));

  const ProcessStart started = services_.startProcess(gamePath_, ShowState::MinimizedActive);

  EXPECT_FALSE(started.processId.has_value());
  EXPECT_NE(started.failure, "");
}
#endif

}  // namespace
}  // namespace velunara
