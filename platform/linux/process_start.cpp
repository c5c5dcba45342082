#include "linux/process_start.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "linux/scoped_posix.h"
#include "utf.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace velunara {

namespace {

constexpr std::string_view kWineMissing =
    "Windows 用のゲームを動かすには Wine が必要ですが、Wine が見つかりません。";

// Wine's last lines say why it stopped; this many are enough, and keep the
// message on screen.
constexpr std::size_t kReasonLines = 3;
constexpr std::size_t kLongestKeptOutput = 8192;

std::string systemErrorText(int error) { return std::system_category().message(error); }

// How every program the launcher starts begins. Without these it would get
// what the launcher holds: descriptors that WebKit opens without
// close-on-exec once the manual has been shown, and the signals GTK and
// WebKit ignore (SIGPIPE) or block.
class CleanStart {
 public:
  // `errorOutput`: the descriptor that becomes the program's 2, or -1 to
  // keep the launcher's.
  explicit CleanStart(int errorOutput) {
    ::posix_spawn_file_actions_init(&actions_);
    if (errorOutput >= 0) ::posix_spawn_file_actions_adddup2(&actions_, errorOutput, 2);
    ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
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
  int spawn(const std::vector<std::string>& arguments, bool searchPath, pid_t& pid) const {
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    argv.reserve(copies.size() + 1);
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return searchPath ? ::posix_spawnp(&pid, argv[0], &actions_, &attributes_, argv.data(), environ)
                      : ::posix_spawn(&pid, argv[0], &actions_, &attributes_, argv.data(), environ);
  }

 private:
  posix_spawn_file_actions_t actions_{};
  posix_spawnattr_t attributes_{};
};

// Passes on what still comes through `from` to the launcher's error output,
// from a process of its own, since the launcher ends now: otherwise Wine
// and the game would write into a pipe nobody reads. The relay is orphaned
// at once, so it is never left for the launcher to reap.
void relayToErrorOutput(int from) {
  const pid_t child = ::fork();
  if (child < 0) return;  // the output is let go
  if (child > 0) {
    ::waitpid(child, nullptr, 0);
    return;
  }
  // Only system calls from here on: the launcher has threads, and a copy of
  // a threaded process may not use what they might have held locked.
  if (::fork() != 0) ::_exit(0);
  if (from != 3) ::dup2(from, 3);
  ::close_range(4, ~0U, 0);  // the X connection and the like go with the launcher
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t got = ::read(3, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t put = 0; put < got;) {
      const ssize_t now = ::write(2, buffer.data() + put, static_cast<std::size_t>(got - put));
      if (now < 0 && errno == EINTR) continue;
      if (now <= 0) ::_exit(0);
      put += now;
    }
  }
  ::_exit(0);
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

}  // namespace

bool isWindowsProgram(const std::string& path) {
  const ScopedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat info {};
  if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::array<char, 2> head{};
  return ::read(file.get(), head.data(), head.size()) == 2 && head[0] == 'M' && head[1] == 'Z';
}

ProcessStart startProgram(const std::vector<std::string>& arguments, bool searchPath) {
  pid_t pid = 0;
  const int error = CleanStart(-1).spawn(arguments, searchPath, pid);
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

ProcessStart startUnderWine(const std::string& program, std::chrono::milliseconds underWayAfter,
                            const std::function<void()>& started) {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return {std::nullopt, systemErrorText(errno)};
  const ScopedFd reading(ends[0]);
  pid_t pid = 0;
  int error = 0;
  {
    const ScopedFd writing(ends[1]);  // the launcher's copy goes, so the pipe ends with Wine
    error = CleanStart(writing.get()).spawn({"wine", program}, true, pid);
  }
  if (error == ENOENT) return {std::nullopt, std::string(kWineMissing)};
  if (error != 0) return {std::nullopt, systemErrorText(error)};
  started();

  std::string said;
  const auto until = std::chrono::steady_clock::now() + underWayAfter;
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
    if (::poll(&output, open ? 1 : 0, timeout) > 0) open = readSome(reading.get(), said) != 0;
  }
  if (ended) {
    // What Wine wrote just before it ended, without waiting for more: a
    // server of Wine's may hold the pipe open for long after.
    ::fcntl(reading.get(), F_SETFL, ::fcntl(reading.get(), F_GETFL) | O_NONBLOCK);
    while (readSome(reading.get(), said) > 0) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {static_cast<std::uint32_t>(pid), {}};
    std::string reason = lastLines(said, kReasonLines);
    if (reason.empty()) {
      reason =
          WIFEXITED(status) ? "Wine が終了しました（終了コード " : "Wine が終了しました（シグナル ";
      reason += std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
      reason += "）";
    }
    return {std::nullopt, reason};
  }
  if (open) relayToErrorOutput(reading.get());
  return {static_cast<std::uint32_t>(pid), {}};
}

}  // namespace velunara
