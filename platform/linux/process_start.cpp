#include "linux/process_start.h"

#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "linux/scoped_posix.h"
#include "on_screen_texts.h"
#include "utf.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace velunara {

namespace {

using texts::kWineMissing;

// Wine's last lines say why it stopped; this many are enough, and keep the
// message on screen.
constexpr std::size_t kReasonLines = 3;
constexpr std::size_t kLongestKeptOutput = 8192;

std::string systemErrorText(int error) { return std::system_category().message(error); }

// A descriptor of the launcher's that becomes `to` in the started program.
struct Redirect {
  int from;
  int to;
};

// How every program the launcher starts begins. Without these it would get
// what the launcher holds: descriptors that WebKit opens without
// close-on-exec once the manual has been shown, and the signals GTK and
// WebKit ignore (SIGPIPE) or block.
class CleanStart {
 public:
  // `redirects`: descriptors of the launcher's that the program gets as
  // others of its own, in order; every one above 2 and above those is
  // closed. No `to` may be another redirect's `from`.
  CleanStart(std::initializer_list<Redirect> redirects = {}) {
    ::posix_spawn_file_actions_init(&actions_);
    int highest = 2;
    for (const Redirect& redirect : redirects) {
      ::posix_spawn_file_actions_adddup2(&actions_, redirect.from, redirect.to);
      highest = std::max(highest, redirect.to);
    }
    ::posix_spawn_file_actions_addclosefrom_np(&actions_, highest + 1);
    ::posix_spawnattr_init(&attributes_);
    // Every signal: sigfillset leaves out the two the C library keeps for
    // its threads, which posix_spawn would then leave ignored in the program.
    sigset_t all;
    std::memset(&all, 0xff, sizeof all);
    ::posix_spawnattr_setsigdefault(&attributes_, &all);
    sigset_t none;
    ::sigemptyset(&none);
    ::posix_spawnattr_setsigmask(&attributes_, &none);
    ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  CleanStart(const CleanStart&) = delete;
  CleanStart& operator=(const CleanStart&) = delete;
  ~CleanStart() {
    ::posix_spawnattr_destroy(&attributes_);
    ::posix_spawn_file_actions_destroy(&actions_);
  }

  // The new process's id, or the errno of the failure.
  // `arguments[0]` is searched for on PATH when `searchPath`. The program
  // gets `environment` ("NAME=value" each), or the launcher's own.
  int spawn(const std::vector<std::string>& arguments, bool searchPath, pid_t& pid,
            const std::vector<std::string>* environment = nullptr) const {
    std::vector<std::string> argumentCopies = arguments;
    std::vector<std::string> variableCopies =
        environment != nullptr ? *environment : std::vector<std::string>{};
    const std::vector<char*> argv = pointersTo(argumentCopies);
    const std::vector<char*> envp = pointersTo(variableCopies);
    char* const* const given = environment != nullptr ? envp.data() : environ;
    return searchPath ? ::posix_spawnp(&pid, argv[0], &actions_, &attributes_, argv.data(), given)
                      : ::posix_spawn(&pid, argv[0], &actions_, &attributes_, argv.data(), given);
  }

 private:
  // What posix_spawn takes: each string's characters, then a null.
  static std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& string : strings) pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
};

// A copy of `fd`, close-on-exec, numbered above every descriptor a started
// program gets, so it can be handed on without overwriting another.
ScopedFd copyAboveStandard(int fd) { return ScopedFd(::fcntl(fd, F_DUPFD_CLOEXEC, 5)); }

// What reads Wine's output once the launcher no longer does: a shell that
// waits until the launcher lets go of the relay's descriptor 3 (the launcher
// has returned from the watch, or ended however it did), then becomes tee,
// which passes the rest of Wine's output (its descriptor 4) on to the
// launcher's error output and, should that fail, on into /dev/null, until
// Wine and the game have let go of it. So no writer ever meets a pipe
// nobody reads, and what stays behind is this small program, not a copy of
// the launcher. It leaves its starting shell at once, so the launcher has
// no child of it to reap. Fixed paths: nothing is searched for.
constexpr const char* kShell = "/bin/sh";
constexpr const char* kRelayScript =
    "( read -r gone <&3; exec /usr/bin/tee -p /dev/null <&4 3<&- 4<&- ) &";

// Starts the relay of the output coming through `output`, to take over once
// `launcherHere`'s other end, the launcher's, is closed. False when it
// could not be started: Wine's later output is then lost.
bool startRelay(int output, int launcherHere) {
  const ScopedFd outputCopy = copyAboveStandard(output);
  const ScopedFd hereCopy = copyAboveStandard(launcherHere);
  if (!outputCopy.valid() || !hereCopy.valid()) return false;
  pid_t shell = 0;
  if (CleanStart({{2, 1}, {hereCopy.get(), 3}, {outputCopy.get(), 4}})
          .spawn({kShell, "-c", kRelayScript}, false, shell) != 0) {
    return false;
  }
  int status = 0;
  while (::waitpid(shell, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Appends what can be read from `from` now to `kept`, of which only the
// last kLongestKeptOutput bytes stay. The count read: 0 at the end, -1
// when nothing could be.
ssize_t readSome(int from, std::string& kept) {
  std::array<char, 4096> buffer{};
  const ssize_t got = ::read(from, buffer.data(), buffer.size());
  if (got > 0) {
    kept.append(buffer.data(), static_cast<std::size_t>(got));
    if (kept.size() > kLongestKeptOutput) kept.erase(0, kept.size() - kLongestKeptOutput);
  }
  return got;
}

// The home Wine makes its default prefix in, found as Wine finds it: HOME
// when set, else the user's home in the password database. "" when there
// is none.
std::string wineHome() {
  if (const char* const home = std::getenv("HOME"); home != nullptr) return home;
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  int error = 0;
  while ((error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) ==
         ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  return error == 0 && found != nullptr && found->pw_dir != nullptr ? found->pw_dir : "";
}

// Whether `output` holds the line with which Wine says that it has made
// (or brought up to date) its prefix, and goes on to the program.
bool saysPrefixIsMade(std::string_view output) {
  constexpr std::string_view kBegins = "wine: configuration in ";
  constexpr std::string_view kEnds = " has been updated.";
  for (std::size_t at = 0, end = 0; (end = output.find('\n', at)) != std::string_view::npos;
       at = end + 1) {
    std::string_view line = output.substr(at, end - at);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with(kBegins) && line.ends_with(kEnds)) return true;
  }
  return false;
}

}  // namespace

bool isWindowsProgram(const std::string& path) {
  const ScopedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat info {};
  if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::array<char, 2> head{};
  return ::read(file.get(), head.data(), head.size()) == 2 && head[0] == 'M' && head[1] == 'Z';
}

ProcessStart startProgram(const std::vector<std::string>& arguments) {
  pid_t pid = 0;
  const int error = CleanStart().spawn(arguments, false, pid);
  if (error != 0) return {std::nullopt, systemErrorText(error)};
  return {static_cast<std::uint32_t>(pid), {}};
}

std::string lastLines(std::string_view output, std::size_t count) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < output.size()) {
    std::size_t end = output.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = output.size();
    std::string_view line = output.substr(at, end - at);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos) {
      line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
      lines.push_back(line);
    }
    at = end + 1;
  }
  std::string text;
  for (std::size_t line = lines.size() > count ? lines.size() - count : 0; line < lines.size();
       ++line) {
    if (!text.empty()) text += "\r\n";
    text += lines[line];
  }
  return toValidUtf8(text);
}

