#pragma once
// One form's window on GTK 3: a fixed-size toplevel whose client area is a
// GtkLayout holding the controls at the places the form's layout gives, at
// the screen's text resolution. A GtkLayout, not a GtkFixed: its size is
// its own, where a GtkFixed grows to its controls' natural sizes, and a web
// view's natural height is its page's.

#include <gtk/gtk.h>

#include <optional>
#include <vector>

#include "forms.h"
#include "linux/gobject_ptr.h"
#include "linux/title_picture.h"
#include "linux/web_view_browser.h"

namespace velunara {

// The pictures built into the launcher.
struct GtkBuiltInPictures {
  TitlePicture title;          // drawn by every picture control
  GObjectPtr<GdkPixbuf> icon;  // the window icon of forms that have one
};

// Sets the screen's text resolution to the nearest one the windows are laid
// out at (usableDpi) when it lies beyond them: GTK draws its own text at it
// too, and at an absurd one (a typo, an infinite scale) font sizes overflow.
// Before the first window, and again whenever the desktop changes it.
void boundTextResolution(GdkScreen* screen);

class GtkFormWindow final : public BackendWindow {
 public:
  // Builds the window and its controls, to stand over `owner` if any once
  // modal; nothing shows until the backend shows it. The browser controls'
  // pages live in `browsers`, which must outlive the window.
  GtkFormWindow(Form& form, const GtkFormWindow* owner, const GtkBuiltInPictures& pictures,
                BrowserContext& browsers);
  // Destroys the window unless it is already closed.
  ~GtkFormWindow() override;

  [[nodiscard]] GtkWindow* window() const { return GTK_WINDOW(window_); }
  [[nodiscard]] GtkWidget* control(ControlId id) const;
  [[nodiscard]] bool isOpen() const { return window_ != nullptr; }

 private:
  void showImpl(WindowRole role) override;
  // Runs the main loop until the window is closed.
  void waitUntilClosedImpl() override;
  [[nodiscard]] bool isShowingImpl() const override;
  void makeModalImpl() override;
  // Put back where it was: a window shown again is otherwise placed as a
  // new one. Where the display server lets no program place its windows
  // (Wayland), it places it.
  void hideImpl() override;
  void showAgainImpl() override;

  struct Control {
    const ControlLayout* layout;
    GtkWidget* widget;
  };

  GtkWidget* createControl(const ControlLayout& layout);
  void setFocusChain(GtkContainer* client);
  // Flushes what the window did to the display now, not when the main loop
  // next runs: the caller may hold it up.
  void flush() const;
  // Sizes the client area and places and sizes the controls for `dpi`.
  void layOut(int dpi);

  static void onRealize(GtkWidget* window, gpointer self);
  static void onDestroy(GtkWidget* window, gpointer self);
  static void onClicked(GtkButton* button, gpointer self);
  static gboolean onDraw(GtkWidget* picture, cairo_t* cairo, gpointer self);
  static void onResolutionChanged(GdkScreen* screen, GParamSpec* property, gpointer self);

  const GtkFormWindow* owner_;
  const GtkBuiltInPictures& pictures_;
  BrowserContext& browsers_;
  GtkWidget* window_;
  GtkWidget* client_;
  int dpi_ = kStandardDpi;
  GdkPoint placeWhenHidden_{};    // the frame's top-left corner on screen
  GMainLoop* closing_ = nullptr;  // the loop waitUntilClosed runs, if any
  std::vector<Control> controls_;
  std::optional<ScopedSignalHandler> followingResolution_;
};

}  // namespace velunara
