#pragma once
// The platform services on Windows: the operating system's half from
// SystemServices, plus message boxes and windows in raw Win32. OLE is
// initialised on the thread when the first window with a browser opens.

#include <optional>

#include "forms.h"
#include "system_services.h"
#include "win32/scoped_com.h"
#include "win32/win32_form_window.h"

namespace velunara {

class Win32Platform : public SystemServices, public WindowServices {
 public:
  Win32Platform() = default;
  // With browser controls of class `browserClass` rather than the
  // WebBrowser control.
  explicit Win32Platform(const CLSID& browserClass) : browserClass_(browserClass) {}

  void showMessage(const std::string& text, MessageStyle style, const std::string& title) override;
  void showModal(Form& form) override;
  int run(Form& mainForm) override;

  [[nodiscard]] const BuiltInPictures& pictures() const { return pictures_; }
  // The main window while run() shows it, else nullptr.
  [[nodiscard]] FormWindow* mainWindow() const { return main_; }
  // The window showModal shows, while it shows.
  [[nodiscard]] FormWindow* modalWindow() const { return modal_; }

 private:
  // Dispatches messages until `window` has closed.
  static void waitUntilClosed(FormWindow& window);

  BuiltInPictures pictures_;
  CLSID browserClass_ = CLSID_WebBrowser;
  std::optional<ScopedOleInitialize> ole_;  // from the first browser on
  FormWindow* main_ = nullptr;
  FormWindow* modal_ = nullptr;
};

}  // namespace velunara
