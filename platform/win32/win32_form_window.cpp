#include "win32/win32_form_window.h"

#include <cstdlib>

#include "on_screen_texts.h"
#include "win32/resource_ids.h"
#include "win32/system_library.h"
#include "win32/wide.h"

namespace velunara {

namespace {

constexpr wchar_t kWindowClass[] = L"VelunaraForm";

// A fixed single border with a caption, a system menu and its close box;
// no sizing border, no minimize or maximize box.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

// A form without an icon of its own shows none in its caption.
DWORD extendedStyle(const FormLayout& layout) {
  return WS_EX_CONTROLPARENT | (layout.hasIcon ? 0 : WS_EX_DLGMODALFRAME);
}

HINSTANCE program() { return ::GetModuleHandleW(nullptr); }

[[noreturn]] void cannotContinue(const wchar_t* what) {
  // Nothing of the launcher works without its windows: say so, titled as
  // every error box is, and end.
  ::MessageBoxW(nullptr, what, widen(texts::kErrorTitle).c_str(), MB_OK | MB_ICONSTOP);
  std::exit(EXIT_FAILURE);
}

// The system's message font, as the system scales it for `dpi`.
HFONT messageFont(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    return nullptr;
  }
  return ::CreateFontIndirectW(&metrics.lfMessageFont);
}

RECT rectOf(const PixelRect& place) {
  return {place.x, place.y, place.x + place.width, place.y + place.height};
}

// The game's icon at `size` x `size` pixels: the frame of that size, else a
// larger one scaled down, which looks better than a smaller one scaled up.
// Common controls 6 has the call for that; the plain loader is the fallback.
HICON gameIcon(int size) {
  using LoadIconWithScaleDownFunction = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
  static LoadIconWithScaleDownFunction loadScaledDown = nullptr;
  static const bool found =
      findFunction(::GetModuleHandleW(L"comctl32.dll"), loadScaledDown, "LoadIconWithScaleDown");
  HICON icon = nullptr;
  if (found &&
      SUCCEEDED(loadScaledDown(program(), MAKEINTRESOURCEW(VELUNARA_ICON), size, size, &icon))) {
    return icon;
  }
  return static_cast<HICON>(::LoadImageW(program(), MAKEINTRESOURCEW(VELUNARA_ICON), IMAGE_ICON,
                                         size, size, LR_DEFAULTCOLOR));
}

// Windows 10 1607 has per-monitor DPI awareness in its first version only,
// in which the system scales a window's caption and frame with its DPI only
// when the window asks as it is made; for version 2 it always does.
void askForScaledFrame(HWND window) {
  DPI_AWARENESS_CONTEXT const awareness = ::GetWindowDpiAwarenessContext(window);
  if (::GetAwarenessFromDpiAwarenessContext(awareness) == DPI_AWARENESS_PER_MONITOR_AWARE &&
      !::AreDpiAwarenessContextsEqual(awareness, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {
    ::EnableNonClientDpiScaling(window);
  }
}

}  // namespace

Win32FormWindow::Win32FormWindow(Form& form, const Win32BuiltInPictures& pictures, HWND owner,
                                 const CLSID& browserClass)
    : BackendWindow(form), pictures_(pictures), owner_(owner), browserClass_(browserClass) {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = program();
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kWindowClass;
    return ::RegisterClassExW(&windowClass) != 0;
  }();
  if (!registered) cannotContinue(L"RegisterClassExW");
  const FormLayout& layout = form.layout();
  // The size follows once the window knows its DPI (onCreate).
  if (::CreateWindowExW(extendedStyle(layout), kWindowClass, widen(layout.caption).c_str(), kStyle,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                        program(), this) == nullptr) {
    cannotContinue(L"CreateWindowExW");
  }
}

Win32FormWindow::~Win32FormWindow() {
  enableOwner();
  if (window_ != nullptr) ::DestroyWindow(window_);
}

const BrowserHost* Win32FormWindow::browserHost() const {
  for (const Control& control : controls_) {
    if (control.host != nullptr) return control.host;
  }
  return nullptr;
}

HWND Win32FormWindow::control(ControlId id) const {
  for (const Control& control : controls_) {
    if (control.layout->id == id) return control.window;
  }
  return nullptr;
}

void Win32FormWindow::showImpl(WindowRole role) {
  ::ShowWindow(window_, role == WindowRole::Main ? SW_SHOWDEFAULT : SW_SHOWNORMAL);
  ::UpdateWindow(window_);
}

void Win32FormWindow::waitUntilClosedImpl() {
  MSG message{};
  while (isOpen()) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT belongs to whoever runs the outermost loop.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (got == -1) return;
    if (translate(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

bool Win32FormWindow::isShowingImpl() const {
  return window_ != nullptr && ::IsWindowVisible(window_);
}

void Win32FormWindow::activateAfterModalImpl() {
  if (window_ != nullptr && ::IsWindow(window_)) ::SetForegroundWindow(window_);
}

// The owner was given when the window was made.
void Win32FormWindow::makeModalImpl() {
  if (owner_ != nullptr && ::IsWindowEnabled(owner_)) {
    ::EnableWindow(owner_, FALSE);
    ownerDisabled_ = true;
  }
}

void Win32FormWindow::enableOwner() {
  // Before this window goes, so the owner is the one activated next.
  if (ownerDisabled_) {
    ::EnableWindow(owner_, TRUE);
    ownerDisabled_ = false;
  }
}

bool Win32FormWindow::translate(MSG& message) {
  if (window_ == nullptr || (message.hwnd != window_ && !::IsChild(window_, message.hwnd))) {
    return false;
  }
  for (const Control& control : controls_) {
    if (control.host == nullptr) continue;
    control.host->notePlayerInput(message);
    if (control.host->translateAccelerator(message)) return true;
  }
  return ::IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT CALLBACK Win32FormWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* const self =
        static_cast<Win32FormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    askForScaledFrame(window);
  }
  auto* const self = reinterpret_cast<Win32FormWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->window_ = nullptr;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  return self->handle(message, wParam, lParam);
}

LRESULT Win32FormWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      onCreate();
      return 0;
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_DRAWITEM:
      onDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_ACTIVATE:
      onActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_GETDPISCALEDSIZE:
      onGetDpiScaledSize(static_cast<UINT>(wParam), *reinterpret_cast<SIZE*>(lParam));
      return TRUE;
    case WM_DPICHANGED:
      onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CLOSE:
      onClose();
      return 0;
    case kDestroyLater:
      onDestroyLater();
      return 0;
    case WM_DESTROY:
      onDestroy();
      return 0;
    default:
      return ::DefWindowProcW(window_, message, wParam, lParam);
  }
}

void Win32FormWindow::onCreate() {
  dpi_ = ::GetDpiForWindow(window_);
  // Windows tabs through controls in the order they were made.
  const std::vector<const ControlLayout*> order = controlsInTabOrder(form().layout());
  controls_.reserve(order.size());
  for (const ControlLayout* control : order) {
    const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlWindowId(control->id)));
    HWND child = nullptr;
    BrowserHost* host = nullptr;
    switch (control->kind) {
      case ControlKind::PushButton:
        child = ::CreateWindowExW(0, L"BUTTON", widen(control->caption).c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                                  window_, id, program(), nullptr);
        break;
      case ControlKind::Picture:
        // Drawn by us, so its text shows nowhere: it is the name MSAA and UI
        // Automation give screen readers.
        child = ::CreateWindowExW(0, L"STATIC", widen(control->accessibleName).c_str(),
                                  WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 0, 0, 0, 0, window_, id,
                                  program(), nullptr);
        break;
      case ControlKind::Browser:
        host = &addBrowser(
            control->id, std::make_unique<BrowserHost>(
                             window_, rectOf(toPixels(control->rect, static_cast<int>(dpi_))),
                             browserClass_, [this, id = control->id](const Navigation& navigation) {
                               return form().beforeNavigate(id, navigation);
                             }));
        break;
    }
    controls_.push_back({control, child, host});
  }
  layOut(dpi_);
}

