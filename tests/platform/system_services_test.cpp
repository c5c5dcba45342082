// The operating-system services against real files and processes. The same
// tests run on Linux and, through Wine, on Windows.

#include "system_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>

#include "launcher.h"
#include "manual_links.h"
#include "module1.h"
#include "recording_platform.h"
#include "test_system.h"
#include "utf.h"
#include "version_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>

#include <csignal>
#include <thread>

#include "linux/scoped_posix.h"
#endif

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

// The real services for a whole launcher: the install folder is a test
// folder, message boxes are recorded, endProgram only notes that it was
// called, and a test may act right after findPlainFile has answered.
class LauncherServices final : public SystemServices {
 public:
  explicit LauncherServices(std::string folder) : folder_(std::move(folder)) {}

  std::function<void()> afterFindPlainFile;
  std::vector<testing::Message> messages;
  bool ended = false;

  std::string executableFolder() override { return folder_; }
  std::string findPlainFile(const std::string& path) override {
    std::string name = SystemServices::findPlainFile(path);
    if (afterFindPlainFile) afterFindPlainFile();
    return name;
  }
  void showMessage(const std::string& text, MessageStyle style, const std::string& title) override {
    messages.push_back({text, style, title});
  }
  void endProgram() override { ended = true; }

 private:
  std::string folder_;
};

// Bytes no tool would write, the same on every run and every target.
std::string garbage(std::size_t size) {
  std::mt19937 bytes(20240229);  // the engine's output is fixed by the standard
  std::string text(size, '\0');
  for (char& byte : text) byte = static_cast<char>(bytes() & 0xFFU);
  return text;
}

