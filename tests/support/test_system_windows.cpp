#include <windows.h>

#include <stdexcept>

#include "test_system.h"

namespace velunara::testing {

std::filesystem::path runningProgram() {
  std::wstring path(32768, L'\0');  // the longest path Windows has
  path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

void setEnvironment(const std::string& name, const std::string& utf8Value) {
  ::SetEnvironmentVariableW(pathOf(name).c_str(), pathOf(utf8Value).c_str());
}

void waitForExit(std::uint32_t processId) {
  // The services kept no handle, so the process is found by its id. If it
  // is gone already, there is nothing to wait for; that its id was reused
  // within these few milliseconds is not worth guarding against in a test.
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) return;
  ::WaitForSingleObject(process, 30000);
  ::CloseHandle(process);
}

bool isLink(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void addFileAttributes(const std::filesystem::path& path, bool hidden, bool system) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !::SetFileAttributesW(path.c_str(), attributes | (hidden ? FILE_ATTRIBUTE_HIDDEN : 0U) |
                                              (system ? FILE_ATTRIBUTE_SYSTEM : 0U))) {
    throw std::runtime_error("cannot set attributes");
  }
}

}  // namespace velunara::testing
