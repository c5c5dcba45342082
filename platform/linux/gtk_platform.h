#pragma once
// The platform services on Linux with GTK 3 and WebKit2GTK: the operating
// system's half from SystemServices, the window rules from WindowBackend,
// and GTK's message dialogs and windows. GTK must be initialised before one
// is made.

#include <gtk/gtk.h>

#include "forms.h"
#include "linux/gtk_form_window.h"
#include "system_services.h"
#include "window_backend.h"

namespace velunara {

class GtkPlatform : public SystemServices, public WindowBackend {
 public:
  GtkPlatform();
  // With WebKit loaded from the library `webKitLibrary` (its file name).
  explicit GtkPlatform(std::string webKitLibrary);

  void showMessage(const std::string& text, MessageStyle style, const std::string& title) override {
    showMessageOverWindows(text, style, title);
  }

  // The pictures built into the program.
  [[nodiscard]] const BuiltInPictures& pictures() const { return pictures_; }
  // The main window while run() shows it, else nullptr.
  [[nodiscard]] FormWindow* mainWindow() const {
    return static_cast<FormWindow*>(mainBackendWindow());
  }

 protected:
  std::unique_ptr<BackendWindow> openWindow(Form& form, BackendWindow* owner) override;
  void showMessageBox(const std::string& text, MessageStyle style, const std::string& title,
                      BackendWindow* owner) override;
  void hideWindowsWhileStarting() override { WindowBackend::hideWindowsWhileStarting(); }
  void showWindowsAgain() override { WindowBackend::showWindowsAgain(); }

 private:
  BuiltInPictures pictures_;
  BrowserContext browsers_;
};

}  // namespace velunara
