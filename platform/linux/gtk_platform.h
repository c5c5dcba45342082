#pragma once
// The platform services on Linux with GTK 3 and WebKit2GTK: the operating
// system's half from SystemServices, plus message boxes and windows.
// GTK must be initialised before one is made.

#include <gtk/gtk.h>

#include "forms.h"
#include "linux/gtk_form_window.h"
#include "system_services.h"

namespace velunara {

class GtkPlatform : public SystemServices, public WindowServices {
 public:
  GtkPlatform();
  // With WebKit loaded from the library `webKitLibrary` (its file name).
  explicit GtkPlatform(std::string webKitLibrary);

  void showMessage(const std::string& text, MessageStyle style, const std::string& title) override;
  void showModal(Form& form) override;
  int run(Form& mainForm) override;

  // The pictures built into the program.
  [[nodiscard]] const BuiltInPictures& pictures() const { return pictures_; }
  // The main window while run() shows it, else nullptr.
  [[nodiscard]] FormWindow* mainWindow() const { return main_; }

 protected:
  // While a start under Wine is watched: the launcher window goes, and comes
  // back should the start fail.
  void hideWindows(bool hidden) override;

 private:
  BuiltInPictures pictures_;
  BrowserContext browsers_;
  FormWindow* main_ = nullptr;
  FormWindow* modal_ = nullptr;  // the window showModal shows, while it shows
};

}  // namespace velunara
