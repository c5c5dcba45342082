// The behaviour suite's driver on GTK 3: the real GTK platform in this
// process, windows found among GTK's toplevels, input through the X server.
// Also the layout checks the GTK window tests share.

#include <gtest/gtest.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <array>
#include <chrono>
#include <set>
#include <utility>

#include "desktop_driver.h"
#include "gtk_forms_fixture.h"
#include "message_dialog.h"
#include "pixels.h"

namespace velunara::test_support {

namespace {

// The client area within the window's surface: on X11 the whole surface;
// on Wayland the window's child, below the title bar and inside the shadow
// GTK draws around it there.
GtkAllocation clientArea(GtkWindow* window) {
  GtkAllocation client{0, 0, gdk_window_get_width(gtk_widget_get_window(GTK_WIDGET(window))),
                       gdk_window_get_height(gtk_widget_get_window(GTK_WIDGET(window)))};
  if (onWayland()) gtk_widget_get_allocation(gtk_bin_get_child(GTK_BIN(window)), &client);
  return client;
}

}  // namespace

int clientWidth(GtkWindow* window) { return clientArea(window).width; }
int clientHeight(GtkWindow* window) { return clientArea(window).height; }

PixelRect placeOf(GtkWidget* widget) {
  GtkAllocation place{};
  gtk_widget_get_allocation(widget, &place);
  return {place.x, place.y, place.width, place.height};
}

void expectMatchesLayout(GtkWindow* window, const FormLayout& layout, int dpi) {
  constexpr long kMoveAndClose = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;
  EXPECT_EQ(gtk_window_get_title(window), layout.caption);
  EXPECT_FALSE(gtk_window_get_resizable(window));
  if (onWayland()) {
    // No window manager reads the hints there: the title bar GTK draws
    // offers what the window does.
    EXPECT_EQ(titleButtons(window), std::vector<std::string>{"close"});
  } else {
    EXPECT_EQ(offeredFunctions(window), kMoveAndClose) << "no minimize, maximize or resize";
  }
  EXPECT_EQ(clientWidth(window), twipsToPixels(layout.clientWidth, dpi));
  EXPECT_EQ(clientHeight(window), twipsToPixels(layout.clientHeight, dpi));
  GdkPixbuf* const icon = gtk_window_get_icon(window);
  if (layout.hasIcon) {
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 64);
    EXPECT_EQ(gdk_pixbuf_get_height(icon), 64);
  } else {
    EXPECT_EQ(icon, nullptr);
  }
  EXPECT_EQ(gtk_window_get_default_widget(window), nullptr) << "no default button";
  for (const ControlLayout& control : layout.controls) {
    GtkWidget* const widget = findWidget(window, control.name);
    ASSERT_NE(widget, nullptr) << control.name;
    EXPECT_EQ(placeOf(widget), toPixels(control.rect, dpi)) << control.name;
    if (control.kind == ControlKind::PushButton) {
      EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(widget)), control.caption);
      // The whole caption shows: none of it is cut off.
      GtkWidget* const label = gtk_bin_get_child(GTK_BIN(widget));
      int natural = 0;
      gtk_widget_get_preferred_width(label, nullptr, &natural);
      EXPECT_GE(gtk_widget_get_allocated_width(label), natural) << control.name;
    }
    EXPECT_EQ(control.kind == ControlKind::Browser, WEBKIT_IS_WEB_VIEW(widget)) << control.name;
  }
}

GdkPixbuf* drawnPicture(GtkWidget* picture) {
  const int width = gtk_widget_get_allocated_width(picture);
  const int height = gtk_widget_get_allocated_height(picture);
  cairo_surface_t* const surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* const cairo = cairo_create(surface);
  gtk_widget_draw(picture, cairo);
  cairo_destroy(cairo);
  GdkPixbuf* const drawn = gdk_pixbuf_get_from_surface(surface, 0, 0, width, height);
  cairo_surface_destroy(surface);
  return drawn;
}

