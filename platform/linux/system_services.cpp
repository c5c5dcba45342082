// The operating-system services on Linux. Paths are bytes, "/" between
// folders; the install folder's name need not be UTF-8 (a folder unpacked
// from a Windows archive keeps its Shift_JIS name), and is used as it is.

#include "linux/system_services.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "linux/gobject_ptr.h"
#include "linux/process_start.h"
#include "linux/scoped_posix.h"
#include "linux/shift_jis.h"
#include "manual_links.h"
#include "on_screen_texts.h"
#include "program_state.h"
#include "utf.h"
#include "version_file.h"

namespace velunara {

namespace {

using texts::kFolderNotAProgram;
using texts::kNotADesktopLocation;

std::string_view lastComponent(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Whether this program was started through the dynamic loader named as the
// program ("ld.so ./velunara"): then /proc/self/exe is the loader, whose
// folder is not the install folder. The loader is the one this program
// names as its interpreter.
bool startedThroughTheLoader() {
  const char* interpreter = nullptr;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t /*size*/, void* found) {
        for (ElfW(Half) header = 0; header < info->dlpi_phnum; ++header) {
          if (info->dlpi_phdr[header].p_type == PT_INTERP) {
            *static_cast<const char**>(found) =
                reinterpret_cast<const char*>(info->dlpi_addr + info->dlpi_phdr[header].p_vaddr);
          }
        }
        return 1;  // the main program comes first; the rest do not matter
      },
      static_cast<void*>(&interpreter));
  struct stat loader {};
  struct stat running {};
  return interpreter != nullptr && ::stat(interpreter, &loader) == 0 &&
         ::stat("/proc/self/exe", &running) == 0 && loader.st_dev == running.st_dev &&
         loader.st_ino == running.st_ino;
}

}  // namespace

std::string CommonSystemServices::executableFolder() {
  if (startedThroughTheLoader()) return {};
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

char CommonSystemServices::folderSeparator() const { return kPosixSeparator; }

bool CommonSystemServices::isPlainFile(const std::string& path) {
  const std::string_view name = lastComponent(path);
  // A dot file is what Linux calls hidden.
  struct stat info {};
  return !name.empty() && name.front() != '.' && ::stat(path.c_str(), &info) == 0 &&
         S_ISREG(info.st_mode);
}

// Each name as the player would read it: UTF-8 as it is; any other as the
// Shift_JIS it most likely is (a folder unpacked from a Windows archive),
// with what is not even that shown as U+FFFD.
std::string CommonSystemServices::displayPath(const std::string& path) {
  std::string shown;
  std::size_t at = 0;
  for (;;) {
    const std::size_t slash = path.find('/', at);
    const std::string_view name =
        std::string_view(path).substr(at, slash == std::string::npos ? slash : slash - at);
    shown += isValidUtf8(name) ? std::string(name) : shiftJisToUtf8(name);
    if (slash == std::string::npos) return shown;
    shown += '/';
    at = slash + 1;
  }
}

std::optional<std::string> CommonSystemServices::readFirstItem(const std::string& path) {
  // Opened without blocking and read only when what was opened is a regular
  // file: whatever took the file's place since it was looked at (a FIFO
  // with no writer, a device) never holds the launcher up.
  const ScopedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat info {};
  if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return readFirstItemFrom(
      [&file](std::span<char> buffer) -> std::optional<std::size_t> {
        for (;;) {
          const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
          if (got >= 0) return static_cast<std::size_t>(got);
          if (errno != EINTR) return std::nullopt;
        }
      },
      shiftJisToUtf8);
}

ProcessStart LinuxSystemServices::startProcess(const std::string& path, ShowState /*show*/) {
  // The system would say only that access was denied.
  if (struct stat info{}; ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return {std::nullopt, std::string(kFolderNotAProgram)};
  }
  // Linux has no show state. A Windows program goes to Wine; the launcher's
  // windows go while it is watched, and come back should it fail.
  if (!isWindowsProgram(path)) return startProgram({path});
  // Wine gives a Windows program the ANSI code page of the locale it starts
  // in (932 in a Japanese one alone), and the game's texts and file names
  // are Japanese. LC_ALL outranks LANG and any LC_* the player has set
  // (Wine takes the code page from LC_CTYPE), for Wine and the game alone.
  // A system with no Japanese locale starts them in the player's.
  std::vector<std::string> environment = launcherEnvironment();
  for (const char* const japanese : {"ja_JP.UTF-8", "ja_JP.utf8"}) {
    if (hasLocale(japanese)) {
      environment = environmentWith("LC_ALL", japanese);
      break;
    }
  }
  bool hidden = false;
  ProcessStart started = startUnderWine(path, environment, wineWatch_, [&] {
    hideWindowsImpl();
    hidden = true;
  });
  if (!started.processId && hidden) showWindowsAgainImpl();
  return started;
}

DesktopHandover CommonSystemServices::openWithDesktop(const std::string& location) {
  if (!isDesktopLocation(location)) return {false, std::string(kNotADesktopLocation)};
  // GIO asks the desktop which program handles the address's scheme and
  // starts it with the address alone.
  GErrorPtr error;
  if (!g_app_info_launch_default_for_uri(location.c_str(), nullptr, GErrorOut(error))) {
    return {false, error->message};
  }
  return {true, {}};
}

void CommonSystemServices::endProgram() { std::exit(EXIT_SUCCESS); }

}  // namespace velunara
