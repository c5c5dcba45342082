// The launcher window, the message boxes and the manual window in Win32,
// shown for real (under Wine here) and driven with real input.

#include <gtest/gtest.h>
// clang-format off
#include <oleacc.h>
// clang-format on

#include <algorithm>
#include <array>
#include <functional>
#include <iostream>

#include "huge_versions.h"
#include "program_state.h"
#include "win32_forms_fixture.h"

// The slot through which this program calls the system's
// EnableNonClientDpiScaling; the linker fills it from user32's imports.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the import's own name
extern "C" decltype(&::EnableNonClientDpiScaling) __imp_EnableNonClientDpiScaling;

namespace velunara {
namespace {

using test_support::bringToFront;
using test_support::buttonsOf;
using test_support::captionOf;
using test_support::clickOn;
using test_support::clientSize;
using test_support::gone;
using test_support::HugeVersion;
using test_support::hugeVersions;
using test_support::kAbout;
using test_support::kError;
using test_support::kLauncher;
using test_support::kManual;
using test_support::messageIcon;
using test_support::messageText;
using test_support::pathOfUrl;
using test_support::placeIn;
using test_support::pressCloseBox;
using test_support::pressKey;
using test_support::shown;
using test_support::shownWindow;
using test_support::UserScript;
using test_support::Win32FormsTest;
using test_support::writeManual;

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
  // The game's icon at the sizes the system shows at `dpi`: the big one in
  // Alt+Tab and the taskbar, the small one in the caption.
  struct Icon {
    WPARAM which;
    int metric;
  };
  for (const Icon& kind : {Icon{ICON_BIG, SM_CXICON}, Icon{ICON_SMALL, SM_CXSMICON}}) {
    const auto icon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, kind.which, 0));
    if (!layout.hasIcon) {
      EXPECT_EQ(icon, nullptr);
      continue;
    }
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP colour{};
    ::GetObjectW(info.hbmColor, sizeof colour, &colour);
    const int size = ::GetSystemMetricsForDpi(kind.metric, static_cast<UINT>(dpi));
    EXPECT_EQ(colour.bmWidth, size) << "icon " << kind.which << " at " << dpi << " dpi";
    EXPECT_EQ(colour.bmHeight, size) << "icon " << kind.which << " at " << dpi << " dpi";
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
  }
  if (!layout.hasIcon) {
    EXPECT_NE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0) << "no caption icon";
  }
}

// The launcher's controls at `dpi`.
void expectLauncherControls(const FormWindow& window, int dpi) {
  for (const ControlLayout& control : launcherLayout().controls) {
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

// How far, on average per colour channel, the picture control on screen is from the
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

// What MSAA tells a screen reader the window is called.
std::wstring accessibleName(HWND window) {
  IAccessible* accessible = nullptr;
  // __uuidof: IID_IAccessible through oleacc's import library is a thunk,
  // not the interface's GUID.
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible)))) {
    return L"(no accessible object)";
  }
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::wstring text;
  if (accessible->get_accName(self, &name) == S_OK && name != nullptr) text = name;
  ::SysFreeString(name);
  accessible->Release();
  return text;
}

TEST_F(Win32FormsTest, LauncherWindowFollowsItsLayout) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    const FormWindow& window = *platform.mainWindow();
    expectFrame(window.window(), launcherLayout(), kStandardDpi);
    expectLauncherControls(window, kStandardDpi);
    EXPECT_EQ(platform.pictures().title.size().cx, 320);
    EXPECT_EQ(platform.pictures().title.size().cy, 240);
    EXPECT_LT(
        differenceFromTitle(launcherControl(ControlId::TitlePicture), platform.pictures().title),
        2.0)
        << "the title picture fills its control";
    EXPECT_EQ(accessibleName(launcherControl(ControlId::TitlePicture)), L"Velunara")
        << "what MSAA gives screen readers for the title picture";
    EXPECT_EQ(focused(), launcherControl(ControlId::StartGame));
    // Tab order: Run, Manual, About, Quit, and round again.
    HWND control = launcherControl(ControlId::StartGame);
    for (ControlId next :
         {ControlId::Manual, ControlId::About, ControlId::Quit, ControlId::StartGame}) {
      control = ::GetNextDlgTabItem(window.window(), control, FALSE);
      EXPECT_EQ(control, launcherControl(next)) << static_cast<int>(next);
    }
    EXPECT_EQ(platform.messageTitles.size(), 0U);
    pressCloseBox(window.window());
  });
  EXPECT_EQ(platform.run(launcherForm), EXIT_SUCCESS);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.ended, 0) << "the close box closes the window; nothing else runs";
}

