// The launcher window, the message boxes and the manual window in Win32,
// shown for real (under Wine here) and driven with real input.

#include <gtest/gtest.h>

#include <functional>

#include "desktop_user_win32.h"
#include "forms.h"
#include "module1.h"
#include "test_platform.h"
#include "test_system.h"
#include "windows/scoped_com.h"
#include "windows/wide.h"
#include "windows/win32_platform.h"

namespace velunara {
namespace {

using testing::bringToFront;
using testing::buttonsOf;
using testing::captionOf;
using testing::clickOn;
using testing::clientSize;
using testing::messageIcon;
using testing::messageText;
using testing::placeIn;
using testing::pressCloseBox;
using testing::pressKey;
using testing::shownWindow;
using testing::TempFolder;
using testing::UserScript;

const std::wstring kLauncher = L"Velunara";
const std::wstring kManual = L"マニュアル";
const std::wstring kAbout = L"このゲームは";
const std::wstring kError = L"ダメっすよ！";

using TestPlatform = testing::TestPlatform<Win32Platform>;

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform.folder = install.utf8(); }

  HWND launcherControl(ControlId id) const { return platform.mainWindow()->control(id); }
  HWND focused() const { return ::GetFocus(); }

  TempFolder install{"ベルナラ インストール"};
  TestPlatform platform;
  Launcher launcher{platform};
  FrmManual frmManual{launcher};
  FrmLaun frmLaun{launcher, platform, frmManual};
};

auto shown(const std::wstring& caption) {
  return [caption] { return shownWindow(caption) != nullptr; };
}
auto gone(const std::wstring& caption) {
  return [caption] { return shownWindow(caption) == nullptr; };
}

bool operator==(const RECT& a, const PixelRect& b) {
  return a.left == b.x && a.top == b.y && a.right - a.left == b.width &&
         a.bottom - a.top == b.height;
}

std::string describe(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
         std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

// Border, caption, icon and client size of a form's window at `dpi`.
void expectFrame(HWND window, const FormLayout& layout, int dpi) {
  const auto style = static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE));
  EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
  EXPECT_NE(style & WS_SYSMENU, 0U) << "system menu and close box";
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0U) << "fixed, no min/max";
  EXPECT_EQ(captionOf(window), widen(layout.caption));
  const SIZE client = clientSize(window);
  EXPECT_EQ(client.cx, twipsToPixels(layout.clientWidth, dpi));
  EXPECT_EQ(client.cy, twipsToPixels(layout.clientHeight, dpi));
  const auto icon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_BIG, 0));
  if (layout.hasIcon) {
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP colour{};
    ::GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, 64);
    EXPECT_EQ(colour.bmHeight, 64);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
  } else {
    EXPECT_EQ(icon, nullptr);
    EXPECT_NE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0) << "no caption icon";
  }
}

// The launcher's controls at `dpi`.
void expectLauncherControls(const FormWindow& window, int dpi) {
  for (const ControlLayout& control : frmLaunLayout().controls) {
    HWND const child = window.control(control.id);
    ASSERT_NE(child, nullptr) << control.name;
    const RECT place = placeIn(window.window(), child);
    EXPECT_TRUE(place == toPixels(control.rect, dpi)) << control.name << " at " << describe(place);
    if (control.kind == ControlKind::PushButton) {
      EXPECT_EQ(captionOf(child), widen(control.caption));
      EXPECT_EQ(::GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON) << "no default";
      EXPECT_NE(::GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP, 0);
    }
  }
}

// The pixels of a 32-bit top-down bitmap of `size` painted by `paint`.
std::vector<BYTE> pixelsPaintedBy(SIZE size, const std::function<void(HDC)>& paint) {
  HDC const screen = ::GetDC(nullptr);
  const ScopedMemoryDc memory(screen);
  ScopedGdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(screen, size.cx, size.cy));
  ::ReleaseDC(nullptr, screen);
  {
    const ScopedSelectObject selected(memory.get(), bitmap.get());
    paint(memory.get());
  }
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = size.cx;
  format.bmiHeader.biHeight = -size.cy;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  std::vector<BYTE> pixels(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy) *
                           4);
  ::GetDIBits(memory.get(), bitmap.get(), 0, static_cast<UINT>(size.cy), pixels.data(), &format,
              DIB_RGB_COLORS);
  return pixels;
}