SIZE Win32FormWindow::frameSize(UINT dpi) const {
  const FormLayout& layout = form().layout();
  const int dpiValue = static_cast<int>(dpi);
  RECT frame{0, 0, twipsToPixels(layout.clientWidth, dpiValue),
             twipsToPixels(layout.clientHeight, dpiValue)};
  ::AdjustWindowRectExForDpi(&frame, kStyle, FALSE, extendedStyle(layout), dpi);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void Win32FormWindow::layOut(UINT dpi, const RECT* suggested) {
  dpi_ = dpi;
  const FormLayout& layout = form().layout();
  const int dpiValue = static_cast<int>(dpi);
  const SIZE client{twipsToPixels(layout.clientWidth, dpiValue),
                    twipsToPixels(layout.clientHeight, dpiValue)};
  // The suggested rectangle has the size onGetDpiScaledSize gave the system.
  SIZE outer = suggested != nullptr
                   ? SIZE{suggested->right - suggested->left, suggested->bottom - suggested->top}
                   : frameSize(dpi);
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (suggested != nullptr ? 0 : SWP_NOMOVE);
  const POINT at = suggested != nullptr ? POINT{suggested->left, suggested->top} : POINT{};
  ::SetWindowPos(window_, nullptr, at.x, at.y, outer.cx, outer.cy, flags);
  // The frame the system draws can differ from its prediction (a caption
  // drawn at another DPI, a theme's border): make the client area come out
  // exactly.
  RECT actual{};
  ::GetClientRect(window_, &actual);
  if (actual.right != client.cx || actual.bottom != client.cy) {
    outer.cx += client.cx - actual.right;
    outer.cy += client.cy - actual.bottom;
    ::SetWindowPos(window_, nullptr, at.x, at.y, outer.cx, outer.cy, flags);
  }

  HFONT const font = messageFont(dpi);
  for (const Control& control : controls_) {
    const PixelRect place = toPixels(control.layout->rect, dpiValue);
    if (control.host != nullptr) {
      control.host->place(rectOf(place));
      control.host->setDpi(dpi);
    } else if (control.window != nullptr) {
      ::SetWindowPos(control.window, nullptr, place.x, place.y, place.width, place.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      ::SendMessageW(control.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
  }
  font_.reset(font);  // the old font only now, once no control uses it
  setIcons(dpi);
}

void Win32FormWindow::setIcons(UINT dpi) {
  if (!form().layout().hasIcon) return;
  HICON const bigIcon = gameIcon(::GetSystemMetricsForDpi(SM_CXICON, dpi));
  HICON const smallIcon = gameIcon(::GetSystemMetricsForDpi(SM_CXSMICON, dpi));
  ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
  ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
  // The old icons only now, once the window no longer shows them.
  bigIcon_.reset(bigIcon);
  smallIcon_.reset(smallIcon);
}

void Win32FormWindow::focusFirst() {
  for (const Control& control : controls_) {
    if (!control.layout->tabIndex) continue;
    if (control.host != nullptr) {
      control.host->focus();
    } else {
      ::SetFocus(control.window);
    }
    return;
  }
}

void Win32FormWindow::rememberFocusImpl() {
  HWND const focus = ::GetFocus();
  if (focus != nullptr && window_ != nullptr && ::IsChild(window_, focus)) lastFocus_ = focus;
}

void Win32FormWindow::onCommand(int id, int code) {
  if (id == IDOK) {
    // Enter, with no default button: press the button that has the focus.
    HWND const focus = ::GetFocus();
    if (focus != nullptr && ::IsChild(window_, focus) &&
        (::SendMessageW(focus, WM_GETDLGCODE, 0, 0) &
         (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0) {
      ::SendMessageW(focus, BM_CLICK, 0, 0);
    }
    return;
  }
  if (code != BN_CLICKED) return;
  for (const Control& control : controls_) {
    if (controlWindowId(control.layout->id) == id &&
        control.layout->kind == ControlKind::PushButton) {
      form().click(control.layout->id);
      return;
    }
  }
}

void Win32FormWindow::onDrawItem(const DRAWITEMSTRUCT& item) {
  for (const Control& control : controls_) {
    if (control.window == item.hwndItem && control.layout->kind == ControlKind::Picture) {
      pictures_.title.draw(item.hDC, item.rcItem);
    }
  }
}

void Win32FormWindow::onActivate(bool active) {
  if (!active) {
    rememberFocusImpl();
  } else if (lastFocus_ != nullptr && ::IsChild(window_, lastFocus_)) {
    ::SetFocus(lastFocus_);
  } else {
    focusFirst();
  }
}

// Asked before the window moves to a monitor of another DPI: the size its
// layout has there, so the rectangle the system then suggests fits it
// exactly and the window does not flip back as it crosses the edge.
void Win32FormWindow::onGetDpiScaledSize(UINT dpi, SIZE& size) const { size = frameSize(dpi); }

void Win32FormWindow::onDpiChanged(UINT dpi, const RECT& suggested) { layOut(dpi, &suggested); }

// Not while a browser control is inside one of its events, whichever
// window's: the loop of a box it shows would destroy the control under it
// (an owner takes its owned windows along). Closed once that has returned.
void Win32FormWindow::onClose() {
  if (BrowserHost::closeLater(window_)) return;
  enableOwner();
  ::ShowWindow(window_, SW_HIDE);
  ::PostMessageW(window_, kDestroyLater, 0, 0);
}

void Win32FormWindow::onDestroyLater() {
  if (BrowserHost::closeLater(window_)) return;
  ::DestroyWindow(window_);
}

void Win32FormWindow::onDestroy() {
  // While the window the controls live in still exists.
  for (Control& control : controls_) control.host = nullptr;
  destroyBrowsers();
  enableOwner();
}

}  // namespace velunara