bool wineMakesItsPrefix() {
  std::string prefix;
  if (const char* const set = std::getenv("WINEPREFIX"); set != nullptr && *set != '\0') {
    prefix = set;
  } else if (const std::string home = wineHome(); !home.empty()) {
    prefix = home + "/.wine";
  } else {
    return false;  // Wine has no home to make a prefix in, and fails at once
  }
  // Wine saves the registry once the prefix is made; until then, however
  // far an earlier start got, it makes the prefix (again) first.
  struct stat registry {};
  return ::stat((prefix + "/system.reg").c_str(), &registry) != 0;
}

bool systemHasLocale(const std::string& name) {
  const locale_t locale = ::newlocale(LC_ALL_MASK, name.c_str(), nullptr);
  if (locale == nullptr) return false;
  ::freelocale(locale);
  return true;
}

std::vector<std::string> launcherEnvironment() {
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    variables.emplace_back(*variable);
  }
  return variables;
}

std::vector<std::string> environmentWith(std::string_view name, std::string_view value) {
  std::vector<std::string> variables = launcherEnvironment();
  std::erase_if(variables, [name](std::string_view entry) {
    return entry.starts_with(name) && entry.substr(name.size(), 1) == "=";
  });
  std::string& set = variables.emplace_back(name);
  set += '=';
  set += value;
  return variables;
}