// How far, on average per colour channel, Image1 on screen is from the
// title picture stretched to its size.
double differenceFromTitle(HWND picture, const TitlePicture& title) {
  RECT place{};
  ::GetClientRect(picture, &place);
  const SIZE size{place.right, place.bottom};
  const std::vector<BYTE> shown = pixelsPaintedBy(size, [&](HDC target) {
    HDC const source = ::GetDC(picture);
    ::BitBlt(target, 0, 0, size.cx, size.cy, source, 0, 0, SRCCOPY);
    ::ReleaseDC(picture, source);
  });
  const std::vector<BYTE> expected =
      pixelsPaintedBy(size, [&](HDC target) { title.draw(target, place); });
  double total = 0;
  for (std::size_t at = 0; at < shown.size(); ++at) {
    if (at % 4 != 3) total += std::abs(shown[at] - expected[at]);
  }
  return total / (static_cast<double>(shown.size()) * 3 / 4);
}

TEST_F(WindowsTest, LauncherWindowFollowsItsLayout) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    const FormWindow& window = *platform.mainWindow();
    expectFrame(window.window(), frmLaunLayout(), kStandardDpi);
    expectLauncherControls(window, kStandardDpi);
    EXPECT_EQ(platform.art().title.size().cx, 320);
    EXPECT_EQ(platform.art().title.size().cy, 240);
    EXPECT_LT(differenceFromTitle(launcherControl(ControlId::Image1), platform.art().title), 2.0)
        << "the title picture fills Image1";
    EXPECT_EQ(focused(), launcherControl(ControlId::cmdRun));
    // Tab order: Run, Manual, About, Quit, and round again.
    HWND control = launcherControl(ControlId::cmdRun);
    for (ControlId next :
         {ControlId::cmdManual, ControlId::cmdAbout, ControlId::cmdQuit, ControlId::cmdRun}) {
      control = ::GetNextDlgTabItem(window.window(), control, FALSE);
      EXPECT_EQ(control, launcherControl(next)) << static_cast<int>(next);
    }
    EXPECT_EQ(platform.messageTitles.size(), 0U);
    pressCloseBox(window.window());
  });
  EXPECT_EQ(platform.run(frmLaun), EXIT_SUCCESS);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.ended, 0) << "the close box closes the window; nothing else runs";
}

TEST_F(WindowsTest, LaysItselfOutAgainWhenTheDpiChanges) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    HWND const window = platform.mainWindow()->window();
    RECT suggested{};
    ::GetWindowRect(window, &suggested);
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144),
                   reinterpret_cast<LPARAM>(&suggested));
    expectFrame(window, frmLaunLayout(), 144);
    expectLauncherControls(*platform.mainWindow(), 144);
    EXPECT_EQ(clientSize(window).cx, 620);
    EXPECT_EQ(clientSize(window).cy, 611);
    const auto font = reinterpret_cast<HFONT>(
        ::SendMessageW(launcherControl(ControlId::cmdRun), WM_GETFONT, 0, 0));
    LOGFONTW scaled{};
    ::GetObjectW(font, sizeof scaled, &scaled);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, 144);
    EXPECT_EQ(scaled.lfHeight, metrics.lfMessageFont.lfHeight) << "the message font at 144 dpi";
    pressCloseBox(window);
  });
  platform.run(frmLaun);
  EXPECT_TRUE(script.finished());
}

TEST_F(WindowsTest, TabMovesTheFocusAndEnterOrSpacePressTheFocusedButton) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { bringToFront(platform.mainWindow()->window()); });
  for (ControlId next : {ControlId::cmdManual, ControlId::cmdAbout, ControlId::cmdQuit,
                         ControlId::cmdRun, ControlId::cmdManual, ControlId::cmdAbout}) {
    script.then("Tab", [] { pressKey(VK_TAB); })
        .then(
            "focus moves on", [this, next] { return focused() == launcherControl(next); }, [] {});
  }
  script.then("Space on cmdAbout", [] { pressKey(VK_SPACE); })
      .then("About shows", shown(kAbout),
            [&] {
              EXPECT_EQ(::GetWindow(shownWindow(kAbout), GW_OWNER), platform.mainWindow()->window())
                  << "over the launcher, which takes no input meanwhile";
              pressKey(VK_RETURN);
            })
      .then("About is dismissed", gone(kAbout), [] { pressKey(VK_TAB); })
      .then(
          "focus on cmdQuit", [this] { return focused() == launcherControl(ControlId::cmdQuit); },
          [] { pressKey(VK_RETURN); });
  platform.run(frmLaun);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messageTitles, std::vector<std::string>{"このゲームは"});
  EXPECT_EQ(platform.ended, 1) << "Quit ends the program";
}

TEST_F(WindowsTest, EnterAtFirstShowStartsTheGame) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    bringToFront(platform.mainWindow()->window());
    pressKey(VK_RETURN);
  });
  platform.run(frmLaun);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.started, std::vector{appRelativePath(install.utf8(), kGameExecutable)});
  EXPECT_EQ(platform.ended, 1);
}

