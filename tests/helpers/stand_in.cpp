// A stand-in for the game: appends to the file named by the environment
// variable VELUNARA_STAND_IN_RECORD how it was started, one "key=value"
// line each (also what it inherited), so tests can check what the
// launcher's services did. It ends through endProgram, and notes it if that
// ever returns.

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "target_system_services.h"
#include "test_system.h"
#ifdef _WIN32
#include "win32/wide.h"
#endif

namespace {

class StandInServices final : public velunara::test_support::TargetSystemServices {
  void showMessage(const std::string&, velunara::MessageStyle, const std::string&) override {}
};

#ifndef _WIN32
// What the program was handed besides its command line: its open
// descriptors and where the standard ones lead, the signals it ignores and blocks (as /proc gives
// them, in hex), its environment and the locale that gives it. Read before
// the record is opened.
std::vector<std::string> inheritance() {
  std::vector<int> descriptors;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const int fd = std::stoi(entry.path().filename().string());
    // The listing's own descriptor points at the listing.
    if (std::filesystem::read_symlink(entry.path(), error).string().find("/fd") ==
        std::string::npos) {
      descriptors.push_back(fd);
    }
  }
  std::ranges::sort(descriptors);
  // Built up in steps: GCC 12 warns falsely about chains of string additions.
  std::string listed = "descriptors=";
  for (std::size_t at = 0; at < descriptors.size(); ++at) {
    if (at > 0) listed += ',';
    listed += std::to_string(descriptors[at]);
  }
  std::vector<std::string> lines{listed};
  // Where its standard descriptors lead: "/dev/null", a pipe, a file...
  std::string standard = "standard=";
  for (int fd = 0; fd <= 2; ++fd) {
    if (fd > 0) standard += ',';
    standard +=
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error).string();
  }
  lines.push_back(standard);
  const auto add = [&lines](std::string_view key, std::string_view value) {
    std::string& line = lines.emplace_back(key);
    line += '=';
    line += value;
  };
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigIgn:\t")) add("ignoredSignals", line.substr(8));
    if (line.starts_with("SigBlk:\t")) add("blockedSignals", line.substr(8));
  }
  for (char** variable = environ; *variable != nullptr; ++variable) add("environment", *variable);
  // The locale its environment gives it for characters, where Wine takes
  // a Windows program's code page from; "none" where the system has no
  // such locale.
  const char* const ctype = std::setlocale(LC_CTYPE, "");
  add("ctype", ctype != nullptr ? ctype : "none");
  return lines;
}
#else
// What the program was handed besides its command line: its environment,
// and where the handle whose number VELUNARA_STAND_IN_HANDLE gives leads
// ("none" when this process has no such handle), so a test can tell
// whether a handle of the starter's came along.
std::vector<std::string> inheritance() {
  std::vector<std::string> lines;
  if (wchar_t* const block = ::GetEnvironmentStringsW(); block != nullptr) {
    for (const wchar_t* variable = block; *variable != L'\0'; variable += wcslen(variable) + 1) {
      lines.push_back("environment=" + velunara::narrow(variable));
    }
    ::FreeEnvironmentStringsW(block);
  }
  if (const wchar_t* const number = _wgetenv(L"VELUNARA_STAND_IN_HANDLE"); number != nullptr) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a handle is a number handed on
    const auto handle = reinterpret_cast<HANDLE>(std::wcstoull(number, nullptr, 10));
    DWORD flags = 0;
    std::wstring path(32768, L'\0');
    std::string leads = "none";
    if (::GetHandleInformation(handle, &flags) != 0) {
      const DWORD length =
          ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
      leads = length > 0 && length < path.size()
                  ? velunara::narrow(std::wstring_view(path.data(), length))
                  : std::string("not a file");
    }
    lines.push_back("handle=" + leads);
  }
  return lines;
}

// How the starter asked the program's first window to show, by the name a
// test can read as the promise it checks.
std::string showStateName(const STARTUPINFOW& startup) {
  if ((startup.dwFlags & STARTF_USESHOWWINDOW) == 0) return "none";
  switch (startup.wShowWindow) {
    case SW_SHOWMINIMIZED:
      return "minimized and active";
    case SW_SHOWMINNOACTIVE:
      return "minimized, not active";
    case SW_MINIMIZE:
      return "minimized, the next window active";
    case SW_SHOWNORMAL:
      return "normal";
    default:
      return std::to_string(startup.wShowWindow);
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
  using velunara::test_support::utf8Of;
#ifdef _WIN32
  const wchar_t* recordName = _wgetenv(L"VELUNARA_STAND_IN_RECORD");
#else
  const char* recordName = std::getenv("VELUNARA_STAND_IN_RECORD");
#endif
  if (recordName == nullptr) return 0;

  const std::vector<std::string> inherited = inheritance();
  StandInServices services;
  std::ofstream record(std::filesystem::path(recordName), std::ios::app | std::ios::binary);
  record << "program=" << utf8Of(velunara::test_support::runningProgram()) << '\n'
         << "folder=" << services.executableFolder() << '\n'
         << "cwd=" << utf8Of(std::filesystem::current_path()) << '\n'
         << "arguments=" << argc - 1 << '\n';
#ifdef _WIN32
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  ::GetStartupInfoW(&startup);
  record << "commandLine=" << velunara::narrow(::GetCommandLineW()) << '\n'
         << "show=" << showStateName(startup) << '\n';
  (void)argv;
#else
  for (int i = 1; i < argc; ++i) record << "argument" << i << '=' << argv[i] << '\n';
#endif
  for (const std::string& line : inherited) record << line << '\n';
  record.close();  // endProgram runs no destructors

  services.endProgram();
  std::ofstream(std::filesystem::path(recordName), std::ios::app) << "endProgram=returned\n";
  return 1;
}
