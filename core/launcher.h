#pragma once
// The launcher's start-up sequence and the commands behind its buttons,
// independent of any window.

#include <string>
#include <string_view>

#include "platform_services.h"
#include "program_state.h"

namespace velunara {

class Launcher {
 public:
  explicit Launcher(PlatformServices& platform) : platform_(platform) {}

  // Learns the install folder, then reads the game's version. Runs once,
  // before the launcher window first shows. Where the install folder cannot
  // be learnt, says so and ends the launcher (false), rather than look for
  // its files at the root.
  bool startUp();

  // Sets gameVersion from the version file. A missing, unreadable or empty
  // file is reported in a message box and gives "???".
  void readGameVersion();

  // Start game: starts the game minimized and active, then ends the
  // launcher. If the game cannot be started, says why and returns; if the
  // player declined its start, just returns.
  void startGame();

  // About: shows the game's name, its version and the credit line; returns
  // when the box is dismissed.
  void about();

  // Quit: ends the launcher without asking.
  void quit();

  // Hands a web or mail address to the player's own browser or mail
  // program; says why when the desktop would not take it.
  void openOutside(const std::string& location);

  // Says that the manual cannot be shown, and `reason`.
  void reportManualUnavailable(const std::string& reason);

  // `path` as a message shows it to the player (PlatformServices::displayPath).
  [[nodiscard]] std::string displayPath(const std::string& path) const {
    return platform_.displayPath(path);
  }

  // The full path of a file at a fixed place under the install folder.
  [[nodiscard]] std::string installFolderPath(std::string_view name) const;

  [[nodiscard]] const ProgramState& state() const { return state_; }

 private:
  PlatformServices& platform_;
  ProgramState state_;
};

}  // namespace velunara
