#include "win32/file_url_escapes.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "utf.h"
#include "win32/wide.h"

namespace velunara {

namespace {

int hexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// The byte "%XX" at `at` stands for, if there is one.
std::optional<unsigned char> escapeAt(std::wstring_view text, std::size_t at) {
  if (at + 2 >= text.size() || text[at] != L'%') return std::nullopt;
  const int high = hexValue(text[at + 1]);
  const int low = hexValue(text[at + 2]);
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<unsigned char>(high * 16 + low);
}

bool isFileScheme(std::wstring_view location) {
  constexpr std::wstring_view kScheme = L"file:";
  if (location.size() < kScheme.size()) return false;
  for (std::size_t at = 0; at < kScheme.size(); ++at) {
    const wchar_t c = location[at];
    if ((c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c) != kScheme[at]) return false;
  }
  return true;
}

// The bytes `path` stands for: each escape the byte it names, every other
// character in UTF-8.
std::string bytesOf(std::wstring_view path) {
  std::string bytes;
  for (std::size_t at = 0; at < path.size();) {
    if (const auto byte = escapeAt(path, at)) {
      bytes += static_cast<char>(*byte);
      at += 3;
      continue;
    }
    // A character and, where it is half of a surrogate pair, the other half.
    const std::size_t length = at + 1 < path.size() && IS_HIGH_SURROGATE(path[at]) ? 2 : 1;
    bytes += narrow(path.substr(at, length));
    at += length;
  }
  return bytes;
}

std::wstring escaped(std::string_view bytes) {
  constexpr std::wstring_view kHex = L"0123456789ABCDEF";
  std::wstring text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += L'%';
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return text;
}

// One character of the ANSI code page, its bytes given, as UTF-8; nothing
// when they are none.
std::optional<std::string> ansiCharacter(std::string_view bytes) {
  wchar_t character[2] = {};
  const int length = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                                           static_cast<int>(bytes.size()), character, 2);
  if (length <= 0) return std::nullopt;
  return narrow(std::wstring_view(character, static_cast<std::size_t>(length)));
}

}  // namespace

std::wstring withUtf8Escapes(const std::wstring& location) {
  if (!isFileScheme(location)) return location;
  const std::size_t pathEnd = std::min(location.find_first_of(L"?#"), location.size());
  const std::wstring_view path = std::wstring_view(location).substr(0, pathEnd);
  if (isValidUtf8(bytesOf(path))) return location;
  // Each escaped byte above ASCII starts a character of the code page; a
  // lead byte's trail follows, escaped or, where it is an ASCII character,
  // perhaps not. The rest stays as written: an escaped '#' is a name's.
  std::wstring result;
  for (std::size_t at = 0; at < path.size();) {
    const std::optional<unsigned char> byte = escapeAt(path, at);
    if (!byte || *byte < 0x80) {
      const std::size_t length = byte ? 3 : 1;
      result += path.substr(at, length);
      at += length;
      continue;
    }
    std::string bytes(1, static_cast<char>(*byte));
    at += 3;
    if (::IsDBCSLeadByteEx(CP_ACP, *byte) && at < path.size()) {
      if (const auto trail = escapeAt(path, at)) {
        bytes += static_cast<char>(*trail);
        at += 3;
      } else if (path[at] < 0x80) {
        bytes += static_cast<char>(path[at]);
        at += 1;
      }
    }
    const std::optional<std::string> character = ansiCharacter(bytes);
    if (!character) return location;
    result += escaped(*character);
  }
  return result + location.substr(pathEnd);
}

}  // namespace velunara
