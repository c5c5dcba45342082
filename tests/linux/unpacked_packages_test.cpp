// The real launcher started from the release packages as they unpack (the
// package test leaves them unpacked): from the tarball's folder and from the
// .deb's install folder it finds the game's files beside itself, says the
// game's version and shows the game's manual.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop_user.h"
#include "form_layout.h"
#include "launcher_process.h"
#include "on_screen_texts.h"
#include "test_system.h"

namespace velunara {
namespace {

namespace fs = std::filesystem;
using test_support::LauncherProcess;
using test_support::Shown;

// The version file's first line, as a simple one states the version.
std::string firstLine(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

TEST(UnpackedPackages, LauncherFindsTheGameBesideItself) {
  const fs::path unpacked = VELUNARA_PACKAGE_SCRATCH;
  struct Case {
    const char* package;
    fs::path folder;
  };
  const Case cases[] = {
      {"tarball", unpacked / "tarball-root" / VELUNARA_TARBALL_FOLDER},
      {".deb", unpacked / "deb-root" / "usr" / VELUNARA_INSTALL_FOLDER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    ASSERT_TRUE(fs::exists(c.folder / "velunara")) << c.folder;
    const std::string version = firstLine(c.folder / "nowVersion.txt");
    ASSERT_FALSE(version.empty());
    const test_support::TempFolder elsewhere{"作業 フォルダ"};
    LauncherProcess launcher(c.folder, elsewhere.path(), elsewhere.path() / "probe.txt",
                             test_support::manualRunEnvironment());
    const Shown window = launcher.waitShown(texts::kGameName);
    EXPECT_EQ(launcher.readAbout(window), test_support::reportedText(texts::aboutText(version)));
    launcher.openAndCloseManual(window, c.folder);
    test_support::click(window, ControlId::Quit);
    EXPECT_EQ(launcher.waitForExit(), EXIT_SUCCESS);
  }
}

}  // namespace
}  // namespace velunara
