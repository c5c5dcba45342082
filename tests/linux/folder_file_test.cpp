// Which files a manual page may have opened for it: regular files beneath
// the install folder, reached without a link below it (but the manual's
// own folder), and nothing that could make the launcher wait.

#include "linux/folder_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "test_system.h"

namespace velunara {
namespace {

namespace fs = std::filesystem;

// The install folder: a manual with a page, a picture in a subfolder, and
// everything a page could be pointed at instead.
class FolderFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install.write("nowVersion.txt", "1.05");
    install.write("Manual/index.html", "<title>目次</title>");
    install.write("Manual/pictures/castle.png", "PNG");
    outside.write("secret.txt", "秘密");
    outside.write("manual/index.html", "<title>外の目次</title>");
    const fs::path manual = install.path() / "Manual";
    fs::create_symlink(outside.path() / "secret.txt", manual / "secret.txt");
    fs::create_symlink("index.html", manual / "alias.html");
    fs::create_directory_symlink(outside.path(), manual / "outside");
    fs::create_directory_symlink("pictures", manual / "alias");
    fs::create_symlink("/dev/zero", manual / "zero.png");
    ASSERT_EQ(::mkfifo((manual / "fifo.png").c_str(), 0600), 0);
  }

  // Opens `relative` beneath the install folder, with `Manual` as the one
  // folder that may be a link; the error, 0 when it opened.
  int openedError(const std::string& relative) const {
    const FolderFile file =
        openBeneath(install.path().native(), "Manual", (install.path() / relative).native());
    EXPECT_EQ(file.file.valid(), file.error == 0) << relative;
    return file.error;
  }

  test_support::TempFolder install{"ベルナラ インストール"};
  test_support::TempFolder outside{"外のフォルダ"};
};

TEST_F(FolderFileTest, OpensRegularFilesBeneathTheFolderOnly) {
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {"Manual/index.html", 0},
      {"Manual/pictures/castle.png", 0},
      {"nowVersion.txt", 0},
      {"Manual/missing.html", ENOENT},
      {"Missing/index.html", ENOENT},
      // A link is never followed below the manual's folder, wherever it
      // leads: out of the folder, or back into it.
      {"Manual/secret.txt", ELOOP},
      {"Manual/alias.html", ELOOP},
      {"Manual/outside/secret.txt", ENOTDIR},
      {"Manual/alias/castle.png", ENOTDIR},
      // Devices, FIFOs and folders are no pages; the FIFO is not waited on.
      {"Manual/zero.png", ELOOP},
      {"Manual/fifo.png", EINVAL},
      {"Manual/pictures", EINVAL},
      {"Manual/./index.html", EACCES},
      {"Manual/../../secret.txt", EACCES},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(openedError(c.path), c.error) << c.path << ": " << std::strerror(openedError(c.path));
  }
  const std::string folder = install.path().native();
  EXPECT_EQ(openBeneath(folder, "Manual", (outside.path() / "secret.txt").native()).error, EACCES);
  EXPECT_EQ(openBeneath(folder, "Manual", folder + "2/Manual/index.html").error, EACCES);
  EXPECT_EQ(openBeneath(folder, "Manual", folder).error, EACCES);
  // The folder given with its separator, or as the root, holds the same.
  EXPECT_EQ(openBeneath(folder + "/", "Manual", folder + "/Manual/index.html").error, 0);
  EXPECT_EQ(openBeneath("/", "Manual", folder + "/Manual/index.html").error, 0);
}

// What is opened is what was asked for, with its size.
TEST_F(FolderFileTest, GivesTheFileAndItsSize) {
  const FolderFile file = openBeneath(install.path().native(), "Manual",
                                      (install.path() / "Manual/pictures/castle.png").native());
  ASSERT_TRUE(file.file.valid());
  EXPECT_EQ(file.size, 3);
  char bytes[4] = {};
  EXPECT_EQ(::read(file.file.get(), bytes, sizeof bytes), 3);
  EXPECT_STREQ(bytes, "PNG");
}

// The manual's folder may be a link, to a folder outside the install folder
// (a packager's) or inside it, and counts as inside either way; no other
// folder may, nor a link further down.
TEST_F(FolderFileTest, ManualsOwnFolderMayBeALink) {
  const fs::path manual = install.path() / "Manual";
  for (const fs::path& target : {outside.path() / "manual", install.path() / "Docs"}) {
    fs::remove_all(manual);
    fs::create_directories(install.path() / "Docs");
    install.write("Docs/index.html", "<title>目次</title>");
    fs::create_directory_symlink(target, manual);
    EXPECT_EQ(openedError("Manual/index.html"), 0) << target;
  }
  fs::create_directory_symlink(outside.path() / "manual", install.path() / "Other");
  EXPECT_EQ(openedError("Other/index.html"), ENOTDIR);
  EXPECT_EQ(
      openBeneath(install.path().native(), "", (install.path() / "Manual/index.html").native())
          .error,
      ENOTDIR);
}

}  // namespace
}  // namespace velunara
