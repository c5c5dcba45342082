#pragma once
// The manual browser on Windows: the WebBrowser control, hosted in place in a form's
// window by a small OLE container of our own (client site, in-place site
// and frame), made to behave as a help viewer. Every place it would go,
// and every window a page asks for, is put to its form first
// (Form::beforeNavigate), as the player's only when the player's own click
// or key came just before; it downloads nothing, opens no window of its own
// and no address box, shows no script-error box, takes no dropped files,
// offers a small context menu of its own, zooms its pages to the window's
// DPI and gives a loaded page the focus. A page's own window.close()
// closes the form's window. A control whose events cannot be connected is
// no control.

#include <windows.h>
// clang-format off
#include <exdisp.h>
#include <oleidl.h>
// clang-format on

#include <string>

#include "forms.h"
#include "win32/scoped_com.h"

namespace velunara {

class BrowserHost final : public Browser {
 public:
  // Creates the control of class `control` (the WebBrowser control, unless
  // a test says otherwise) and activates it in `window` at `place` (client
  // pixels). Where it cannot be made, the host stays empty and
  // whyUnavailable() says why.
  BrowserHost(HWND window, const RECT& place, const CLSID& control, NavigationCheck beforeNavigate);
  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;
  // Deactivates and closes the control; `window` must still exist.
  ~BrowserHost() override;

  // Navigate with the location, a plain path, as the file: URL the system
  // makes of it; the optional arguments are not given. Where there is no
  // file at that path, or the engine reports that it cannot load it, shows
  // `instead` in its place.
  void navigate(const std::string& location, const std::string& instead) override;
  [[nodiscard]] std::string whyUnavailable() const override { return unavailable_; }

  void place(const RECT& rect);
  // Zooms the pages to `dpi`, now and after each page has loaded.
  void setDpi(UINT dpi);
  // Gives the control the keyboard focus.
  void focus();
  // Notes the player's own input to the page, which lets the next
  // navigation hand a web address to the player's browser: a click (the
  // left or middle button released over the control's windows, the second
  // release of a double-click not again), a touch or a pen lifted from
  // them, or Enter or Space pressed while they have the focus (a key's
  // auto-repeat not again). Given every message the manual's loop takes
  // from the queue; the input counts from when the loop takes it.
  void notePlayerInput(const MSG& message);
  // Offers a keystroke to the control before the dialog manager sees it;
  // true when the control used it, or when it is one of the keys that would
  // open a window or an address box (Ctrl+N, Ctrl+O, Ctrl+L), which go
  // nowhere.
  bool translateAccelerator(MSG& message);

  // The control's own window, or nullptr when there is no control.
  [[nodiscard]] HWND controlWindow() const;
  // The control itself, or null.
  [[nodiscard]] IWebBrowser2* control() const { return browser_.get(); }
  // The sink of the control's events (DWebBrowserEvents2), or null.
  [[nodiscard]] IDispatch* eventSink() const;
  // The last location passed to the control's Navigate, exactly as passed
  // (a page asked for in a new window included); empty while there is no
  // control or no call.
  [[nodiscard]] const std::wstring& navigated() const { return navigated_; }

  // Whether a control's event, or a call of a control into its host that
  // can run a message loop of its own (a message box, the context menu,
  // the print dialog), is running. Whatever that loop handles, the control
  // must still be there when the call returns: while one runs, `window`
  // stays, and is posted WM_CLOSE again once the outermost has returned;
  // the answer is then true.
  static bool closeLater(HWND window);

 private:
  class Site;
  class Events;

  // Connects the sink to the control's events.
  HRESULT connectEvents();
  // Lets go of the control, deactivated and closed.
  void closeControl();

  // The control's events, as the sink receives them.
  void onBeforeNavigate(const DISPPARAMS& arguments);
  void onNewWindow(const DISPPARAMS& arguments);
  void onWindowClosing(const DISPPARAMS& arguments);
  void onFileDownload(const DISPPARAMS& arguments);
  void onDocumentComplete(const DISPPARAMS& arguments);
  void onNavigateError(const DISPPARAMS& arguments);
  void onCommandStateChange(const DISPPARAMS& arguments);

  // Shows `location` in this control.
  void show(const std::wstring& location);
  // Shows the form's page in place of the start page: an empty document
  // first, written once it has loaded.
  void showInsteadOfStartPage();
  void writeInsteadOfStartPage();
  // Whether `frame` is the control itself rather than a frame in its page.
  [[nodiscard]] bool isTopFrame(IDispatch* frame) const;
  void applyZoom();
  void focusPage();
  // Input of the player's own, just now.
  void notePlayerInput();
  // Whether the player's own input came just before the navigation now
  // asked about, unused by an earlier one; it is used up either way.
  bool takePlayerInput();
  // A box the page asks for (alert, confirm), shown over the manual window;
  // the button the player chose.
  int showPageMessage(const wchar_t* text, const wchar_t* caption, DWORD type);
  // Back, Forward, Copy, Select All and Print, at `at` (screen pixels).
  void showContextMenu(POINT at);
  [[nodiscard]] bool commandEnabled(OLECMDID command) const;

  HWND window_;
  RECT place_;
  UINT dpi_;
  NavigationCheck beforeNavigate_;
  ComPtr<Site> site_;
  ComPtr<Events> events_;
  ComPtr<IOleObject> object_;
  ComPtr<IOleInPlaceObject> inPlace_;
  ComPtr<IWebBrowser2> browser_;
  ComPtr<IConnectionPoint> connection_;
  DWORD connectionCookie_ = 0;
  struct PlayerInput {
    DWORD at = 0;         // when the manual's loop took it
    bool unused = false;  // no navigation has come since
  };
  PlayerInput playerInput_;
  // The release that ends a double-click being made over the page
  // (WM_LBUTTONUP, WM_MBUTTONUP), or 0: it ends no new click.
  UINT doubleClickRelease_ = 0;
  bool canGoBack_ = false;
  bool canGoForward_ = false;
  std::wstring navigated_;
  std::wstring startPage_;          // as navigate gave it to the control
  std::string insteadOfStartPage_;  // the form's page, UTF-8 HTML
  bool writingInstead_ = false;     // the empty document for it is loading
  std::string unavailable_;
};

}  // namespace velunara
