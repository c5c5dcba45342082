// A GTK module the end-to-end tests load into the real launcher through
// GTK_MODULES. Each time a toplevel window appears on screen it appends one
// line to the file named by VELUNARA_PROBE_RECORD, so a test can see what
// the player sees while driving the launcher only through X input:
//   title=<t>\tkind=<window|message>\txid=<id>\tx=<left>\ty=<top>\tfocus=<widget>
//   [\ttext=<message, LF as \n>\ticon=<icon name>\tbuttons=<labels, comma-separated>]

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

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

void collectButtonLabels(GtkWidget* widget, gpointer labels) {
  auto* const out = static_cast<std::string*>(labels);
  if (GTK_IS_BUTTON(widget)) {
    if (!gtk_widget_get_visible(widget)) return;
    if (!out->empty()) *out += ',';
    *out += escaped(gtk_button_get_label(GTK_BUTTON(widget)));
  } else if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), collectButtonLabels, labels);
  }
}

std::string describe(GtkWindow* window) {
  GdkWindow* const frame = gtk_widget_get_window(GTK_WIDGET(window));
  int left = 0;
  int top = 0;
  gdk_window_get_origin(frame, &left, &top);
  GtkWidget* const focus = gtk_window_get_focus(window);
  std::string line = "title=" + escaped(gtk_window_get_title(window));
  line += GTK_IS_MESSAGE_DIALOG(window) ? "\tkind=message" : "\tkind=window";
  line += "\txid=" + std::to_string(GDK_WINDOW_XID(frame));
  line += "\tx=" + std::to_string(left) + "\ty=" + std::to_string(top);
  line += "\tfocus=" + std::string(focus != nullptr ? gtk_widget_get_name(focus) : "");
  if (GTK_IS_MESSAGE_DIALOG(window)) {
    gchar* text = nullptr;
    g_object_get(window, "text", &text, nullptr);
    line += "\ttext=" + escaped(text);
    g_free(text);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* const image = gtk_message_dialog_get_image(GTK_MESSAGE_DIALOG(window));
    G_GNUC_END_IGNORE_DEPRECATIONS
    const gchar* icon = nullptr;
    if (GTK_IS_IMAGE(image)) gtk_image_get_icon_name(GTK_IMAGE(image), &icon, nullptr);
    line += "\ticon=" + escaped(icon);
    std::string buttons;
    gtk_container_forall(GTK_CONTAINER(window), collectButtonLabels, &buttons);
    line += "\tbuttons=" + buttons;
  }
  return line;
}

gboolean onMapEvent(GSignalInvocationHint* /*hint*/, guint /*count*/, const GValue* values,
                    gpointer /*data*/) {
  auto* const widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  const char* const record = g_getenv("VELUNARA_PROBE_RECORD");
  if (!GTK_IS_WINDOW(widget) || !gtk_widget_is_toplevel(widget) || record == nullptr) return TRUE;
  if (FILE* const file = std::fopen(record, "a")) {
    std::fprintf(file, "%s\n", describe(GTK_WINDOW(widget)).c_str());
    std::fclose(file);
  }
  return TRUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint* /*argc*/, gchar*** /*argv*/) {
  // Modules load before any widget exists: the class, and its signals, must
  // be made first. The reference is kept for the program's life.
  g_type_class_ref(GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(g_signal_lookup("map-event", GTK_TYPE_WIDGET), 0, onMapEvent, nullptr,
                             nullptr);
}
