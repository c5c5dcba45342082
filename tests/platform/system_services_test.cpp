// The operating-system services against real files and processes. The same
// tests run on Linux and, through Wine, on Windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <random>
#include <span>

#include "launcher.h"
#include "manual_links.h"
#include "on_screen_texts.h"
#include "poll_until.h"
#include "program_state.h"
#include "recording_platform.h"
#include "target_system_services.h"
#include "test_system.h"
#include "utf.h"
#include "version_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <thread>

#include "first_start_wine.h"
#include "linux/process_start.h"
#include "linux/scoped_posix.h"
#include "process_table.h"
#else
#include <cwchar>

#include "win32/process_start.h"
#include "win32/scoped_win.h"
#include "win32/wide.h"
#endif

namespace velunara {
namespace {

using test_support::pathOf;
using test_support::TargetSystemServices;
using test_support::TempFolder;
using test_support::utf8Of;

#ifdef _WIN32
constexpr bool kWindows = true;
constexpr char kSeparator = kWindowsSeparator;
#else
constexpr bool kWindows = false;
constexpr char kSeparator = kPosixSeparator;
#endif

// Japanese, a blank, "表" (Shift_JIS trail byte 0x5C) and characters that
// code page 932 cannot hold.
constexpr std::string_view kAwkwardName = "ベルナラ 表 한🎮";

// The real services, recorded as every stand-in is (recording_platform.h):
// message boxes and endProgram are only recorded, a test may act right
// after isPlainFile has answered, and each time the launcher's windows
// are hidden or shown again while a start is watched is noted.
class SystemInHand : public TargetSystemServices {
 public:
  SystemInHand() = default;
#ifndef _WIN32
  explicit SystemInHand(WineWatch wineWatch) : TargetSystemServices(wineWatch) {}
#endif
  // A whole launcher in the install folder `installFolder`, whose message
  // boxes are expected; any other test expects none.
  explicit SystemInHand(std::string installFolder)
      : folder_(std::move(installFolder)), messagesExpected_(true) {}

  std::function<void()> afterIsPlainFile;
  std::vector<bool> hidings;  // hidden (true) or shown again (false), in order
#ifndef _WIN32
  // Which locales the system has; none: the system's own answer.
  std::function<bool(const std::string&)> systemHas;
#endif

  std::string executableFolder() override {
    return folder_ ? *folder_ : TargetSystemServices::executableFolder();
  }
  bool isPlainFile(const std::string& path) override {
    const bool plain = TargetSystemServices::isPlainFile(path);
    if (afterIsPlainFile) afterIsPlainFile();
    return plain;
  }
  void showMessage(const std::string& /*text*/, MessageStyle /*style*/,
                   const std::string& /*title*/) override {
    if (!messagesExpected_) ADD_FAILURE() << "no message box is expected here";
  }
  void endProgram() override {}

 protected:
#ifndef _WIN32
  void hideWindowsImpl() override { hidings.push_back(true); }
  void showWindowsAgainImpl() override { hidings.push_back(false); }
  bool hasLocale(const std::string& name) override {
    return systemHas ? systemHas(name) : TargetSystemServices::hasLocale(name);
  }
#endif

