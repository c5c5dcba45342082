// The Win32 windows' own ways, beyond what every toolkit's windows do
// (tests/behaviour/): laid out again when the DPI changes, and a frame
// scaled where the system would not scale it. Shown for real (under Wine
// here).

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "picture/picture_scale.h"
#include "picture_detail.h"
#include "win32_forms_fixture.h"

// The slot through which this program calls the system's
// EnableNonClientDpiScaling; the linker fills it from user32's imports.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the import's own name
extern "C" decltype(&::EnableNonClientDpiScaling) __imp_EnableNonClientDpiScaling;

namespace velunara {
namespace {

using test_support::clientSize;
using test_support::expectFrame;
using test_support::expectLauncherControls;
using test_support::kLauncher;
using test_support::pressCloseBox;
using test_support::shown;
using test_support::UserScript;
using test_support::Win32FormsTest;

// As the system moves the window to a monitor of `dpi`: asks the size it
// will have there, then suggests the rectangle of that size.
void moveToDpi(HWND window, UINT dpi) {
  RECT place{};
  ::GetWindowRect(window, &place);
  SIZE size{place.right - place.left, place.bottom - place.top};
  ::SendMessageW(window, WM_GETDPISCALEDSIZE, dpi, reinterpret_cast<LPARAM>(&size));
  const RECT suggested{place.left, place.top, place.left + size.cx, place.top + size.cy};
  ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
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

// At 96, 120 and 144 dpi every button's whole caption fits inside its
// frame, in the font the button draws it with: none of it is cut off.
TEST_F(Win32FormsTest, ButtonCaptionsFitTheirButtonsAtEachDpi) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    HWND const window = platform.mainWindow()->window();
    for (const UINT dpi : {120U, 144U, 96U}) {
      moveToDpi(window, dpi);
      expectLauncherControls(*platform.mainWindow(), static_cast<int>(dpi));
      for (const ControlLayout& control : launcherLayout().controls) {
        if (control.kind != ControlKind::PushButton) continue;
        HWND const button = launcherControl(control.id);
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(button, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr) << control.name;
        const std::wstring caption = widen(control.caption);
        SIZE text{};
        HDC const context = ::GetDC(button);
        {
          const ScopedSelectObject selected(context, font);
          ::GetTextExtentPoint32W(context, caption.c_str(), static_cast<int>(caption.size()),
                                  &text);
        }
        ::ReleaseDC(button, context);
        // The button draws its caption inside its raised edge and the focus
        // rectangle, a pixel within that.
        RECT inside{};
        ::GetClientRect(button, &inside);
        const int edgeX = ::GetSystemMetricsForDpi(SM_CXEDGE, dpi) + 1;
        const int edgeY = ::GetSystemMetricsForDpi(SM_CYEDGE, dpi) + 1;
        EXPECT_LE(text.cx, inside.right - 2 * edgeX)
            << control.name << " at " << dpi << " dpi: " << text.cx << " pixels of caption";
        EXPECT_LE(text.cy, inside.bottom - 2 * edgeY)
            << control.name << " at " << dpi << " dpi: " << text.cy << " pixels of caption";
        // And in the system's message font at that DPI, not one of another.
        LOGFONTW used{};
        ::GetObjectW(font, sizeof used, &used);
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
        EXPECT_EQ(used.lfHeight, metrics.lfMessageFont.lfHeight) << control.name << " at " << dpi;
      }
    }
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

// The picture control as shown, as the detail measure takes it.
test_support::RgbPicture shownPicture(HWND picture) {
  RECT place{};
  ::GetClientRect(picture, &place);
  test_support::RgbPicture shown{place.right, place.bottom, {}};
  const std::vector<BYTE> pixels = test_support::shownPixels(picture);
  for (std::size_t at = 0; at < pixels.size(); at += 4) {
    shown.rgb.insert(shown.rgb.end(), {pixels[at + 2], pixels[at + 1], pixels[at]});
  }
  return shown;
}

test_support::RgbPicture rgbOf(const DecodedPicture& picture) {
  test_support::RgbPicture rgb{picture.width, picture.height, {}};
  for (std::size_t at = 0; at < picture.pixels.size(); at += 4) {
    rgb.rgb.insert(rgb.rgb.end(),
                   {picture.pixels[at + 2], picture.pixels[at + 1], picture.pixels[at]});
  }
  return rgb;
}

// At high DPIs the title picture is as crisp as the buttons: drawn from a
// frame that covers the picture area, it shows more detail than the 320 x
// 240 picture stretched up to the area could.
TEST_F(Win32FormsTest, TitlePictureShowsMoreThanItsDesignedSizeAtHighDpis) {
  install.write("nowVersion.txt", "1.05");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    HWND const window = platform.mainWindow()->window();
    for (const UINT dpi : {96U, 144U, 192U}) {
      moveToDpi(window, dpi);
      HWND const picture = launcherControl(ControlId::TitlePicture);
      ::RedrawWindow(picture, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      const test_support::RgbPicture drawn = shownPicture(picture);
      EXPECT_EQ(drawn.width,
                toPixels(launcherLayout().controls[0].rect, static_cast<int>(dpi)).width);
      const DecodedPicture* const designed = platform.pictures().title.frame(320);
      ASSERT_NE(designed, nullptr);
      const double detail = test_support::detailBeyond(drawn, 320, 240);
      const double stretched =
          test_support::detailBeyond(rgbOf(scaled(*designed, drawn.width, drawn.height)), 320, 240);
      std::cout << "title picture at " << dpi << " dpi, " << drawn.width << " x " << drawn.height
                << ": detail " << detail << ", stretched from 320 x 240 " << stretched << "\n";
      RecordProperty("detail_at_" + std::to_string(dpi), std::to_string(detail));
      if (dpi > USER_DEFAULT_SCREEN_DPI) {
        EXPECT_GT(detail, 1.5 * stretched) << dpi << " dpi";
      }
    }
    pressCloseBox(window);
  });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
}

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
      const Win32FormWindow window(launcherForm, platform.pictures(), nullptr, CLSID_WebBrowser);
      EXPECT_EQ(scaledFrames, c.asks ? std::vector{window.window()} : std::vector<HWND>{})
          << c.what;
    }
    ::SetThreadDpiAwarenessContext(before);
  }
}

}  // namespace
}  // namespace velunara

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const velunara::ScopedOleInitialize ole;
  return RUN_ALL_TESTS();
}
