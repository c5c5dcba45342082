// The real launcher writes nothing: every folder it could write to is
// snapshotted before and after a session (path, type, size, time of the
// last change and content), and the two must match. It also runs from an
// install folder on a read-only mount.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>

#include "desktop_user.h"
#include "folder_snapshot.h"
#include "form_layout.h"
#include "launcher_process.h"
#include "on_screen_texts.h"
#include "process_table.h"
#include "test_system.h"

namespace velunara {
namespace {

namespace fs = std::filesystem;
using test_support::click;
using test_support::focus;
using test_support::FolderSnapshot;
using test_support::LauncherProcess;
using test_support::press;
using test_support::Shown;
using test_support::TempFolder;

// Mesa, the OpenGL driver, keeps the shaders it compiles in its own cache,
// in this folder of XDG_CACHE_HOME, in every program that draws through it.
// WebKit draws the manual's page through OpenGL, in the launcher and in its
// web process, whatever hardware-acceleration policy it is given; the game
// most likely draws through it too. The cache is the driver's, shared by
// all of them, not the launcher's data. Only environment variables (the
// driver's, or one that turns off WebKit's GPU renderer) would keep it
// from being written, and every program the launcher starts would
// inherit them.
constexpr const char* kDriverShaderCache = "mesa_shader_cache";

// GStreamer, the media library, keeps the list of its plug-ins in this
// folder of XDG_CACHE_HOME, shared by every program that plays media
// through it (WebKit, Wine, most likely the game). WebKit asks it whether
// it could play a file the manual links to before refusing the file, which
// writes the list where there is none yet.
constexpr const char* kMediaPluginRegistry = "gstreamer-1.0";

// WebKit's sandbox registers each web process it starts with the desktop's
// portals, as flatpak registers its sandboxes: a small file naming the
// process, in this folder of XDG_RUNTIME_DIR, the session's own memory-backed
// folder that goes at logout (of XDG_CACHE_HOME where there is none). Portals
// look there to tell who calls them; the entries are the sandbox's, and go
// with the launcher: only the folder may stay, empty.
constexpr const char* kSandboxRegister = ".flatpak";

// Whether a process still runs with `variable` in its environment: the
// launcher's WebKit helpers outlive it by a moment.
bool processRunsWith(const std::string& variable) {
  return std::ranges::any_of(test_support::processes(), [&](const test_support::Process& process) {
    const std::vector<std::string> environment = test_support::environmentOf(process.pid);
    return std::ranges::find(environment, variable) != environment.end();
  });
}

class WritesNothing : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
    test_support::installLauncher(install.path());
    install.write("nowVersion.txt", "1.05");
    fs::create_directories(install.path() / "Manual");
    for (const char* page : {"index.html", "controls.html", "style.css"}) {
      fs::copy_file(fs::path(VELUNARA_DEMO_MANUAL) / page, install.path() / "Manual" / page);
    }
    fs::create_directories(install.path() / "Game_VN1");
    fs::copy_file(test_support::standInProgram(), install.path() / "Game_VN1" / "RPG_RT.exe");
  }

