#pragma once
// webManual on Windows: the WebBrowser control, hosted in place in a form's
// window by a small OLE container of our own (client site, in-place site
// and frame).

#include <windows.h>
// clang-format off
#include <exdisp.h>
#include <oleidl.h>
// clang-format on

#include <string>

#include "forms.h"
#include "windows/scoped_com.h"

namespace velunara {

class BrowserHost final : public Browser {
 public:
  // Creates the control and activates it in `window` at `place` (client
  // pixels). Where the control cannot be made, the host stays empty and
  // the window simply shows no page.
  BrowserHost(HWND window, const RECT& place);
  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;
  // Deactivates and closes the control; `window` must still exist.
  ~BrowserHost() override;

  // Navigate with the location alone; the optional arguments are not given.
  void navigate(const std::string& location) override;

  void place(const RECT& rect);
  // Gives the control the keyboard focus.
  void focus();
  // Offers a keystroke to the control before the dialog manager sees it;
  // true when the control used it.
  bool translateAccelerator(MSG& message);

  // The control's own window, or nullptr when there is no control.
  [[nodiscard]] HWND controlWindow() const;
  // The last location passed to the control's Navigate, exactly as passed;
  // empty while there is no control or no call.
  [[nodiscard]] const std::wstring& navigated() const { return navigated_; }

 private:
  class Site;

  HWND window_;
  RECT place_;
  Site* site_;  // reference-counted; we hold one reference
  ComPtr<IOleObject> object_;
  ComPtr<IOleInPlaceObject> inPlace_;
  ComPtr<IWebBrowser2> browser_;
  std::wstring navigated_;
};

}  // namespace velunara