double differenceFromTitle(GtkWidget* picture, GdkPixbuf* title) {
  GdkPixbuf* const drawn = drawnPicture(picture);
  const int width = gdk_pixbuf_get_width(drawn);
  const int height = gdk_pixbuf_get_height(drawn);
  GdkPixbuf* const expected = gdk_pixbuf_scale_simple(title, width, height, GDK_INTERP_BILINEAR);
  const double difference = meanChannelDifference(drawn, expected, 3);
  g_object_unref(drawn);
  g_object_unref(expected);
  return difference;
}

namespace {

// The control of a form's layouts by its designer's name.
std::optional<ControlId> controlNamed(std::string_view name) {
  for (const FormLayout* layout : {&launcherLayout(), &manualLayout()}) {
    for (const ControlLayout& control : layout->controls) {
      if (control.name == name) return control.id;
    }
  }
  return std::nullopt;
}

std::string_view nameOf(ControlId id) {
  for (const ControlLayout& control : launcherLayout().controls) {
    if (control.id == id) return control.name;
  }
  return {};
}

class GtkDesktopDriver final : public DesktopDriver {
 public:
  explicit GtkDesktopDriver(const TempFolder& install) : install_(install) {
    drive(platform_, install);
  }

  // On Wayland GTK maps a window without waiting for the compositor: it
  // shows once weston shows it too, settled where two looks a moment apart
  // find it at the same place. Once gone, weston has let it go too, and
  // given the keyboard to the window under it.
  [[nodiscard]] bool shows(std::string_view title) const override {
    GtkWindow* const shown = shownWindow(title);
    if (!onWayland()) return shown != nullptr;
    if (shown == nullptr) {
      if (shownBefore_.erase(std::string(title)) != 0) gdk_display_sync(gdk_display_get_default());
      return false;
    }
    auto* look = static_cast<Look*>(g_object_get_data(G_OBJECT(shown), kLook));
    if (look == nullptr) {
      look = new Look;
      g_object_set_data_full(G_OBJECT(shown), kLook, look,
                             [](gpointer data) { delete static_cast<Look*>(data); });
    }
    // Looks far enough apart to leave the main loop time to draw: the script
    // polls at a higher priority than GTK's drawing, and each look waits
    // for weston.
    const auto now = std::chrono::steady_clock::now();
    if (look->settled || now - look->when < std::chrono::milliseconds(100)) return look->settled;
    look->when = now;
    const auto place = surfacePlace(::getpid(), title);
    look->settled = place && place == look->place;
    look->place = place;
    if (look->settled) shownBefore_.emplace(title);
    return look->settled;
  }
  void close(std::string_view title) override { pressCloseBox(window(title)); }
  [[nodiscard]] std::string ownerOf(std::string_view title) const override {
    GtkWindow* const parent = gtk_window_get_transient_for(window(title));
    const char* const caption = parent != nullptr ? gtk_window_get_title(parent) : nullptr;
    return caption != nullptr ? caption : "";
  }
  [[nodiscard]] bool isModal(std::string_view title) const override {
    return gtk_window_get_modal(window(title)) != FALSE;
  }
  // A modal window holds GTK's grab; only the window that holds it, if any,
  // takes input.
  [[nodiscard]] bool takesInput(std::string_view title) const override {
    GtkWidget* const grab = gtk_grab_get_current();
    return grab == nullptr || gtk_widget_get_toplevel(grab) == GTK_WIDGET(window(title));
  }
  void moveTo(std::string_view title, int left) override {
    if (onWayland()) {
      dragTo(window(title), left);
    } else {
      gtk_window_move(window(title), left, 0);
    }
  }
  [[nodiscard]] int leftOf(std::string_view title) const override {
    GtkWindow* const shown = window(title);
    return surfaceOnScreen(shown).first + clientArea(shown).x;
  }
  void expectFollowsLayout(std::string_view title, const FormLayout& layout) override {
    GtkWindow* const shown = window(title);
    expectMatchesLayout(shown, layout);
    GtkWidget* const picture = findWidget(shown, "Image1");
    if (picture == nullptr) return;
    ASSERT_TRUE(platform_.pictures().title.frame(320));
    EXPECT_LT(differenceFromTitle(picture, platform_.pictures().title.frame(320)), 4.0)
        << "the title picture fills its control";
    EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(picture)), ATK_ROLE_IMAGE);
  }

  void bringToFront(std::string_view title) override { focusWindow(window(title)); }
  void press(Key key) override {
    static constexpr std::array<const char*, 3> kKeys{"Tab", "Return", "space"};  // xdotool's names
    pressKey(kKeys.at(static_cast<std::size_t>(key)));
  }
  void click(ControlId control) override {
    clickOn(findWidget(window(kLauncher), nameOf(control)));
  }
  [[nodiscard]] std::optional<ControlId> focus(std::string_view title) const override {
    GtkWidget* const focus = gtk_window_get_focus(window(title));
    return focus != nullptr ? controlNamed(gtk_widget_get_name(focus)) : std::nullopt;
  }
  // What AT-SPI gives screen readers.
  [[nodiscard]] std::string accessibleName(ControlId control) const override {
    AtkObject* const object =
        gtk_widget_get_accessible(findWidget(window(kLauncher), nameOf(control)));
    const char* const name = atk_object_get_name(object);
    return name != nullptr ? name : "";
  }

  [[nodiscard]] std::string messageText(std::string_view title) const override {
    return test_support::messageText(window(title));
  }
  [[nodiscard]] std::optional<MessageStyle> messageStyle(std::string_view title) const override {
    const std::string icon = messageIcon(window(title));
    if (icon == "dialog-error") return MessageStyle::Stop;
    if (icon == "dialog-information") return MessageStyle::Information;
    return std::nullopt;
  }
  [[nodiscard]] std::vector<std::string> messageButtons(std::string_view title) const override {
    return buttonLabels(window(title));
  }
  void dismiss(std::string_view title) override { test_support::dismiss(window(title)); }
  [[nodiscard]] std::vector<std::string> offScreen(std::string_view title) const override;
  [[nodiscard]] std::string_view lineBreak() const override { return "\n"; }
  [[nodiscard]] std::string_view okButton() const override { return "_OK"; }

  [[nodiscard]] std::string whyNoPages() const override { return {}; }
  [[nodiscard]] bool showsPage(std::string_view page, std::string_view pageTitle) const override {
    return test_support::showsPage(install_, page, pageTitle)();
  }
  // At the start page's address, as a page that cannot be loaded keeps it.
  [[nodiscard]] bool saysStartPageNotShown() const override {
    return test_support::showsPage(install_, "index.html", texts::kManualCaption)();
  }
  void clickLinkByScript(std::string_view linkId) override {
    const std::string script = "document.getElementById('" + std::string(linkId) + "').click()";
    webkit_web_view_evaluate_javascript(manualView(), script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }
  // The link fills the page: a click at its centre lands on it.
  void followLink(std::string_view /*location*/, bool /*newWindow*/, bool byPlayer) override {
    if (byPlayer) clickOn(GTK_WIDGET(manualView()));
  }
  // Closing destroys the window and its browser, not only hides them: the
  // weak pointer is cleared.
  void noteBrowser() override {
    if (notedView_ != nullptr) {
      g_object_remove_weak_pointer(G_OBJECT(notedView_), reinterpret_cast<gpointer*>(&notedView_));
    }
    notedView_ = manualView();
    g_object_add_weak_pointer(G_OBJECT(notedView_), reinterpret_cast<gpointer*>(&notedView_));
  }
  [[nodiscard]] bool notedBrowserGone() const override { return notedView_ == nullptr; }

  GtkDesktopDriver(const GtkDesktopDriver&) = delete;
  GtkDesktopDriver& operator=(const GtkDesktopDriver&) = delete;
  ~GtkDesktopDriver() override {
    if (notedView_ != nullptr) {
      g_object_remove_weak_pointer(G_OBJECT(notedView_), reinterpret_cast<gpointer*>(&notedView_));
    }
  }

 private:
  static GtkWindow* window(std::string_view title) {
    GtkWindow* const shown = shownWindow(title);
    EXPECT_NE(shown, nullptr) << "no window " << title << " shows";
    return shown;
  }

  // Moves the window with the compositor's own gesture, a drag with the
  // Super key held, which involves no client: the program cannot place a
  // window itself there, and GTK's title-bar drag would need this process's
  // main loop to run in the midst of the drag.
  static void dragTo(GtkWindow* window, int left) {
    const auto [x, y] = surfaceOnScreen(window);
    const GtkAllocation client = clientArea(window);
    const int fromX = x + client.x + 1;
    const int fromY = y + client.y + 1;
    const int toX = fromX + left - (x + client.x);
    xdotool({"mousemove",
             std::to_string(fromX),
             std::to_string(fromY),
             "keydown",
             "super",
             "mousedown",
             "1",
             "mousemove",
             std::to_string(fromX + 10),
             std::to_string(fromY),
             "sleep",
             "0.1",
             "mousemove",
             std::to_string(toX),
             std::to_string(fromY),
             "sleep",
             "0.1",
             "mouseup",
             "1",
             "keyup",
             "super"});
  }

  const TempFolder& install_;
  TestPlatform<GtkPlatform> platform_;
  WebKitWebView* notedView_ = nullptr;
  // Where weston showed a window at the last look, until it has settled,
  // kept with the window.
  struct Look {
    std::optional<std::pair<int, int>> place;
    bool settled = false;
    std::chrono::steady_clock::time_point when;
  };
  static constexpr const char* kLook = "velunara-test-look";
  // The titles of the windows seen settled on screen.
  mutable std::set<std::string, std::less<>> shownBefore_;
};

