#pragma once
// What the launcher needs of the operating system and the window toolkit.
// The core reaches the system only through this interface; each target
// implements it (platform/), and the tests drive the core with a recording
// double.

#include <cstdint>
#include <optional>
#include <string>

namespace velunara {

// Icon and buttons of a message box; each backend gives its toolkit's own.
enum class MessageStyle {
  Stop,         // stop (error) icon, OK button
  Information,  // information icon, OK button
};

// How a started program's first window shows, where the system lets the
// starter say; each target maps it to its own value.
enum class ShowState {
  MinimizedActive,  // minimized, and active: the game's own window takes over
};

// What startProcess gives back: the new process's identifier, or the
// system's reason when the program could not be started.
struct ProcessStart {
  std::optional<std::uint32_t> processId;  // empty when the start failed
  std::string failure;                     // the system's reason, in its own words
  bool declined = false;  // the player refused it (an elevation prompt): nothing to report
};

// What openWithDesktop gives back: whether the desktop took the location,
// or its reason when it did not.
struct DesktopHandover {
  bool handedOver;
  std::string failure;  // in the system's own words
};

// All texts are UTF-8. Paths are in the system's own form, with its own
// separator between folders (folderSeparator); on Linux a path is bytes,
// which need not be UTF-8.
class PlatformServices {
 public:
  PlatformServices() = default;
  PlatformServices(const PlatformServices&) = delete;
  PlatformServices& operator=(const PlatformServices&) = delete;
  virtual ~PlatformServices() = default;

  // Full path of the folder holding the running executable. It ends in a
  // separator only at the root. "" when the system cannot tell.
  virtual std::string executableFolder() = 0;

  // What the system writes between folders: "\" on Windows, "/" elsewhere.
  [[nodiscard]] virtual char folderSeparator() const = 0;

  // Whether a plain file is at exactly `path`. Folders, hidden files and
  // system files are not plain files.
  virtual bool isPlainFile(const std::string& path) = 0;

  // The first item of the text file at `path` (see version_file.h), or
  // nothing when the file cannot be opened or read, or is empty. The file is
  // closed again before this returns.
  virtual std::optional<std::string> readFirstItem(const std::string& path) = 0;

  // A modal message box with one OK button; `text` holds lines separated by
  // CR LF. Returns when the user dismisses it.
  virtual void showMessage(const std::string& text, MessageStyle style,
                           const std::string& title) = 0;

  // `path` as a message shows it to the player: valid text however the
  // system stores its names.
  virtual std::string displayPath(const std::string& path) = 0;

  // Starts the program at `path` as a new process with no arguments, in the
  // launcher's working directory and environment, and does not wait for it
  // to end. It returns once the program is under way, or has failed.
  virtual ProcessStart startProcess(const std::string& path, ShowState show) = 0;

  // Hands `location` to the desktop's default handler for it (the player's
  // own browser or mail program) and does not wait. Only what
  // isDesktopLocation (manual_links.h) accepts is ever handed over, so no
  // location can start a program; anything else is refused.
  virtual DesktopHandover openWithDesktop(const std::string& location) = 0;

  // Ends the program at once. The real services never return from it.
  virtual void endProgram() = 0;
};

}  // namespace velunara
