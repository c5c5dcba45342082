// A GTK module the end-to-end tests load into the real launcher through
// GTK_MODULES. Each time a toplevel window appears on screen or leaves it,
// it appends one line to the file named by VELUNARA_PROBE_RECORD, so a test
// can see what the player sees while driving the launcher only through X:
//   event=shown\ttitle=<t>\tkind=<window|message>\txid=<id>\tx=<left>\ty=<top>
//     \twidth=<w>\theight=<h>\tscale=<GDK's scale>\tdpi=<text resolution>
//     \tfocus=<widget>[\ttext=<message, LF as \n>\ticon=<name>\tbuttons=<labels>]
//   (places and sizes in the X server's pixels: GTK's times its scale)
//   event=hidden\ttitle=<t>              (once the X server has unmapped it)
//   event=loaded\turi=<address>          (a web view in it has finished a load)

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "message_dialog.h"

namespace {

std::string escaped(const char* text) {
  std::string out;
  for (const char* at = text; at != nullptr && *at != '\0'; ++at) {
    if (*at == '\n') {
      out += "\\n";
    } else if (*at == '\t') {
      out += "\\t";
    } else {
      out += *at;
    }
  }
  return out;
}

std::string describe(GtkWindow* window) {
  GdkWindow* const frame = gtk_widget_get_window(GTK_WIDGET(window));
  const int scale = gdk_window_get_scale_factor(frame);
  int left = 0;
  int top = 0;
  gdk_window_get_origin(frame, &left, &top);
  const double resolution = gdk_screen_get_resolution(gtk_widget_get_screen(GTK_WIDGET(window)));
  GtkWidget* const focus = gtk_window_get_focus(window);
  std::string line = "event=shown\ttitle=" + escaped(gtk_window_get_title(window));
  line += GTK_IS_MESSAGE_DIALOG(window) ? "\tkind=message" : "\tkind=window";
  line += "\txid=" + std::to_string(GDK_WINDOW_XID(frame));
  line += "\tx=" + std::to_string(left * scale) + "\ty=" + std::to_string(top * scale);
  line += "\twidth=" + std::to_string(gdk_window_get_width(frame) * scale);
  line += "\theight=" + std::to_string(gdk_window_get_height(frame) * scale);
  line += "\tscale=" + std::to_string(scale);
  line += "\tdpi=" + std::to_string(resolution > 0 ? std::lround(resolution) : 96L);
  line += "\tfocus=" + std::string(focus != nullptr ? gtk_widget_get_name(focus) : "");
  if (GTK_IS_MESSAGE_DIALOG(window)) {
    line += "\ttext=" + escaped(velunara::test_support::messageText(window).c_str());
    line += "\ticon=" + escaped(velunara::test_support::messageIcon(window).c_str());
    std::string buttons;
    for (const std::string& label : velunara::test_support::buttonLabels(window)) {
      if (!buttons.empty()) buttons += ',';
      buttons += escaped(label.c_str());
    }
    line += "\tbuttons=" + buttons;
  }
  return line;
}

void record(const std::string& line) {
  const char* const name = g_getenv("VELUNARA_PROBE_RECORD");
  if (name == nullptr) return;
  if (FILE* const file = std::fopen(name, "a")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

bool isToplevel(GtkWidget* widget) {
  return GTK_IS_WINDOW(widget) && gtk_widget_is_toplevel(widget);
}

// WebKit's "load-changed" with WEBKIT_LOAD_FINISHED. The probe links no
// WebKit: it knows the web view by its type's name and reads its "uri".
constexpr int kLoadFinished = 3;

void onLoadChanged(GObject* view, int event, gpointer /*data*/) {
  if (event != kLoadFinished) return;
  gchar* uri = nullptr;
  g_object_get(view, "uri", &uri, nullptr);
  record("event=loaded\turi=" + escaped(uri));
  g_free(uri);
}

void watchWebViews(GtkWidget* widget, gpointer /*data*/) {
  if (g_strcmp0(G_OBJECT_TYPE_NAME(widget), "WebKitWebView") == 0) {
    // Once per view, however often its window is mapped.
    if (g_object_get_data(G_OBJECT(widget), "velunara-probe-watched") == nullptr) {
      g_object_set_data(G_OBJECT(widget), "velunara-probe-watched", GINT_TO_POINTER(1));
      g_signal_connect(widget, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    }
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), watchWebViews, nullptr);
  }
}

// "map" comes while the window is being shown, before the main loop can
// deliver the end of the load its form started.
gboolean onMap(GSignalInvocationHint* /*hint*/, guint /*count*/, const GValue* values,
               gpointer /*data*/) {
  auto* const widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  if (isToplevel(widget)) watchWebViews(widget, nullptr);
  return TRUE;
}

gboolean onMapEvent(GSignalInvocationHint* /*hint*/, guint /*count*/, const GValue* values,
                    gpointer /*data*/) {
  auto* const widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  if (isToplevel(widget)) record(describe(GTK_WINDOW(widget)));
  return TRUE;
}

gboolean onUnmap(GSignalInvocationHint* /*hint*/, guint /*count*/, const GValue* values,
                 gpointer /*data*/) {
  auto* const widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  if (isToplevel(widget)) {
    // The class handler has run: it asked the X server to withdraw the
    // window, but the request may still wait in the program's output buffer
    // while the program goes on (destroying a web view takes a while). Until
    // the server has done it, a click meant for a window beneath still lands
    // on this one and is lost; so "hidden" is written only after a round
    // trip to the server.
    gdk_display_sync(gtk_widget_get_display(widget));
    record("event=hidden\ttitle=" + escaped(gtk_window_get_title(GTK_WINDOW(widget))));
  }
  return TRUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint* /*argc*/, gchar*** /*argv*/) {
  // Modules load before any widget exists: the class, and its signals, must
  // be made first. The reference is kept for the program's life.
  g_type_class_ref(GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, onMap, nullptr, nullptr);
  g_signal_add_emission_hook(g_signal_lookup("map-event", GTK_TYPE_WIDGET), 0, onMapEvent, nullptr,
                             nullptr);
  // "unmap", not "unmap-event": a destroyed window is gone before the X
  // server's answer would arrive.
  g_signal_add_emission_hook(g_signal_lookup("unmap", GTK_TYPE_WIDGET), 0, onUnmap, nullptr,
                             nullptr);
}