 private:
  std::optional<std::string> folder_;
  bool messagesExpected_ = false;
};

using TestedServices = test_support::Recording<SystemInHand>;

std::string inFolder(const TempFolder& folder, std::string_view name) {
  return installFolderPath(folder.utf8(), name, kSeparator);
}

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

// --- isPlainFile -----------------------------------------------------------

TEST(IsPlainFile, AnswersOnlyForPlainFilesAtExactlyThatPath) {
  TempFolder folder(kAwkwardName);
  folder.write("plain/nowVersion.txt", "1.05");
  std::filesystem::create_directories(folder.path() / "folder" / "nowVersion.txt");
  folder.write("wildcard/nowVersion.txt", "1.05");
  const auto hidden = folder.write("hidden/nowVersion.txt", "1.05");
  const auto system = folder.write("system/nowVersion.txt", "1.05");
  test_support::addFileAttributes(hidden, true, false);
  test_support::addFileAttributes(system, false, true);
  folder.write("dot/.nowVersion.txt", "1.05");

  enum class On { Both, Windows, Linux };
  struct Case {
    std::string_view relative;
    bool expected;
    On on = On::Both;
  };
  const Case cases[] = {
      {"plain\\nowVersion.txt", true},
      {"missing\\nowVersion.txt", false},
      {"folder\\nowVersion.txt", false},
      {"wildcard\\now*.txt", false},
      {"wildcard\\gameVersion.tx?", false},
      {"hidden\\nowVersion.txt", false, On::Windows},
      {"system\\nowVersion.txt", false, On::Windows},
      {"dot\\.nowVersion.txt", false, On::Linux},  // what Linux calls hidden
  };
  TestedServices services;
  for (const Case& c : cases) {
    if (c.on == (kWindows ? On::Linux : On::Windows)) continue;
    EXPECT_EQ(services.isPlainFile(inFolder(folder, c.relative)), c.expected) << c.relative;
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

// `start`, then `part` `times` over. (Built up in place: GCC 12 warns falsely
// about adding strings to a literal.)
std::string repeated(std::string_view start, std::string_view part, std::size_t times) {
  std::string text(start);
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

// A version file's bytes and what reading its first item gives: exactly
// `expected` (none: no item), or, where the system's Shift_JIS converter
// has its say, any item at all.
struct ItemCase {
  std::string_view name;
  std::string content;
  std::optional<std::string> expected;
  bool anyItem = false;
};
constexpr bool kAnyItem = true;

// Writes each case as a version file of its own and reads it back. Every
// item that comes back is text a message box shows whole.
void expectFirstItems(std::span<const ItemCase> cases) {
  TempFolder folder(kAwkwardName);
  TestedServices services;
  for (const ItemCase& c : cases) {
    const std::string subfolder = "case " + std::string(c.name);
    folder.write(subfolder + "/nowVersion.txt", c.content);
    const std::optional<std::string> item =
        services.readFirstItem(inFolder(folder, subfolder + "\\nowVersion.txt"));
    if (item) expectShowable(*item, c.name);
    if (c.anyItem) {
      EXPECT_TRUE(item.has_value()) << c.name;
    } else {
      EXPECT_EQ(item, c.expected) << c.name;
    }
  }
}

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
      // First lines past the limit, which cuts a character: the line ends
      // before that character, with no replacement for its lost half.
      {"Shift_JIS past the limit", repeated("a", "\x83\x93", kLongestFirstLine / 2),
       repeated("a", "ン", kLongestFirstLine / 2 - 1)},
      {"UTF-16 past the limit",
       utf16(std::u16string(kLongestFirstLine / 2 - 1, u'x') + u"🎮🎮", false),
       std::string(kLongestFirstLine / 2 - 1, 'x')},
      {"empty", "", std::nullopt},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", std::nullopt},
      {"UTF-16 mark alone", "\xFF\xFE", std::nullopt},
  };
  expectFirstItems(cases);
}

TEST(ReadFirstItem, FailsWhereNoFileCanBeRead) {
  TempFolder folder(kAwkwardName);
  std::filesystem::create_directories(folder.path() / "nowVersion.txt");
  TestedServices services;
  EXPECT_EQ(services.readFirstItem(inFolder(folder, "nowVersion.txt")), std::nullopt);
  EXPECT_EQ(services.readFirstItem(inFolder(folder, "missing.txt")), std::nullopt);
  if (!kWindows) {
    // A device gives bytes without end, but is no file.
    EXPECT_EQ(services.readFirstItem("/dev/zero"), std::nullopt);
  }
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
      {"invalid UTF-8 without a mark", "1.05\x80\xFF\xFD\xC0,x\r\n", {}, kAnyItem},
      {"Shift_JIS lead byte cut by the line end", "1.05 \x93\r\n2", {}, kAnyItem},
      {"binary garbage", garbage(4096), {}, kAnyItem},
  };
  expectFirstItems(cases);
}

// A version file of 200 MB on one line: its first item comes back, and
// reading it takes no more memory than a short file would.
TEST(ReadFirstItem, HugeOneLineFileCostsLittleMemory) {
  constexpr std::size_t kMiB = std::size_t{1024} * 1024;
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

  const std::size_t before = test_support::peakMemoryBytes();
  const std::optional<std::string> item =
      services.readFirstItem(inFolder(folder, "nowVersion.txt"));
  const std::size_t after = test_support::peakMemoryBytes();

  EXPECT_EQ(item, "1.05");
  EXPECT_LE(after - before, 4 * kMiB) << "peak before " << before << ", after " << after;
  // The measure itself sees memory in use: touching 32 MiB raises the peak.
  std::vector<char> used(32 * kMiB);
  volatile char* const pages = used.data();  // stores the compiler must keep
  for (std::size_t page = 0; page < used.size(); page += 4096) pages[page] = 1;
  EXPECT_GE(test_support::peakMemoryBytes(), after + 16 * kMiB);
}

#ifndef _WIN32
// A FIFO is no version file, not even one a writer has filled: no item
// comes back, and nothing is taken from it. (Whatever takes the file's
// place after the launcher has looked is never read.)
TEST(ReadFirstItem, ReadsNothingFromAFifo) {
  TempFolder folder(kAwkwardName);
  const std::filesystem::path fifo = folder.path() / "nowVersion.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Both ends in one: no opening of it waits, and what is written stays
  // until someone reads it.
  const ScopedFd held(::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(held.valid());
  const std::string_view written = "1.05\r\n";
  ASSERT_EQ(::write(held.get(), written.data(), written.size()),
            static_cast<ssize_t>(written.size()));
  TestedServices services;

  EXPECT_EQ(services.readFirstItem(inFolder(folder, "nowVersion.txt")), std::nullopt);
  std::array<char, 16> left{};
  const ssize_t got = ::read(held.get(), left.data(), left.size());
  EXPECT_EQ(std::string_view(left.data(), static_cast<std::size_t>(std::max<ssize_t>(got, 0))),
            written);
}
#endif

#ifndef _WIN32
// A message shows each name of a Linux path as the player can read it:
// UTF-8 as it is, a Shift_JIS name (as unpacked from a Windows archive)
// decoded, anything else with U+FFFD, and the separators as they are.
TEST(DisplayPath, ShowsEachNameAsThePlayerReadsIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/player/ベルナラ/Game_VN1/RPG_RT.exe", "/home/player/ベルナラ/Game_VN1/RPG_RT.exe"},
      {"/games/\x95\x5C\x8E\xA6/Game_VN1/RPG_RT.exe", "/games/表示/Game_VN1/RPG_RT.exe"},
      {"/home/ユーザー/\x83\x78\x83\x8B/back\\slash", "/home/ユーザー/ベル/back\\slash"},
      {"/games/caf\xE9/x", "/games/caf\uFFFD/x"},
  };
  TestedServices services;
  for (const auto& [path, shown] : cases) EXPECT_EQ(services.displayPath(path), shown) << shown;
}
#endif

// The version file is there when the launcher looks, and by the time it
// reads gone, or (on Linux) a FIFO that nobody writes: reported as
// unreadable at once, and the version is "???". Left in place, the same
// file gives its version.
TEST(ReadGameVersion, VersionFileChangedAfterTheCheckIsReportedUnreadable) {
  namespace fs = std::filesystem;
  const std::vector<test_support::Message> unreadable{{std::string(texts::kVersionFileUnreadable),
                                                       MessageStyle::Stop,
                                                       std::string(texts::kErrorTitle)}};
  struct Case {
    std::string name;
    std::function<void(const fs::path& file)> afterCheck;  // none: left in place
    std::string version;
    std::vector<test_support::Message> messages;
  };
  const Case cases[] = {
      {"left in place", {}, "1.05", {}},
      {"vanishes", [](const fs::path& file) { fs::remove(file); }, "???", unreadable},
#ifndef _WIN32
      {"becomes a FIFO",
       [](const fs::path& file) {
         fs::remove(file);
         EXPECT_EQ(::mkfifo(file.c_str(), 0600), 0);
       },
       "???", unreadable},
#endif
  };
  for (const Case& c : cases) {
    TempFolder install(kAwkwardName);
    const fs::path file = install.write("nowVersion.txt", "1.05\r\n");
    TestedServices services(install.utf8());
    if (c.afterCheck) services.afterIsPlainFile = [&] { c.afterCheck(file); };
    Launcher launcher(services);

    auto startingUp = std::async(std::launch::async, [&] { launcher.startUp(); });
    const bool returned =
        startingUp.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
#ifndef _WIN32
    // Should it wait for a writer after all, this lets it go.
    if (!returned) ScopedFd(::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
#endif
    startingUp.get();

    EXPECT_TRUE(returned) << c.name << ": start-up waited";
    EXPECT_EQ(launcher.state().gameVersion, c.version) << c.name;
    EXPECT_EQ(services.messages, c.messages) << c.name;
    EXPECT_EQ(fs::is_regular_file(file), !c.afterCheck) << c.name;
  }
}

// --- executableFolder and startProcess ------------------------------------

using test_support::readRecord;
using test_support::Record;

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
    test_support::setEnvironment("VELUNARA_STAND_IN_RECORD", utf8Of(recordFile()));
  }
  void TearDown() override { std::filesystem::current_path(savedWorkingFolder_); }

  [[nodiscard]] std::filesystem::path recordFile() const { return base_.path() / "record.txt"; }
  [[nodiscard]] std::filesystem::path workingFolder() const {
    return base_.path() / pathOf("cwd 作業");
  }

  // Places a copy of the stand-in at `relative` under the base folder.
  std::filesystem::path placeStandIn(std::string_view relative) const {
    std::filesystem::path target = base_.path() / pathOf(relative).make_preferred();
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(test_support::standInProgram(), target);
    return target;
  }

