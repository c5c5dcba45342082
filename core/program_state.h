#pragma once
// The program-wide state and the rule that places files in the install folder.

#include <string>
#include <string_view>

namespace velunara {

// Set once by the start-up sequence, then only read.
struct ProgramState {
  std::string installFolder;  // the install folder, as the platform gives it
  std::string gameVersion;    // the game's version, or "???" when unknown
};

// Files at fixed places under the install folder, written without a leading
// separator. Case and "\" separators stay exactly as written.
inline constexpr std::string_view kVersionFile = "nowVersion.txt";
inline constexpr std::string_view kGameExecutable = "Game_VN1\\RPG_RT.exe";
inline constexpr std::string_view kManualStartPage = "Manual\\index.html";

// Joins `name` to `installFolder`. Only the folder's last character decides: a "\"
// there is not doubled; anything else, "/" and "" included, gets one "\"
// before the name.
std::string installFolderPath(std::string_view installFolder, std::string_view name);

}  // namespace velunara
