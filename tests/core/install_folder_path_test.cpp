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

// The launcher joins onto the folder its start-up learnt, with the separator
// its system writes. (Where no folder is known, start-up ends the launcher
// before anything is joined: see the start-up's tests.)
TEST(InstallFolderPathOfLauncher, JoinsOntoTheFolderStartUpLearntWithTheSystemsSeparator) {
  struct Case {
    std::string folder;
    char separator;
    std::string_view name;
    std::string expected;
  };
  const Case cases[] = {
      {"E:\\", '\\', kVersionFile, "E:\\nowVersion.txt"},
      {"/opt/\x95\x5C", '/', kGameExecutable, "/opt/\x95\x5C/Game_VN1/RPG_RT.exe"},
  };
  for (const Case& c : cases) {
    test_support::RecordingPlatform platform;
    platform.folder = c.folder;
    platform.separator = c.separator;
    Launcher launcher(platform);
    ASSERT_TRUE(launcher.startUp());
    EXPECT_EQ(launcher.installFolderPath(c.name), c.expected) << c.expected;
  }
}

}  // namespace
}  // namespace velunara
