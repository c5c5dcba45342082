#include <gtest/gtest.h>

#include "launcher.h"
#include "program_state.h"
#include "recording_platform.h"

namespace velunara {
namespace {

struct JoinCase {
  std::string installFolder;
  std::string_view name;
  char separator;
  std::string expected;
};

// Bytes past ASCII as hex, since a Linux folder's name need not be UTF-8.
void PrintTo(const JoinCase& c, std::ostream* out) {
  *out << '[';
  for (const char byte : c.installFolder) {
    if (static_cast<unsigned char>(byte) < 0x80) {
      *out << byte;
    } else {
      *out << "\\x" << std::hex << (static_cast<unsigned>(byte) & 0xFFU) << std::dec;
    }
  }
  *out << "] + " << c.name << " joined by '" << c.separator << "'";
}

class InstallFolderPath : public ::testing::TestWithParam<JoinCase> {};

TEST_P(InstallFolderPath, JoinsByTheFoldersLastCharacterOnly) {
  const JoinCase& c = GetParam();
  EXPECT_EQ(installFolderPath(c.installFolder, c.name, c.separator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallFolderPath,
    ::testing::Values(
        JoinCase{"C:\\", kVersionFile, '\\', "C:\\nowVersion.txt"},
        JoinCase{"D:\\Games\\Launcher", kGameExecutable, '\\',
                 "D:\\Games\\Launcher\\Game_VN1\\RPG_RT.exe"},
        // A forward slash is an ordinary character, not a separator.
        JoinCase{"D:\\Games/", kManualStartPage, '\\', "D:\\Games/\\Manual\\index.html"},
        JoinCase{"", kVersionFile, '\\', "\\nowVersion.txt"},
        // Its Shift_JIS form ends in the byte 0x5C; the UTF-8 text must not.
        JoinCase{"C:\\ゲーム\\表", kVersionFile, '\\', "C:\\ゲーム\\表\\nowVersion.txt"},
        JoinCase{"\\\\server\\share\\", kGameExecutable, '\\',
                 "\\\\server\\share\\Game_VN1\\RPG_RT.exe"},
        // On Linux the folder is bytes, kept as they are; only the separators
        // the launcher adds are "/". A "\\" in a name is an ordinary character,
        // and so is the second byte of a Shift_JIS character (表示: 95 5C 8E A6).
        JoinCase{"/home/player/Velunara", kManualStartPage, '/',
                 "/home/player/Velunara/Manual/index.html"},
        JoinCase{"/", kVersionFile, '/', "/nowVersion.txt"},
        JoinCase{"/home/back\\slash", kGameExecutable, '/',
                 "/home/back\\slash/Game_VN1/RPG_RT.exe"},
        JoinCase{"/games/\x95\x5C\x8E\xA6", kVersionFile, '/',
                 "/games/\x95\x5C\x8E\xA6/nowVersion.txt"},
        // 表 alone ends in 0x5C, which is no separator here.
        JoinCase{"/games/\x95\x5C", kManualStartPage, '/', "/games/\x95\x5C/Manual/index.html"}));

TEST(InstallFolderPathOfLauncher, ReadsTheInstallFolderAfreshOnEveryCall) {
  test_support::RecordingPlatform platform;
  Launcher launcher(platform);
  EXPECT_EQ(launcher.installFolderPath(kVersionFile), "\\nowVersion.txt");  // before start-up

  platform.folder = "E:\\";
  launcher.startUp();
  EXPECT_EQ(launcher.installFolderPath(kVersionFile), "E:\\nowVersion.txt");
}

// The launcher joins with the separator its system writes.
TEST(InstallFolderPathOfLauncher, JoinsWithTheSystemsSeparator) {
  test_support::RecordingPlatform platform;
  platform.folder = "/opt/\x95\x5C";
  platform.separator = '/';
  Launcher launcher(platform);
  launcher.startUp();
  EXPECT_EQ(launcher.installFolderPath(kGameExecutable), "/opt/\x95\x5C/Game_VN1/RPG_RT.exe");
}

}  // namespace
}  // namespace velunara
