// The launcher on Linux.

#include <gtk/gtk.h>

#include "forms.h"
#include "linux/gtk_platform.h"
#include "linux/inherited_state.h"

int main() {
  velunara::settleInheritedState();
  // The window manager and the desktop entry know the program by this name.
  g_set_prgname("velunara");
  g_set_application_name("Velunara");
  // Pango starts loading the font configuration on a thread of its own as
  // soon as the font map exists; made first, that overlaps GTK's start-up
  // instead of holding up the buttons' first layout.
  pango_cairo_font_map_get_default();
  // The launcher reads no command line, so GTK gets none either.
  gtk_init(nullptr, nullptr);
  velunara::GtkPlatform platform;
  return velunara::runLauncher(platform, platform);
}
