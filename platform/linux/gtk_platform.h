#pragma once
// The platform services on Linux with GTK 3 and WebKit2GTK: the operating
// system's half from LinuxSystemServices, the window rules from WindowBackend,
// and GTK's message dialogs and windows. GTK must be initialised before one
// is made.

#include <gtk/gtk.h>

#include "forms.h"
#include "linux/gtk_form_window.h"
#include "linux/system_services.h"
#include "window_backend.h"

namespace velunara {

class GtkPlatform : public PlatformWithWindows<LinuxSystemServices, GtkFormWindow> {
 public:
  GtkPlatform();
  // With WebKit loaded from the library `webKitLibrary` (its file name).
  explicit GtkPlatform(std::string webKitLibrary);

  // The pictures built into the program.
  [[nodiscard]] const GtkBuiltInPictures& pictures() const { return pictures_; }

 protected:
  std::unique_ptr<GtkFormWindow> openWindowImpl(Form& form, GtkFormWindow* owner) override;
  void showMessageBoxImpl(const std::string& text, MessageStyle style, const std::string& title,
                          GtkFormWindow* owner) override;
  void hideWindowsImpl() override { hideWindowsWhileStarting(); }
  void showWindowsAgainImpl() override { showWindowsAgain(); }

 private:
  GtkBuiltInPictures pictures_;
  BrowserContext browsers_;
};

}  // namespace velunara