TEST_F(Win32FormsTest, LaysItselfOutAgainWhenTheDpiChanges) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    HWND const window = platform.mainWindow()->window();
    RECT before{};
    ::GetWindowRect(window, &before);
    // What the system does as the window is dragged onto a monitor of 144
    // dpi: asks the size it will have there, then suggests a rectangle of
    // that size where the window is going. The answer is the frame the
    // system makes around the layout's client area at 144 dpi, so the
    // window can take the rectangle as it is and does not flip back and
    // forth across the monitors' edge.
    SIZE at144{before.right - before.left, before.bottom - before.top};
    ASSERT_TRUE(::SendMessageW(window, WM_GETDPISCALEDSIZE, 144, reinterpret_cast<LPARAM>(&at144)));
    RECT frame{0, 0, 620, 611};
    ::AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE)),
                               FALSE, static_cast<DWORD>(::GetWindowLongW(window, GWL_EXSTYLE)),
                               144);
    EXPECT_EQ(at144.cx, frame.right - frame.left);
    EXPECT_EQ(at144.cy, frame.bottom - frame.top);
    const RECT suggested{before.left + 200, before.top + 100, before.left + 200 + at144.cx,
                         before.top + 100 + at144.cy};
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144),
                   reinterpret_cast<LPARAM>(&suggested));
    // Where it is suggested. (Its size is the suggested one wherever the
    // system draws the frame it predicts; Wine draws captions at its own
    // DPI, and the window keeps its client area exact.)
    RECT after{};
    ::GetWindowRect(window, &after);
    EXPECT_EQ(after.left, suggested.left);
    EXPECT_EQ(after.top, suggested.top);
    // And on the way back, the size it had.
    SIZE at96 = at144;
    ::SendMessageW(window, WM_GETDPISCALEDSIZE, 96, reinterpret_cast<LPARAM>(&at96));
    EXPECT_EQ(at96.cx, before.right - before.left);
    EXPECT_EQ(at96.cy, before.bottom - before.top);
    expectFrame(window, launcherLayout(), 144);
    expectLauncherControls(*platform.mainWindow(), 144);
    EXPECT_EQ(clientSize(window).cx, 620);
    EXPECT_EQ(clientSize(window).cy, 611);
    const auto font = reinterpret_cast<HFONT>(
        ::SendMessageW(launcherControl(ControlId::StartGame), WM_GETFONT, 0, 0));
    LOGFONTW scaled{};
    ::GetObjectW(font, sizeof scaled, &scaled);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, 144);
    EXPECT_EQ(scaled.lfHeight, metrics.lfMessageFont.lfHeight) << "the message font at 144 dpi";
    pressCloseBox(window);
  });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
}

// Windows 10 1607 knows per-monitor DPI awareness in its first version
// only, in which a window's caption and frame keep the DPI the system
// started with unless the window asks, as it is made, to have them scaled
// with it; later versions scale them by themselves for version 2. Wine
// accepts the call and does nothing, so what is checked is that the
// window asks, through the program's own import of the call.
std::vector<HWND> scaledFrames;
BOOL WINAPI noteScaledFrame(HWND window) {
  scaledFrames.push_back(window);
  return TRUE;
}

// Puts `function` in the import slot `slot` while it lives.
template <typename Function>
class ImportStandIn {
 public:
  ImportStandIn(Function& slot, Function function) : slot_(slot), saved_(slot) { set(function); }
  ImportStandIn(const ImportStandIn&) = delete;
  ImportStandIn& operator=(const ImportStandIn&) = delete;
  ~ImportStandIn() { set(saved_); }