  // Starts `program` and waits for it; gives what it recorded.
  Record startAndRecord(const std::string& program) {
    const ProcessStart started = services_.startProcess(program, ShowState::MinimizedActive);
    EXPECT_TRUE(started.processId.has_value()) << started.failure;
    EXPECT_EQ(started.failure, "");
    if (started.processId) test_support::waitForExit(*started.processId);
    return readRecord(recordFile());
  }

  TempFolder base_{kAwkwardName};
  TestedServices services_;

 private:
  std::filesystem::path savedWorkingFolder_;
};

// The game at its place in an install folder runs as it is, with no
// arguments, in the launcher's working folder, and learns its whole folder
// from the system, whatever blanks split the path and however long it is.
TEST_F(StartProcess, StartsExactlyThatProgramWithNoArgumentsInTheLaunchersFolder) {
  // Longer than MAX_PATH on Windows and than the first guess on Linux. Wine
  // allows such paths everywhere; Windows itself only for programs that
  // declare themselves long-path aware in their manifest.
  std::string deep = "deep";
  for (int level = 0; level < 12; ++level) deep += "/フォルダ 階層 " + std::to_string(level);
  struct Case {
    std::string_view name;
    std::string install;  // under the base folder, "/" between folders
    std::string decoy;    // where a careless start would look, the path split at a blank
  };
  const Case cases[] = {
      {"a blank in the path", "My Games", kWindows ? "My.exe" : "My"},
      {"a deep folder", deep, deep.substr(0, deep.find(' ')) + (kWindows ? ".exe" : "")},
  };
  ASSERT_GT(utf8Of(base_.path() / pathOf(deep)).size(), 300U);
  for (const Case& c : cases) {
    const std::filesystem::path program = placeStandIn(c.install + "/Game_VN1/RPG_RT.exe");
    placeStandIn(c.decoy);
    const std::string install = utf8Of((base_.path() / pathOf(c.install)).make_preferred());
    const std::string game = installFolderPath(install, kGameExecutable, kSeparator);
    std::filesystem::remove(recordFile());

    const Record record = startAndRecord(game);

    EXPECT_EQ(record.count("program"), 1U) << c.name << ": the decoy must not run";
    EXPECT_EQ(only(record, "program"), utf8Of(program)) << c.name;
    EXPECT_EQ(only(record, "folder"), utf8Of(program.parent_path())) << c.name;
    EXPECT_EQ(only(record, "cwd"), utf8Of(workingFolder())) << c.name;
    EXPECT_EQ(only(record, "arguments"), "0") << c.name;
    EXPECT_EQ(record.count("endProgram"), 0U) << c.name << ": endProgram must not return";
    if (kWindows) {
      EXPECT_EQ(only(record, "commandLine"), "\"" + game + "\"") << c.name;
      EXPECT_EQ(only(record, "show"), "minimized and active") << c.name;
    }
  }
}

TEST_F(StartProcess, ProgramAtTheDriveRootSeesTheRootAsItsFolder) {
  if (!kWindows) GTEST_SKIP() << "drive roots are a Windows matter";
  const std::filesystem::path program =
      "C:\\velunara-stand-in-" + std::to_string(std::random_device{}()) + ".exe";
  std::filesystem::copy_file(test_support::standInProgram(), program);
  const Record record = startAndRecord(utf8Of(program));
  std::filesystem::remove(program);
  EXPECT_EQ(only(record, "folder"), "C:\\");
}

// Nothing that can run is at the game's place: startProcess fails with the
// system's own reason (on Linux, for a folder, that it is one: the system
// would say only that access was denied), the launcher's error box names
// the path and that reason, and the launcher stays.
TEST_F(StartProcess, FailsWithTheSystemsReasonWhenNothingCanBeStarted) {
  namespace fs = std::filesystem;
  const auto executable = [](const fs::path& file) {
    fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add);
  };
  struct Case {
    std::string_view name;
    std::function<void(const fs::path& game)> place;
    std::string linuxReason;
    std::vector<unsigned long> windowsErrors;  // GetLastError, any of them; none: Linux's alone
  };
  const Case cases[] = {
      {"missing",
       [](const fs::path&) {},
       test_support::systemErrorText(ENOENT),
       {2 /* ERROR_FILE_NOT_FOUND */}},
      // Windows says access denied; Wine, that the handle is invalid.
      {"a folder",
       [](const fs::path& game) { fs::create_directories(game); },
       std::string(texts::kFolderNotAProgram),
       {5 /* ERROR_ACCESS_DENIED */, 6 /* ERROR_INVALID_HANDLE */}},
      {"not executable",
       [](const fs::path& game) {
         std::ofstream(game, std::ios::binary) << "#!/bin/sh\nexit 0\n";
         fs::permissions(game, fs::perms::owner_read | fs::perms::owner_write);
       },
       test_support::systemErrorText(EACCES),
       {}},
      // Executable on Linux, so that they fail as no program rather than for their permissions.
      {"text without #!",
       [&](const fs::path& game) {
         std::ofstream(game, std::ios::binary) << "this is text, not a program\r\n";
         executable(game);
       },
       test_support::systemErrorText(ENOEXEC),
       {193 /* ERROR_BAD_EXE_FORMAT */}},
      {"garbage",
       [&](const fs::path& game) {
         std::ofstream(game, std::ios::binary) << garbage(std::size_t{64} * 1024);
         executable(game);
       },
       test_support::systemErrorText(ENOEXEC),
       {193 /* ERROR_BAD_EXE_FORMAT */}},
  };
  for (const Case& c : cases) {
    if (kWindows && c.windowsErrors.empty()) continue;
    const fs::path folder = base_.path() / pathOf(c.name);
    fs::create_directories(folder / "Game_VN1");
    std::ofstream(folder / "nowVersion.txt") << "1.05";
    c.place(folder / "Game_VN1" / "RPG_RT.exe");
    TestedServices services(utf8Of(folder));
    Launcher launcher(services);
    launcher.startUp();
    const std::string game = launcher.installFolderPath(kGameExecutable);
    std::vector<std::string> reasons;
    if (kWindows) {
      for (const unsigned long error : c.windowsErrors) {
        reasons.push_back(test_support::systemErrorText(error));
      }
    } else {
      reasons.push_back(c.linuxReason);
    }

    const ProcessStart started = services.startProcess(game, ShowState::MinimizedActive);
    launcher.startGame();

    EXPECT_FALSE(started.processId.has_value()) << c.name;
    EXPECT_NE(std::ranges::find(reasons, started.failure), reasons.end())
        << c.name << ": " << started.failure;
    // The box names the game as the system writes its path.
    const std::string shown = utf8Of(folder / "Game_VN1" / "RPG_RT.exe");
    const test_support::Message box{
        std::string(texts::kGameNotStarted) + "\r\n" + shown + "\r\n" + started.failure,
        MessageStyle::Stop, std::string(texts::kErrorTitle)};
    EXPECT_EQ(services.messages, std::vector<test_support::Message>{box}) << c.name;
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
    EXPECT_EQ(handover.failure, texts::kNotADesktopLocation) << location;
  }
}

