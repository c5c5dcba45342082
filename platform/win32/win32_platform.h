#pragma once
// The platform services on Windows: the operating system's half from
// Win32SystemServices, the window rules from WindowBackend, and message boxes
// and windows in raw Win32. OLE is initialised on the thread when the first
// window with a browser opens.

#include <optional>

#include "forms.h"
#include "win32/scoped_com.h"
#include "win32/system_services.h"
#include "win32/win32_form_window.h"
#include "window_backend.h"

namespace velunara {

class Win32Platform : public PlatformWithWindows<Win32SystemServices, Win32FormWindow> {
 public:
  Win32Platform() = default;
  // With browser controls of class `browserClass` rather than the
  // WebBrowser control.
  explicit Win32Platform(const CLSID& browserClass) : browserClass_(browserClass) {}

  [[nodiscard]] const Win32BuiltInPictures& pictures() const { return pictures_; }

 protected:
  std::unique_ptr<Win32FormWindow> openWindowImpl(Form& form, Win32FormWindow* owner) override;
  void showMessageBoxImpl(const std::string& text, MessageStyle style, const std::string& title,
                          Win32FormWindow* owner) override;

 private:
  Win32BuiltInPictures pictures_;
  CLSID browserClass_ = CLSID_WebBrowser;
  std::optional<ScopedOleInitialize> ole_;  // from the first browser on
};

}  // namespace velunara
