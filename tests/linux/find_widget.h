#pragma once
// Finding a control of the launcher's GTK windows by the name it is given
// (gtk_widget_set_name, the designer's control names). Header-only: the
// benchmarks' probe module uses it too, inside the launcher and its peers.

#include <gtk/gtk.h>

#include <string_view>

namespace velunara::test_support {

// `widget` itself or the first widget inside it named `name`, however deep,
// or nullptr. Internal children count too: a dialog's buttons are those.
inline GtkWidget* findWidget(GtkWidget* widget, std::string_view name) {
  if (widget == nullptr) return nullptr;
  const char* const own = gtk_widget_get_name(widget);
  if (own != nullptr && own == name) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  struct Search {
    std::string_view name;
    GtkWidget* found = nullptr;
  } search{name};
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        auto* const self = static_cast<Search*>(data);
        if (self->found == nullptr) self->found = findWidget(child, self->name);
      },
      &search);
  return search.found;
}

inline GtkWidget* findWidget(GtkWindow* window, std::string_view name) {
  return findWidget(GTK_WIDGET(window), name);
}

}  // namespace velunara::test_support