#ifdef _WIN32
// What the shell was asked to start, and how it answers.
struct ShellDouble {
  static inline std::vector<std::wstring> programs;
  static inline std::vector<int> shows;
  static inline std::vector<std::wstring> folders;  // "(none)" for a null one
  static inline bool withArgumentsOrAVerb = false;
  static inline DWORD answer = ERROR_SUCCESS;

  static BOOL shellExecute(SHELLEXECUTEINFOW& start) {
    programs.emplace_back(start.lpFile);
    shows.push_back(start.nShow);
    folders.emplace_back(start.lpDirectory != nullptr ? start.lpDirectory : L"(none)");
    withArgumentsOrAVerb =
        withArgumentsOrAVerb || start.lpParameters != nullptr || start.lpVerb != nullptr;
    if (answer != ERROR_SUCCESS) {
      ::SetLastError(answer);
      return FALSE;
    }
    // Any process will do; its id comes back as the game's.
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(),
                      &start.hProcess, 0, FALSE, DUPLICATE_SAME_ACCESS);
    return TRUE;
  }
  static BOOL asksForElevation(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                               DWORD, LPVOID, LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION) {
    ::SetLastError(740);  // ERROR_ELEVATION_REQUIRED
    return FALSE;
  }
};

// A game marked "Run as administrator" cannot be started directly: it goes
// through the shell, which asks the player, with the same path and show
// state, and the launcher's working folder named as the one to start in
// (left out, an elevated program may start in the system folder).
// Declined, the start says nothing to report; failed otherwise, the
// shell's reason.
TEST_F(StartProcess, GameThatAsksForElevationGoesThroughTheShellInTheSameFolder) {
  struct Case {
    std::string name;
    DWORD shellAnswer;
    bool started;
    bool declined;
    std::string failure;
  };
  const Case cases[] = {
      {"allowed", ERROR_SUCCESS, true, false, ""},
      {"declined", ERROR_CANCELLED, false, true, ""},
      {"failed", ERROR_FILE_NOT_FOUND, false, false,
       test_support::systemErrorText(ERROR_FILE_NOT_FOUND)},
  };
  const std::wstring game = L"C:\\Games\\ベルナラ\\Game_VN1\\RPG_RT.exe";
  for (const Case& c : cases) {
    ShellDouble::programs.clear();
    ShellDouble::shows.clear();
    ShellDouble::folders.clear();
    ShellDouble::answer = c.shellAnswer;

    const ProcessStart started =
        startProgram(game, ShowState::MinimizedActive,
                     {&ShellDouble::asksForElevation, &ShellDouble::shellExecute});

    EXPECT_EQ(started.processId.has_value(), c.started) << c.name;
    if (c.started) {
      EXPECT_EQ(started.processId, ::GetCurrentProcessId()) << c.name;
    }
    EXPECT_EQ(started.declined, c.declined) << c.name;
    EXPECT_EQ(started.failure, c.failure) << c.name;
    EXPECT_EQ(ShellDouble::programs, std::vector{game}) << c.name;
    EXPECT_EQ(ShellDouble::shows, std::vector{2}) << c.name;
    EXPECT_EQ(ShellDouble::folders, std::vector{workingFolder().wstring()}) << c.name;
  }
  EXPECT_FALSE(ShellDouble::withArgumentsOrAVerb) << "the program alone";
}

// A start that hands every inheritable handle on, as the launcher's must
// not: shows that the stand-in sees a handle that came along.
BOOL WINAPI createHandingHandlesOn(LPCWSTR program, LPWSTR commandLine,
                                   LPSECURITY_ATTRIBUTES processSecurity,
                                   LPSECURITY_ATTRIBUTES threadSecurity, BOOL /*inheritHandles*/,
                                   DWORD flags, LPVOID environment, LPCWSTR folder,
                                   LPSTARTUPINFOW startup, LPPROCESS_INFORMATION created) {
  return ::CreateProcessW(program, commandLine, processSecurity, threadSecurity, TRUE, flags,
                          environment, folder, startup, created);
}

// On Windows too the game gets the launcher's environment and working
// folder, and none of the launcher's handles, not even one it holds
// inheritable (as a library in the launcher may open one): a handle left to
// the game would keep the launcher's files in use, and its objects alive,
// for as long as it runs.
TEST_F(StartProcess, GameInheritsTheEnvironmentAndTheWorkingFolderButNoHandle) {
  test_support::setEnvironment("VELUNARA_TEST_MARK", "継がれる");
  const std::filesystem::path marker = base_.write("inheritable marker.txt", "");
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const ScopedHandle held(::CreateFileW(marker.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        &inheritable, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.valid());
  test_support::setEnvironment("VELUNARA_STAND_IN_HANDLE",
                               std::to_string(reinterpret_cast<std::uintptr_t>(held.get())));
  const std::string game = utf8Of(placeStandIn("game/Game_VN1/RPG_RT.exe"));
  struct Case {
    std::string_view name;
    bool handsHandlesOn;
  };
  const Case cases[] = {
      {"the launcher's start", false},
      {"a start that hands its handles on", true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(recordFile());
    const ProcessStart started =
        c.handsHandlesOn
            ? startProgram(widen(game), ShowState::MinimizedActive, {&createHandingHandlesOn})
            : services_.startProcess(game, ShowState::MinimizedActive);
    ASSERT_TRUE(started.processId.has_value()) << c.name << ": " << started.failure;
    test_support::waitForExit(*started.processId);
    const Record record = readRecord(recordFile());

    const std::string handle = only(record, "handle");
    EXPECT_EQ(handle.find("inheritable marker.txt") != std::string::npos, c.handsHandlesOn)
        << c.name << ": the handle leads to " << handle;
    EXPECT_EQ(only(record, "cwd"), utf8Of(workingFolder())) << c.name;
    std::vector<std::string> environment = test_support::valuesOf(record, "environment");
    std::vector<std::string> launchers;
    wchar_t* const block = ::GetEnvironmentStringsW();
    for (const wchar_t* variable = block; *variable != L'\0'; variable += wcslen(variable) + 1) {
      launchers.push_back(narrow(variable));
    }
    ::FreeEnvironmentStringsW(block);
    std::ranges::sort(environment);
    std::ranges::sort(launchers);
    EXPECT_EQ(environment, launchers) << c.name;
    EXPECT_EQ(std::ranges::count(environment, "VELUNARA_TEST_MARK=継がれる"), 1) << c.name;
  }
  ::SetEnvironmentVariableW(L"VELUNARA_STAND_IN_HANDLE", nullptr);
  ::SetEnvironmentVariableW(L"VELUNARA_TEST_MARK", nullptr);
}
#endif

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
  test_support::setEnvironment("XDG_DATA_HOME", utf8Of(base_.path() / "data"));
  test_support::setEnvironment("XDG_CONFIG_HOME", utf8Of(base_.path() / "config"));
  test_support::setEnvironment("XDG_DATA_DIRS", utf8Of(base_.path() / "no data"));
  const std::string address = "https://velunara.example/news?id=3&lang=ja#top";

  const DesktopHandover handover = services_.openWithDesktop(address);

  EXPECT_TRUE(handover.handedOver) << handover.failure;
  Record record;
  test_support::pollUntil(std::chrono::seconds(10), [&] {
    record = readRecord(recordFile());
    return record.count("argument1") != 0;
  });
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
    gamePath_ = installFolderPath(utf8Of(base_.path() / "game"), kGameExecutable, kSeparator);
  }
  void TearDown() override {
    test_support::setEnvironment("PATH", savedPath_);
    StartProcess::TearDown();
  }
  std::string savedPath_;
  std::filesystem::path game_;
  std::string gamePath_;
};

