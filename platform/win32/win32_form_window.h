#pragma once
// One form's window in raw Win32: a fixed-border top-level window whose
// controls sit where the form's layout puts them at the window's DPI.

#include <windows.h>

#include <vector>

#include "forms.h"
#include "win32/browser_host.h"
#include "win32/scoped_win.h"
#include "win32/title_picture.h"

namespace velunara {

// The pictures built into the launcher that every window shares; the icon
// each window loads at the sizes its DPI asks for.
struct Win32BuiltInPictures {
  TitlePicture title;  // drawn by every picture control
};

class Win32FormWindow final : public BackendWindow {
 public:
  // Creates the window and its controls, hidden, owned by `owner` if any;
  // browser controls are of class `browserClass`.
  Win32FormWindow(Form& form, const Win32BuiltInPictures& pictures, HWND owner,
                  const CLSID& browserClass);
  // Destroys the window unless it is already closed.
  ~Win32FormWindow() override;

  // Offers a queued message to the browser controls and the dialog
  // manager; true when one of them used it.
  bool translate(MSG& message);

  [[nodiscard]] HWND window() const { return window_; }
  [[nodiscard]] bool isOpen() const { return window_ != nullptr; }
  [[nodiscard]] HWND control(ControlId id) const;
  // The first browser control's host, if the form has one.
  [[nodiscard]] const BrowserHost* browserHost() const;
  [[nodiscard]] UINT dpi() const { return dpi_; }

  // The id a control's window carries. Clear of IDOK and IDCANCEL, which the
  // dialog manager sends for Enter and Escape.
  static int controlWindowId(ControlId id) { return 100 + static_cast<int>(id); }

 private:
  // The main window as the program's start-up info asks; a modal one normally.
  void showImpl(WindowRole role) override;
  // Dispatches messages until the window has closed.
  void waitUntilClosedImpl() override;
  [[nodiscard]] bool isShowingImpl() const override;
  // Keeps the owner disabled until this window closes.
  void makeModalImpl() override;
  // Notes which control has the focus, to give it back when the window is
  // active again: disabling takes the focus away first.
  void rememberFocusImpl() override;
  // Windows activates the next window in z-order, not necessarily the owner.
  void activateAfterModalImpl() override;

  struct Control {
    const ControlLayout* layout;
    HWND window;        // nullptr for a browser, which makes its own
    BrowserHost* host;  // a browser's, else nullptr
  };

  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void onCreate();
  void onCommand(int id, int code);
  void onDrawItem(const DRAWITEMSTRUCT& item);
  void onActivate(bool active);
  void onGetDpiScaledSize(UINT dpi, SIZE& size) const;
  void onDpiChanged(UINT dpi, const RECT& suggested);
  void onClose();
  void onDestroyLater();
  void onDestroy();

  // Posted by onClose: the window goes once the code that asked for it,
  // perhaps the browser control's own, has returned, and no browser
  // control is inside an event.
  static constexpr UINT kDestroyLater = WM_APP;

  // The window's size, frame and all, for its layout at `dpi`.
  [[nodiscard]] SIZE frameSize(UINT dpi) const;
  // Sizes the window and places and scales its controls for `dpi`; the
  // window takes the `suggested` rectangle when given.
  void layOut(UINT dpi, const RECT* suggested = nullptr);
  // Gives a form with an icon the game's icon at the sizes the system shows
  // at `dpi`.
  void setIcons(UINT dpi);
  // Gives the focus to the first control in tab order.
  void focusFirst();
  void enableOwner();

  const Win32BuiltInPictures& pictures_;
  HWND owner_;
  CLSID browserClass_;
  HWND window_ = nullptr;
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  bool ownerDisabled_ = false;
  HWND lastFocus_ = nullptr;  // restored when the window is activated again
  ScopedGdiObject<HFONT> font_;
  ScopedIcon bigIcon_;             // Alt+Tab and the taskbar
  ScopedIcon smallIcon_;           // the caption
  std::vector<Control> controls_;  // in tab order, as they were made
};

}  // namespace velunara
