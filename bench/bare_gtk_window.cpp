// The floor for the launcher's time to window and memory: a bare GTK 3
// window with the launcher's caption and client size, and nothing in it.

#include <gtk/gtk.h>

#include <string>

#include "form_layout.h"

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const velunara::FormLayout& layout = velunara::frmLaunLayout();
  GtkWidget* const window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), std::string(layout.caption).c_str());
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  GtkWidget* const client = gtk_fixed_new();
  gtk_widget_set_size_request(client, velunara::twipsToPixels(layout.clientWidth, 96),
                              velunara::twipsToPixels(layout.clientHeight, 96));
  gtk_container_add(GTK_CONTAINER(window), client);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
