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
// separator and with "\" between folders. Case stays exactly as written.
inline constexpr std::string_view kVersionFile = "nowVersion.txt";
inline constexpr std::string_view kGameExecutable = "Game_VN1\\RPG_RT.exe";
inline constexpr std::string_view kManualStartPage = "Manual\\index.html";

// The separator each system writes between folders.
inline constexpr char kWindowsSeparator = '\\';
inline constexpr char kPosixSeparator = '/';

// Joins `name` to `installFolder` with `separator`, the system's own. Only
// the folder's last character decides: a separator there is not doubled;
// anything else, "" included, gets one before the name. The folder is kept
// exactly as it is, whatever its characters (on Linux its bytes may be no
// UTF-8, and hold a "\"); only the separators of `name` become `separator`.
std::string installFolderPath(std::string_view installFolder, std::string_view name,
                              char separator);

}  // namespace velunara
