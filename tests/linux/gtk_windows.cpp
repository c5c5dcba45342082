// GTK windows of this process as the user meets them: shown, clicked,
// focused, closed and dismissed, on X11 and on Wayland alike.

#include "desktop_user.h"
#include "message_dialog.h"
#include "title_bar.h"
// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>
// clang-format off
#include "x_window.h"
// clang-format on

#include <unistd.h>

#include <algorithm>
#include <string>

namespace velunara::test_support {

namespace {

// GTK calls a window mapped as soon as it asks the X server to map it; input
// can go to it only once the server has done so (MapNotify).
constexpr const char* kOnScreen = "velunara-test-on-screen";

gboolean onMapEvent(GSignalInvocationHint* /*hint*/, guint /*count*/, const GValue* values,
                    gpointer onScreen) {
  g_object_set_data(G_OBJECT(g_value_get_object(&values[0])), kOnScreen, onScreen);
  return TRUE;
}

}  // namespace

void watchMapping() {
  static const bool watching = [] {
    g_signal_add_emission_hook(g_signal_lookup("map-event", GTK_TYPE_WIDGET), 0, onMapEvent,
                               GINT_TO_POINTER(1), nullptr);
    g_signal_add_emission_hook(g_signal_lookup("unmap-event", GTK_TYPE_WIDGET), 0, onMapEvent,
                               nullptr, nullptr);
    return true;
  }();
  (void)watching;
}

GtkWindow* shownWindow(std::string_view title) {
  GtkWindow* found = nullptr;
  GList* const windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWindow* const window = GTK_WINDOW(item->data);
    const char* const caption = gtk_window_get_title(window);
    const bool onScreen = gtk_widget_get_mapped(GTK_WIDGET(window)) &&
                          g_object_get_data(G_OBJECT(window), kOnScreen) != nullptr;
    if (caption != nullptr && caption == title && onScreen) {
      found = window;
    }
  }
  g_list_free(windows);
  return found;
}

void closeAllWindows() {
  GList* const windows = gtk_window_list_toplevels();
  g_list_foreach(
      windows, [](gpointer window, gpointer) { g_object_ref(window); }, nullptr);
  for (GList* item = windows; item != nullptr; item = item->next) {
    gtk_widget_destroy(GTK_WIDGET(item->data));
  }
  g_list_free_full(windows, g_object_unref);
}

namespace {

// A close click that weston swallowed while it handed the keyboard over is
// made again, as a player would click again: while the window stays on
// screen, every 700 ms, three times at most.
struct CloseAgain {
  GWeakRef window;
  int left = 3;
};

gboolean clickCloseAgain(gpointer data) {
  auto* const again = static_cast<CloseAgain*>(data);
  bool clicked = false;
  if (auto* const window = static_cast<GtkWidget*>(g_weak_ref_get(&again->window))) {
    if (gtk_widget_get_mapped(window) && again->left-- > 0) {
      if (GtkWidget* const close = closeButton(GTK_WINDOW(window))) {
        clickOn(close);
        clicked = true;
      }
    }
    g_object_unref(window);
  }
  if (clicked) return G_SOURCE_CONTINUE;
  g_weak_ref_clear(&again->window);
  delete again;
  return G_SOURCE_REMOVE;
}

}  // namespace

void pressCloseBox(GtkWindow* window) {
  if (!onWayland()) {
    requestClose(xDisplay(window), xWindow(window));
  } else if (GtkWidget* const close = closeButton(window)) {
    // No window manager there: the close button of the title bar GTK draws.
    clickOn(close);
    auto* const again = new CloseAgain;
    g_weak_ref_init(&again->window, window);
    g_timeout_add(700, clickCloseAgain, again);
  } else if (GTK_IS_DIALOG(window)) {
    // GTK draws a message box no title bar there: the player closes it with
    // Escape, as GTK's dialogs take it.
    focusWindow(window);
    pressKey("Escape");
  } else {
    ADD_FAILURE() << "the window \"" << gtk_window_get_title(window) << "\" has no close button";
  }
}

void focusWindow(GtkWindow* window) {
  if (!onWayland()) {
    xdotool({"windowfocus", "--sync", std::to_string(xWindow(window))});
    return;
  }
  // The compositor gives the keyboard to the window clicked: a click into
  // the client area's top-left corner, where no control of any window lies.
  GtkWidget* const client = gtk_bin_get_child(GTK_BIN(window));
  clickOn(client, 1.0 / std::max(gtk_widget_get_allocated_width(client), 1),
          1.0 / std::max(gtk_widget_get_allocated_height(client), 1));
}

void clickOn(GtkWidget* widget, double across, double down, int button) {
  GtkWidget* const toplevel = gtk_widget_get_toplevel(widget);
  int x = 0;
  int y = 0;
  gtk_widget_translate_coordinates(
      widget, toplevel, static_cast<int>(gtk_widget_get_allocated_width(widget) * across),
      static_cast<int>(gtk_widget_get_allocated_height(widget) * down), &x, &y);
  const auto [left, top] = surfaceOnScreen(GTK_WINDOW(toplevel));
  xdotool({"mousemove", std::to_string(left + x), std::to_string(top + y), "click",
           std::to_string(button)});
}

std::pair<int, int> surfaceOnScreen(GtkWindow* window) {
  if (onWayland()) {
    // GDK knows nothing of it there: where the compositor says.
    const auto place = surfacePlace(::getpid(), gtk_window_get_title(window));
    EXPECT_TRUE(place) << "weston does not show \"" << gtk_window_get_title(window) << "\"";
    return place.value_or(std::pair{0, 0});
  }
  int left = 0;
  int top = 0;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(window)), &left, &top);
  return {left, top};
}

std::vector<std::string> titleButtons(GtkWindow* window) {
  std::vector<std::string> kinds;
  for (const auto& [kind, button] : titleButtonsOf(window)) kinds.push_back(kind);
  return kinds;
}

GtkWidget* closeButton(GtkWindow* window) {
  for (const auto& [kind, button] : titleButtonsOf(window)) {
    if (kind == "close") return button;
  }
  return nullptr;
}

void dismiss(GtkWindow* dialog) {
  const std::vector<GtkButton*> buttons = shownButtons(dialog);
  if (buttons.empty()) {
    ADD_FAILURE() << "the dialog has no button";
    return;
  }
  gtk_button_clicked(buttons.front());
}

std::string pageUri(const std::filesystem::path& path) {
  char* const uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = uri != nullptr ? std::string("velunara-") + uri : "";
  g_free(uri);
  return text;
}

}  // namespace velunara::test_support
