#pragma once
// The platform services on Windows: the operating system's half from
// SystemServices, the window rules from WindowBackend, and message boxes
// and windows in raw Win32. OLE is initialised on the thread when the first
// window with a browser opens.

#include <optional>

#include "forms.h"
#include "system_services.h"
#include "win32/scoped_com.h"
#include "win32/win32_form_window.h"
#include "window_backend.h"

namespace velunara {

class Win32Platform : public PlatformWithWindows<SystemServices, FormWindow> {
 public:
  Win32Platform() = default;
  // With browser controls of class `browserClass` rather than the
  // WebBrowser control.
  explicit Win32Platform(const CLSID& browserClass) : browserClass_(browserClass) {}

  [[nodiscard]] const BuiltInPictures& pictures() const { return pictures_; }

 protected:
  std::unique_ptr<FormWindow> openWindowImpl(Form& form, FormWindow* owner) override;
  void showMessageBoxImpl(const std::string& text, MessageStyle style, const std::string& title,
                          FormWindow* owner) override;

 private:
  BuiltInPictures pictures_;
  CLSID browserClass_ = CLSID_WebBrowser;
  std::optional<ScopedOleInitialize> ole_;  // from the first browser on
};

}  // namespace velunara
