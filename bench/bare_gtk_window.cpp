// The floor for the launcher's time to window and memory: a bare GTK 3
// window with the launcher's caption and client size, and nothing in it.
// With --buttons, it also holds the launcher's four buttons, captions and
// places (no picture, no handlers): what the toolkit alone costs for them.

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "form_layout.h"

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const bool buttons = argc == 2 && std::string_view(argv[1]) == "--buttons";
  const velunara::FormLayout& layout = velunara::launcherLayout();
  GtkWidget* const window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), std::string(layout.caption).c_str());
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  GtkWidget* const client = gtk_fixed_new();
  gtk_widget_set_size_request(client, velunara::twipsToPixels(layout.clientWidth, 96),
                              velunara::twipsToPixels(layout.clientHeight, 96));
  gtk_container_add(GTK_CONTAINER(window), client);
  for (const velunara::ControlLayout& control : layout.controls) {
    if (!buttons || control.kind != velunara::ControlKind::PushButton) continue;
    const velunara::PixelRect place = velunara::toPixels(control.rect, 96);
    GtkWidget* const button = gtk_button_new_with_label(std::string(control.caption).c_str());
    gtk_widget_set_size_request(button, place.width, place.height);
    gtk_fixed_put(GTK_FIXED(client), button, place.x, place.y);
  }
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
