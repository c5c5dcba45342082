// How the version file is read: chunking, line ends across chunks, read
// errors and the item rule itself. The encodings against real files are
// tested with the platform services, which bring the Shift_JIS converter.

#include "version_file.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velunara {
namespace {

// Serves `content` in reads of at most `step` bytes and counts what was read.
struct FakeFile {
  std::string content;
  std::size_t step = 4096;
  std::size_t failAfter = std::string::npos;  // bytes served before a read error
  std::size_t served = 0;

  std::optional<std::size_t> operator()(std::span<char> buffer) {
    if (served >= failAfter) return std::nullopt;
    const std::size_t count = std::min({buffer.size(), step, content.size() - served});
    std::copy_n(content.data() + served, count, buffer.data());
    served += count;
    return count;
  }
};

std::string markedAsShiftJis(std::string_view bytes) { return "sjis:" + std::string(bytes); }

std::optional<std::string> read(FakeFile& file) {
  return readFirstItemFrom(std::ref(file), markedAsShiftJis);
}

TEST(FirstItemOfLine, FollowsTheItemRule) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"1.05", "1.05"},
      {"1.05,beta", "1.05"},
      {"\"1.05, beta\"", "1.05, beta"},
      {"\"1.05, beta\",next", "1.05, beta"},
      {"   \t 1.05", "1.05"},
      {"1.05 \t ,beta", "1.05"},
      {"1.0 5", "1.0 5"},
      {"\"1.05", "1.05"},  // unclosed quote: to the line end
      {"\"\"", ""},
      {"  \" 1.05 \"", " 1.05 "},  // quoted blanks are kept
      {"#1.05#", "#1.05#"},
      {",1.05", ""},
      {"", ""},
      {" \t ", ""},
      {"バージョン１,二", "バージョン１"},
  };
  for (const auto& [line, item] : cases) {
    EXPECT_EQ(firstItemOfLine(line), item) << "line: [" << line << "]";
  }
}

TEST(ReadFirstItem, ReadsNoFurtherThanTheFirstLine) {
  FakeFile file{"1.05\r\n" + std::string(1 << 20, 'x')};
  EXPECT_EQ(read(file), "1.05");
  EXPECT_LE(file.served, 4096U);
}

TEST(ReadFirstItem, CountsOnlyTheStartOfAnEndlessFirstLine) {
  FakeFile endless{std::string(1 << 20, 'a')};
  EXPECT_EQ(read(endless), std::string(kLongestFirstLine, 'a'));
  EXPECT_LE(endless.served, kLongestFirstLine + 4096);
}

// `prefix`, then `character` over and over until the line runs past the
// limit; the file ends there, with no line end.
std::string pastTheLimit(std::string_view prefix, std::string_view character) {
  std::string line(prefix);
  while (line.size() <= kLongestFirstLine) line += character;
  return line;
}

// `prefix`, then as many whole `character`s as the limit holds.
std::string withinTheLimit(std::string_view prefix, std::string_view character) {
  std::string line(prefix);
  while (line.size() + character.size() <= kLongestFirstLine) line += character;
  return line;
}

