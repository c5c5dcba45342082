#include "utf.h"

#include <gtest/gtest.h>

namespace velunara {
namespace {

TEST(Utf, RoundTripsTextFromEveryPlane) {
  const std::string text = "Velunara ゲーム 表 한 🎮 é";
  EXPECT_TRUE(isValidUtf8(text));
  EXPECT_EQ(utf8ToUtf16(text), u"Velunara ゲーム 表 한 🎮 é");
  EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text);
  EXPECT_EQ(utf8ToUtf32(text), U"Velunara ゲーム 表 한 🎮 é");
  EXPECT_EQ(utf32ToUtf8(utf8ToUtf32(text)), text);
}

TEST(Utf, ReplacesWhatIsMalformed) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a\x80z", "a\uFFFDz"},                            // lone continuation byte
      {"a\xE3\x81", "a\uFFFD\uFFFD"},                    // sequence cut short
      {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong "/"
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\x82\xA0", "\uFFFD\uFFFD"},                      // Shift_JIS
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_FALSE(isValidUtf8(bytes));
    EXPECT_EQ(toValidUtf8(bytes), expected);
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(bytes)), expected);
    EXPECT_EQ(utf32ToUtf8(utf8ToUtf32(bytes)), expected);
  }
  EXPECT_EQ(utf16ToUtf8(u"a\xD800z\xDC00"), "a\uFFFDz\uFFFD");  // unpaired surrogates
  const std::u32string noCharacters{U'a', char32_t{0xD800}, U'z', char32_t{0x110000}};
  EXPECT_EQ(utf32ToUtf8(noCharacters), "a\uFFFDz\uFFFD");
}

}  // namespace
}  // namespace velunara
