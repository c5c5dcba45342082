// A file: location's escapes as the rule reads them: UTF-8, whatever code
// page the engine escaped the path in. Run with the system's ANSI code page
// 932, as the Windows tests are (LANG=ja_JP.UTF-8 under Wine).

#include "win32/file_url_escapes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace velunara {
namespace {

// Each case pairs a location with what withUtf8Escapes must return. In a file: path, runs of
// escapes that read as whole code page 932 characters are re-escaped as UTF-8. Escapes that are
// already UTF-8, locations of other kinds, the query and the fragment all come back unchanged.
TEST(FileUrlEscapes, SystemsCodePageBecomesUtf8AndAnythingElseStays) {
  // The escapes are read in the system's ANSI code page, so the expected UTF-8 holds only when
  // that code page is 932.
  if (::GetACP() != 932) GTEST_SKIP() << "needs code page 932 as the ANSI code page";
  struct Case {
    std::string what;
    std::wstring location;
    std::wstring given;  // to the rule
  };
  // "ベルナラ" in code page 932 and in UTF-8.
  const std::wstring ansi = L"%83%78%83%8B%83%69%83%89";
  // The same four characters take eight bytes in code page 932 and twelve in UTF-8.
  const std::wstring utf8 = L"%E3%83%99%E3%83%AB%E3%83%8A%E3%83%A9";
  // When one escape in the path is not a whole 932 character, the path comes back unchanged, even
  // the parts that would convert. "a name of both stays whole" shows this. A '%' that is not
  // followed by two hex digits does not stop the conversion.
  const Case cases[] = {
      {"every byte escaped", L"file:///C:/" + ansi + L"/Manual/index.html",
       L"file:///C:/" + utf8 + L"/Manual/index.html"},
      {"trail bytes that are ASCII left as they are",
       L"file:///C:/%83x%83%8B%83i%83%89/Manual/index.html",
       L"file:///C:/" + utf8 + L"/Manual/index.html"},
      {"lower-case hex digits", L"file:///C:/%83%78%83%8b%83%69%83%89/a.html",
       L"file:///C:/" + utf8 + L"/a.html"},
      {"a trail byte 0x5C, escaped and as a backslash", L"file:///C:/%95%5C/%83\\/a.html",
       L"file:///C:/%E8%A1%A8/%E3%82%BD/a.html"},
      {"a half-width katakana, one byte", L"file:///C:/%B1/a.html", L"file:///C:/%EF%BD%B1/a.html"},
      {"a blank and a '#' in a name stay escaped", L"file:///C:/" + ansi + L"%20%232/a.html",
       L"file:///C:/" + utf8 + L"%20%232/a.html"},
      {"beside characters as themselves", L"file:///C:/ゲーム/" + ansi + L"/a.html",
       L"file:///C:/ゲーム/" + utf8 + L"/a.html"},
      {"the scheme in capitals", L"FILE:///C:/" + ansi, L"FILE:///C:/" + utf8},
      {"a share", L"file://server/share/" + ansi + L"/a.html",
       L"file://server/share/" + utf8 + L"/a.html"},
      {"the query and the fragment stay", L"file:///C:/" + ansi + L"/a.html?%83x#%83i",
       L"file:///C:/" + utf8 + L"/a.html?%83x#%83i"},
      {"UTF-8 escapes stay", L"file:///C:/" + utf8 + L"/a.html",
       L"file:///C:/" + utf8 + L"/a.html"},
      {"characters as themselves stay", L"file:///C:/ベルナラ 表/a.html",
       L"file:///C:/ベルナラ 表/a.html"},
      {"no escapes", L"file:///C:/Games/a.html", L"file:///C:/Games/a.html"},
      {"a lead byte without its trail stays", L"file:///C:/%83/a.html", L"file:///C:/%83/a.html"},
      {"a lead byte at the end stays", L"file:///C:/a%83", L"file:///C:/a%83"},
      {"a lead byte before a character stays", L"file:///C:/%83ベ/a.html",
       L"file:///C:/%83ベ/a.html"},
      {"a name of both stays whole", L"file:///C:/" + ansi + L"/%83/a.html",
       L"file:///C:/" + ansi + L"/%83/a.html"},
      {"a '%' that escapes nothing", L"file:///C:/100%/" + ansi, L"file:///C:/100%/" + utf8},
      {"a web address", L"https://velunara.example/" + ansi, L"https://velunara.example/" + ansi},
      {"a plain path, whose '%' is a name's", L"C:\\Games\\" + ansi + L"\\a.html",
       L"C:\\Games\\" + ansi + L"\\a.html"},
      {"nothing", L"", L""},
  };
  // Every case runs even after one fails, and each mismatch is labelled with that case's what.
  for (const Case& c : cases) {
    EXPECT_EQ(withUtf8Escapes(c.location), c.given) << c.what;
  }
}

}  // namespace
}  // namespace velunara
