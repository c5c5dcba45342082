// What a message box shows of a text: ordinary texts as they are, long
// lines and runs cut and broken so the box fits on the screen.

#include "message_text.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "on_screen_texts.h"
#include "utf.h"

namespace velunara {
namespace {

std::string repeat(std::string_view part, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

// Built up in steps: GCC 12 warns falsely about chains of string additions.
std::string join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

constexpr std::string_view kWord = "1234567 ";  // 8 characters
constexpr std::string_view kDigits = "0123456789";

TEST(MessageBoxText, ShowsOrdinaryTextsAsTheyAreAndCutsAndBreaksLongOnes) {
  struct Case {
    std::string_view what;
    std::string text;
    std::string shown;
  };
  const std::string words256 = repeat(kWord, 32);
  const std::string digits64 = repeat(kDigits, 7).substr(0, 64);
  const Case cases[] = {
      {"about box", texts::aboutText("1.05"), {}},
      {"start failure, Windows path with blanks",
       join({texts::kGameNotStarted,
             "\r\nC:\\Program Files (x86)\\ベルナラ インストール\\Game_VN1\\RPG_RT.exe\r\n"
             "指定されたファイルが見つかりません。\r\n"}),
       {}},
      {"Linux path longer than a run, broken at its separators",
       "/home/player/.local/share/games/velunara-complete-edition/Game_VN1/RPG_RT.exe",
       {}},
      {"empty", "", {}},
      {"line of the longest length", words256, {}},
      {"run of the longest length", digits64, {}},
      {"lone line ends become CR LF", "a\nb\rc\r\n", "a\r\nb\r\nc\r\n"},
      {"line one too long: its start and end around an ellipsis", join({words256, "x"}),
       join({repeat(kWord, 16), "…", "34567 ", repeat(kWord, 15), "x"})},
      {"run one too long", join({digits64, "4"}), join({digits64, "\r\n4"})},
      {"runs count from the last blank", join({"版 ", repeat("x", 130)}),
       join({"版 ", repeat("x", 64), "\r\n", repeat("x", 64), "\r\nxx"})},
      {"no row begins with a combining mark", join({repeat("a", 63), "e\u0301b"}),
       join({repeat("a", 63), "\r\ne\u0301b"})},
      {"nor with a voicing mark", join({repeat("カ", 63), "ハ\u309Aン"}),
       join({repeat("カ", 63), "\r\nハ\u309Aン"})},
      {"runs end after a backslash", join({"C:\\", repeat("d", 60), "\\", repeat("e", 60)}), {}},
      {"after a tab", join({repeat("d", 60), "\t", repeat("e", 60)}), {}},
      {"after a full-width space", join({repeat("で", 60), "\u3000", repeat("て", 60)}), {}},
      {"marks that begin the end are left out with the character they belong to",
       join({repeat(kWord, 16), "12\u0301\u0302 ", repeat(kWord, 15), "1234"}),
       join({repeat(kWord, 16), "… ", repeat(kWord, 15), "1234"})},
      {"the most lines", join({repeat("行\r\n", 15), "行"}), {}},
      {"one line more: the last shown is an ellipsis", join({repeat("行\r\n", 16), "行"}),
       join({repeat("行\r\n", 15), "…"})},
      {"many more", repeat("行\r\n", 20), join({repeat("行\r\n", 15), "…"})},
      {"malformed UTF-8", "1.0\x80\xE3", "1.0\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messageBoxText(c.text), c.shown.empty() ? c.text : c.shown) << c.what;
  }
}

// Texts at the version reader's limit: whatever they hold, the box gets a
// few short lines that keep the text's start and end.
TEST(MessageBoxText, TextsOfAnyLengthGiveAFewShortLines) {
  struct Case {
    std::string_view what;
    std::string version;
  };
  const Case cases[] = {
      {"digits", repeat(kDigits, 6000)},
      {"words", repeat(kWord, 7500)},
      {"Japanese", repeat("バージョン", 12000)},
      {"combining marks on one letter", join({"e", repeat("\u0301", 32000)})},
      {"line ends", repeat("\n", 60000)},
  };
  for (const Case& c : cases) {
    const std::string about = texts::aboutText(c.version);
    const std::string shown = messageBoxText(about);
    std::size_t lines = 1;
    std::size_t longest = 0;
    std::size_t line = 0;
    for (const char32_t character : utf8ToUtf32(shown)) {
      if (character == U'\n') {
        ++lines;
        line = 0;
      } else if (character != U'\r') {
        longest = std::max(longest, ++line);
      }
    }
    EXPECT_LE(lines, kMostMessageLines) << c.what;
    EXPECT_LE(longest, kLongestMessageLine) << c.what;
    EXPECT_TRUE(shown.starts_with(join({texts::kGameName, texts::kLineEnd, texts::kVersionBefore})))
        << c.what;
    if (c.what != "line ends") {
      EXPECT_TRUE(
          shown.ends_with(join({texts::kVersionAfter, texts::kLineEnd, texts::kCreditLine})))
          << c.what;
    }
  }
}

}  // namespace
}  // namespace velunara