  // Runs the launcher through `session` with every folder it could write to
  // fresh, and expects each folder as it was. Without `runtimeFolder`, no
  // XDG_RUNTIME_DIR is set, as on desktops without a session manager.
  void expectWritesNothing(bool opensManual, const std::function<void(LauncherProcess&)>& session,
                           bool runtimeFolder = true) {
    struct Folder {
      std::string name;
      const TempFolder& folder;
      bool variable;                // named by the environment variable `name`
      std::vector<fs::path> letBe;  // written by others, see above
    };
    const Folder folders[] = {{"install folder", install, false, {}},
                              {"working folder", cwd, false, {}},
                              {"HOME", home, true, {}},
                              {"XDG_CONFIG_HOME", config, true, {}},
                              {"XDG_CACHE_HOME",
                               cache,
                               true,
                               {kDriverShaderCache, kMediaPluginRegistry, kSandboxRegister}},
                              {"XDG_DATA_HOME", data, true, {}},
                              {"XDG_STATE_HOME", state, true, {}},
                              {"XDG_RUNTIME_DIR", runtime, true, {kSandboxRegister}},
                              {"TMPDIR", tmp, true, {}}};
    fs::remove(records.path() / "probe.txt");  // a run before this one's windows
    std::vector<FolderSnapshot> before;
    std::vector<std::string> environment = sessionEnvironment(opensManual);
    for (const Folder& folder : folders) {
      before.emplace_back(folder.name, folder.folder.path());
      if (!folder.variable) continue;
      environment.push_back(!runtimeFolder && folder.name == "XDG_RUNTIME_DIR"
                                ? folder.name
                                : folder.name + "=" + folder.folder.path().string());
    }
    {
      LauncherProcess launcher(install.path(), cwd.path(), records.path() / "probe.txt",
                               environment);
      session(launcher);
      EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
    }
    EXPECT_TRUE(test_support::waitFor([&] {
      return !processRunsWith("HOME=" + home.path().string());
    })) << "the launcher's helper processes end with it";
    std::vector<std::string> written;
    for (std::size_t at = 0; at < before.size(); ++at) {
      std::ranges::copy(before[at].changes(folders[at].letBe), std::back_inserter(written));
      // Nothing piles up in the sandbox's register, run after run.
      std::error_code error;
      for (const auto& left :
           fs::directory_iterator(folders[at].folder.path() / kSandboxRegister, error)) {
        written.push_back(folders[at].name + ": left " + left.path().filename().string());
      }
    }
    EXPECT_EQ(written, std::vector<std::string>{});
  }

  [[nodiscard]] fs::path gameRecord() const { return records.path() / "game.txt"; }

  // What every launcher run here adds to its environment: where the stand-in
  // game keeps its record, and what a run that opens the manual needs.
  [[nodiscard]] std::vector<std::string> sessionEnvironment(bool opensManual) const {
    std::vector<std::string> environment{"VELUNARA_STAND_IN_RECORD=" + gameRecord().string()};
    if (opensManual)
      std::ranges::copy(test_support::manualRunEnvironment(), std::back_inserter(environment));
    return environment;
  }

  TempFolder install{"ベルナラ インストール"};
  TempFolder cwd{"作業 フォルダ"};
  TempFolder home{"home"};
  TempFolder config{"config"};
  TempFolder cache{"cache"};
  TempFolder data{"data"};
  TempFolder state{"state"};
  TempFolder runtime{"runtime"};
  TempFolder tmp{"tmp"};
  // The probe's and the stand-in game's records: written by the tests'
  // helpers, not by the launcher, so kept apart from what is watched.
  TempFolder records{"records"};
};

TEST_F(WritesNothing, ThroughAboutTheManualAndQuit) {
  expectWritesNothing(true, [&](LauncherProcess& launcher) {
    const Shown window = launcher.waitShown(texts::kGameName);
    click(window, ControlId::About);
    focus(launcher.waitShown(texts::kAboutTitle));
    press("Return");
    launcher.waitHidden(texts::kAboutTitle);
    launcher.openAndCloseManual(window, install.path());
    click(window, ControlId::Quit);
  });
}

// Without a session's runtime folder (no XDG_RUNTIME_DIR, as on desktops
// without a session manager), what WebKit's sandbox would keep there for
// each web process must not pile up in the cache folder, run after run.
TEST_F(WritesNothing, ThroughTheManualWithoutARuntimeFolder) {
  for (int run = 0; run < 2; ++run) {
    expectWritesNothing(
        true,
        [&](LauncherProcess& launcher) {
          const Shown window = launcher.waitShown(texts::kGameName);
          launcher.openAndCloseManual(window, install.path());
          click(window, ControlId::Quit);
        },
        false);
  }
}

