#pragma once
// What the GTK window tests share: the launcher's forms on the real GTK
// platform in this process, with the install folder and the processes kept
// in the test's hands, and the conditions their user scripts wait for.

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "desktop_user.h"
#include "form_layout.h"
#include "forms.h"
#include "linux/gtk_platform.h"
#include "on_screen_texts.h"
#include "test_platform.h"
#include "test_system.h"

namespace velunara::test_support {

inline constexpr std::string_view kLauncher = texts::kGameName;
inline constexpr std::string_view kManual = texts::kManualCaption;

class GtkFormsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform.folder = install.utf8(); }

  GtkWidget* launcherControl(std::string_view name) {
    return findWidget(shownWindow(kLauncher), name);
  }
  std::string focusName(std::string_view window) {
    GtkWidget* const focus = gtk_window_get_focus(shownWindow(window));
    return focus != nullptr ? gtk_widget_get_name(focus) : "";
  }

  TempFolder install{"ベルナラ インストール"};
  TestPlatform<GtkPlatform> platform;
  Launcher launcher{platform};
  ManualForm manualForm{launcher};
  LauncherForm launcherForm{launcher, platform, manualForm};
};

inline auto shown(std::string_view title) {
  return [title] { return shownWindow(title) != nullptr; };
}
inline auto gone(std::string_view title) {
  return [title] { return shownWindow(title) == nullptr; };
}

inline WebKitWebView* manualView() {
  return WEBKIT_WEB_VIEW(findWidget(shownWindow(kManual), "webManual"));
}

// The manual has finished loading `uri`, and shows `title` if one is given.
inline auto showsUri(std::string uri, std::string_view title = {}) {
  return [uri = std::move(uri), title = std::string(title)] {
    WebKitWebView* const view = shownWindow(kManual) ? manualView() : nullptr;
    if (view == nullptr || webkit_web_view_is_loading(view)) return false;
    const char* const shownUri = webkit_web_view_get_uri(view);
    const char* const shownTitle = webkit_web_view_get_title(view);
    // WebKit reports the load finished a moment before it sets the title.
    return shownUri != nullptr && shownUri == uri &&
           (title.empty() || (shownTitle != nullptr && shownTitle == title));
  };
}

// The address of a page in the manual's folder.
inline std::string manualPageUri(const TempFolder& install, std::string_view page) {
  return pageUri(install.path() / "Manual" / std::string(page));
}

// The manual has finished loading `page` from its folder, title and all.
inline auto showsPage(const TempFolder& install, std::string_view page,
                      std::string_view title = {}) {
  return showsUri(manualPageUri(install, page), title);
}

// The window's client area, in pixels.
int clientWidth(GtkWindow* window);
int clientHeight(GtkWindow* window);
// Where the widget is in its window's client area.
PixelRect placeOf(GtkWidget* widget);

// Size, border, icon and controls of a window against its layout at `dpi`,
// as test expectations (in gtk_desktop_driver.cpp).
void expectMatchesLayout(GtkWindow* window, const FormLayout& layout, int dpi = kStandardDpi);

// The picture control as drawn, a new reference.
GdkPixbuf* drawnPicture(GtkWidget* picture);
// How far, on average per colour channel, the picture control as drawn is
// from the title picture scaled to the control's size, each axis on its own.
double differenceFromTitle(GtkWidget* picture, GdkPixbuf* title);

}  // namespace velunara::test_support