ProcessStart startUnderWine(const std::string& program, const std::vector<std::string>& environment,
                            const WineWatch& watch, const std::function<void()>& started) {
  const bool makingPrefix = wineMakesItsPrefix();
  // Both pipes before Wine starts: once it runs, nothing of the launcher's
  // may fail and leave it unwatched.
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return {std::nullopt, systemErrorText(errno)};
  const ScopedFd reading(ends[0]);
  ScopedFd writing(ends[1]);
  // The relay takes over when the launcher's end of this one closes: when
  // this returns, or the launcher ends, whichever comes first.
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return {std::nullopt, systemErrorText(errno)};
  const ScopedFd relayWaits(ends[0]);
  const ScopedFd launcherHere(ends[1]);
  pid_t pid = 0;
  const int error =
      CleanStart({{writing.get(), 2}}).spawn({"wine", program}, true, pid, &environment);
  writing = ScopedFd(-1);  // the launcher's copy goes, so the pipe ends with Wine
  if (error == ENOENT) return {std::nullopt, std::string(kWineMissing)};
  if (error != 0) return {std::nullopt, systemErrorText(error)};
  startRelay(reading.get(), relayWaits.get());
  started();

  std::string said;
  auto until = std::chrono::steady_clock::now() +
               (makingPrefix ? watch.underWayAfterMakingPrefix : watch.underWayAfter);
  bool waitingForPrefix = makingPrefix;
  int status = 0;
  bool ended = false;
  bool open = true;  // until Wine lets go of its output; it may still run then
  for (;;) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (ended || left.count() <= 0) break;
    // What Wine says meanwhile; its end is seen within 50 ms.
    pollfd output{reading.get(), POLLIN, 0};
    const auto timeout = static_cast<int>(std::min<long long>(left.count(), 50));
    if (::poll(&output, open ? 1 : 0, timeout) > 0) {
      open = readSome(reading.get(), said) != 0;
      // The prefix made, Wine goes on to the game: from here it is watched
      // as any start, and no longer than the prefix's watch.
      if (waitingForPrefix && saysPrefixIsMade(said)) {
        waitingForPrefix = false;
        until = std::min(until, std::chrono::steady_clock::now() + watch.underWayAfter);
      }
    }
  }
  if (!ended) return {static_cast<std::uint32_t>(pid), {}};
  // What Wine wrote just before it ended, without waiting for more: a
  // server of Wine's may hold the pipe open for long after. (Polled, not
  // read without blocking: that would hold for the relay's copy too.)
  for (pollfd output{reading.get(), POLLIN, 0};
       open && ::poll(&output, 1, 0) > 0 && readSome(reading.get(), said) > 0;) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {static_cast<std::uint32_t>(pid), {}};
  std::string reason = lastLines(said, kReasonLines);
  if (reason.empty()) {
    reason = WIFEXITED(status) ? texts::kWineExitedBefore : texts::kWineKilledBefore;
    reason += std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
    reason += texts::kWineEndedAfter;
  }
  return {std::nullopt, reason};
}

}  // namespace velunara