bool inside(const GdkRectangle& part, const GdkRectangle& whole) {
  return part.x >= whole.x && part.y >= whole.y && part.x + part.width <= whole.x + whole.width &&
         part.y + part.height <= whole.y + whole.height;
}

std::string describe(const GdkRectangle& rect) {
  return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) +
         "x" + std::to_string(rect.height);
}

std::vector<std::string> GtkDesktopDriver::offScreen(std::string_view title) const {
  GtkWindow* const box = window(title);
  GdkWindow* const frame = gtk_widget_get_window(GTK_WIDGET(box));
  GdkRectangle screen{};
  gdk_monitor_get_geometry(
      gdk_display_get_monitor_at_window(gtk_widget_get_display(GTK_WIDGET(box)), frame), &screen);
  std::vector<std::string> outside;
  if (onWayland()) {
    // Where the box goes is weston's choice there, which no client can ask
    // for: the box's client area fits on its monitor, and its buttons lie
    // within it.
    const GdkRectangle client = clientArea(box);
    if (client.width > screen.width || client.height > screen.height) {
      outside.push_back("the window of " + describe(client));
    }
    for (GtkButton* button : shownButtons(box)) {
      GdkRectangle place{};
      gtk_widget_get_allocation(GTK_WIDGET(button), &place);
      gtk_widget_translate_coordinates(GTK_WIDGET(button), GTK_WIDGET(box), 0, 0, &place.x,
                                       &place.y);
      if (!inside(place, client)) outside.push_back("its button at " + describe(place));
    }
    return outside;
  }
  GdkRectangle extents{};
  gdk_window_get_frame_extents(frame, &extents);
  if (!inside(extents, screen)) outside.push_back("the window at " + describe(extents));
  for (GtkButton* button : shownButtons(box)) {
    GdkRectangle place{};
    gtk_widget_get_allocation(GTK_WIDGET(button), &place);
    gtk_widget_translate_coordinates(GTK_WIDGET(button), GTK_WIDGET(box), 0, 0, &place.x, &place.y);
    int left = 0;
    int top = 0;
    gdk_window_get_origin(frame, &left, &top);
    place.x += left;
    place.y += top;
    if (!inside(place, screen)) outside.push_back("its button at " + describe(place));
  }
  return outside;
}

}  // namespace

std::unique_ptr<DesktopDriver> makeDesktopDriver(const TempFolder& install) {
  return std::make_unique<GtkDesktopDriver>(install);
}

}  // namespace velunara::test_support