// A Windows game goes to Wine wherever Wine is on the PATH: Wine gets the
// game's path alone and starts in the launcher's working folder, as a
// native game would (the menu entry starts the launcher in the install
// folder). No Wine: the player is told that the game needs it, and no
// window of the launcher's went meanwhile.
TEST_F(StartWindowsProgramOnLinux, GoesToWineOnThePathElseSaysThatWineIsNeeded) {
  const std::filesystem::path wine = placeStandIn("bin/wine");
  std::filesystem::create_directories(base_.path() / "empty");
  const std::string empty = utf8Of(base_.path() / "empty");
  struct Case {
    std::string name;
    std::string path;  // PATH
    bool found;
  };
  const Case cases[] = {
      {"Wine on the PATH", utf8Of(wine.parent_path()), true},
      {"Wine later on the PATH", empty + ":" + utf8Of(wine.parent_path()), true},
      {"no Wine", empty, false},
  };
  for (const Case& c : cases) {
    test_support::setEnvironment("PATH", c.path);
    std::filesystem::remove(recordFile());
    TestedServices services(WineWatch{std::chrono::seconds(4), std::chrono::seconds(4)});

    const ProcessStart started = services.startProcess(gamePath_, ShowState::MinimizedActive);

    ASSERT_EQ(started.processId.has_value(), c.found) << c.name << ": " << started.failure;
    if (!c.found) {
      EXPECT_EQ(started.failure, texts::kWineMissing) << c.name;
      EXPECT_EQ(services.hidings, std::vector<bool>{}) << c.name;
      continue;
    }
    EXPECT_EQ(started.failure, "") << c.name;
    test_support::waitForExit(*started.processId);
    const Record record = readRecord(recordFile());
    EXPECT_EQ(only(record, "program"), utf8Of(wine)) << c.name;
    EXPECT_EQ(only(record, "arguments"), "1") << c.name;
    EXPECT_EQ(only(record, "argument1"), utf8Of(game_)) << c.name;
    EXPECT_EQ(only(record, "cwd"), utf8Of(workingFolder())) << c.name;
  }
}

// Wine that cannot run the game says why on its error output and ends at
// once: its last words are the reason, and the launcher's windows, gone
// while it was watched, come back.
TEST_F(StartWindowsProgramOnLinux, WineThatFailsGivesItsOwnReason) {
  struct Case {
    std::string name;
    std::string script;  // what the fake Wine does
    std::string reason;
  };
  const Case cases[] = {
      {"says why",
       "echo 'wine: loading the game' >&2\n"
       "echo 'it looks like wine32 is missing, you should install it.' >&2\n"
       "echo '' >&2\n"
       "echo '  wine: could not load kernel32.dll, status c0000135  ' >&2\n"
       "echo 'wine: failed to start the game' >&2\nexit 1\n",
       "it looks like wine32 is missing, you should install it.\r\n"
       "wine: could not load kernel32.dll, status c0000135\r\n"
       "wine: failed to start the game"},
      {"says nothing", "exit 3\n",
       std::string(texts::kWineExitedBefore) + "3" + std::string(texts::kWineEndedAfter)},
      {"is killed", "kill -KILL $$\n",
       std::string(texts::kWineKilledBefore) + "9" + std::string(texts::kWineEndedAfter)},
      {"says no UTF-8", "printf 'wine: \\377\\376 broken\\n' >&2\nexit 1\n",
       "wine: \xEF\xBF\xBD\xEF\xBF\xBD broken"},
  };
  const std::filesystem::path wine = base_.write("bin/wine", "");
  test_support::setEnvironment("PATH", utf8Of(wine.parent_path()));
  for (const Case& c : cases) {
    std::ofstream(wine, std::ios::binary | std::ios::trunc) << "#!/bin/sh\n" << c.script;
    std::filesystem::permissions(wine, std::filesystem::perms::owner_all);
    TestedServices services(WineWatch{std::chrono::seconds(20), std::chrono::seconds(20)});

    const ProcessStart started = services.startProcess(gamePath_, ShowState::MinimizedActive);

    EXPECT_FALSE(started.processId.has_value()) << c.name;
    EXPECT_EQ(started.failure, c.reason) << c.name;
    EXPECT_EQ(services.hidings, (std::vector<bool>{true, false})) << c.name;
  }
}

// Processes other than this one that run this very program: what a fork
// of it would leave behind.
std::vector<pid_t> copiesOfThisProgram() {
  std::vector<pid_t> copies;
  const std::filesystem::path self = test_support::runningProgram();
  for (const test_support::Process& process : test_support::processes()) {
    std::error_code error;
    const std::filesystem::path exe =
        std::filesystem::read_symlink("/proc/" + std::to_string(process.pid) + "/exe", error);
    if (!error && exe == self && process.pid != ::getpid()) copies.push_back(process.pid);
  }
  return copies;
}

