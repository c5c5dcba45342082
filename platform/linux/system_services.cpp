// The operating-system services on Linux. The core speaks in Windows paths
// ("\" between folders); every path is turned into its Linux form here, at
// the edge, before it touches the file system.

#include "system_services.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "linux/cp932.h"
#include "linux/linux_path.h"
#include "linux/scoped_posix.h"
#include "manual_links.h"
#include "version_file.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX declares it nowhere

namespace velunara {

namespace {

std::string_view lastComponent(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string errorText(int error) { return std::system_category().message(error); }

bool startsWithMz(const std::string& path) {
  const ScopedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  std::array<char, 2> head{};
  return file.valid() && ::read(file.get(), head.data(), head.size()) == 2 && head[0] == 'M' &&
         head[1] == 'Z';
}

// Starts `argv[0]` (searched on PATH when `searchPath`) with the launcher's
// environment and working directory. Gives the process id or errno.
ProcessStart spawn(std::vector<std::string> args, bool searchPath) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = searchPath
                        ? ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)
                        : ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (error != 0) return {std::nullopt, errorText(error)};
  return {static_cast<std::uint32_t>(pid), {}};
}

}  // namespace

std::string SystemServices::executableFolder() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) {
      const std::string exe(buffer.data(), static_cast<std::size_t>(length));
      const std::size_t slash = exe.find_last_of('/');
      return slash == 0 ? std::string("/") : exe.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);  // the path may be longer than any fixed limit
  }
}

std::string SystemServices::findPlainFile(const std::string& path) {
  const std::string file = linuxPath(path);
  const std::string_view name = lastComponent(file);
  // A dot file is what Linux calls hidden.
  struct stat info {};
  if (name.empty() || name.front() == '.' || ::stat(file.c_str(), &info) != 0 ||
      !S_ISREG(info.st_mode)) {
    return {};
  }
  return std::string(name);
}

std::string SystemServices::systemPath(const std::string& path) { return linuxPath(path); }

std::optional<std::string> SystemServices::readFirstItem(const std::string& path) {
  const ScopedFd file(::open(linuxPath(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  return readFirstItemFrom(
      [&file](std::span<char> buffer) -> std::optional<std::size_t> {
        for (;;) {
          const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
          if (got >= 0) return static_cast<std::size_t>(got);
          if (errno != EINTR) return std::nullopt;
        }
      },
      cp932ToUtf8);
}

ProcessStart SystemServices::startProcess(const std::string& path, ShowState /*show*/) {
  // Linux has no show state. A Windows program goes to Wine when Wine is
  // installed; otherwise it is started as it is and fails with the
  // system's own reason.
  const std::string program = linuxPath(path);
  if (startsWithMz(program)) {
    ProcessStart started = spawn({"wine", program}, true);
    if (started.processId) return started;
  }
  return spawn({program}, false);
}

DesktopHandover SystemServices::openWithDesktop(const std::string& location) {
  if (!isDesktopLocation(location)) return {false, std::string(kNotADesktopLocation)};
  // GIO asks the desktop which program handles the address's scheme and
  // starts it with the address alone.
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(location.c_str(), nullptr, &error)) {
    std::string reason = error->message;
    g_error_free(error);
    return {false, reason};
  }
  return {true, {}};
}

void SystemServices::endProgram() { std::exit(EXIT_SUCCESS); }

}  // namespace velunara