// What any item must be: text a message box shows whole.
void expectShowable(const std::string& item, std::string_view what) {
  EXPECT_TRUE(isValidUtf8(item)) << what;
  EXPECT_EQ(item.find_first_of(std::string_view("\0\r\n", 3)), std::string::npos) << what;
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

// Whatever the bytes, a defined item comes back as valid UTF-8. Where the
// core alone decides (a byte-order mark, or valid UTF-8), the item is known
// exactly; otherwise the system's Shift_JIS converter has its say.
TEST(ReadFirstItem, ReadsADefinedItemFromMalformedFiles) {
  const ItemCase cases[] = {
      {"invalid UTF-8 after a UTF-8 mark",
       "\xEF\xBB\xBF"
       "1.\xC0\xAF\xED\xA0\x80"
       "5\r\n",
       "1.\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"
       "5"},
      {"UTF-16 LE lone surrogates",
       utf16(u"\xDC00"
             u"1.05\xD800",
             false),
       "\uFFFD"
       "1.05\uFFFD"},
      {"UTF-16 BE pair split by a line end", utf16(u"1\xD83C\n\xDFAE", true), "1\uFFFD"},
      {"UTF-16 odd length after a lone surrogate", utf16(u"1.05\xD83C", false) + "\x31",
       "1.05\uFFFD\uFFFD"},
      {"UTF-16 NUL characters", utf16(std::u16string_view(u"1\0.05\0", 6), false),
       "1\uFFFD.05\uFFFD"},
      {"NUL bytes", std::string("1\0.05\0\r\n", 8), "1\uFFFD.05\uFFFD"},
      {"invalid UTF-8 without a mark", "1.05\x80\xFF\xFD\xC0,x\r\n", std::nullopt},
      {"Shift_JIS lead byte cut by the line end", "1.05 \x93\r\n2", std::nullopt},
      {"binary garbage", garbage(4096), std::nullopt},
  };
  TempFolder folder(kAwkwardName);
  TestedServices services;
  for (const ItemCase& c : cases) {
    const std::string subfolder = "case " + std::string(c.name);
    folder.write(subfolder + "/nowVersion.txt", c.content);
    const std::optional<std::string> item =
        services.readFirstItem(inFolder(folder, subfolder + "\\nowVersion.txt"));
    ASSERT_TRUE(item.has_value()) << c.name;
    expectShowable(*item, c.name);
    if (c.expected) {
      EXPECT_EQ(item, c.expected) << c.name;
    }
  }
}

// A version file of 200 MB on one line: its first item comes back, and
// reading it takes no more memory than a short file would.
TEST(ReadFirstItem, HugeOneLineFileCostsLittleMemory) {
  constexpr std::size_t kMiB = 1024 * 1024;
  TempFolder folder(kAwkwardName);
  const std::filesystem::path file = folder.path() / "nowVersion.txt";
  {
    std::string block;
    while (block.size() < kMiB) block += "バージョン 表示 ";  // no comma, no line end
    std::ofstream out(file, std::ios::binary);
    out << "1.05,";
    for (int i = 0; i < 200; ++i) out << block;
    out << "\r\n2.00\r\n";
    ASSERT_TRUE(out.good());
  }
  ASSERT_GT(std::filesystem::file_size(file), 200 * kMiB);
  TestedServices services;

  const std::size_t before = testing::peakMemoryBytes();
  const std::optional<std::string> item =
      services.readFirstItem(inFolder(folder, "nowVersion.txt"));
  const std::size_t after = testing::peakMemoryBytes();

  EXPECT_EQ(item, "1.05");
  EXPECT_LE(after - before, 4 * kMiB) << "peak before " << before << ", after " << after;
  // The measure itself sees memory in use: touching 32 MiB raises the peak.
  std::vector<char> used(32 * kMiB);
  volatile char* const pages = used.data();  // stores the compiler must keep
  for (std::size_t page = 0; page < used.size(); page += 4096) pages[page] = 1;
  EXPECT_GE(testing::peakMemoryBytes(), after + 16 * kMiB);
}

#ifndef _WIN32
// A FIFO that never ends as the version file: the reader stops after the
// first line's limit and returns, and only that much was ever taken from it.
TEST(ReadFirstItem, StopsReadingAnEndlessFifo) {
  TempFolder folder(kAwkwardName);
  const std::filesystem::path fifo = folder.path() / "nowVersion.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  std::size_t written = 0;
  long pipeSize = 0;
  std::thread writer([&] {
    // Once the reader has gone, a write fails with EPIPE instead of the
    // signal ending the test.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    const ScopedFd out(::open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
    pipeSize = ::fcntl(out.get(), F_GETPIPE_SZ);
    const std::string block = "1.05," + std::string(4091, 'x');
    for (ssize_t put = 0; (put = ::write(out.get(), block.data(), block.size())) > 0;) {
      written += static_cast<std::size_t>(put);
    }
  });
  TestedServices services;

  const std::optional<std::string> item =
      services.readFirstItem(inFolder(folder, "nowVersion.txt"));
  // Should the services not have opened the FIFO, this lets the writer go.
  ScopedFd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  writer.join();

  EXPECT_EQ(item, "1.05");
  ASSERT_GT(pipeSize, 0);
  EXPECT_LE(written, kLongestFirstLine + static_cast<std::size_t>(pipeSize) + 16 * 1024);
}
#endif

// The version file is there when the launcher looks, and gone when it
// reads: reported as unreadable, and the version is "???". Left in place,
// the same file gives its version.
TEST(ReadNowVersion, VersionFileThatVanishesAfterTheCheckIsReportedUnreadable) {
  struct Case {
    bool vanishes;
    std::string version;
    std::vector<testing::Message> messages;
  };
  const Case cases[] = {
      {false, "1.05", {}},
      {true,
       "???",
       {{"バージョン指定ファイル(nowVersion.txt)を読み込めません！", MessageStyle::Stop,
         "ダメっすよ！"}}},
  };
  for (const Case& c : cases) {
    TempFolder install(kAwkwardName);
    const std::filesystem::path file = install.write("nowVersion.txt", "1.05\r\n");
    LauncherServices services(install.utf8());
    if (c.vanishes) services.afterFindPlainFile = [&file] { std::filesystem::remove(file); };
    Launcher launcher(services);

    launcher.startUp();

    EXPECT_EQ(launcher.module1().nowVersion, c.version) << "vanishes: " << c.vanishes;
    EXPECT_EQ(services.messages, c.messages) << "vanishes: " << c.vanishes;
    EXPECT_EQ(std::filesystem::exists(file), !c.vanishes);
  }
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

// Nothing that can run is at the game's place: startProcess fails with the
// system's own reason, the launcher's error box names the path and that
// reason, and the launcher stays.
TEST_F(StartProcess, FailsWithTheSystemsReasonWhenNothingCanBeStarted) {
  namespace fs = std::filesystem;
  const auto executable = [](const fs::path& file) {
    fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add);
  };
  struct Case {
    std::string_view name;
    std::function<void(const fs::path& game)> place;
    int linuxError;                            // errno
    std::vector<unsigned long> windowsErrors;  // GetLastError, any of them; none: Linux's alone
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, ENOENT, {2 /* ERROR_FILE_NOT_FOUND */}},
      // Windows says access denied; Wine, that the handle is invalid.
      {"a folder",
       [](const fs::path& game) { fs::create_directories(game); },
       EACCES,
       {5 /* ERROR_ACCESS_DENIED */, 6 /* ERROR_INVALID_HANDLE */}},
      {"not executable",
       [](const fs::path& game) {
         std::ofstream(game, std::ios::binary) << "#!/bin/sh\nexit 0\n";
         fs::permissions(game, fs::perms::owner_read | fs::perms::owner_write);
       },
       EACCES,
       {}},
      // Executable on Linux, so that they fail as no program rather than for their permissions.
      {"text without #!",
       [&](const fs::path& game) {
         std::ofstream(game, std::ios::binary) << "this is text, not a program\r\n";
         executable(game);
       },
       ENOEXEC,
       {193 /* ERROR_BAD_EXE_FORMAT */}},
      {"garbage",
       [&](const fs::path& game) {
         std::ofstream(game, std::ios::binary) << garbage(64 * 1024);
         executable(game);
       },
       ENOEXEC,
       {193 /* ERROR_BAD_EXE_FORMAT */}},
  };
  for (const Case& c : cases) {
    if (kWindows && c.windowsErrors.empty()) continue;
    const fs::path folder = base_.path() / pathOf(c.name);
    fs::create_directories(folder / "Game_VN1");
    std::ofstream(folder / "nowVersion.txt") << "1.05";
    c.place(folder / "Game_VN1" / "RPG_RT.exe");
    LauncherServices services(utf8Of(folder));
    Launcher launcher(services);
    launcher.startUp();
    const std::string game = launcher.appRelativePath(kGameExecutable);
    std::vector<std::string> reasons;
    if (kWindows) {
      for (const unsigned long error : c.windowsErrors) {
        reasons.push_back(testing::systemErrorText(error));
      }
    } else {
      reasons.push_back(testing::systemErrorText(static_cast<unsigned long>(c.linuxError)));
    }

    const ProcessStart started = services.startProcess(game, ShowState::MinimizedActive);
    launcher.startGame();

    EXPECT_FALSE(started.processId.has_value()) << c.name;
    EXPECT_NE(std::ranges::find(reasons, started.failure), reasons.end())
        << c.name << ": " << started.failure;
    // The box names the game as the system writes its path.
    const std::string shown = utf8Of(folder / "Game_VN1" / "RPG_RT.exe");
    const testing::Message box{"ゲームを起動できません！\r\n" + shown + "\r\n" + started.failure,
                               MessageStyle::Stop, "ダメっすよ！"};
    EXPECT_EQ(services.messages, std::vector<testing::Message>{box}) << c.name;
    EXPECT_FALSE(services.ended) << c.name << ": the launcher must stay";
  }
  EXPECT_FALSE(std::filesystem::exists(recordFile()));
}

