#include "linux/gtk_platform.h"

#include <memory>
#include <string_view>

// Generated from art.gresource.xml by the build: the pictures, under
// /org/velunara/launcher/.
extern "C" void velunara_art_register_resource();

namespace velunara {

namespace {

// Where the build puts the pictures (art.gresource.xml, which it writes).
constexpr const char* kIcon = "/org/velunara/launcher/icon.png";

// The pictures' resources are registered once a run, before the first is
// loaded (the title picture's frames load when first drawn).
GObjectPtr<GdkPixbuf> builtInPicture(const char* path) {
  static const bool registered = (velunara_art_register_resource(), true);
  (void)registered;
  GErrorPtr error;
  auto picture = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_resource(path, GErrorOut(error)));
  if (!picture) g_warning("cannot load %s: %s", path, error->message);
  return picture;
}

// GTK splits a label's lines at LF only.
std::string linesForGtk(std::string_view text) {
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.substr(at, 2) == "\r\n") ++at;
    lines += text[at];
  }
  return lines;
}

}  // namespace

GtkPlatform::GtkPlatform() : GtkPlatform(VELUNARA_WEBKIT_LIBRARY) {}

GtkPlatform::GtkPlatform(std::string webKitLibrary)
    : pictures_{{}, builtInPicture(kIcon)},
      browsers_(std::move(webKitLibrary), [this] { return executableFolder(); }) {
  if (GdkScreen* const screen = gdk_screen_get_default()) boundTextResolution(screen);
}

std::unique_ptr<GtkFormWindow> GtkPlatform::openWindowImpl(Form& form, GtkFormWindow* owner) {
  return std::make_unique<GtkFormWindow>(form, owner, pictures_, browsers_);
}

void GtkPlatform::showMessageBoxImpl(const std::string& text, MessageStyle style,
                                     const std::string& title, GtkFormWindow* owner) {
  const bool stop = style == MessageStyle::Stop;
  GtkWindow* const parent = owner != nullptr ? owner->window() : nullptr;
  GtkWidget* const dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, stop ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO,
                             GTK_BUTTONS_OK, "%s", linesForGtk(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // GTK 3 message dialogs no longer show their kind's icon by themselves.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_message_dialog_set_image(
      GTK_MESSAGE_DIALOG(dialog),
      gtk_image_new_from_icon_name(stop ? "dialog-error" : "dialog-information",
                                   GTK_ICON_SIZE_DIALOG));
  G_GNUC_END_IGNORE_DEPRECATIONS
  // Held across the run: the dialog may be destroyed from elsewhere meanwhile.
  const auto held = GObjectPtr<GtkWidget>::adopt(GTK_WIDGET(g_object_ref(dialog)));
  gtk_widget_show_all(dialog);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace velunara
