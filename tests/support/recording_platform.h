#pragma once
// A stand-in for the platform services: answers from what the test sets up
// and records every call in order, so tests can check what the core asked
// of the system and in which order.

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform_services.h"
#include "program_state.h"

namespace velunara::test_support {

// The portable names, as the tests compare and print them.
inline std::string nameOf(MessageStyle style) {
  return style == MessageStyle::Stop ? "Stop" : "Information";
}
inline std::string nameOf(ShowState show) {
  return show == ShowState::MinimizedActive ? "MinimizedActive" : "?";
}

struct Message {
  std::string text;
  MessageStyle style;
  std::string title;
  bool operator==(const Message&) const = default;
  // Readable in a failing test's output.
  friend void PrintTo(const Message& message, std::ostream* out) {
    *out << "{\"" << message.title << "\", " << nameOf(message.style) << ", \"" << message.text
         << "\"}";
  }
};

class RecordingPlatform final : public PlatformServices {
 public:
  // What the system answers.
  std::string folder = "C:\\Games\\Velunara";
  std::set<std::string> plainFiles;                         // paths isPlainFile knows
  std::map<std::string, std::optional<std::string>> items;  // readFirstItem's answers
  ProcessStart startAnswer{1234, {}};
  DesktopHandover desktopAnswer{true, {}};
  char separator = kWindowsSeparator;               // folderSeparator's answer
  std::map<std::string, std::string> displayPaths;  // displayPath's answers; other paths stay

  // What the core did, in order: "executableFolder", "isPlainFile <path>",
  // "readFirstItem <path>", "showMessage", "startProcess <path> <show>",
  // "openWithDesktop <location>", "endProgram".
  std::vector<std::string> calls;
  std::vector<Message> messages;

  std::string executableFolder() override {
    calls.emplace_back("executableFolder");
    return folder;
  }
  bool isPlainFile(const std::string& path) override {
    calls.push_back("isPlainFile " + path);
    return plainFiles.contains(path);
  }
  std::optional<std::string> readFirstItem(const std::string& path) override {
    calls.push_back("readFirstItem " + path);
    const auto item = items.find(path);
    return item == items.end() ? std::nullopt : item->second;
  }
  // A plain answer, not recorded: it asks nothing of the system.
  [[nodiscard]] char folderSeparator() const override { return separator; }
  std::string displayPath(const std::string& path) override {
    const auto known = displayPaths.find(path);
    return known == displayPaths.end() ? path : known->second;
  }
  void showMessage(const std::string& text, MessageStyle style, const std::string& title) override {
    calls.emplace_back("showMessage");
    messages.push_back({text, style, title});
  }
  ProcessStart startProcess(const std::string& path, ShowState show) override {
    calls.push_back("startProcess " + path + " " + nameOf(show));
    return startAnswer;
  }
  DesktopHandover openWithDesktop(const std::string& location) override {
    calls.push_back("openWithDesktop " + location);
    return desktopAnswer;
  }
  void endProgram() override { calls.emplace_back("endProgram"); }
};

}  // namespace velunara::test_support