 private:
  void set(Function function) {
    DWORD protection = 0;
    ::VirtualProtect(&slot_, sizeof slot_, PAGE_READWRITE, &protection);
    slot_ = function;
    ::VirtualProtect(&slot_, sizeof slot_, protection, &protection);
  }

  Function& slot_;
  Function saved_;
};

TEST_F(Win32FormsTest, WindowAsksForItsFrameScaledWherePerMonitorV2IsMissing) {
  struct Case {
    std::string what;
    DPI_AWARENESS_CONTEXT awareness;
    bool asks;
  };
  const Case cases[] = {
      {"per-monitor, first version", DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE, true},
      {"per-monitor, version 2", DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, false},
      {"system", DPI_AWARENESS_CONTEXT_SYSTEM_AWARE, false},
      {"unaware", DPI_AWARENESS_CONTEXT_UNAWARE, false},
  };
  for (const Case& c : cases) {
    DPI_AWARENESS_CONTEXT const before = ::SetThreadDpiAwarenessContext(c.awareness);
    if (before == nullptr) {
      std::cout << "(" << c.what << ": not known to this system)\n";
      continue;
    }
    scaledFrames.clear();
    {
      const ImportStandIn standIn(__imp_EnableNonClientDpiScaling, &noteScaledFrame);
      const FormWindow window(launcherForm, platform.pictures(), nullptr, CLSID_WebBrowser);
      EXPECT_EQ(scaledFrames, c.asks ? std::vector{window.window()} : std::vector<HWND>{})
          << c.what;
    }
    ::SetThreadDpiAwarenessContext(before);
  }
}

TEST_F(Win32FormsTest, TabMovesTheFocusAndEnterOrSpacePressTheFocusedButton) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { bringToFront(platform.mainWindow()->window()); });
  for (ControlId next : {ControlId::Manual, ControlId::About, ControlId::Quit, ControlId::StartGame,
                         ControlId::Manual, ControlId::About}) {
    script.then("Tab", [] { pressKey(VK_TAB); })
        .then(
            "focus moves on", [this, next] { return focused() == launcherControl(next); }, [] {});
  }
  script.then("Space on About", [] { pressKey(VK_SPACE); })
      .then("About shows", shown(kAbout),
            [&] {
              EXPECT_EQ(::GetWindow(shownWindow(kAbout), GW_OWNER), platform.mainWindow()->window())
                  << "over the launcher, which takes no input meanwhile";
              pressKey(VK_RETURN);
            })
      .then("About is dismissed", gone(kAbout), [] { pressKey(VK_TAB); })
      .then(
          "focus on Quit", [this] { return focused() == launcherControl(ControlId::Quit); },
          [] { pressKey(VK_RETURN); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messageTitles, std::vector<std::string>{"このゲームは"});
  EXPECT_EQ(platform.ended, 1) << "Quit ends the program";
}

TEST_F(Win32FormsTest, EnterAtFirstShowStartsTheGame) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    bringToFront(platform.mainWindow()->window());
    pressKey(VK_RETURN);
  });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.started,
            std::vector{installFolderPath(install.utf8(), kGameExecutable, kWindowsSeparator)});
  EXPECT_EQ(platform.ended, 1);
}

TEST_F(Win32FormsTest, MessageBoxesShowTextTitleIconAndOneButton) {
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

// The box, frame and all, and each of its buttons lie on its monitor.
void expectOnScreen(HWND box) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& screen = monitor.rcMonitor;
  const auto inside = [&screen](const RECT& part) {
    return part.left >= screen.left && part.top >= screen.top && part.right <= screen.right &&
           part.bottom <= screen.bottom;
  };
  RECT extents{};
  ::GetWindowRect(box, &extents);
  EXPECT_TRUE(inside(extents)) << "the box at " << describe(extents);
  for (HWND button = ::FindWindowExW(box, nullptr, L"Button", nullptr); button != nullptr;
       button = ::FindWindowExW(box, button, L"Button", nullptr)) {
    RECT place{};
    ::GetWindowRect(button, &place);
    if (!::IsWindowVisible(button)) continue;
    EXPECT_TRUE(inside(place)) << "its button at " << describe(place);
  }
}

