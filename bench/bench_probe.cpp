// A GTK module the benchmarks load (GTK_MODULES) into the launcher and
// into its peers alike, so both are measured by the same code:
// - With VELUNARA_BENCH_CLICK and VELUNARA_BENCH_RESULT: once the first
//   window has been on screen for a moment, it clicks the button so named,
//   and when a web view has finished loading its page it writes the
//   milliseconds since that click to the result file.
// - With VELUNARA_BENCH_EXIT_ON_MAP: the program ends as its first window
//   is mapped, so a profiler sees exactly the work done before it.
// It does not link WebKit (only its declarations are used), so it loads
// nothing into the program the program would not load itself.

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

#include "find_widget.h"

namespace {

constexpr guint kSettleMs = 500;  // let the first window finish drawing
gint64 clickedAt = 0;

gboolean clickOnce(gpointer window) {
  GtkWidget* const button = velunara::test_support::findWidget(static_cast<GtkWidget*>(window),
                                                               g_getenv("VELUNARA_BENCH_CLICK"));
  if (button == nullptr || !GTK_IS_BUTTON(button)) {
    g_printerr("manual probe: no button named %s\n", g_getenv("VELUNARA_BENCH_CLICK"));
    return G_SOURCE_REMOVE;
  }
  clickedAt = g_get_monotonic_time();
  gtk_button_clicked(GTK_BUTTON(button));  // returns only when a modal window closes
  return G_SOURCE_REMOVE;
}

void onLoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer /*data*/) {
  if (event != WEBKIT_LOAD_FINISHED || clickedAt == 0) return;
  const double ms = static_cast<double>(g_get_monotonic_time() - clickedAt) / 1000.0;
  clickedAt = 0;
  if (FILE* const file = std::fopen(g_getenv("VELUNARA_BENCH_RESULT"), "w")) {
    std::fprintf(file, "%.1f\n", ms);
    std::fclose(file);
  }
}

gboolean onMap(GSignalInvocationHint* /*hint*/, guint /*count*/, const GValue* values,
               gpointer /*data*/) {
  static bool clickScheduled = false;
  auto* const widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  if (g_getenv("VELUNARA_BENCH_EXIT_ON_MAP") != nullptr && GTK_IS_WINDOW(widget)) {
    _exit(0);  // no destructors while Pango's font thread may still run
  }
  // By name: linking WebKit here would load it into the launcher at start.
  const GType webView = g_type_from_name("WebKitWebView");
  if (webView != 0 && G_TYPE_CHECK_INSTANCE_TYPE(widget, webView)) {
    g_signal_connect(widget, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
  } else if (GTK_IS_WINDOW(widget) && !clickScheduled) {
    clickScheduled = true;
    g_timeout_add(kSettleMs, clickOnce, widget);
  }
  return TRUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint* /*argc*/, gchar*** /*argv*/) {
  const bool click =
      g_getenv("VELUNARA_BENCH_CLICK") != nullptr && g_getenv("VELUNARA_BENCH_RESULT") != nullptr;
  if (!click && g_getenv("VELUNARA_BENCH_EXIT_ON_MAP") == nullptr) return;
  // The widget class is not made yet when modules load.
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, onMap, nullptr, nullptr);
}
