#include "message_text.h"

#include <vector>

#include "utf.h"

namespace velunara {

namespace {

constexpr char32_t kEllipsis = U'\u2026';

// Marks that join the character before them (accents, the kana voicing
// marks, variation selectors, joiners, skin tones): a line broken before
// one would show it on its own. The common blocks, not every one Unicode has.
bool joinsThePrevious(char32_t c) {
  constexpr struct {
    char32_t first;
    char32_t last;
  } kJoining[] = {{0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},  {0x0610, 0x061A},
                  {0x064B, 0x065F},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},  {0x200C, 0x200D},
                  {0x20D0, 0x20FF},   {0x3099, 0x309A},   {0xFE00, 0xFE0F},  {0xFE20, 0xFE2F},
                  {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF}};
  for (const auto& range : kJoining) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

// Where every toolkit may break a line: after a blank or a path separator.
bool breaksAfter(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\u3000' || c == U'/' || c == U'\\';
}

// Its start and its end around "…", kLongestMessageLine characters in all;
// the end does not begin with a mark cut off from its character.
std::u32string shortened(std::u32string_view line) {
  if (line.size() <= kLongestMessageLine) return std::u32string(line);
  const std::size_t head = kLongestMessageLine / 2;
  std::size_t tail = line.size() - (kLongestMessageLine - head - 1);
  while (tail < line.size() && joinsThePrevious(line[tail])) ++tail;
  std::u32string out(line.substr(0, head));
  out += kEllipsis;
  out += line.substr(tail);
  return out;
}

// The line in rows: each run longer than kLongestUnbrokenRun broken after
// that many characters, or a little before where a mark would begin a row.
void appendRows(std::u32string_view line, std::vector<std::u32string>& rows) {
  std::size_t rowStart = 0;
  std::size_t runStart = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (breaksAfter(line[at])) {
      runStart = at + 1;
      continue;
    }
    if (at - runStart < kLongestUnbrokenRun) continue;
    std::size_t cut = at;
    while (cut > runStart + 1 && joinsThePrevious(line[cut])) --cut;
    if (joinsThePrevious(line[cut])) cut = at;  // all marks: no better place
    rows.emplace_back(line.substr(rowStart, cut - rowStart));
    rowStart = runStart = cut;
    at = cut;
  }
  rows.emplace_back(line.substr(rowStart));
}

}  // namespace

std::string messageBoxText(std::string_view text) {
  const std::u32string all = utf8ToUtf32(text);
  std::vector<std::u32string> rows;
  for (std::size_t start = 0; start <= all.size() && rows.size() <= kMostMessageLines;) {
    std::size_t end = all.find_first_of(U"\r\n", start);
    if (end == std::u32string::npos) end = all.size();
    appendRows(shortened(std::u32string_view(all).substr(start, end - start)), rows);
    start = end + (all.compare(end, 2, U"\r\n") == 0 ? 2 : 1);
  }
  if (rows.size() > kMostMessageLines) {
    rows.resize(kMostMessageLines - 1);
    rows.emplace_back(1, kEllipsis);
  }
  std::u32string out;
  for (const std::u32string& row : rows) {
    if (&row != &rows.front()) out += U"\r\n";
    out += row;
  }
  return utf32ToUtf8(out);
}

}  // namespace velunara
