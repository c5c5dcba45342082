#include "win32/system_error_text.h"

#include "win32/scoped_win.h"
#include "win32/wide.h"

namespace velunara {

std::string systemErrorText(DWORD error) {
  ScopedLocalFree<wchar_t> text;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(text.out()), 0, nullptr);
  if (length == 0) return "Windows error " + std::to_string(error);
  // The text ends in a line break, which the message box does not need.
  std::wstring_view message(text.get(), length);
  message = message.substr(0, message.find_last_not_of(L"\r\n ") + 1);
  return narrow(message);
}

}  // namespace velunara