// Wine still running when the watch ends, or its first process done with
// success while a process of its own writes on: the game is under way, and
// the launcher may go. What Wine writes later still reaches the launcher's
// error output, through a relay that is no copy of the launcher, and Wine
// never writes into a pipe nobody reads.
TEST_F(StartWindowsProgramOnLinux, WineStillRunningIsAGameUnderWay) {
  struct Case {
    std::string name;
    std::string script;  // what the fake Wine does
  };
  const Case cases[] = {
      {"still running",
       "echo 'wine: starting' >&2\nsleep 1\n"
       "echo 'wine: later words' >&2 && echo written > \"$VELUNARA_STAND_IN_RECORD\"\n"},
      {"done at once, a process of its own writing on",
       "echo 'wine: starting' >&2\n"
       "(sleep 1; echo 'wine: later words' >&2 && echo written > \"$VELUNARA_STAND_IN_RECORD\") "
       "&\nexit 0\n"},
  };
  const std::filesystem::path wine = base_.write("bin/wine", "");
  test_support::setEnvironment("PATH", utf8Of(wine.parent_path()) + ":" + savedPath_);
  for (const Case& c : cases) {
    std::ofstream(wine, std::ios::binary | std::ios::trunc) << "#!/bin/sh\n" << c.script;
    std::filesystem::permissions(wine, std::filesystem::perms::owner_all);
    std::filesystem::remove(recordFile());
    std::array<int, 2> errorPipe{};
    ASSERT_EQ(::pipe2(errorPipe.data(), O_CLOEXEC), 0);
    const ScopedFd errorRead(errorPipe[0]);
    const ScopedFd savedError(::dup(2));
    ::dup2(errorPipe[1], 2);
    ::close(errorPipe[1]);
    TestedServices services(
        WineWatch{std::chrono::milliseconds(300), std::chrono::milliseconds(300)});

    const ProcessStart started = services.startProcess(gamePath_, ShowState::MinimizedActive);
    ::dup2(savedError.get(), 2);

    ASSERT_TRUE(started.processId.has_value()) << c.name << ": " << started.failure;
    EXPECT_EQ(services.hidings, std::vector<bool>{true}) << c.name;
    EXPECT_EQ(copiesOfThisProgram(), std::vector<pid_t>{}) << c.name << ": a copy stays";
    std::string relayed;
    std::array<char, 256> buffer{};
    // Until every writer has let go: Wine, the game and the relay.
    for (ssize_t got = 0; (got = ::read(errorRead.get(), buffer.data(), buffer.size())) > 0;) {
      relayed.append(buffer.data(), static_cast<std::size_t>(got));
    }
    std::ifstream record(recordFile());
    std::string written;
    std::getline(record, written);
    EXPECT_EQ(written, "written") << c.name << ": Wine could write on after the watch";
    EXPECT_NE(relayed.find("wine: later words"), std::string::npos)
        << c.name << ": [" << relayed << "]";
  }
}

// On Wine's first start in a prefix (WINEPREFIX, else ~/.wine) it makes the
// prefix before it can run or fail: that start is watched for longer, so a
// failure after many seconds is still reported, the windows hidden
// meanwhile. In a prefix already made, the same slow Wine is a game under way.
TEST_F(StartWindowsProgramOnLinux, WineMakingItsPrefixIsWatchedUntilItFails) {
  const std::filesystem::path wine =
      base_.write("bin/wine",
                  "#!/bin/sh\nprefix=${WINEPREFIX:-$HOME/.wine}\n"
                  "[ -e \"$prefix/system.reg\" ] || { mkdir -p \"$prefix\"; sleep 1; }\n"
                  "echo 'wine: multiarch needs to be enabled first' >&2\nsleep 1\nexit 1\n");
  std::filesystem::permissions(wine, std::filesystem::perms::owner_all);
  test_support::setEnvironment("PATH", utf8Of(wine.parent_path()) + ":" + savedPath_);
  base_.write("made/system.reg", "WINE REGISTRY Version 2\n");
  const char* const home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  struct Case {
    std::string name;
    std::string prefix;  // WINEPREFIX; "" for none
    std::string home;
    bool started;
  };
  const Case cases[] = {
      {"a new prefix", utf8Of(base_.path() / "new prefix"), savedHome, false},
      {"a new ~/.wine", "", utf8Of(base_.path() / "new home"), false},
      {"a prefix made before", utf8Of(base_.path() / "made"), savedHome, true},
  };
  for (const Case& c : cases) {
    if (c.prefix.empty()) {
      ::unsetenv("WINEPREFIX");
    } else {
      test_support::setEnvironment("WINEPREFIX", c.prefix);
    }
    test_support::setEnvironment("HOME", c.home);
    TestedServices services(WineWatch{std::chrono::milliseconds(500), std::chrono::seconds(20)});

    const ProcessStart started = services.startProcess(gamePath_, ShowState::MinimizedActive);

    EXPECT_EQ(started.processId.has_value(), c.started) << c.name;
    if (started.processId) {
      EXPECT_EQ(services.hidings, std::vector<bool>{true}) << c.name;
      test_support::waitForExit(*started.processId);
    } else {
      EXPECT_EQ(started.failure, "wine: multiarch needs to be enabled first") << c.name;
      EXPECT_EQ(services.hidings, (std::vector<bool>{true, false})) << c.name;
    }
  }
  ::unsetenv("WINEPREFIX");
  test_support::setEnvironment("HOME", savedHome);
}

// With HOME unset, Wine makes its prefix in the home the password database
// gives the account, and that first start is watched as long as any first
// start, so Wine failing after many seconds is reported. Seen from a user
// namespace of its own, where the test runs as the overflow account
// (nobody), whose home holds no prefix, whoever runs the test.
TEST_F(StartWindowsProgramOnLinux, WithHomeUnsetWineMakesItsPrefixInTheAccountsHome) {
  // Its prefix found as Wine finds it; it makes nothing.
  const std::filesystem::path wine =
      base_.write("bin/wine",
                  "#!/bin/sh\nhome=${HOME-$(getent passwd \"$(id -u)\" | cut -d: -f6)}\n"
                  "[ -e \"${WINEPREFIX:-$home/.wine}/system.reg\" ] || sleep 1\n"
                  "echo 'wine: multiarch needs to be enabled first' >&2\nsleep 1\nexit 1\n");
  std::filesystem::permissions(wine, std::filesystem::perms::owner_all);
  test_support::setEnvironment("PATH", utf8Of(wine.parent_path()) + ":" + savedPath_);
  // What the child found, as its exit status.
  enum Outcome { Reported = 0, NotReported, NoNamespace, AccountHasAPrefix };

  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWUSER) != 0) ::_exit(NoNamespace);
    ::unsetenv("HOME");
    ::unsetenv("WINEPREFIX");
    const passwd* const account = ::getpwuid(::getuid());
    if (account == nullptr ||
        std::filesystem::exists(std::filesystem::path(account->pw_dir) / ".wine" / "system.reg")) {
      ::_exit(AccountHasAPrefix);
    }
    SystemInHand services(WineWatch{std::chrono::milliseconds(500), std::chrono::seconds(20)});
    const ProcessStart started = services.startProcess(gamePath_, ShowState::MinimizedActive);
    ::_exit(!started.processId && started.failure == "wine: multiarch needs to be enabled first"
                ? Reported
                : NotReported);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == NoNamespace) GTEST_SKIP() << "no user namespace can be made here";
  if (WEXITSTATUS(status) == AccountHasAPrefix) {
    GTEST_SKIP() << "the overflow account's home holds a Wine prefix";
  }
  EXPECT_EQ(WEXITSTATUS(status), Reported) << "the start was not watched long enough";
}

