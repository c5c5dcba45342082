/*
 * Launcher runs the start-up and button commands, sending every effect through platform_ and
 * keeping what it learns in state_. startUp must run first: it sets installFolder, which
 * installFolderPath joins file names onto for the version file and the game. Failures become Stop
 * message boxes under kErrorTitle. The program ends on an unknown install folder, on a started
 * game, or on quit.
 */
#include "launcher.h"

#include "on_screen_texts.h"

namespace velunara {

namespace {

using texts::kAboutTitle;
using texts::kErrorTitle;
using texts::kGameNotStarted;
using texts::kInstallFolderUnknown;
using texts::kLineEnd;
using texts::kManualNotShown;
using texts::kPageNotOpened;
using texts::kVersionFileMissing;
using texts::kVersionFileUnreadable;

// Shown as the version when the version file is missing or unreadable.
constexpr std::string_view kUnknownVersion = "???";

// Joins the parts with no separator, so line breaks are passed in as kLineEnd parts: {"a",
// kLineEnd, "b"} gives "a", a line end, then "b".
std::string concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

}  // namespace

bool Launcher::startUp() {
  state_.installFolder = platform_.executableFolder();
  if (state_.installFolder.empty()) {
    platform_.showMessage(std::string(kInstallFolderUnknown), MessageStyle::Stop,
                          std::string(kErrorTitle));
    platform_.endProgram();
    return false;
  }
  // Only after installFolder is set, since the version file's path is built from it.
  readGameVersion();
  return true;
}

void Launcher::readGameVersion() {
  const std::string path = installFolderPath(kVersionFile);
  // Checked first so that a missing file gets its own message, kVersionFileMissing.
  if (!platform_.isPlainFile(path)) {
    platform_.showMessage(std::string(kVersionFileMissing), MessageStyle::Stop,
                          std::string(kErrorTitle));
    state_.gameVersion = kUnknownVersion;
    return;
  }
  // The file may still vanish, be locked or be empty by now; that is
  // reported like a missing file rather than ending the launcher.
  if (auto item = platform_.readFirstItem(path)) {
    state_.gameVersion = std::move(*item);
  } else {
    platform_.showMessage(std::string(kVersionFileUnreadable), MessageStyle::Stop,
                          std::string(kErrorTitle));
    state_.gameVersion = kUnknownVersion;
  }
}

void Launcher::startGame() {
  const std::string path = installFolderPath(kGameExecutable);
  const ProcessStart started = platform_.startProcess(path, ShowState::MinimizedActive);
  // A zero processId means the game did not start; declined tells a refusal from a failure that
  // comes with `failure` text.
  if (!started.processId) {
    if (started.declined) return;  // the player said no: nothing to report
    // The launcher stays open, so the player can read why and try again.
    platform_.showMessage(
        concat({kGameNotStarted, kLineEnd, platform_.displayPath(path), kLineEnd, started.failure}),
        MessageStyle::Stop, std::string(kErrorTitle));
    return;
  }
  // Reached only when the game got a process id.
  platform_.endProgram();
}

void Launcher::about() {
  platform_.showMessage(texts::aboutText(state_.gameVersion), MessageStyle::Information,
                        std::string(kAboutTitle));
}

void Launcher::quit() { platform_.endProgram(); }

void Launcher::openOutside(const std::string& location) {
  const DesktopHandover handover = platform_.openWithDesktop(location);
  if (!handover.handedOver) {
    // The launcher stays open; the location is shown as given, not through displayPath.
    platform_.showMessage(concat({kPageNotOpened, kLineEnd, location, kLineEnd, handover.failure}),
                          MessageStyle::Stop, std::string(kErrorTitle));
  }
}

void Launcher::reportManualUnavailable(const std::string& reason) {
  platform_.showMessage(concat({kManualNotShown, kLineEnd, reason}), MessageStyle::Stop,
                        std::string(kErrorTitle));
}

std::string Launcher::installFolderPath(std::string_view name) const {
  // Uses the platform's separator, so the path has that platform's folder form.
  return velunara::installFolderPath(state_.installFolder, name, platform_.folderSeparator());
}

}  // namespace velunara
