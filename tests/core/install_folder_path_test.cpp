#include <gtest/gtest.h>

#include "launcher.h"
#include "program_state.h"
#include "recording_platform.h"

namespace velunara {
namespace {

struct JoinCase {
  std::string installFolder;
  std::string_view name;
  std::string expected;
};

void PrintTo(const JoinCase& c, std::ostream* out) {
  *out << '[' << c.installFolder << "] + " << c.name;
}

class InstallFolderPath : public ::testing::TestWithParam<JoinCase> {};

TEST_P(InstallFolderPath, JoinsByTheFoldersLastCharacterOnly) {
  const JoinCase& c = GetParam();
  EXPECT_EQ(installFolderPath(c.installFolder, c.name), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallFolderPath,
    ::testing::Values(JoinCase{"C:\\", kVersionFile, "C:\\nowVersion.txt"},
                      JoinCase{"D:\\Games\\Launcher", kGameExecutable,
                               "D:\\Games\\Launcher\\Game_VN1\\RPG_RT.exe"},
                      // A forward slash is an ordinary character, not a separator.
                      JoinCase{"D:\\Games/", kManualStartPage, "D:\\Games/\\Manual\\index.html"},
                      JoinCase{"", kVersionFile, "\\nowVersion.txt"},
                      // Its Shift_JIS form ends in the byte 0x5C; the UTF-8 text must not.
                      JoinCase{"C:\\ゲーム\\表", kVersionFile, "C:\\ゲーム\\表\\nowVersion.txt"},
                      JoinCase{"\\\\server\\share\\", kGameExecutable,
                               "\\\\server\\share\\Game_VN1\\RPG_RT.exe"},
                      JoinCase{"/home/player/Velunara", kManualStartPage,
                               "/home/player/Velunara\\Manual\\index.html"}));

TEST(InstallFolderPathOfLauncher, ReadsTheInstallFolderAfreshOnEveryCall) {
  test_support::RecordingPlatform platform;
  Launcher launcher(platform);
  EXPECT_EQ(launcher.installFolderPath(kVersionFile), "\\nowVersion.txt");  // before start-up

  platform.folder = "E:\\";
  launcher.startUp();
  EXPECT_EQ(launcher.installFolderPath(kVersionFile), "E:\\nowVersion.txt");
}

}  // namespace
}  // namespace velunara
