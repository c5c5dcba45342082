// A GTK module the end-to-end tests load into the real launcher through
// GTK_MODULES. Each time a toplevel window appears on screen or leaves it,
// it appends one line to the file named by VELUNARA_PROBE_RECORD, so a test
// can see what the player sees while driving the launcher only through real
// input, on X11 and on Wayland alike:
//   event=shown\ttitle=<t>\tkind=<window|message>\tpid=<the launcher's>
//     \torigin=<x>,<y>\tinset=<x>,<y>\twidth=<w>\theight=<h>
//     \tscale=<GDK's scale>\tdpi=<text resolution>\tfocus=<widget>
//     [\ttitlebuttons=<kinds>\tclose=<x>,<y>][\ttext=<message, LF as
//     \n>\ticon=<name>\tbuttons=<labels>]
//   (sizes and places in the display server's pixels, GTK's times its scale:
//   width and height are the client area's, without any title bar or shadow
//   GTK draws; inset is the client area's top-left within the window's
//   surface, origin the surface's on screen as the display server tells the
//   window (Wayland tells it nothing: 0,0 there); close is the centre of the
//   close button GTK draws in its own title bar, from the client area's
//   top-left, where there is one; titlebuttons what that bar's buttons do,
//   in order: menu, icon, minimize, maximize, close)
//   event=hidden\ttitle=<t>              (once the display server has unmapped it)
//   event=loaded\turi=<address>          (a web view in it has finished a load)

#include <gtk/gtk.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "message_dialog.h"
#include "title_bar.h"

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

std::string pair(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

std::string describe(GtkWindow* window) {
  GdkWindow* const surface = gtk_widget_get_window(GTK_WIDGET(window));
  const int scale = gdk_window_get_scale_factor(surface);
  int left = 0;
  int top = 0;
  gdk_window_get_origin(surface, &left, &top);
  // The client area: the window's child, laid out within the surface below
  // any title bar and inside any shadow GTK draws.
  GtkAllocation client{0, 0, gdk_window_get_width(surface), gdk_window_get_height(surface)};
  if (GtkWidget* const child = gtk_bin_get_child(GTK_BIN(window))) {
    gtk_widget_get_allocation(child, &client);
  }
  const double resolution = gdk_screen_get_resolution(gtk_widget_get_screen(GTK_WIDGET(window)));
  GtkWidget* const focus = gtk_window_get_focus(window);
  std::string line = "event=shown\ttitle=" + escaped(gtk_window_get_title(window));
  line += GTK_IS_MESSAGE_DIALOG(window) ? "\tkind=message" : "\tkind=window";
  line += "\tpid=" + std::to_string(::getpid());
  line += "\torigin=" + pair(left * scale, top * scale);
  line += "\tinset=" + pair(client.x * scale, client.y * scale);
  line += "\twidth=" + std::to_string(client.width * scale);
  line += "\theight=" + std::to_string(client.height * scale);
  line += "\tscale=" + std::to_string(scale);
  line += "\tdpi=" + std::to_string(resolution > 0 ? std::lround(resolution) : 96L);
  line += "\tfocus=" + std::string(focus != nullptr ? gtk_widget_get_name(focus) : "");
  std::string kinds;
  GtkWidget* close = nullptr;
  for (const auto& [kind, button] : velunara::test_support::titleButtonsOf(window)) {
    if (!kinds.empty()) kinds += ',';
    kinds += kind;
    if (kind == "close" && close == nullptr) close = button;
  }
  if (!kinds.empty()) line += "\ttitlebuttons=" + kinds;
  if (close != nullptr) {
    // Laid out, as the client area, in the surface's pixels.
    GtkAllocation button{};
    gtk_widget_get_allocation(close, &button);
    const int x = button.x + button.width / 2;
    const int y = button.y + button.height / 2;
    line += "\tclose=" + pair((x - client.x) * scale, (y - client.y) * scale);
  }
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

// Written once the window is laid out and drawn: GTK builds its title bar's
// buttons anew as the display server tells the window its state, after
// "map-event" on Wayland.
void recordOnceDrawn(GdkFrameClock* clock, gpointer window) {
  g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(recordOnceDrawn), window);
  if (gtk_widget_get_mapped(GTK_WIDGET(window))) record(describe(GTK_WINDOW(window)));
  g_object_unref(window);
}

gboolean onMapEvent(GSignalInvocationHint* /*hint*/, guint /*count*/, const GValue* values,
                    gpointer /*data*/) {
  auto* const widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  if (isToplevel(widget)) {
    GdkFrameClock* const clock = gtk_widget_get_frame_clock(widget);
    g_signal_connect(clock, "after-paint", G_CALLBACK(recordOnceDrawn), g_object_ref(widget));
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
  }
  return TRUE;
}

gboolean onUnmap(GSignalInvocationHint* /*hint*/, guint /*count*/, const GValue* values,
                 gpointer /*data*/) {
  auto* const widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  if (isToplevel(widget)) {
    // The class handler has run: it asked the display server to withdraw
    // the window, but the request may still wait in the program's output
    // buffer while the program goes on (destroying a web view takes a
    // while). Until the server has done it, a click meant for a window
    // beneath still lands on this one and is lost; so "hidden" is written
    // only after a round trip to the server.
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
  // "unmap", not "unmap-event": a destroyed window is gone before the
  // display server's answer would arrive.
  g_signal_add_emission_hook(g_signal_lookup("unmap", GTK_TYPE_WIDGET), 0, onUnmap, nullptr,
                             nullptr);
}
