#include "linux/gtk_form_window.h"

#include <gdk/gdkwayland.h>

#include <cmath>
#include <memory>

namespace velunara {

namespace {

constexpr const char* kControlId = "velunara-control-id";

// The resolution GTK draws text at, in whole dots per inch: the desktop's
// (Xft.dpi, its text scaling) times GDK_DPI_SCALE, or the standard 96 where
// none is set. Twips turn into GTK's logical pixels at it, so the captions
// keep their size within the buttons; GTK's own scale factor (GDK_SCALE)
// takes care of high-density screens on top.
int textDpi(GdkScreen* screen) { return usableDpi(gdk_screen_get_resolution(screen)); }

// The theme's least button height is larger than the layout's 33 pixels;
// the layout's size wins, and the caption still fits.
GtkCssProvider* buttonStyle() {
  static GtkCssProvider* const provider = [] {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "button { min-height: 0; min-width: 0; }", -1, nullptr);
    return css;
  }();
  return provider;
}

// On Wayland GTK draws the title bar, and its buttons follow the desktop's
// layout setting (a minimize button on some desktops), while the window
// manager hints set at realize reach no one. A title bar of our own, as
// compact as GTK's, offers the close button alone on every desktop.
void drawOwnTitleBar(GtkWindow* window) {
  GtkWidget* const bar = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(bar), gtk_window_get_title(window));
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), ":close");
  gtk_style_context_add_class(gtk_widget_get_style_context(bar), "default-decoration");
  gtk_widget_show(bar);
  gtk_window_set_titlebar(window, bar);
}

}  // namespace

GtkFormWindow::GtkFormWindow(Form& form, const GtkFormWindow* owner,
                             const GtkBuiltInPictures& pictures, BrowserContext& browsers)
    : BackendWindow(form),
      owner_(owner),
      pictures_(pictures),
      browsers_(browsers),
      window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      client_(gtk_layout_new(nullptr, nullptr)) {
  const FormLayout& layout = form.layout();
  GtkWindow* const window = GTK_WINDOW(window_);
  gtk_widget_set_name(window_, std::string(layout.name).c_str());
  gtk_window_set_title(window, std::string(layout.caption).c_str());
  gtk_window_set_resizable(window, FALSE);
  if (GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(window_))) drawOwnTitleBar(window);
  if (layout.hasIcon && pictures.icon) gtk_window_set_icon(window, pictures.icon.get());
  g_signal_connect(window_, "realize", G_CALLBACK(onRealize), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);

  gtk_container_add(GTK_CONTAINER(window_), client_);
  for (const ControlLayout& control : layout.controls) {
    GtkWidget* const widget = createControl(control);
    gtk_widget_set_name(widget, std::string(control.name).c_str());
    gtk_layout_put(GTK_LAYOUT(client_), widget, 0, 0);
  }
  setFocusChain(GTK_CONTAINER(client_));
  GdkScreen* const screen = gtk_widget_get_screen(window_);
  layOut(textDpi(screen));
  // The desktop's text scaling may change while the window is open.
  followingResolution_.emplace(screen, "notify::resolution", G_CALLBACK(onResolutionChanged), this);
  gtk_widget_show_all(client_);
}

void GtkFormWindow::layOut(int dpi) {
  dpi_ = dpi;
  const FormLayout& layout = form().layout();
  gtk_widget_set_size_request(client_, twipsToPixels(layout.clientWidth, dpi),
                              twipsToPixels(layout.clientHeight, dpi));
  for (const Control& control : controls_) {
    const PixelRect place = toPixels(control.layout->rect, dpi);
    gtk_widget_set_size_request(control.widget, place.width, place.height);
    gtk_layout_move(GTK_LAYOUT(client_), control.widget, place.x, place.y);
  }
}

GtkFormWindow::~GtkFormWindow() {
  if (window_ != nullptr) gtk_widget_destroy(window_);
}

