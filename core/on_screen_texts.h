#pragma once
// Every text the launcher shows the player, in one place: window and button
// captions, message boxes and their titles, the reasons the platform gives
// inside them, and the manual's context menu. All UTF-8; the Windows backend
// widens them at the edge. Log lines and comments are not shown, so they
// stay beside their code.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "game_identity.h"
#include "program_state.h"

namespace velunara::texts {

namespace detail {

// The characters of `parts` joined at compile time, so a message can name a
// file through the file's own constant.
template <const std::string_view&... parts>
inline constexpr auto kJoinedChars = [] {
  std::array<char, (parts.size() + ...)> chars{};
  auto out = chars.begin();
  ((out = std::copy(parts.begin(), parts.end(), out)), ...);
  return chars;
}();

template <const std::string_view&... parts>
inline constexpr std::string_view kJoined{kJoinedChars<parts...>.data(),
                                          kJoinedChars<parts...>.size()};

inline constexpr std::string_view kVersionFileBefore = "バージョン指定ファイル(";
inline constexpr std::string_view kMissingAfter = ")がありません！";
inline constexpr std::string_view kUnreadableAfter = ")を読み込めません！";

}  // namespace detail

// Between the lines of every message.
inline constexpr std::string_view kLineEnd = "\r\n";

// The launcher window.
// The game's name (the window's caption, and its picture's name) and its
// maker come from the game's identity file, read when the launcher is built
// (cmake/VelunaraGame.cmake); "Velunara" and "Velunara開発チーム" without one.
inline constexpr std::string_view kGameName = VELUNARA_GAME_NAME;
inline constexpr std::string_view kStartGameCaption = "ゲーム開始";
inline constexpr std::string_view kManualCaption = "マニュアル";  // the button and the window
inline constexpr std::string_view kAboutCaption = "このゲーム";
inline constexpr std::string_view kQuitCaption = "終了";

// The About box: the game's name, then kVersionBefore, the version and
// kVersionAfter, then the credit line.
inline constexpr std::string_view kAboutTitle = "このゲームは";
inline constexpr std::string_view kVersionBefore = "ただいまのバージョンは";
inline constexpr std::string_view kVersionAfter = "です";
inline constexpr std::string_view kCreditLine = "制作：" VELUNARA_GAME_CREDIT;

// The About box's text for `gameVersion`, which goes in unchanged.
[[nodiscard]] inline std::string aboutText(std::string_view gameVersion) {
  std::string text;
  for (std::string_view part :
       {kGameName, kLineEnd, kVersionBefore, gameVersion, kVersionAfter, kLineEnd, kCreditLine}) {
    text += part;
  }
  return text;
}

// Every error box has this title.
inline constexpr std::string_view kErrorTitle = "ダメっすよ！";

// The error boxes' first lines. The version file's name is its own
// constant's, so the messages cannot name another file than the one read.
inline constexpr std::string_view kVersionFileMissing =
    detail::kJoined<detail::kVersionFileBefore, kVersionFile, detail::kMissingAfter>;
inline constexpr std::string_view kVersionFileUnreadable =
    detail::kJoined<detail::kVersionFileBefore, kVersionFile, detail::kUnreadableAfter>;
inline constexpr std::string_view kGameNotStarted = "ゲームを起動できません！";
inline constexpr std::string_view kInstallFolderUnknown =
    "インストールフォルダーがわかりません！\r\n"
    "ランチャーのある場所を読み取れないため、ゲームもバージョン指定ファイルも探せません。";
inline constexpr std::string_view kManualNotShown = "マニュアルを表示できません！";
inline constexpr std::string_view kPageNotOpened = "ページを開けません！";
// The page the manual window shows when its start page cannot be shown:
// kManualNotShown, the start page's path, then this.
inline constexpr std::string_view kStartPageUnreadable =
    "このページがないか、ファイルとして開けません。";

// Why a game did not start (Linux).
inline constexpr std::string_view kFolderNotAProgram =
    "フォルダーです。ゲームのプログラムではありません。";
inline constexpr std::string_view kWineMissing =
    "Windows 用のゲームを動かすには Wine が必要ですが、Wine が見つかりません。";
// Wine ended without a word: kWineExitedBefore and its exit code, or
// kWineKilledBefore and the signal, then kWineEndedAfter.
inline constexpr std::string_view kWineExitedBefore = "Wine が終了しました（終了コード ";
inline constexpr std::string_view kWineKilledBefore = "Wine が終了しました（シグナル ";
inline constexpr std::string_view kWineEndedAfter = "）";

// Why a page was not handed to the desktop: it is no web or mail address.
inline constexpr std::string_view kNotADesktopLocation =
    "ウェブとメールのアドレス（http、https、mailto）のほかは開きません";

// Why the manual has no browser: one of these lines, a line end, then the
// cause.
inline constexpr std::string_view kNoWebKit = "WebKitGTK がないか、読み込めません。";  // Linux
inline constexpr std::string_view kNoBrowserControl =
    "ブラウザー コントロールを作成できません。";  // Windows
inline constexpr std::string_view kNoBrowserEvents =
    "ブラウザー コントロールのイベントを受け取れません。";
// The cause where OLE itself is missing.
inline constexpr std::string_view kNoOle = "OLE (ole32.dll, oleaut32.dll) を読み込めません。";

// The manual's context menu on Windows; "&" marks each item's access key.
inline constexpr std::string_view kMenuBack = "戻る(&B)";
inline constexpr std::string_view kMenuForward = "進む(&F)";
inline constexpr std::string_view kMenuCopy = "コピー(&C)";
inline constexpr std::string_view kMenuSelectAll = "すべて選択(&A)";
inline constexpr std::string_view kMenuPrint = "印刷(&P)...";

}  // namespace velunara::texts