// Only web and mail addresses are handed to the desktop: nothing else
// reaches a program, whatever the location says.
TEST(OpenWithDesktop, RefusesEverythingButWebAndMailAddresses) {
  TestedServices services;
  for (const char* location :
       {"file:///bin/sh", "C:\\Windows\\System32\\calc.exe", "javascript:alert(1)",
        "ms-settings:privacy", "https://velunara.example/\" --flag", ""}) {
    const DesktopHandover handover = services.openWithDesktop(location);
    EXPECT_FALSE(handover.handedOver) << location;
    EXPECT_EQ(handover.failure, kNotADesktopLocation) << location;
  }
}

#ifndef _WIN32
// On Linux a web address goes, alone, to the program the desktop names for
// its scheme: here a handler of the test's own, in private data folders.
TEST_F(StartProcess, WebAddressGoesToTheDesktopsHandlerAlone) {
  const std::filesystem::path browser = placeStandIn("bin/browser");
  base_.write("data/applications/velunara-test-browser.desktop",
              "[Desktop Entry]\nType=Application\nName=Test browser\nExec=\"" + utf8Of(browser) +
                  "\" %u\nMimeType=x-scheme-handler/https;\n");
  base_.write("config/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/https=velunara-test-browser.desktop\n");
  std::filesystem::create_directories(base_.path() / "no data");
  testing::setEnvironment("XDG_DATA_HOME", utf8Of(base_.path() / "data"));
  testing::setEnvironment("XDG_CONFIG_HOME", utf8Of(base_.path() / "config"));
  testing::setEnvironment("XDG_DATA_DIRS", utf8Of(base_.path() / "no data"));
  const std::string address = "https://velunara.example/news?id=3&lang=ja#top";

  const DesktopHandover handover = services_.openWithDesktop(address);

  EXPECT_TRUE(handover.handedOver) << handover.failure;
  Record record;
  for (int wait = 0; wait < 500 && record.count("argument1") == 0; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    record = readRecord(recordFile());
  }
  EXPECT_EQ(only(record, "program"), utf8Of(browser));
  EXPECT_EQ(only(record, "arguments"), "1");
  EXPECT_EQ(only(record, "argument1"), address);
}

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
