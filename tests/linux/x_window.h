#pragma once
// A GTK window of this process as the X server knows it, for the helpers
// that reach it through X. Include after GoogleTest: Xlib defines macros
// (None, Bool) that clash with it.

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace velunara::test_support {

inline Display* xDisplay(GtkWindow* window) {
  return GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(GTK_WIDGET(window)));
}

inline Window xWindow(GtkWindow* window) {
  return GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(window)));
}

// What a window manager sends when its close box is clicked.
void requestClose(Display* display, Window window);

}  // namespace velunara::test_support
