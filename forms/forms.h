#pragma once
// The launcher window and the manual window: what each does when it loads
// and when a button is clicked. The window backends build the real windows
// from the layouts and route their events here; everything else the forms
// do goes through the core's Launcher.

#include <functional>
#include <string>

#include "form_layout.h"
#include "launcher.h"

namespace velunara {

// The embedded HTML browser.
class Browser {
 public:
  Browser() = default;
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;
  virtual ~Browser() = default;

  // Shows the page at `location`, here a plain file-system path in the
  // system's own form; the backend turns it into whatever its engine needs.
  virtual void navigate(const std::string& location) = 0;

  // Why the control could not be made (its engine is missing, say), or ""
  // when it works.
  [[nodiscard]] virtual std::string whyUnavailable() const { return {}; }
};

// A place a browser control is about to go to, as its form is asked about
// it (Form::beforeNavigate).
struct Navigation {
  std::string location;  // as the engine reports it: a URI, or a plain path
  bool newWindow;        // asked for a window of its own; shown in this one if allowed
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

class Form {
 public:
  Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  virtual ~Form() = default;

  [[nodiscard]] virtual const FormLayout& layout() const = 0;
  // Runs each time the window is created, before it first shows. False
  // when the window is to close again without showing.
  [[nodiscard]] virtual bool load(FormControls& controls) = 0;
  virtual void click(ControlId /*id*/) {}
  // Whether the browser control `id` may show `navigation.location`: asked
  // for every page it would go to or open a window for, and for every file
  // the backend itself serves to it (then not by the player). A location
  // refused here is never loaded.
  virtual bool beforeNavigate(ControlId /*id*/, const Navigation& /*navigation*/) { return true; }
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

class ManualForm final : public Form {
 public:
  explicit ManualForm(Launcher& launcher) : launcher_(launcher) {}
  [[nodiscard]] const FormLayout& layout() const override { return manualLayout(); }
  // Navigates the manual browser to the manual's start page; where the browser
  // cannot be made, says so and closes.
  bool load(FormControls& controls) override;
  // Pages of the install folder show here; web and mail addresses the
  // player follows go to the desktop; nothing else goes anywhere
  // (whereLinkGoes).
  bool beforeNavigate(ControlId id, const Navigation& navigation) override;

 private:
  Launcher& launcher_;
};

class LauncherForm final : public Form {
 public:
  LauncherForm(Launcher& launcher, WindowServices& windows, ManualForm& manual)
      : launcher_(launcher), windows_(windows), manual_(manual) {}
  [[nodiscard]] const FormLayout& layout() const override { return launcherLayout(); }
  // The start-up sequence.
  bool load(FormControls& controls) override;
  void click(ControlId id) override;

 private:
  Launcher& launcher_;
  WindowServices& windows_;
  ManualForm& manual_;
};

// The whole program on any backend: the core and both forms, with the
// launcher window as the main window. Returns the exit status.
int runLauncher(PlatformServices& platform, WindowServices& windows);

}  // namespace velunara
