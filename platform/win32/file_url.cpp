#include "win32/file_url.h"

#include <windows.h>
// clang-format off
#include <shlwapi.h>
// clang-format on

#include "win32/system_library.h"

namespace velunara {

namespace {

// "\\?\C:\..." and "\\?\UNC\server\..." as "C:\..." and "\\server\...",
// which name the same files: the system makes no URL of the long form.
std::wstring withoutLongPathPrefix(const std::wstring& path) {
  constexpr std::wstring_view kLong = L"\\\\?\\";
  constexpr std::wstring_view kLongShare = L"\\\\?\\UNC\\";
  if (path.starts_with(kLongShare)) return L"\\\\" + path.substr(kLongShare.size());
  if (path.starts_with(kLong)) return path.substr(kLong.size());
  return path;
}

}  // namespace

std::wstring fileUrl(const std::wstring& path) {
  static const auto createUrl = [] {
    decltype(&::UrlCreateFromPathW) function = nullptr;
    findFunction(systemLibrary(L"shlwapi.dll"), function, "UrlCreateFromPathW");
    return function;
  }();
  if (createUrl == nullptr) return path;
  const std::wstring plain = withoutLongPathPrefix(path);
  // Each character at most three ("%23"), after "file:///".
  std::wstring url(plain.size() * 3 + 16, L'\0');
  auto size = static_cast<DWORD>(url.size());
  if (FAILED(createUrl(plain.c_str(), url.data(), &size, 0))) return path;
  url.resize(url.find(L'\0'));  // whether the size it gave counts the null or not
  return url;
}

}  // namespace velunara