// A first start in a new prefix with a Wine that keeps Wine 8's order of
// lines and files: once Wine says the prefix is made, the start is watched
// as any other, so a game under way lets the launcher go that long after,
// with the game running on, and a game that fails then is still reported;
// a failure while the prefix is made is reported too. However late Wine
// says it, the watch is never longer than the prefix's.
TEST_F(StartWindowsProgramOnLinux, WineMakingItsPrefixIsWatchedUntilItSaysItIsMade) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  const std::filesystem::path wine = base_.path() / "bin" / "wine";
  std::filesystem::create_directories(wine.parent_path());
  test_support::setEnvironment("PATH", utf8Of(wine.parent_path()) + ":" + savedPath_);
  const std::filesystem::path stop = base_.path() / "stop";
  struct Case {
    std::string name;
    test_support::FirstStartWine wine;
    WineWatch watch;
    std::string failure;  // the reason's last line; "" for a game under way
    // A game under way: the watch ends this long after Wine said the
    // prefix was made, or else before it said so.
    std::optional<milliseconds> endsAfterSaying;
  };
  const Case cases[] = {
      {"the game runs on",
       {milliseconds(1500), "", "", seconds(8)},
       {seconds(2), seconds(20)},
       "",
       seconds(2)},
      {"the game fails soon after",
       {milliseconds(1500), "", "sleep 0.3; echo 'wine: Bad EXE format for the game.' >&2; exit 1",
        seconds(8)},
       {seconds(2), seconds(20)},
       "wine: Bad EXE format for the game.",
       std::nullopt},
      {"Wine fails while it makes the prefix",
       {milliseconds(1500), "echo 'wine: could not load the registry' >&2; exit 1", "", seconds(8)},
       {seconds(2), seconds(20)},
       "wine: could not load the registry",
       std::nullopt},
      {"Wine says it later than the prefix's watch",
       {seconds(6), "", "", seconds(8)},
       {seconds(2), milliseconds(2500)},
       "",
       std::nullopt},
  };
  for (const Case& c : cases) {
    std::ofstream(wine, std::ios::binary | std::ios::trunc)
        << test_support::firstStartWineScript(c.wine, recordFile(), stop);
    std::filesystem::permissions(wine, std::filesystem::perms::owner_all);
    std::filesystem::remove(recordFile());
    std::filesystem::remove(stop);
    const std::filesystem::path prefix = base_.path() / pathOf("prefix " + c.name);
    test_support::setEnvironment("WINEPREFIX", utf8Of(prefix));
    TestedServices services(c.watch);

    const ProcessStart started = services.startProcess(gamePath_, ShowState::MinimizedActive);
    const auto returned = std::chrono::system_clock::now();

    const test_support::Record record = readRecord(recordFile());
    if (!c.failure.empty()) {
      EXPECT_FALSE(started.processId.has_value()) << c.name;
      EXPECT_TRUE(started.failure.ends_with(c.failure)) << c.name << ": " << started.failure;
      EXPECT_EQ(services.hidings, (std::vector<bool>{true, false})) << c.name;
    } else if (!started.processId) {
      ADD_FAILURE() << c.name << ": not started: " << started.failure;
    } else {
      const auto pid = static_cast<pid_t>(*started.processId);
      EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << c.name << ": the game runs on";
      EXPECT_FALSE(std::filesystem::exists(prefix / "system.reg")) << c.name;
      if (!c.endsAfterSaying) {
        EXPECT_EQ(record.count("saidMade"), 0U) << c.name << ": the watch waited for Wine";
      } else if (record.count("saidMade") != 1) {
        ADD_FAILURE() << c.name << ": Wine never said the prefix was made";
      } else {
        const auto after = std::chrono::duration_cast<milliseconds>(
            returned - test_support::saidAt(only(record, "saidMade")));
        // Generous margins: the machine may be loaded.
        EXPECT_GE(after, *c.endsAfterSaying - milliseconds(500)) << c.name;
        EXPECT_LE(after, *c.endsAfterSaying + seconds(3)) << c.name;
      }
    }
    // Every loop of the stand-in's ends, whatever was found.
    std::ofstream(stop).put('\n');
    if (started.processId) test_support::waitForExit(*started.processId);
  }
  ::unsetenv("WINEPREFIX");
}

// However few descriptors the launcher has left, a start under Wine either
// starts Wine and watches it, or fails before Wine runs: it is never
// reported as failed with Wine left running, unwatched and never reaped.
TEST_F(StartWindowsProgramOnLinux, FewDescriptorsLeftNeverLeaveWineUnwatched) {
#ifdef VELUNARA_SANITIZE
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own to check the calls";
#endif
  const std::filesystem::path wine = placeStandIn("bin/wine");
  test_support::setEnvironment("PATH", utf8Of(wine.parent_path()) + ":" + savedPath_);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  for (rlim_t left = 1; left <= 5; ++left) {
    std::filesystem::remove(recordFile());
    TestedServices services;
    // The lowest limit under which exactly `left` descriptor numbers are free.
    rlim_t limit = 0;
    for (rlim_t free = 0; free < left; ++limit) {
      if (::fcntl(static_cast<int>(limit), F_GETFD) == -1) ++free;
    }
    rlimit lowered{limit, saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    const ProcessStart started = services.startProcess(gamePath_, ShowState::MinimizedActive);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    if (started.processId) {
      test_support::waitForExit(*started.processId);
      EXPECT_EQ(readRecord(recordFile()).count("program"), 1U) << left << " left";
    } else {
      EXPECT_EQ(started.failure, test_support::systemErrorText(EMFILE)) << left << " left";
      EXPECT_FALSE(test_support::pollUntil(std::chrono::seconds(2),
                                           [&] { return std::filesystem::exists(recordFile()); }))
          << left << " left: Wine ran, though its start was reported failed";
    }
  }
}

// A FIFO at the game's place is no program to look into: the start fails
// with the system's reason at once, rather than wait for a writer forever.
TEST_F(StartWindowsProgramOnLinux, FifoAtTheGamesPlaceDoesNotHoldTheLauncherUp) {
  const std::filesystem::path fifo = base_.path() / "fifo" / "Game_VN1" / "RPG_RT.exe";
  std::filesystem::create_directories(fifo.parent_path());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0700), 0);
  const std::string game =
      installFolderPath(utf8Of(base_.path() / "fifo"), kGameExecutable, kSeparator);

  auto starting = std::async(
      std::launch::async, [&] { return services_.startProcess(game, ShowState::MinimizedActive); });
  const bool returned = starting.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Should it wait for a writer after all, this lets it go.
  if (!returned) ScopedFd(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  const ProcessStart started = starting.get();

  EXPECT_TRUE(returned) << "the start waited on the FIFO";
  EXPECT_FALSE(started.processId.has_value());
  EXPECT_EQ(started.failure, test_support::systemErrorText(EACCES));
}

