// The window rules every backend shares, against a backend double that logs
// each hook it is asked for: the order of the hooks is what a real toolkit
// would see.

#include "window_backend.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms.h"
#include "message_text.h"

namespace velunara {
namespace {

using Log = std::vector<std::string>;

// A form of the given layout whose load says `loads`, and which runs
// `whileShown` once its window shows (the player's doing).
class ScriptedForm final : public Form {
 public:
  explicit ScriptedForm(const FormLayout& layout) : layout_(layout) {}
  [[nodiscard]] const FormLayout& layout() const override { return layout_; }
  bool load(FormControls& /*controls*/) override { return loads; }

  bool loads = true;
  std::function<void()> whileShown;

 private:
  const FormLayout& layout_;
};

class LoggedWindow final : public BackendWindow {
 public:
  LoggedWindow(ScriptedForm& form, const LoggedWindow* owner, Log& log)
      : BackendWindow(form),
        scriptedForm_(form),
        name_(form.layout().name),
        owner_(owner),
        log_(log) {
    log_.push_back("open " + name_);
  }
  LoggedWindow(const LoggedWindow&) = delete;
  LoggedWindow& operator=(const LoggedWindow&) = delete;
  ~LoggedWindow() override { log_.push_back("destroy " + name_); }

  static std::string nameOf(const LoggedWindow* window) {
    return window != nullptr ? window->name_ : "nothing";
  }

 private:
  void showImpl(WindowRole role) override {
    log_.push_back("show " + name_ + (role == WindowRole::Main ? " main" : " modal"));
    showing_ = true;
  }
  void waitUntilClosedImpl() override {
    if (scriptedForm_.whileShown) scriptedForm_.whileShown();
    showing_ = false;
  }
  [[nodiscard]] bool isShowingImpl() const override { return showing_; }
  void makeModalImpl() override { log_.push_back("modal " + name_ + " over " + nameOf(owner_)); }
  void hideImpl() override {
    log_.push_back("hide " + name_);
    showing_ = false;
  }
  void showAgainImpl() override {
    log_.push_back("show again " + name_);
    showing_ = true;
  }
  void rememberFocusImpl() override { log_.push_back("remember focus " + name_); }
  void activateAfterModalImpl() override { log_.push_back("activate " + name_); }

  ScriptedForm& scriptedForm_;
  std::string name_;
  const LoggedWindow* owner_;
  Log& log_;
  bool showing_ = false;
};

// Opens the windows of ScriptedForms only.
class LoggedBackend final : public WindowBackendFor<LoggedWindow> {
 public:
  Log log;
  std::vector<std::string> shownTexts;

 protected:
  std::unique_ptr<LoggedWindow> openWindowImpl(Form& form, LoggedWindow* owner) override {
    return std::make_unique<LoggedWindow>(static_cast<ScriptedForm&>(form), owner, log);
  }
  void showMessageBoxImpl(const std::string& text, MessageStyle /*style*/, const std::string& title,
                          LoggedWindow* owner) override {
    log.push_back("message " + title + " over " + LoggedWindow::nameOf(owner));
    shownTexts.push_back(text);
  }
};

class WindowBackendTest : public ::testing::Test {
 protected:
  LoggedBackend backend;
  ScriptedForm mainForm{launcherLayout()};
  ScriptedForm modalForm{manualLayout()};
};

// One modal window at a time over the main window, however often it is
// asked for meanwhile; the main window gets the activation back after.
TEST_F(WindowBackendTest, ShowsOneModalWindowAtATimeOverTheMainWindow) {
  mainForm.whileShown = [&] { backend.showModal(modalForm); };
  modalForm.whileShown = [&] { backend.showModal(modalForm); };
  EXPECT_EQ(backend.run(mainForm), EXIT_SUCCESS);
  EXPECT_EQ(backend.log,
            (Log{"open frmLaun", "show frmLaun main", "remember focus frmLaun", "open frmManual",
                 "modal frmManual over frmLaun", "show frmManual modal", "destroy frmManual",
                 "activate frmLaun", "destroy frmLaun"}));
  EXPECT_EQ(backend.modalWindow(), nullptr);
}

// A form whose load refuses never shows, and leaves nothing behind.
TEST_F(WindowBackendTest, WindowWhoseFormWillNotLoadNeverShows) {
  modalForm.loads = false;
  mainForm.whileShown = [&] {
    backend.showModal(modalForm);
    backend.showModal(modalForm);  // not held up by the first
  };
  backend.run(mainForm);
  EXPECT_EQ(backend.log, (Log{"open frmLaun", "show frmLaun main", "remember focus frmLaun",
                              "open frmManual", "destroy frmManual", "remember focus frmLaun",
                              "open frmManual", "destroy frmManual", "destroy frmLaun"}));

  backend.log.clear();
  mainForm.loads = false;
  backend.run(mainForm);
  EXPECT_EQ(backend.log, (Log{"open frmLaun", "destroy frmLaun"}));
}

// A message box stands over the window the player is in, which notes its
// focus first; its text is always what fits on the screen.
TEST_F(WindowBackendTest, MessageBoxStandsOverTheWindowThePlayerIsIn) {
  const std::string longLine(2000, 'x');
  backend.showMessageOverWindows(longLine, MessageStyle::Stop, "before");
  mainForm.whileShown = [&] {
    backend.showMessageOverWindows("a", MessageStyle::Information, "main");
    backend.showModal(modalForm);
    backend.hideWindowsWhileStarting();
    backend.showMessageOverWindows("b", MessageStyle::Stop, "hidden");
  };
  modalForm.whileShown = [&] { backend.showMessageOverWindows("c", MessageStyle::Stop, "modal"); };
  backend.run(mainForm);
  backend.showMessageOverWindows("d", MessageStyle::Stop, "after");

  Log messages;
  for (const std::string& line : backend.log) {
    if (line.starts_with("message") || line.starts_with("remember")) messages.push_back(line);
  }
  EXPECT_EQ(messages, (Log{"message before over nothing", "remember focus frmLaun",
                           "message main over frmLaun", "remember focus frmLaun",
                           "remember focus frmManual", "message modal over frmManual",
                           "message hidden over nothing", "message after over nothing"}));
  ASSERT_EQ(backend.shownTexts.size(), 5U);
  EXPECT_EQ(backend.shownTexts[0], messageBoxText(longLine));
  EXPECT_NE(backend.shownTexts[0], longLine);
}

// During a watched start only the main window leaves the screen, and comes
// back; with no main window there is nothing to hide.
TEST_F(WindowBackendTest, WatchedStartHidesTheMainWindowAndShowsItAgain) {
  backend.hideWindowsWhileStarting();
  backend.showWindowsAgain();
  mainForm.whileShown = [&] {
    backend.hideWindowsWhileStarting();
    backend.showWindowsAgain();
  };
  backend.run(mainForm);
  EXPECT_EQ(backend.log, (Log{"open frmLaun", "show frmLaun main", "hide frmLaun",
                              "show again frmLaun", "destroy frmLaun"}));
}

}  // namespace
}  // namespace velunara
