#include "version_file.h"

#include <algorithm>

#include "utf.h"

namespace velunara {

namespace {

enum class Encoding { Utf8, Utf16Le, Utf16Be, Unmarked };

struct ByteOrderMark {
  Encoding encoding;
  std::size_t size;
};

constexpr std::size_t kLongestMark = 3;

ByteOrderMark byteOrderMark(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) return {Encoding::Utf8, 3};
  if (head.starts_with("\xFF\xFE")) return {Encoding::Utf16Le, 2};
  if (head.starts_with("\xFE\xFF")) return {Encoding::Utf16Be, 2};
  return {Encoding::Unmarked, 0};
}

bool isUtf16(Encoding encoding) {
  return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
}

char16_t utf16Unit(std::string_view bytes, std::size_t pos, Encoding encoding) {
  const auto first = static_cast<unsigned char>(bytes[pos]);
  const auto second = static_cast<unsigned char>(bytes[pos + 1]);
  return encoding == Encoding::Utf16Le ? static_cast<char16_t>(first | (second << 8U))
                                       : static_cast<char16_t>((first << 8U) | second);
}

bool isLineEnd(char32_t code) { return code == '\r' || code == '\n'; }

// Where the first line ends in `bytes`, searching from `from`, or npos. In the
// byte encodings CR and LF never occur inside another character (Shift_JIS
// trail bytes start at 0x40), so a plain byte search is exact.
std::size_t findLineEnd(std::string_view bytes, std::size_t from, Encoding encoding) {
  if (!isUtf16(encoding)) return bytes.find_first_of("\r\n", from);
  for (std::size_t pos = from; pos + 1 < bytes.size(); pos += 2) {
    if (isLineEnd(utf16Unit(bytes, pos, encoding))) return pos;
  }
  return std::string_view::npos;
}

// `line` less a UTF-8 character that the line limit cut short at its end.
std::string_view withoutCutUtf8Character(std::string_view line) {
  const std::size_t lookBack = std::min<std::size_t>(3, line.size());
  for (std::size_t back = 1; back <= lookBack; ++back) {
    const auto byte = static_cast<unsigned char>(line[line.size() - back]);
    if ((byte & 0xC0U) == 0x80U) continue;  // a continuation byte: look further back
    const std::size_t length = byte >= 0xF0U ? 4 : byte >= 0xE0U ? 3 : byte >= 0xC0U ? 2 : 1;
    return length > back ? line.substr(0, line.size() - back) : line;
  }
  return line;
}

// `line` less the first half of a surrogate pair that the limit cut off from
// its second. The limit is even, so a cut line holds whole code units.
std::string_view withoutCutUtf16Character(std::string_view line, Encoding encoding) {
  if (line.size() < 2) return line;
  const char16_t last = utf16Unit(line, line.size() - 2, encoding);
  return last >= 0xD800 && last <= 0xDBFF ? line.substr(0, line.size() - 2) : line;
}

// `line` less a Shift_JIS lead byte that the limit cut off from its trail
// byte. A trail byte may look like a lead byte, so only a walk from the
// line's start tells which a last byte is.
std::string_view withoutCutShiftJisCharacter(std::string_view line) {
  std::size_t pos = 0;
  while (pos < line.size()) {
    const auto byte = static_cast<unsigned char>(line[pos]);
    const bool lead = (byte >= 0x81U && byte <= 0x9FU) || (byte >= 0xE0U && byte <= 0xFCU);
    pos += lead ? 2 : 1;
  }
  return pos > line.size() ? line.substr(0, line.size() - 1) : line;
}

// `cut`: the line goes on past the limit, so its last character may be
// incomplete through no fault of the file's; it is left out, in whichever
// encoding the line turns out to have.
std::string decodeLine(std::string_view line, bool cut, Encoding encoding,
                       const ShiftJisToUtf8& shiftJisToUtf8) {
  switch (encoding) {
    case Encoding::Utf8:
      return toValidUtf8(cut ? withoutCutUtf8Character(line) : line);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
      const std::string_view whole = cut ? withoutCutUtf16Character(line, encoding) : line;
      std::u16string units;
      for (std::size_t pos = 0; pos + 1 < whole.size(); pos += 2) {
        units += utf16Unit(whole, pos, encoding);
      }
      if (whole.size() % 2 != 0) units += u'\uFFFD';  // a lone byte at the end of the file
      return utf16ToUtf8(units);
    }
    case Encoding::Unmarked:
      break;
  }
  // A long UTF-8 line cut inside a character is still UTF-8, not Shift_JIS.
  const std::string_view utf8 = cut ? withoutCutUtf8Character(line) : line;
  if (isValidUtf8(utf8)) return std::string(utf8);
  return shiftJisToUtf8(cut ? withoutCutShiftJisCharacter(line) : line);
}

}  // namespace

std::optional<std::string> readFirstItemFrom(const ReadBytes& read,
                                             const ShiftJisToUtf8& shiftJisToUtf8) {
  constexpr std::size_t kChunk = 4096;
  std::string bytes;
  bool atEnd = false;
  auto readMore = [&]() {
    const std::size_t had = bytes.size();
    bytes.resize(had + kChunk);
    const std::optional<std::size_t> got = read(std::span(bytes.data() + had, kChunk));
    bytes.resize(had + got.value_or(0));
    atEnd = got.value_or(0) == 0;
    return got.has_value();
  };

  while (!atEnd && bytes.size() < kLongestMark) {
    if (!readMore()) return std::nullopt;
  }
  const ByteOrderMark mark = byteOrderMark(bytes);
  const std::size_t lineLimit = mark.size + kLongestFirstLine;

  // Read chunk by chunk until the first line is whole or runs past the
  // limit: a byte beyond it tells whether the line was cut there.
  std::size_t searched = mark.size;
  std::size_t lineEnd = findLineEnd(bytes, searched, mark.encoding);
  while (lineEnd == std::string_view::npos && !atEnd && bytes.size() <= lineLimit) {
    // Resume at a code unit boundary so UTF-16 stays aligned.
    searched = bytes.size() - (bytes.size() - mark.size) % (isUtf16(mark.encoding) ? 2 : 1);
    if (!readMore()) return std::nullopt;
    lineEnd = findLineEnd(bytes, searched, mark.encoding);
  }
  if (bytes.size() == mark.size) return std::nullopt;  // nothing but a byte-order mark

  const std::string_view line =
      std::string_view(bytes).substr(mark.size, std::min(lineEnd, lineLimit) - mark.size);
  const bool cut = std::min(lineEnd, bytes.size()) > lineLimit;
  std::string text = decodeLine(line, cut, mark.encoding, shiftJisToUtf8);
  for (std::size_t nul = text.find('\0'); nul != std::string::npos; nul = text.find('\0', nul)) {
    text.replace(nul, 1, kReplacementCharacter);
  }
  return firstItemOfLine(text);
}

std::string firstItemOfLine(std::string_view line) {
  constexpr std::string_view kBlanks = " \t";
  const std::size_t start = line.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};

  if (line[start] == '"') {
    const std::string_view quoted = line.substr(start + 1);
    return std::string(quoted.substr(0, quoted.find('"')));  // no closing quote: the rest
  }
  const std::string_view unquoted = line.substr(start);
  std::string_view item = unquoted.substr(0, unquoted.find(','));  // no comma: the rest
  while (!item.empty() && kBlanks.find(item.back()) != std::string_view::npos) {
    item.remove_suffix(1);
  }
  return std::string(item);
}

}  // namespace velunara