// Every program the launcher starts, natively or through Wine, gets
// descriptors 0, 1 and 2 only, every signal at its default and none
// blocked, and the launcher's environment, whatever the launcher itself
// holds, ignores and blocks.
TEST_F(StartWindowsProgramOnLinux, GameInheritsOnlyTheStandardDescriptorsAndTheEnvironment) {
  const std::filesystem::path wine = placeStandIn("bin/wine");
  test_support::setEnvironment("PATH", utf8Of(wine.parent_path()) + ":" + savedPath_);
  test_support::setEnvironment("VELUNARA_TEST_MARK", "継がれる");
  const std::string native = utf8Of(placeStandIn("native/Game_VN1/RPG_RT.exe"));
  // What a launcher that has shown the manual holds.
  const ScopedFd leftOpen(::open("/dev/null", O_RDONLY));  // no close-on-exec
  const auto ignored = std::signal(SIGPIPE, SIG_IGN);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  sigset_t wasBlocked;
  pthread_sigmask(SIG_BLOCK, &blocked, &wasBlocked);

  for (const std::string& game : {native, gamePath_}) {
    std::filesystem::remove(recordFile());
    const Record record = startAndRecord(game);
    EXPECT_EQ(only(record, "descriptors"), "0,1,2") << game;
    EXPECT_EQ(only(record, "ignoredSignals"), "0000000000000000") << game;
    EXPECT_EQ(only(record, "blockedSignals"), "0000000000000000") << game;
    // LC_ALL aside, which Wine gets of its own (see the Japanese locale's test).
    const auto lcAll = [](std::string_view variable) { return variable.starts_with("LC_ALL="); };
    std::vector<std::string> environment = test_support::valuesOf(record, "environment");
    std::vector<std::string> launchers;
    for (char** variable = environ; *variable != nullptr; ++variable)
      launchers.emplace_back(*variable);
    std::erase_if(environment, lcAll);
    std::erase_if(launchers, lcAll);
    std::ranges::sort(environment);
    std::ranges::sort(launchers);
    EXPECT_EQ(environment, launchers) << game;
  }
  pthread_sigmask(SIG_SETMASK, &wasBlocked, nullptr);
  std::signal(SIGPIPE, ignored);
  ::unsetenv("VELUNARA_TEST_MARK");
}

// The game is Japanese, and Wine gives a Windows program the ANSI code page
// of the locale it starts in (932 in a Japanese one alone): where the system
// has a Japanese UTF-8 locale, Wine and the game get it as LC_ALL, which
// outranks whatever the player set, and the rest of the launcher's
// environment as it is, whatever the desktop's locale. Where it has none
// they get the launcher's environment as it is, and a native game always
// does.
TEST_F(StartWindowsProgramOnLinux, WineAndTheGameGetAJapaneseLocaleWhereTheSystemHasOne) {
  const std::filesystem::path wine = placeStandIn("bin/wine");
  test_support::setEnvironment("PATH", utf8Of(wine.parent_path()) + ":" + savedPath_);
  const std::string native = utf8Of(placeStandIn("native/Game_VN1/RPG_RT.exe"));
  ASSERT_TRUE(systemHasLocale("ja_JP.UTF-8"))
      << "the tests need the ja_JP.UTF-8 locale, which scripts/install-deps generates";
  constexpr std::array kLocaleVariables{"LANG", "LC_ALL", "LC_CTYPE", "LC_MESSAGES"};
  std::map<std::string, std::optional<std::string>> saved;
  for (const char* const name : kLocaleVariables) {
    const char* const value = std::getenv(name);
    saved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }
  struct Case {
    std::string name;
    std::map<std::string, std::string> desktop;  // the locale variables set; the others unset
    std::function<bool(const std::string&)> systemHas;  // none: the system's own answer
    std::string wineLocale;  // LC_ALL for Wine; "": the launcher's environment as it is
  };
  const Case cases[] = {
      {"a C.UTF-8 desktop", {{"LANG", "C.UTF-8"}}, {}, "ja_JP.UTF-8"},
      {"an en_US.UTF-8 desktop", {{"LANG", "en_US.UTF-8"}}, {}, "ja_JP.UTF-8"},
      {"the player's own LC_ALL and LC_CTYPE",
       {{"LANG", "en_US.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"LC_CTYPE", "en_US.UTF-8"}},
       {},
       "ja_JP.UTF-8"},
      {"a system that knows it as ja_JP.utf8 alone",
       {{"LANG", "en_US.UTF-8"}},
       [](const std::string& name) { return name == "ja_JP.utf8"; },
       "ja_JP.utf8"},
      {"a system without a Japanese locale",
       {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "C.UTF-8"}},
       [](const std::string&) { return false; },
       ""},
  };
  for (const Case& c : cases) {
    for (const char* const name : kLocaleVariables) {
      const auto set = c.desktop.find(name);
      if (set == c.desktop.end()) {
        ::unsetenv(name);
      } else {
        test_support::setEnvironment(name, set->second);
      }
    }
    std::vector<std::string> launchers;
    for (char** variable = environ; *variable != nullptr; ++variable)
      launchers.emplace_back(*variable);
    std::vector<std::string> wines = launchers;
    if (!c.wineLocale.empty()) {
      std::erase_if(wines,
                    [](std::string_view variable) { return variable.starts_with("LC_ALL="); });
      wines.push_back("LC_ALL=" + c.wineLocale);
    }
    std::ranges::sort(launchers);
    std::ranges::sort(wines);
    TestedServices services;
    services.systemHas = c.systemHas;

    for (const auto& [game, expected] :
         {std::pair{native, launchers}, std::pair{gamePath_, wines}}) {
      std::filesystem::remove(recordFile());
      const ProcessStart started = services.startProcess(game, ShowState::MinimizedActive);
      ASSERT_TRUE(started.processId.has_value()) << c.name << ": " << started.failure;
      test_support::waitForExit(*started.processId);
      const Record record = readRecord(recordFile());
      std::vector<std::string> environment = test_support::valuesOf(record, "environment");
      std::ranges::sort(environment);
      const std::string what = c.name + (game == native ? ", native" : ", Wine");
      EXPECT_EQ(environment, expected) << what;
      // The locale is there to be had: the program's LC_CTYPE, as Wine takes it.
      if (game != native && !c.wineLocale.empty()) {
        EXPECT_EQ(only(record, "ctype"), c.wineLocale) << what;
      }
    }
  }
  for (const auto& [name, value] : saved) {
    if (value) {
      test_support::setEnvironment(name, *value);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

// Started through the dynamic loader ("ld.so program"), a program cannot
// learn its own place from the system, which names the loader: its folder
// is unknown, not the loader's.
TEST_F(StartProcess, FolderOfAProgramStartedThroughTheLoaderIsUnknown) {
  constexpr const char* kLoader = "/lib64/ld-linux-x86-64.so.2";
  if (!std::filesystem::exists(kLoader)) GTEST_SKIP() << "no " << kLoader << " here";
  const std::filesystem::path program = placeStandIn("through loader/RPG_RT.exe");

  const ProcessStart started = startProgram({kLoader, utf8Of(program)});

  ASSERT_TRUE(started.processId.has_value()) << started.failure;
  test_support::waitForExit(*started.processId);
  EXPECT_EQ(only(readRecord(recordFile()), "folder"), "");
}
#endif

}  // namespace
}  // namespace velunara