// A version item at the reader's limit, of digits or of combining marks on
// one letter: the About box opens at once and lies on the screen, its
// button too.
TEST_F(Win32FormsTest, AboutBoxOfAHugeVersionOpensAtOnceAndFitsOnTheScreen) {
  for (const HugeVersion& c : hugeVersions()) {
    install.write("nowVersion.txt", c.text);
    launcher.startUp();
    ASSERT_EQ(launcher.state().gameVersion, c.text) << c.what;
    UserScript script;
    const ULONGLONG asked = ::GetTickCount64();
    script.then("About shows", shown(kAbout), [&] {
      EXPECT_LT(::GetTickCount64() - asked, 5000U)
          << c.what << ": a box takes a fraction of a second";
      HWND const box = shownWindow(kAbout);
      expectOnScreen(box);
      EXPECT_TRUE(messageText(box).starts_with(L"Velunara\r\nただいまのバージョンは")) << c.what;
      bringToFront(box);
      pressKey(VK_RETURN);
    });
    launcher.about();
    EXPECT_TRUE(script.finished()) << c.what;
  }
}

TEST_F(Win32FormsTest, MissingVersionFileIsReportedBeforeTheWindowShows) {
  UserScript script;
  script.then("the error shows", shown(kError), [&] {
    EXPECT_EQ(shownWindow(kLauncher), nullptr);
    EXPECT_EQ(messageText(shownWindow(kError)),
              L"バージョン指定ファイル(nowVersion.txt)がありません！");
    pressCloseBox(shownWindow(kError));
  });
  script.then("the launcher shows", shown(kLauncher), [&] {
    EXPECT_EQ(focused(), launcherControl(ControlId::StartGame));
    pressCloseBox(platform.mainWindow()->window());
  });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(launcher.state().gameVersion, "???");
}

TEST_F(Win32FormsTest, ManualOpensModallyAtItsStartPageEveryTime) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  const std::wstring startPage =
      widen(installFolderPath(install.utf8(), kManualStartPage, kWindowsSeparator));
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    bringToFront(platform.mainWindow()->window());
    clickOn(launcherControl(ControlId::Manual));
  });
  for (int opening = 0; opening < 3; ++opening) {
    script.then("the manual shows", shown(kManual), [&] {
      const FormWindow& manual = *platform.modalWindow();
      expectFrame(manual.window(), manualLayout(), kStandardDpi);
      ASSERT_NE(manual.browserHost(), nullptr);
      HWND const browser = manual.browserHost()->controlWindow();
      ASSERT_NE(browser, nullptr) << "the browser control is in place";
      const RECT place = placeIn(manual.window(), browser);
      EXPECT_TRUE(place == toPixels(manualLayout().controls[0].rect, kStandardDpi))
          << describe(place);
      EXPECT_EQ(pathOfUrl(manual.browserHost()->navigated()), startPage) << "the start page";
      EXPECT_FALSE(::IsWindowEnabled(platform.mainWindow()->window())) << "the launcher is inert";
      EXPECT_EQ(::GetWindow(manual.window(), GW_OWNER), platform.mainWindow()->window());
      pressCloseBox(manual.window());
    });
    script.then("the manual closes", gone(kManual), [&, opening] {
      EXPECT_TRUE(::IsWindowEnabled(platform.mainWindow()->window()));
      EXPECT_EQ(platform.modalWindow(), nullptr);
      if (opening < 2) {
        bringToFront(platform.mainWindow()->window());
        clickOn(launcherControl(ControlId::Manual));
      } else {
        pressCloseBox(platform.mainWindow()->window());
      }
    });
  }
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messageTitles.size(), 0U);
}

TEST_F(Win32FormsTest, ManualWithoutItsFolderStillOpensAndCloses) {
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
  platform.run(launcherForm);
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