std::string repeated(std::string_view part, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

// A long line keeps every character that ends within the limit, and loses
// the one the limit cuts, whatever the file's encoding: a cut character is
// no fault of the file's, so it must not show as U+FFFD nor decide the
// encoding. A trail byte of Shift_JIS may look like a lead byte (ン is
// 83 93); only a character the file itself leaves incomplete stays.
TEST(ReadFirstItem, KeepsTheWholeCharactersOfALongLineInEveryEncoding) {
  constexpr std::string_view kUtf16Mark = "\xFF\xFE";
  const std::string utf16x(std::string_view("x\0", 2));
  constexpr std::string_view kPlayPair = "\x3C\xD8\xAE\xDF";  // U+1F3AE, LE
  constexpr std::string_view kShiftJisN = "\x83\x93";         // ン
  struct Case {
    std::string_view name;
    std::string content;
    std::string expected;
  };
  const Case cases[] = {
      {"UTF-8, limit inside a character", pastTheLimit("", "長"), withinTheLimit("", "長")},
      {"UTF-8 mark, limit inside a character", "\xEF\xBB\xBF" + pastTheLimit("", "長"),
       withinTheLimit("", "長")},
      {"UTF-8, limit right after a character", pastTheLimit("a", "長"), withinTheLimit("a", "長")},
      {"UTF-8, four bytes cut after one", pastTheLimit("abc", "🎮"), withinTheLimit("abc", "🎮")},
      {"UTF-8, four bytes cut after three", pastTheLimit("a", "🎮"), withinTheLimit("a", "🎮")},
      {"UTF-8, four bytes whole", pastTheLimit("", "🎮"), withinTheLimit("", "🎮")},
      {"UTF-8 cut short by the file itself", withinTheLimit("", "長") + "\xE9\n",
       "sjis:" + withinTheLimit("", "長") + "\xE9"},
      {"UTF-16, limit between the halves of a pair",
       std::string(kUtf16Mark) + pastTheLimit(repeated(utf16x, 32767), kPlayPair),
       std::string(32767, 'x')},
      {"UTF-16, limit right after a pair",
       std::string(kUtf16Mark) + pastTheLimit(repeated(utf16x, 32766), kPlayPair),
       std::string(32766, 'x') + "🎮"},
      {"Shift_JIS, limit inside a character", pastTheLimit("a", kShiftJisN),
       "sjis:" + withinTheLimit("a", kShiftJisN)},
      {"Shift_JIS, limit right after a trail byte that looks like a lead byte",
       pastTheLimit("", kShiftJisN), "sjis:" + withinTheLimit("", kShiftJisN)},
  };
  for (const Case& c : cases) {
    for (const std::size_t step : {std::size_t{4096}, std::size_t{7}}) {
      FakeFile file{c.content, step};
      EXPECT_EQ(read(file), c.expected) << c.name << ", reads of " << step;
    }
  }
}

TEST(ReadFirstItem, ReplacesNulSoTheTextIsNotCutShort) {
  FakeFile file{
      std::string("1\0"
                  "05\n",
                  5)};
  EXPECT_EQ(read(file),
            "1\uFFFD"
            "05");
}

TEST(ReadFirstItem, FindsALineEndAfterManyChunks) {
  FakeFile file{std::string(10000, 'a') + "\n" + std::string(10000, 'b'), 1000};
  EXPECT_EQ(read(file), std::string(10000, 'a'));
  EXPECT_LT(file.served, 12000U);
}

TEST(ReadFirstItem, HandsOnlyTheFirstLineToTheShiftJisConverter) {
  // Invalid UTF-8 on the first line selects Shift_JIS...
  FakeFile shiftJis{"\x82\xA0\n\xE3\x81\x82"};
  EXPECT_EQ(read(shiftJis), "sjis:\x82\xA0");
  // ...and only the first line decides: invalid bytes below it do not count.
  FakeFile utf8{"\xE3\x81\x82\n\x82\xA0"};
  EXPECT_EQ(read(utf8), "\xE3\x81\x82");
}

TEST(ReadFirstItem, KeepsUtf16AlignedAcrossReads) {
  // UTF-16 LE "1", ".", U+0A31, "5", LF, "x", served one byte at a time: the
  // byte 0x0A inside U+0A31 must not end the line, the LF unit must.
  const std::string content(
      "\xFF\xFE"
      "1\0.\0\x31\x0A"
      "5\0\n\0x\0",
      14);
  FakeFile file{content, 1};
  EXPECT_EQ(read(file),
            "1.\xE0\xA8\xB1"
            "5");
}

TEST(ReadFirstItem, FailsOnEmptyFilesAndReadErrors) {
  FakeFile empty{""};
  EXPECT_EQ(read(empty), std::nullopt);
  FakeFile markOnly{"\xEF\xBB\xBF"};
  EXPECT_EQ(read(markOnly), std::nullopt);
  FakeFile brokenAtOnce{"1.05", 4096, 0};
  EXPECT_EQ(read(brokenAtOnce), std::nullopt);
  FakeFile brokenLater{std::string(5000, 'a'), 4096, 4096};
  EXPECT_EQ(read(brokenLater), std::nullopt);
}

}  // namespace
}  // namespace velunara
