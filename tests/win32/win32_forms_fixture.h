#pragma once
// What the Win32 window tests share: the launcher's forms on the real Win32
// platform in this process, with the install folder and the processes kept
// in the test's hands; the conditions their user scripts wait for; and the
// browser control's events as the control sends them to its host's sink
// (the control under Wine, with no HTML engine, raises almost none itself).

#include <gtest/gtest.h>
// clang-format off
#include <exdispid.h>
#include <shlwapi.h>
// clang-format on

#include <string>
#include <vector>

#include "desktop_user.h"
#include "form_layout.h"
#include "forms.h"
#include "on_screen_texts.h"
#include "test_platform.h"
#include "test_system.h"
#include "win32/event_arguments.h"
#include "win32/scoped_com.h"
#include "win32/wide.h"
#include "win32/win32_platform.h"

namespace velunara::test_support {

inline const std::wstring kLauncher = widen(texts::kGameName);
inline const std::wstring kManual = widen(texts::kManualCaption);
inline const std::wstring kAbout = widen(texts::kAboutTitle);
inline const std::wstring kError = widen(texts::kErrorTitle);

using Win32TestPlatform = TestPlatform<Win32Platform>;

class Win32FormsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform.folder = install.utf8(); }

  HWND launcherControl(ControlId id) const { return platform.mainWindow()->control(id); }
  static HWND focused() { return ::GetFocus(); }

  TempFolder install{"ベルナラ インストール"};
  Win32TestPlatform platform;
  Launcher launcher{platform};
  ManualForm manualForm{launcher};
  LauncherForm launcherForm{launcher, platform, manualForm};
};

// Border, caption, icon and client size of a form's window at `dpi`, and
// the launcher's controls, as test expectations (in win32_desktop_driver.cpp).
void expectFrame(HWND window, const FormLayout& layout, int dpi);
void expectLauncherControls(const Win32FormWindow& window, int dpi);

// The pixels of a 32-bit top-down bitmap of `size` painted by `paint`:
// blue, green, red and one byte unused, a pixel.
std::vector<BYTE> pixelsPaintedBy(SIZE size, const std::function<void(HDC)>& paint);
// The pixels of the window's client area as shown, laid out alike.
std::vector<BYTE> shownPixels(HWND window);

inline auto shown(const std::wstring& caption) {
  return [caption] { return shownWindow(caption) != nullptr; };
}
inline auto gone(const std::wstring& caption) {
  return [caption] { return shownWindow(caption) == nullptr; };
}

inline void writeManual(const TempFolder& install) {
  install.write("Manual/index.html",
                "<!doctype html><meta charset=utf-8><title>目次</title>"
                "<a id=to-controls href=controls.html>操作方法</a>");
}

// The file-system path a file: URL names, as the system reads it.
inline std::wstring pathOfUrl(const std::wstring& url) {
  std::wstring path(32768, L'\0');
  auto size = static_cast<DWORD>(path.size());
  if (FAILED(::PathCreateFromUrlW(url.c_str(), path.data(), &size, 0))) return L"(no path)";
  path.resize(size);
  return path;
}

// The arguments of BeforeNavigate2(frame, URL, flags, target frame, post
// data, headers, Cancel) as the control sends them for a link, the values
// held for as long as the event needs them.
class LinkNavigation {
 public:
  LinkNavigation(IDispatch* frame, const std::string& location) : url_(widen(location)) {
    address_.vt = VT_BSTR;
    address_.bstrVal = url_.get();
    flags_.vt = VT_I4;
    flags_.lVal = 0x40;  // a link
    targetFrame_.vt = VT_BSTR;
    postData_.vt = VT_BYREF | VT_VARIANT;
    postData_.pvarVal = &noPostData_;
    headers_.vt = VT_BSTR;
    arguments_.dispatch(frame)
        .byReference(address_)
        .byReference(flags_)
        .byReference(targetFrame_)
        .byReference(postData_)
        .byReference(headers_)
        .cancel(cancel_);
  }
  LinkNavigation(const LinkNavigation&) = delete;
  LinkNavigation& operator=(const LinkNavigation&) = delete;

  EventArguments& arguments() { return arguments_; }
  [[nodiscard]] bool cancelled() const { return cancel_ != VARIANT_FALSE; }

 private:
  ScopedBstr url_;
  VARIANT address_{};
  VARIANT flags_{};
  VARIANT targetFrame_{};
  VARIANT noPostData_{};
  VARIANT postData_{};
  VARIANT headers_{};
  VARIANT_BOOL cancel_ = VARIANT_FALSE;
  EventArguments arguments_;
};

// BeforeNavigate2 for a link from `frame` to `location`: whether it was
// cancelled.
inline bool beforeNavigate(IDispatch* sink, IDispatch* frame, const std::string& location) {
  LinkNavigation navigation(frame, location);
  EXPECT_EQ(navigation.arguments().invoke(sink, DISPID_BEFORENAVIGATE2), S_OK);
  return navigation.cancelled();
}

// NewWindow3(new browser, Cancel, flags, opener's URL, URL): whether it was
// cancelled.
inline bool newWindow(IDispatch* sink, const std::string& location, DWORD flags) {
  const ScopedBstr url(widen(location));
  const ScopedBstr opener(L"about:blank");
  IDispatch* newBrowser = nullptr;
  VARIANT newBrowserArgument{};
  newBrowserArgument.vt = VT_BYREF | VT_DISPATCH;
  newBrowserArgument.ppdispVal = &newBrowser;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  EXPECT_EQ(EventArguments()
                .add(newBrowserArgument)
                .cancel(cancel)
                .number(static_cast<LONG>(flags))
                .text(opener)
                .text(url)
                .invoke(sink, DISPID_NEWWINDOW3),
            S_OK);
  return cancel != VARIANT_FALSE;
}

// The control's innermost window, where its page is.
inline HWND pageWindow(const BrowserHost& host) {
  HWND window = host.controlWindow();
  while (HWND const child = window != nullptr ? ::GetWindow(window, GW_CHILD) : nullptr) {
    window = child;
  }
  return window;
}

// The control itself, as its events name the top-level page's frame.
inline ComPtr<IDispatch> topFrame(const BrowserHost& host) {
  return ComPtr<IWebBrowser2>::share(host.control()).as<IDispatch>(IID_IDispatch);
}

// A message of the player's, as the manual's loop takes it from the queue:
// made `ago` milliseconds before.
inline void playerInput(Win32FormWindow& manual, HWND to, UINT message, WPARAM wParam = 0,
                        DWORD ago = 0, LPARAM lParam = 0) {
  MSG input{to, message, wParam, lParam, ::GetTickCount() - ago, {}};
  manual.translate(input);
}

// The player clicks in the page.
inline void playerClicks(Win32FormWindow& manual) {
  HWND const page = pageWindow(*manual.browserHost());
  playerInput(manual, page, WM_LBUTTONDOWN);
  playerInput(manual, page, WM_LBUTTONUP);
}

}  // namespace velunara::test_support