TEST_F(WindowsTest, MessageBoxesShowTextTitleIconAndOneButton) {
  struct Case {
    MessageStyle style;
    LPCWSTR icon;
  };
  for (const Case& c :
       {Case{MessageStyle::Stop, IDI_HAND}, Case{MessageStyle::Information, IDI_ASTERISK}}) {
    UserScript script;
    script.then("the message shows", shown(L"題名"), [&] {
      HWND const box = shownWindow(L"題名");
      EXPECT_EQ(messageText(box), L"一行目\r\n二行目 \r\n\r\n四行目");
      EXPECT_EQ(messageIcon(box), ::LoadIconW(nullptr, c.icon));
      EXPECT_EQ(buttonsOf(box), std::vector<std::wstring>{L"OK"});
      EXPECT_EQ(::GetWindow(box, GW_OWNER), nullptr) << "no launcher window yet";
      bringToFront(box);
      pressKey(VK_RETURN);
    });
    platform.showMessage("一行目\r\n二行目 \r\n\r\n四行目", c.style, "題名");
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(shownWindow(L"題名"), nullptr);
  }
}

TEST_F(WindowsTest, MissingVersionFileIsReportedBeforeTheWindowShows) {
  UserScript script;
  script.then("the error shows", shown(kError), [&] {
    EXPECT_EQ(shownWindow(kLauncher), nullptr);
    EXPECT_EQ(messageText(shownWindow(kError)),
              L"バージョン指定ファイル(nowVersion.txt)がありません！");
    pressCloseBox(shownWindow(kError));
  });
  script.then("the launcher shows", shown(kLauncher), [&] {
    EXPECT_EQ(focused(), launcherControl(ControlId::cmdRun));
    pressCloseBox(platform.mainWindow()->window());
  });
  platform.run(frmLaun);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(launcher.module1().nowVersion, "???");
}

void writeManual(const TempFolder& install) {
  install.write("Manual/index.html",
                "<!doctype html><meta charset=utf-8><title>目次</title>"
                "<a id=to-controls href=controls.html>操作方法</a>");
}

TEST_F(WindowsTest, ManualOpensModallyAtItsStartPageEveryTime) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  const std::wstring startPage = widen(appRelativePath(install.utf8(), kManualStartPage));
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    bringToFront(platform.mainWindow()->window());
    clickOn(launcherControl(ControlId::cmdManual));
  });
  for (int opening = 0; opening < 3; ++opening) {
    script.then("the manual shows", shown(kManual), [&] {
      const FormWindow& manual = *platform.modalWindow();
      expectFrame(manual.window(), frmManualLayout(), kStandardDpi);
      ASSERT_NE(manual.browserHost(), nullptr);
      HWND const browser = manual.browserHost()->controlWindow();
      ASSERT_NE(browser, nullptr) << "the browser control is in place";
      const RECT place = placeIn(manual.window(), browser);
      EXPECT_TRUE(place == toPixels(frmManualLayout().controls[0].rect, kStandardDpi))
          << describe(place);
      EXPECT_EQ(manual.browserHost()->navigated(), startPage) << "a plain path, nothing added";
      EXPECT_FALSE(::IsWindowEnabled(platform.mainWindow()->window())) << "the launcher is inert";
      EXPECT_EQ(::GetWindow(manual.window(), GW_OWNER), platform.mainWindow()->window());
      pressCloseBox(manual.window());
    });
    script.then("the manual closes", gone(kManual), [&, opening] {
      EXPECT_TRUE(::IsWindowEnabled(platform.mainWindow()->window()));
      EXPECT_EQ(platform.modalWindow(), nullptr);
      if (opening < 2) {
        bringToFront(platform.mainWindow()->window());
        clickOn(launcherControl(ControlId::cmdManual));
      } else {
        pressCloseBox(platform.mainWindow()->window());
      }
    });
  }
  platform.run(frmLaun);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messageTitles.size(), 0U);
}

TEST_F(WindowsTest, ManualWithoutItsFolderStillOpensAndCloses) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    bringToFront(platform.mainWindow()->window());
    pressKey(VK_TAB);
    pressKey(VK_RETURN);
  });
  script.then("the manual shows", shown(kManual), [&] { pressCloseBox(shownWindow(kManual)); });
  script.then("the manual closes", gone(kManual),
              [&] { pressCloseBox(platform.mainWindow()->window()); });
  platform.run(frmLaun);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messageTitles.size(), 0U) << "no message from the launcher";
}

}  // namespace
}  // namespace velunara

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const velunara::ScopedOleInitialize ole;
  return RUN_ALL_TESTS();
}
