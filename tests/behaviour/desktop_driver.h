#pragma once
// The launcher's windows as the behaviour suite (window_behaviour_test.cpp)
// sees and drives them, whatever the toolkit: windows found by their
// titles, the launcher's controls by their ids, input real. Each toolkit
// implements it once, in its own folder (gtk_desktop_driver.cpp,
// win32_desktop_driver.cpp); the toolkit's classes stay there.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "form_layout.h"
#include "forms.h"
#include "platform_services.h"
#include "recording_platform.h"
#include "test_system.h"

namespace velunara::test_support {

enum class Key { Tab, Enter, Space };

class DesktopDriver {
 public:
  DesktopDriver() = default;
  DesktopDriver(const DesktopDriver&) = delete;
  DesktopDriver& operator=(const DesktopDriver&) = delete;
  virtual ~DesktopDriver() = default;

  // The toolkit's real services, with the install folder and the processes
  // in the test's hands (test_platform.h), and what they were asked.
  [[nodiscard]] PlatformServices& services() const { return *services_; }
  [[nodiscard]] WindowServices& windows() const { return *windows_; }
  [[nodiscard]] CallRecord& record() const { return *record_; }

  // --- Windows, by title -----------------------------------------------------
  [[nodiscard]] virtual bool shows(std::string_view title) const = 0;
  virtual void close(std::string_view title) = 0;  // its close box
  // The title of the window that owns the window `title` (Win32's owner,
  // GTK's transient-for parent), or "" for none.
  [[nodiscard]] virtual std::string ownerOf(std::string_view title) const = 0;
  // The window keeps the rest of the program's windows from input while it
  // shows.
  [[nodiscard]] virtual bool isModal(std::string_view title) const = 0;
  // The window takes the player's input now (no modal window above it).
  [[nodiscard]] virtual bool takesInput(std::string_view title) const = 0;
  // With no window manager, windows open in the screen's corner, one over
  // the other: moves the window's left edge to `left`.
  virtual void moveTo(std::string_view title, int left) = 0;
  [[nodiscard]] virtual int leftOf(std::string_view title) const = 0;
  // Size, frame, icon and controls of the window against its layout at the
  // standard resolution, as test expectations.
  virtual void expectFollowsLayout(std::string_view title, const FormLayout& layout) = 0;

  // --- Input ------------------------------------------------------------------
  virtual void bringToFront(std::string_view title) = 0;  // so keys reach it
  virtual void press(Key key) = 0;
  virtual void click(ControlId control) = 0;  // the launcher's, with the mouse
  // The control of window `title` that has the keyboard focus.
  [[nodiscard]] virtual std::optional<ControlId> focus(std::string_view title) const = 0;
  // What screen readers call the launcher's control.
  [[nodiscard]] virtual std::string accessibleName(ControlId control) const = 0;

  // --- Message boxes ----------------------------------------------------------
  [[nodiscard]] virtual std::string messageText(std::string_view title) const = 0;
  [[nodiscard]] virtual std::optional<MessageStyle> messageStyle(std::string_view title) const = 0;
  [[nodiscard]] virtual std::vector<std::string> messageButtons(std::string_view title) const = 0;
  virtual void dismiss(std::string_view title) = 0;  // its one button, as the player presses it
  // The parts of the window, frame and buttons, that do not lie on its
  // monitor, described.
  [[nodiscard]] virtual std::vector<std::string> offScreen(std::string_view title) const = 0;
  // How this toolkit's boxes break lines, and their one button's label.
  [[nodiscard]] virtual std::string_view lineBreak() const = 0;
  [[nodiscard]] virtual std::string_view okButton() const = 0;

  // --- The manual's page ----------------------------------------------------
  // Why pages never show with this toolkit here, or "" when they do.
  [[nodiscard]] virtual std::string whyNoPages() const = 0;
  // The manual has gone to `page` of the install folder's manual (and, where
  // pages show, finished loading it, with `pageTitle` if one is given).
  [[nodiscard]] virtual bool showsPage(std::string_view page,
                                       std::string_view pageTitle = {}) const = 0;
  // The manual says, in a page of its own, that it cannot show its start
  // page (where pages show; else it has asked for the empty page to say
  // it in).
  [[nodiscard]] virtual bool saysStartPageNotShown() const = 0;
  // A script of the page's own clicks the link with this id.
  virtual void clickLinkByScript(std::string_view linkId) = 0;
  // The start page's link to `location` (a web address, or a page of the
  // manual's folder by its name), which fills the whole page and opens in
  // the manual's window or in a new one, followed by the player (a click in
  // the page) or by the page's own script as the page loaded (where pages
  // show, it has been already).
  virtual void followLink(std::string_view location, bool newWindow, bool byPlayer) = 0;
  // Notes the shown manual's browser, to ask later whether it is gone.
  virtual void noteBrowser() = 0;
  [[nodiscard]] virtual bool notedBrowserGone() const = 0;

 protected:
  // The toolkit's TestPlatform, which the driver holds, answering with
  // `install` as the launcher's folder.
  template <typename Platform>
  void drive(Platform& platform, const TempFolder& install) {
    platform.folder = install.utf8();
    services_ = &platform;
    windows_ = &platform;
    record_ = &platform;
  }

 private:
  PlatformServices* services_ = nullptr;
  WindowServices* windows_ = nullptr;
  CallRecord* record_ = nullptr;
};

// The toolkit's driver, its services answering with `install` as the
// launcher's folder.
std::unique_ptr<DesktopDriver> makeDesktopDriver(const TempFolder& install);

}  // namespace velunara::test_support
