// The floor for opening the manual: a bare GTK 3 window with one button,
// named like the launcher's, that opens a modal window of the manual's size
// holding nothing but a WebKit web view loading the page given.
//
//   velunara_bench_bare_webkit PAGE

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "form_layout.h"

namespace {

int pixels(int twips) { return velunara::twipsToPixels(twips, 96); }

GtkWidget* fixedWindow(const velunara::FormLayout& layout) {
  GtkWidget* const window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), std::string(layout.caption).c_str());
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  GtkWidget* const client = gtk_fixed_new();
  gtk_widget_set_size_request(client, pixels(layout.clientWidth), pixels(layout.clientHeight));
  gtk_container_add(GTK_CONTAINER(window), client);
  return window;
}

void onClicked(GtkButton* button, gpointer page) {
  const velunara::FormLayout& layout = velunara::manualLayout();
  GtkWidget* const window = fixedWindow(layout);
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  gtk_window_set_transient_for(GTK_WINDOW(window),
                               GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(button))));
  // Ephemeral and sandboxed, as the launcher's: no cache or site data on
  // disk to keep up, and the page's process in bubblewrap's sandbox.
  static WebKitWebContext* const context = [] {
    WebKitWebContext* const made = webkit_web_context_new_ephemeral();
    webkit_web_context_set_sandbox_enabled(made, TRUE);
    return made;
  }();
  GtkWidget* const view = webkit_web_view_new_with_context(context);
  gtk_widget_set_size_request(view, pixels(layout.clientWidth) - 16,
                              pixels(layout.clientHeight) - 16);
  gtk_fixed_put(GTK_FIXED(gtk_bin_get_child(GTK_BIN(window))), view, 8, 8);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), static_cast<const char*>(page));
  gtk_widget_show_all(window);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    g_printerr("usage: velunara_bench_bare_webkit PAGE\n");
    return 2;
  }
  gchar* const page = g_filename_to_uri(argv[1], nullptr, nullptr);
  if (page == nullptr) return 2;
  GtkWidget* const window = fixedWindow(velunara::launcherLayout());
  GtkWidget* const button = gtk_button_new_with_label("Manual");
  gtk_widget_set_name(button, "cmdManual");
  gtk_fixed_put(GTK_FIXED(gtk_bin_get_child(GTK_BIN(window))), button, 8, 8);
  g_signal_connect(button, "clicked", G_CALLBACK(onClicked), page);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  g_free(page);
  return 0;
}
