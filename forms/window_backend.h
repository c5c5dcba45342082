#pragma once
// What a window backend is: the contract every target's toolkit meets, and
// the window rules written once above it. A backend derives its platform
// from WindowBackendFor (its services and its window type) and its windows
// from BackendWindow, and writes their *Impl hooks and nothing of the
// rules: WindowBackend's public calls keep them.
//
// What a backend's windows and controls must do, beyond the hooks:
// - Lay out from the form's layout only: twips turned into pixels at the
//   screen's resolution (twipsToPixels at usableDpi of it, form_layout.h),
//   again when that resolution changes; a fixed single border with a caption
//   and a close box, no minimize, maximize or resize; the game's icon on a
//   form whose layout hasIcon.
// - Take the focus in the layout's tab order (controlsInTabOrder), the first
//   control in it focused when the window shows; Tab, Enter and Space as
//   the toolkit's dialogs have them; a push button's click goes to
//   Form::click with its ControlId.
// - Give screen readers a control's accessibleName where it has one.
// - Browsers (Browser below): each browser control its own, made when its
//   window is made and registered with addBrowser; every location it would
//   show or open a window for asked of Form::beforeNavigate first, a new
//   window's page shown in place; nothing ever downloaded; the page's work
//   (scripts, timers, its engine's processes) ended when its window closes.
//   The start page is a plain path in the system's own form: the core has
//   already written the system's separator for `\` (folderSeparator).
// - Message boxes (showMessageBoxImpl): the text as WindowBackend gives it,
//   its lines separated by CR LF; the style's icon (Stop: the stop or error
//   icon, Information: the information icon) and one OK button.
// - Hiding (BackendWindow::hideImpl, where the target's starts are
//   watched): off the screen, and back where it was.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "form_layout.h"
#include "platform_services.h"

namespace velunara {

class Form;

// The embedded HTML browser.
class Browser {
 public:
  Browser() = default;
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;
  virtual ~Browser() = default;

  // Shows the page at `location`, here a plain file-system path in the
  // system's own form; the backend turns it into whatever its engine needs.
  // Where that page cannot be shown (no such file, no regular file, or
  // refused), the browser shows `instead`, an HTML page, in its place.
  virtual void navigate(const std::string& location, const std::string& instead) = 0;

  // Why the control could not be made (its engine is missing, say), or ""
  // when it works.
  [[nodiscard]] virtual std::string whyUnavailable() const { return {}; }
};

// A place a browser control is about to go to, in its own window or a new
// one, as its form is asked about it (Form::beforeNavigate).
struct Navigation {
  std::string location;  // as the engine reports it: a URI, or a plain path
  bool byPlayer;         // the player's click or key, not the page's own doing
};

// How a backend's browser asks its form about a navigation: the form's
// beforeNavigate for that control.
using NavigationCheck = std::function<bool(const Navigation& navigation)>;

// The controls of a window that a form's load handler may use.
class FormControls {
 public:
  FormControls() = default;
  FormControls(const FormControls&) = delete;
  FormControls& operator=(const FormControls&) = delete;
  virtual ~FormControls() = default;

  // The browser control `id`; the form's layout must hold it.
  virtual Browser& browser(ControlId id) = 0;
};

// The window operations of the platform services.
class WindowServices {
 public:
  WindowServices() = default;
  WindowServices(const WindowServices&) = delete;
  WindowServices& operator=(const WindowServices&) = delete;
  virtual ~WindowServices() = default;

  // Creates the form's window afresh, runs its load handler, shows it while
  // every other window takes no input, and returns once it is closed, its
  // window and controls destroyed.
  virtual void showModal(Form& form) = 0;

  // Creates the program's main window, runs its load handler, shows it and
  // returns the program's exit status once it is closed.
  virtual int run(Form& mainForm) = 0;
};

// How a window is shown.
enum class WindowRole {
  Main,   // the program's first window, as the system asks it to show
  Modal,  // over the main window, which takes no input meanwhile
};

// One form's window as a backend makes it: the form's controls, built when
// the window is, nothing shown until WindowBackend shows it. Its hooks are
// WindowBackend's to call, in the order its rules say.
class BackendWindow : public FormControls {
 public:
  explicit BackendWindow(Form& form) : form_(form) {}

  Browser& browser(ControlId id) final;
  [[nodiscard]] Form& form() const { return form_; }

 protected:
  // Registers the browser control `id`, which lives as long as the window
  // or until destroyBrowsers.
  template <typename Engine>
  Engine& addBrowser(ControlId id, std::unique_ptr<Engine> browser) {
    Engine& added = *browser;
    browsers_.emplace_back(id, std::move(browser));
    return added;
  }
  // For toolkits whose browsers must go while their window still exists.
  void destroyBrowsers() { browsers_.clear(); }

