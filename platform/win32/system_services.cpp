// The operating-system services on Windows, through the W APIs only.

#include "win32/system_services.h"

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "manual_links.h"
#include "on_screen_texts.h"
#include "program_state.h"
#include "version_file.h"
#include "win32/process_start.h"
#include "win32/scoped_win.h"
#include "win32/shell_library.h"
#include "win32/system_error_text.h"
#include "win32/wide.h"

namespace velunara {

namespace {

constexpr UINT kShiftJisCodePage = 932;

// The reader hands over at most kLongestFirstLine bytes, so sizes fit an int.
std::string shiftJisToUtf8(std::string_view bytes) {
  static_assert(kLongestFirstLine <= INT_MAX);
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = ::MultiByteToWideChar(kShiftJisCodePage, 0, bytes.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(kShiftJisCodePage, 0, bytes.data(), size, wide.data(), length);
  return narrow(wide);
}

}  // namespace

std::string CommonSystemServices::executableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // long paths exceed MAX_PATH
  }
  const std::size_t separator = path.find_last_of(L'\\');
  if (separator == std::wstring::npos) return {};
  path.resize(separator);
  // "C:" alone would mean the drive's current folder; the root keeps its "\".
  if (path.ends_with(L':')) path += L'\\';
  return narrow(path);
}

bool CommonSystemServices::isPlainFile(const std::string& path) {
  // The attributes of exactly this path: no wildcards are expanded.
  const DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
  constexpr DWORD kNotPlain =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kNotPlain) == 0;
}

char CommonSystemServices::folderSeparator() const { return kWindowsSeparator; }

// Windows names are Unicode: every path is valid text already.
std::string CommonSystemServices::displayPath(const std::string& path) { return path; }

std::optional<std::string> CommonSystemServices::readFirstItem(const std::string& path) {
  const ScopedHandle file(::CreateFileW(
      widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.valid()) return std::nullopt;
  return readFirstItemFrom(
      [&file](std::span<char> buffer) -> std::optional<std::size_t> {
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got,
                        nullptr)) {
          return std::nullopt;
        }
        return got;
      },
      shiftJisToUtf8);
}

ProcessStart Win32SystemServices::startProcess(const std::string& path, ShowState show) {
  return startProgram(widen(path), show);
}

DesktopHandover CommonSystemServices::openWithDesktop(const std::string& location) {
  if (!isDesktopLocation(location)) return {false, std::string(texts::kNotADesktopLocation)};
  // The "open" verb of the address's scheme: the player's browser or mail
  // program. No box of the shell's own: a failure is reported in ours.
  const std::wstring address = widen(location);
  SHELLEXECUTEINFOW open{};
  open.cbSize = sizeof open;
  open.fMask = SEE_MASK_FLAG_NO_UI;
  open.lpVerb = L"open";
  open.lpFile = address.c_str();
  open.nShow = SW_SHOWNORMAL;
  if (!shellExecute(open)) return {false, systemErrorText(::GetLastError())};
  return {true, {}};
}

void CommonSystemServices::endProgram() { std::exit(EXIT_SUCCESS); }

}  // namespace velunara
