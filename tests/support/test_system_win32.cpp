#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <stdexcept>

#include "test_system.h"

namespace velunara::test_support {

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

std::size_t peakMemoryBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) {
    throw std::runtime_error("GetProcessMemoryInfo failed");
  }
  return counters.PeakWorkingSetSize;
}

std::string systemErrorText(unsigned long error) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) return "Windows error " + std::to_string(error);
  std::wstring message(text, length);
  ::LocalFree(text);
  // The catalogue ends each text in a line break.
  message.erase(message.find_last_not_of(L"\r\n ") + 1);
  const int size = ::WideCharToMultiByte(
      CP_UTF8, 0, message.data(), static_cast<int>(message.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, message.data(), static_cast<int>(message.size()), utf8.data(),
                        size, nullptr, nullptr);
  return utf8;
}

bool isLink(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool runningUnderWine() {
  // Wine's ntdll has a function of its own that Windows' never had.
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void addFileAttributes(const std::filesystem::path& path, bool hidden, bool system) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !::SetFileAttributesW(path.c_str(), attributes | (hidden ? FILE_ATTRIBUTE_HIDDEN : 0U) |
                                              (system ? FILE_ATTRIBUTE_SYSTEM : 0U))) {
    throw std::runtime_error("cannot set attributes");
  }
}

}  // namespace velunara::test_support
