// Every text the launcher shows, byte for byte. This is the one place the
// tests write them out; every other test compares with the constants, so a
// text changed by mistake fails here, with its name.

#include "on_screen_texts.h"

#include <gtest/gtest.h>

namespace velunara {
namespace {

TEST(OnScreenTexts, AreExactlyTheGamesWords) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::string_view expected;
  };
  const Case cases[] = {
      // The launcher window.
      {"game name", texts::kGameName, "Velunara"},
      {"Start game", texts::kStartGameCaption, "ゲーム開始"},
      {"Manual", texts::kManualCaption, "マニュアル"},
      {"About", texts::kAboutCaption, "このゲーム"},
      {"Quit", texts::kQuitCaption, "終了"},
      // The About box.
      {"About title", texts::kAboutTitle, "このゲームは"},
      {"before the version", texts::kVersionBefore, "ただいまのバージョンは"},
      {"after the version", texts::kVersionAfter, "です"},
      {"credit line", texts::kCreditLine, "制作：Velunara開発チーム"},
      // Error boxes.
      {"error title", texts::kErrorTitle, "ダメっすよ！"},
      {"line end", texts::kLineEnd, "\r\n"},
      {"version file missing", texts::kVersionFileMissing,
       "バージョン指定ファイル(nowVersion.txt)がありません！"},
      {"version file unreadable", texts::kVersionFileUnreadable,
       "バージョン指定ファイル(nowVersion.txt)を読み込めません！"},
      {"game not started", texts::kGameNotStarted, "ゲームを起動できません！"},
      {"install folder unknown", texts::kInstallFolderUnknown,
       "インストールフォルダーがわかりません！\r\n"
       "ランチャーのある場所を読み取れないため、ゲームもバージョン指定ファイルも探せません。"},
      {"manual not shown", texts::kManualNotShown, "マニュアルを表示できません！"},
      {"page not opened", texts::kPageNotOpened, "ページを開けません！"},
      // The reasons inside them.
      {"folder, not a program", texts::kFolderNotAProgram,
       "フォルダーです。ゲームのプログラムではありません。"},
      {"no Wine", texts::kWineMissing,
       "Windows 用のゲームを動かすには Wine が必要ですが、Wine が見つかりません。"},
      {"Wine exited", texts::kWineExitedBefore, "Wine が終了しました（終了コード "},
      {"Wine killed", texts::kWineKilledBefore, "Wine が終了しました（シグナル "},
      {"after Wine's number", texts::kWineEndedAfter, "）"},
      {"not a desktop location", texts::kNotADesktopLocation,
       "ウェブとメールのアドレス（http、https、mailto）のほかは開きません"},
      {"no WebKit", texts::kNoWebKit, "WebKitGTK がないか、読み込めません。"},
      {"no browser control", texts::kNoBrowserControl, "ブラウザー コントロールを作成できません。"},
      {"no browser events", texts::kNoBrowserEvents,
       "ブラウザー コントロールのイベントを受け取れません。"},
      {"no OLE", texts::kNoOle, "OLE (ole32.dll, oleaut32.dll) を読み込めません。"},
      // The manual's context menu.
      {"menu: back", texts::kMenuBack, "戻る(&B)"},
      {"menu: forward", texts::kMenuForward, "進む(&F)"},
      {"menu: copy", texts::kMenuCopy, "コピー(&C)"},
      {"menu: select all", texts::kMenuSelectAll, "すべて選択(&A)"},
      {"menu: print", texts::kMenuPrint, "印刷(&P)..."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
}

// The About box's three lines, the version inserted unchanged between its
// words: no trimming, nothing added around an empty one.
TEST(OnScreenTexts, AboutTextHoldsTheVersionUnchanged) {
  struct Case {
    std::string_view version;
    std::string_view expected;
  };
  const Case cases[] = {
      {"1.05", "Velunara\r\nただいまのバージョンは1.05です\r\n制作：Velunara開発チーム"},
      {"???", "Velunara\r\nただいまのバージョンは???です\r\n制作：Velunara開発チーム"},
      {"", "Velunara\r\nただいまのバージョンはです\r\n制作：Velunara開発チーム"},
      {" 1.0 β ", "Velunara\r\nただいまのバージョンは 1.0 β です\r\n制作：Velunara開発チーム"},
  };
  for (const Case& c : cases) EXPECT_EQ(texts::aboutText(c.version), c.expected) << c.version;
}

}  // namespace
}  // namespace velunara