// Links in the manual to files the engine cannot show are not downloaded:
// the player clicks one, then a link to another page, and nothing is
// written anywhere.
TEST_F(WritesNothing, ThroughADownloadLinkInTheManual) {
  install.write("Manual/index.html",
                "<!doctype html><meta charset=utf-8><title>ダウンロード</title>"
                "<style>html, body { margin: 0; height: 100%; } a { display: block; width: 100%;"
                " height: 50%; }</style><a href=data.zip>データ</a><a href=next.html>次へ</a>");
  install.write("Manual/next.html", "<!doctype html><meta charset=utf-8><title>次</title>");
  install.write("Manual/data.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  expectWritesNothing(true, [&](LauncherProcess& launcher) {
    const Shown window = launcher.waitShown(texts::kGameName);
    click(window, ControlId::Manual);
    const Shown manual = launcher.waitShown(texts::kManualCaption);
    launcher.waitLoaded(test_support::pageUri(install.path() / "Manual" / "index.html"));
    click(manual, ControlId::ManualBrowser, 0.5, 0.25);
    // WebKit takes clicks in order: once the next page shows, the first
    // click has been dealt with.
    click(manual, ControlId::ManualBrowser, 0.5, 0.75);
    launcher.waitLoaded(test_support::pageUri(install.path() / "Manual" / "next.html"));
    test_support::pressCloseBox(manual);
    launcher.waitHidden(texts::kManualCaption);
    click(window, ControlId::Quit);
  });
}

TEST_F(WritesNothing, ThroughStartingTheGame) {
  expectWritesNothing(false, [&](LauncherProcess& launcher) {
    focus(launcher.waitShown(texts::kGameName));
    press("Return");
  });
  EXPECT_EQ(test_support::readRecord(gameRecord()).count("program"), 1U) << "the game started";
}

// Makes `folder` read-only for the calling process and the ones it starts:
// a private mount namespace, so nothing leaks to the rest of the system,
// with a read-only bind mount of the folder on itself. 0 or the errno of
// the step that failed. Only system calls: it runs between fork and exec.
int mountReadOnly(const char* folder) {
  if (::unshare(CLONE_NEWNS) != 0) return errno;
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
  if (::mount(folder, folder, nullptr, MS_BIND | MS_REC, nullptr) != 0) return errno;
  if (::mount(nullptr, folder, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    return errno;
  }
  return 0;
}

// Whether this system lets the tests mount: tried in a child, which then
// checks that the folder refuses a new file. 0 or an errno.
int canMountReadOnly(const fs::path& folder) {
  const std::string path = folder.string();
  const std::string probe = (folder / "probe").string();
  const pid_t child = ::fork();
  if (child == 0) {
    int error = mountReadOnly(path.c_str());
    if (error == 0) {
      const int file = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0600);
      error = file < 0 && errno == EROFS ? 0 : EINVAL;
    }
    ::_exit(error);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : EINTR;
}

TEST_F(WritesNothing, RunsFromAReadOnlyInstallFolder) {
  if (const int error = canMountReadOnly(install.path()); error != 0) {
    GTEST_SKIP() << "cannot mount the install folder read-only here (" << std::strerror(error)
                 << "); it needs root or CAP_SYS_ADMIN";
  }
  const std::string folder = install.path().string();
  LauncherProcess launcher(install.path(), cwd.path(), records.path() / "probe.txt",
                           sessionEnvironment(true),
                           [folder] { return mountReadOnly(folder.c_str()) == 0; });
  const Shown window = launcher.waitShown(texts::kGameName);
  EXPECT_EQ(window.focus, "cmdRun");
  EXPECT_EQ(launcher.readAbout(window), test_support::reportedText(texts::aboutText("1.05")));
  launcher.openAndCloseManual(window, install.path());
  click(window, ControlId::StartGame);
  EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
  // The stand-in makes its record before it writes to it: wait for the last line.
  ASSERT_TRUE(test_support::waitFor(
      [&] { return test_support::readRecord(gameRecord()).count("arguments") > 0; }));
  EXPECT_EQ(test_support::readRecord(gameRecord()).find("program")->second,
            test_support::utf8Of(install.path() / "Game_VN1" / "RPG_RT.exe"));
}

}  // namespace
}  // namespace velunara
