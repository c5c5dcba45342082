#pragma once
// What a GTK message dialog shows, read back from its widgets: shared by the
// in-process window tests and the probe loaded into the real launcher.

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace velunara::test_support {

// The dialog's visible buttons, in order.
inline std::vector<GtkButton*> shownButtons(GtkWindow* dialog) {
  struct Walk {
    static void visit(GtkWidget* widget, gpointer buttons) {
      if (GTK_IS_BUTTON(widget)) {
        if (gtk_widget_get_visible(widget)) {
          static_cast<std::vector<GtkButton*>*>(buttons)->push_back(GTK_BUTTON(widget));
        }
      } else if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(GTK_CONTAINER(widget), visit, buttons);
      }
    }
  };
  std::vector<GtkButton*> buttons;
  gtk_container_forall(GTK_CONTAINER(dialog), Walk::visit, &buttons);
  return buttons;
}

inline std::vector<std::string> buttonLabels(GtkWindow* dialog) {
  std::vector<std::string> labels;
  for (GtkButton* button : shownButtons(dialog)) labels.emplace_back(gtk_button_get_label(button));
  return labels;
}

// The text, lines split at LF.
inline std::string messageText(GtkWindow* dialog) {
  gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  std::string result = text != nullptr ? text : "";
  g_free(text);
  return result;
}

// The name of the icon the dialog shows.
inline std::string messageIcon(GtkWindow* dialog) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* const image = gtk_message_dialog_get_image(GTK_MESSAGE_DIALOG(dialog));
  G_GNUC_END_IGNORE_DEPRECATIONS
  const gchar* name = nullptr;
  if (GTK_IS_IMAGE(image)) gtk_image_get_icon_name(GTK_IMAGE(image), &name, nullptr);
  return name != nullptr ? name : "";
}

}  // namespace velunara::test_support
