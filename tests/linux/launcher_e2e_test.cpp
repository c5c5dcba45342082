// The real launcher program in a temporary install folder, driven with real
// mouse and keyboard input through X. A GTK module loaded into it (the
// probe, tests/helpers/gtk_probe.cpp) reports each window it shows.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "desktop_user.h"
#include "form_layout.h"
#include "module1.h"
#include "test_system.h"

namespace velunara {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempFolder;
using testing::xdotool;

// One window as the probe saw it appear or go.
using Shown = std::map<std::string, std::string>;

fs::path besideTests(std::string_view name) {
  return testing::runningProgram().parent_path() / name;
}

class LauncherProcess {
 public:
  // Copies the launcher into `install` and starts it there, from the
  // working folder `cwd`.
  LauncherProcess(const TempFolder& install, const fs::path& cwd, const fs::path& probeRecord,
                  const std::vector<std::string>& extraEnvironment = {})
      : record_(probeRecord) {
    const fs::path program = install.path() / "velunara";
    fs::copy_file(besideTests("velunara"), program);
    std::vector<std::string> environment{
        "GTK_MODULES=" + besideTests("libvelunara_gtk_probe.so").string(),
        "VELUNARA_PROBE_RECORD=" + probeRecord.string(), "NO_AT_BRIDGE=1"};
    // The sanitizers' settings too, when the launcher was built with them.
    for (const char* name : {"DISPLAY", "PATH", "HOME", "LANG", "XDG_RUNTIME_DIR", "ASAN_OPTIONS",
                             "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name))
        environment.push_back(std::string(name) + "=" + value);
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    GError* error = nullptr;
    if (!g_spawn_async(cwd.c_str(), argv, envp.data(), G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                       &pid_, &error)) {
      ADD_FAILURE() << "the launcher did not start: " << error->message;
      g_error_free(error);
    }
  }
  LauncherProcess(const LauncherProcess&) = delete;
  LauncherProcess& operator=(const LauncherProcess&) = delete;
  ~LauncherProcess() {
    if (running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Every window shown or hidden so far, in order.
  std::vector<Shown> events() const {
    std::vector<Shown> windows;
    std::ifstream file(record_);
    for (std::string line; std::getline(file, line);) {
      Shown window;
      std::istringstream fields(line);
      for (std::string field; std::getline(fields, field, '\t');) {
        const std::size_t equals = field.find('=');
        window[field.substr(0, equals)] = field.substr(equals + 1);
      }
      windows.push_back(std::move(window));
    }
    return windows;
  }

  // Every window shown so far, in order.
  std::vector<Shown> shown() const {
    std::vector<Shown> windows = events();
    std::erase_if(windows, [](const Shown& window) { return window.at("event") != "shown"; });
    return windows;
  }

  // Waits until the window titled `title` has left the screen.
  void waitHidden(std::string_view title) const {
    for (auto until = std::chrono::steady_clock::now() + 15s;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
      for (const Shown& window : events()) {
        if (window.at("event") == "hidden" && window.at("title") == title) return;
      }
    }
    ADD_FAILURE() << "the window \"" << title << "\" did not go";
  }

  // Waits until the `count`-th window titled `title` has shown.
  Shown waitShown(std::string_view title, int count = 1) const {
    for (auto until = std::chrono::steady_clock::now() + 15s;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
      int seen = 0;
      for (const Shown& window : shown()) {
        if (window.at("title") == title && ++seen == count) return window;
      }
      if (!running()) break;
    }
    ADD_FAILURE() << "no window \"" << title << "\" showed";
    Shown none;
    for (const char* key : {"title", "kind", "xid", "x", "y", "focus", "text", "icon", "buttons"}) {
      none[key] = "0";
    }
    return none;
  }

  // Waits for the program to end; its exit status, or -1 if it did not.
  int waitForExit(std::chrono::milliseconds patience = 15s) {
    for (auto until = std::chrono::steady_clock::now() + patience;
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
      if (!running()) return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }
    return -1;
  }

  // Reaps the launcher once it has ended, keeping its exit status.
  [[nodiscard]] bool running() const {
    if (ended_ || pid_ == 0) return false;
    ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
    return !ended_;
  }

 private:
  fs::path record_;
  GPid pid_ = 0;
  mutable int status_ = 0;
  mutable bool ended_ = false;
};

void focus(const Shown& window) { xdotool({"windowfocus", "--sync", window.at("xid")}); }
void press(std::string_view key) { xdotool({"key", std::string(key)}); }

// Clicks the centre of a launcher control, from the window's place on screen.
void click(const Shown& launcher, ControlId id) {
  for (const ControlLayout& control : frmLaunLayout().controls) {
    if (control.id != id) continue;
    const PixelRect place = toPixels(control.rect, kStandardDpi);
    xdotool({"mousemove", std::to_string(std::stoi(launcher.at("x")) + place.x + place.width / 2),
             std::to_string(std::stoi(launcher.at("y")) + place.y + place.height / 2), "click",
             "1"});
  }
}

class LauncherEndToEnd : public ::testing::Test {
 protected:
  // Japanese with a blank, as many players' folders are named.
  TempFolder install{"ベルナラ インストール"};
  TempFolder elsewhere{"作業 フォルダ"};
  fs::path probeRecord = elsewhere.path() / "probe.txt";
};

TEST_F(LauncherEndToEnd, AboutShowsNameVersionAndCreditThenQuitByKeyboard) {
  install.write("nowVersion.txt", "1.05 ,beta\r\n2.00\r\n");
  LauncherProcess launcher(install, elsewhere.path(), probeRecord);
  const Shown window = launcher.waitShown("Velunara");
  EXPECT_EQ(window.at("focus"), "cmdRun");
  click(window, ControlId::cmdAbout);
  const Shown about = launcher.waitShown("このゲームは");
  EXPECT_EQ(about.at("kind"), "message");
  EXPECT_EQ(about.at("text"),
            "Velunara\\nただいまのバージョンは1.05です\\n制作：Velunara開発チーム");
  EXPECT_EQ(about.at("icon"), "dialog-information");
  EXPECT_EQ(about.at("buttons"), "_OK");
  focus(about);
  press("Return");
  launcher.waitHidden("このゲームは");
  // The clicked button keeps the focus; Tab moves on to Quit.
  focus(window);
  press("Tab");
  press("Return");
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
  EXPECT_EQ(launcher.shown().size(), 2U);
}

TEST_F(LauncherEndToEnd, EnterAtFirstShowStartsTheGameAndTheLauncherEnds) {
  install.write("nowVersion.txt", "1.05");
  fs::create_directories(install.path() / "Game_VN1");
  fs::copy_file(testing::standInProgram(), install.path() / "Game_VN1" / "RPG_RT.exe");
  const fs::path started = elsewhere.path() / "started.txt";
  LauncherProcess launcher(install, elsewhere.path(), probeRecord,
                           {"VELUNARA_STAND_IN_RECORD=" + started.string()});
  focus(launcher.waitShown("Velunara"));
  press("Return");
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
  // The stand-in makes its record before it writes to it: wait for the
  // last line.
  ASSERT_TRUE(
      testing::waitFor([&] { return testing::readRecord(started).count("arguments") > 0; }));
  const testing::Record record = testing::readRecord(started);
  EXPECT_EQ(record.find("program")->second,
            testing::utf8Of(install.path() / "Game_VN1" / "RPG_RT.exe"));
  EXPECT_EQ(record.find("cwd")->second, testing::utf8Of(elsewhere.path()));
  EXPECT_EQ(record.find("arguments")->second, "0");
}

TEST_F(LauncherEndToEnd, MissingVersionFileIsReportedFirstAndTheCloseBoxEnds) {
  LauncherProcess launcher(install, elsewhere.path(), probeRecord);
  const Shown error = launcher.waitShown("ダメっすよ！");
  EXPECT_EQ(error.at("text"), "バージョン指定ファイル(nowVersion.txt)がありません！");
  EXPECT_EQ(error.at("icon"), "dialog-error");
  EXPECT_EQ(launcher.shown().size(), 1U) << "the launcher window is not shown yet";
  focus(error);
  press("Return");
  const Shown window = launcher.waitShown("Velunara");
  EXPECT_EQ(window.at("focus"), "cmdRun");
  testing::pressCloseBox(std::stoul(window.at("xid")));
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
}

TEST_F(LauncherEndToEnd, MissingGameIsReportedAndTheLauncherStays) {
  install.write("nowVersion.txt", "1.05");
  LauncherProcess launcher(install, elsewhere.path(), probeRecord);
  const Shown window = launcher.waitShown("Velunara");
  focus(window);
  press("Return");
  const Shown error = launcher.waitShown("ダメっすよ！");
  const std::string game = appRelativePath(install.utf8(), kGameExecutable);
  EXPECT_EQ(error.at("text").rfind("ゲームを起動できません！\\n" + game + "\\n", 0), 0U)
      << error.at("text");
  focus(error);
  press("Return");
  launcher.waitHidden("ダメっすよ！");
  EXPECT_EQ(launcher.waitForExit(500ms), -1) << "the launcher stays open";
  testing::pressCloseBox(std::stoul(window.at("xid")));
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
}

}  // namespace
}  // namespace velunara
