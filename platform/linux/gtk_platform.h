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

class GtkPlatform : public PlatformWithWindows<SystemServices, FormWindow> {
 public:
  GtkPlatform();
  // With WebKit loaded from the library `webKitLibrary` (its file name).
  explicit GtkPlatform(std::string webKitLibrary);

  // The pictures built into the program.
  [[nodiscard]] const BuiltInPictures& pictures() const { return pictures_; }

 protected:
  std::unique_ptr<FormWindow> openWindowImpl(Form& form, FormWindow* owner) override;
  void showMessageBoxImpl(const std::string& text, MessageStyle style, const std::string& title,
                          FormWindow* owner) override;
  void hideWindowsImpl() override { hideWindowsWhileStarting(); }
  void showWindowsAgainImpl() override { showWindowsAgain(); }

 private:
  BuiltInPictures pictures_;
  BrowserContext browsers_;
};

}  // namespace velunara