 private:
  friend class WindowBackend;

  // --- What each backend's window does ---------------------------------
  // Shows the window, the focus on the first control in tab order.
  virtual void showImpl(WindowRole role) = 0;
  // Runs the toolkit's loop until the window is closed and destroyed.
  virtual void waitUntilClosedImpl() = 0;
  // Open and on the screen, so a message box can stand over it.
  [[nodiscard]] virtual bool isShowingImpl() const = 0;
  // Makes the window modal: above the owner it was opened with (if any),
  // which takes no input until the window closes.
  virtual void makeModalImpl() = 0;
  // Takes the window off the screen, and puts it back where it was. Asked
  // of the main window only where the system watches a start (Linux's
  // Wine), so a backend on a target that never does need not.
  virtual void hideImpl() {}
  virtual void showAgainImpl() {}
  // Notes the control with the focus, for toolkits that take it away from
  // a window a modal window or message box disables.
  virtual void rememberFocusImpl() {}
  // Once a modal window over this one has gone: where the toolkit does not
  // give this one the activation back by itself, takes it.
  virtual void activateAfterModalImpl() {}

  Form& form_;
  std::vector<std::pair<ControlId, std::unique_ptr<Browser>>> browsers_;
};

// The window rules, written once for every backend: the main window's run,
// one modal window at a time over it, the message box's owner and text,
// and the windows hidden while a start is watched.
class WindowBackend : public WindowServices {
 public:
  void showModal(Form& form) final;
  int run(Form& mainForm) final;

  // A message box over the window the player is in: the modal window while
  // it shows, else the main window once it shows; before that, on its own.
  // Its text as messageBoxText makes it fit any screen.
  void showMessageOverWindows(const std::string& text, MessageStyle style,
                              const std::string& title);

  // While a start is watched before it is known to have worked, the
  // launcher's window leaves the screen, so the player sees it go at once;
  // it comes back should the start fail.
  void hideWindowsWhileStarting();
  void showWindowsAgain();

 private:
  template <typename Window>
  friend class WindowBackendFor;
  // Only WindowBackendFor derives from here, so every window these rules
  // hold is of its backend's type.
  WindowBackend() = default;

  // WindowBackendFor's, which hands them to the backend typed.
  virtual std::unique_ptr<BackendWindow> openBackendWindow(Form& form, BackendWindow* owner) = 0;
  virtual void showBackendMessageBox(const std::string& text, MessageStyle style,
                                     const std::string& title, BackendWindow* owner) = 0;

  BackendWindow* main_ = nullptr;   // while run() shows it
  BackendWindow* modal_ = nullptr;  // while showModal shows it
};

// The window rules over a backend whose windows are `Window`s: the backend
// sees its own windows, typed, in its hooks and accessors.
template <typename Window>
class WindowBackendFor : public WindowBackend {
 public:
  // The main window while run() shows it, else nullptr.
  [[nodiscard]] Window* mainWindow() const { return typed(main_); }
  // The window showModal shows, while it shows.
  [[nodiscard]] Window* modalWindow() const { return typed(modal_); }

 protected:
  // --- What each backend does ------------------------------------------
  // Builds the form's window, its controls and their browsers; `owner`, if
  // any, is the window a modal one will stand over.
  virtual std::unique_ptr<Window> openWindowImpl(Form& form, Window* owner) = 0;
  // A modal message box over `owner` (none: on its own), returning when the
  // player dismisses it. `text` is as it is to show.
  virtual void showMessageBoxImpl(const std::string& text, MessageStyle style,
                                  const std::string& title, Window* owner) = 0;

 private:
  std::unique_ptr<BackendWindow> openBackendWindow(Form& form, BackendWindow* owner) final {
    return openWindowImpl(form, typed(owner));
  }
  void showBackendMessageBox(const std::string& text, MessageStyle style, const std::string& title,
                             BackendWindow* owner) final {
    showMessageBoxImpl(text, style, title, typed(owner));
  }
  // Every window the rules hold came from openWindowImpl: the one place
  // its type is taken back.
  static Window* typed(BackendWindow* window) { return static_cast<Window*>(window); }
};

// A target's platform services whose message boxes are the window rules'
// (showMessageOverWindows), over a backend whose windows are `Window`s.
template <typename Services, typename Window>
class PlatformWithWindows : public Services, public WindowBackendFor<Window> {
 public:
  using Services::Services;

  void showMessage(const std::string& text, MessageStyle style, const std::string& title) override {
    this->showMessageOverWindows(text, style, title);
  }
};

}  // namespace velunara