GtkWidget* GtkFormWindow::createControl(const ControlLayout& layout) {
  Control& control = controls_.emplace_back(Control{&layout, nullptr});
  switch (layout.kind) {
    case ControlKind::Picture:
      control.widget = gtk_drawing_area_new();
      g_signal_connect(control.widget, "draw", G_CALLBACK(onDraw), this);
      // Screen readers (through AT-SPI) find a named picture, not a blank
      // drawing area.
      atk_object_set_role(gtk_widget_get_accessible(control.widget), ATK_ROLE_IMAGE);
      break;
    case ControlKind::PushButton:
      control.widget = gtk_button_new_with_label(std::string(layout.caption).c_str());
      gtk_style_context_add_provider(gtk_widget_get_style_context(control.widget),
                                     GTK_STYLE_PROVIDER(buttonStyle()),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
      // The button carries its control's id for the click handler.
      g_object_set_data(G_OBJECT(control.widget), kControlId,
                        GINT_TO_POINTER(static_cast<int>(layout.id)));
      g_signal_connect(control.widget, "clicked", G_CALLBACK(onClicked), this);
      break;
    case ControlKind::Browser: {
      control.widget =
          addBrowser(layout.id, std::make_unique<WebViewBrowser>(
                                    browsers_,
                                    [this, id = layout.id](const Navigation& navigation) {
                                      return form().beforeNavigate(id, navigation);
                                    }))
              .widget();
      break;
    }
  }
  if (!layout.accessibleName.empty()) {
    atk_object_set_name(gtk_widget_get_accessible(control.widget),
                        std::string(layout.accessibleName).c_str());
  }
  return control.widget;
}

// Tab follows the layout's tab order, whatever the controls' places.
void GtkFormWindow::setFocusChain(GtkContainer* client) {
  GList* chain = nullptr;
  for (const ControlLayout* layout : controlsInTabOrder(form().layout())) {
    if (layout->tabIndex) chain = g_list_append(chain, control(layout->id));
  }
  // GTK 3 has no other way to set an order that geometry does not give.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(client, chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);
}

GtkWidget* GtkFormWindow::control(ControlId id) const {
  for (const Control& control : controls_) {
    if (control.layout->id == id) return control.widget;
  }
  return nullptr;
}

// GTK shows a main window and a modal one alike.
void GtkFormWindow::showImpl(WindowRole /*role*/) {
  const auto order = controlsInTabOrder(form().layout());
  if (!order.empty() && order.front()->tabIndex) gtk_widget_grab_focus(control(order.front()->id));
  gtk_widget_show(window_);
}

bool GtkFormWindow::isShowingImpl() const {
  return window_ != nullptr && gtk_widget_get_visible(window_);
}

void GtkFormWindow::makeModalImpl() {
  gtk_window_set_modal(window(), TRUE);
  // A dialog, as GTK's message boxes are: a desktop that centres dialogs
  // over the window they belong to does so with this one too.
  gtk_window_set_type_hint(window(), GDK_WINDOW_TYPE_HINT_DIALOG);
  // Kept above its owner, which takes no input meanwhile.
  if (owner_ != nullptr) gtk_window_set_transient_for(window(), owner_->window());
}

void GtkFormWindow::hideImpl() {
  if (window_ == nullptr) return;
  gtk_window_get_position(window(), &placeWhenHidden_.x, &placeWhenHidden_.y);
  gtk_widget_hide(window_);
  flush();
}

void GtkFormWindow::showAgainImpl() {
  if (window_ == nullptr) return;
  gtk_window_move(window(), placeWhenHidden_.x, placeWhenHidden_.y);
  gtk_widget_show(window_);
  flush();
}

void GtkFormWindow::flush() const { gdk_display_flush(gtk_widget_get_display(window_)); }

void GtkFormWindow::waitUntilClosedImpl() {
  if (window_ == nullptr) return;
  const GMainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
  closing_ = loop.get();
  g_main_loop_run(loop.get());
  closing_ = nullptr;
}

// A fixed single border with a caption and a close box: the window manager
// offers moving and closing only, no minimize, maximize or resize.
void GtkFormWindow::onRealize(GtkWidget* window, gpointer /*self*/) {
  GdkWindow* const frame = gtk_widget_get_window(window);
  gdk_window_set_functions(frame, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
  gdk_window_set_decorations(
      frame, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));
}

void GtkFormWindow::onDestroy(GtkWidget* /*window*/, gpointer self) {
  auto* const form = static_cast<GtkFormWindow*>(self);
  form->window_ = nullptr;
  if (form->closing_ != nullptr) g_main_loop_quit(form->closing_);
}

void boundTextResolution(GdkScreen* screen) {
  const double resolution = gdk_screen_get_resolution(screen);
  const int usable = usableDpi(resolution);
  if (resolution > 0 && usable != std::lround(resolution)) {
    gdk_screen_set_resolution(screen, usable);
  }
}

void GtkFormWindow::onResolutionChanged(GdkScreen* screen, GParamSpec* /*property*/,
                                        gpointer self) {
  boundTextResolution(screen);  // comes back here if it changes it
  auto* const form = static_cast<GtkFormWindow*>(self);
  if (form->isOpen() && textDpi(screen) != form->dpi_) form->layOut(textDpi(screen));
}

void GtkFormWindow::onClicked(GtkButton* button, gpointer self) {
  const auto id =
      static_cast<ControlId>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), kControlId)));
  static_cast<GtkFormWindow*>(self)->form().click(id);
}

// The title picture fills the control, each axis scaled on its own, drawn
// pixel for pixel at the screen's scale from the frame that covers it.
gboolean GtkFormWindow::onDraw(GtkWidget* picture, cairo_t* cairo, gpointer self) {
  const int scale = gtk_widget_get_scale_factor(picture);
  GdkPixbuf* const title = static_cast<GtkFormWindow*>(self)->pictures_.title.at(
      gtk_widget_get_allocated_width(picture) * scale,
      gtk_widget_get_allocated_height(picture) * scale);
  if (title == nullptr) return FALSE;
  cairo_scale(cairo, 1.0 / scale, 1.0 / scale);
  gdk_cairo_set_source_pixbuf(cairo, title, 0, 0);
  cairo_paint(cairo);
  return TRUE;
}

}  // namespace velunara
