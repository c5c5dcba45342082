#pragma once
// The launcher window and the manual window: what each does when it loads
// and when a button is clicked. The window backends (window_backend.h)
// build the real windows from the layouts and route their events here;
// everything else the forms do goes through the core's Launcher.

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "form_layout.h"
#include "launcher.h"
#include "window_backend.h"

namespace velunara {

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

class ManualForm final : public Form {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `now` tells the time; tests give a clock of their own.
  explicit ManualForm(Launcher& launcher, Clock now = std::chrono::steady_clock::now)
      : launcher_(launcher), now_(std::move(now)) {}
  [[nodiscard]] const FormLayout& layout() const override { return manualLayout(); }
  // Navigates the manual browser to the manual's start page, with a short
  // page that says so where it cannot be shown; where the browser cannot be
  // made, says so and closes.
  bool load(FormControls& controls) override;
  // Pages of the install folder show here, and the page's own doing
  // (javascript: links, empty frames) is left to it; web and mail
  // addresses the player follows go to the desktop, each once however
  // often the player asks within a second (a double-click, a key held);
  // nothing else goes anywhere (whereLinkGoes).
  bool beforeNavigate(ControlId id, const Navigation& navigation) override;

 private:
  // Hands `location` to the desktop unless it went there just now.
  void handOver(const std::string& location);

  struct HandOver {
    std::string location;
    std::chrono::steady_clock::time_point at;
  };

  Launcher& launcher_;
  Clock now_;
  std::vector<HandOver> recentHandOvers_;  // within the last second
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
