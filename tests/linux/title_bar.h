#pragma once
// The buttons of the title bar GTK draws itself (on Wayland, say), read
// back from its widgets: shared by the in-process window tests and the
// probe loaded into the real launcher.

#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

namespace velunara::test_support {

// What each shown button of that title bar does ("menu", "icon",
// "minimize", "maximize", "close"), in order, with the button; none where
// GTK draws no title bar.
inline std::vector<std::pair<std::string, GtkWidget*>> titleButtonsOf(GtkWindow* window) {
  struct Walk {
    static void visit(GtkWidget* widget, gpointer found) {
      auto* const buttons = static_cast<std::vector<std::pair<std::string, GtkWidget*>>*>(found);
      if (GTK_IS_BUTTON(widget) && gtk_widget_get_mapped(widget)) {
        GtkStyleContext* const style = gtk_widget_get_style_context(widget);
        if (gtk_style_context_has_class(style, "titlebutton")) {
          for (const char* kind : {"menu", "icon", "minimize", "maximize", "close"}) {
            if (gtk_style_context_has_class(style, kind)) buttons->emplace_back(kind, widget);
          }
        }
      }
      if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), visit, found);
    }
  };
  std::vector<std::pair<std::string, GtkWidget*>> buttons;
  Walk::visit(GTK_WIDGET(window), &buttons);
  return buttons;
}

}  // namespace velunara::test_support
