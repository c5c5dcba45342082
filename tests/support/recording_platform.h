#pragma once
// The one way the tests record what the launcher asks of the platform
// services. `Recording<Services>` notes every call, in order, and the
// message boxes, starts, hand-overs to the desktop and ends among them, and
// then lets `Services` answer: `ScriptedSystem` from what the test sets up
// (the core's and the forms' tests), a toolkit's real window services with
// the processes kept in the test's hands (test_platform.h), or the real
// system services (the platform tests).

#include <map>
#include <optional>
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

// What the services were asked.
struct CallRecord {
  // Every call, in order: "executableFolder", "isPlainFile <path>",
  // "readFirstItem <path>", "showMessage", "startProcess <path> <show>",
  // "openWithDesktop <location>", "endProgram". The plain answers
  // (folderSeparator, displayPath) ask nothing of the system and are left out.
  std::vector<std::string> calls;
  std::vector<Message> messages;     // every message box, in order
  std::vector<std::string> started;  // startProcess's paths
  std::vector<std::string> opened;   // openWithDesktop's locations
  int ended = 0;                     // endProgram calls

  // The message boxes' titles, in order.
  [[nodiscard]] std::vector<std::string> messageTitles() const {
    std::vector<std::string> titles;
    for (const Message& message : messages) titles.push_back(message.title);
    return titles;
  }
};

template <typename Services>
class Recording final : public Services, public CallRecord {
 public:
  using Services::Services;

  std::string executableFolder() override {
    calls.emplace_back("executableFolder");
    return Services::executableFolder();
  }
  bool isPlainFile(const std::string& path) override {
    calls.push_back("isPlainFile " + path);
    return Services::isPlainFile(path);
  }
  std::optional<std::string> readFirstItem(const std::string& path) override {
    calls.push_back("readFirstItem " + path);
    return Services::readFirstItem(path);
  }
  void showMessage(const std::string& text, MessageStyle style, const std::string& title) override {
    calls.emplace_back("showMessage");
    messages.push_back({text, style, title});
    Services::showMessage(text, style, title);
  }
  ProcessStart startProcess(const std::string& path, ShowState show) override {
    calls.push_back("startProcess " + path + " " + nameOf(show));
    started.push_back(path);
    return Services::startProcess(path, show);
  }
  DesktopHandover openWithDesktop(const std::string& location) override {
    calls.push_back("openWithDesktop " + location);
    opened.push_back(location);
    return Services::openWithDesktop(location);
  }
  void endProgram() override {
    calls.emplace_back("endProgram");
    ++ended;
    Services::endProgram();
  }
};

// Services that answer from what the test sets up and do nothing else: no
// file is read, no box shown, nothing started or ended.
class ScriptedSystem : public PlatformServices {
 public:
  // What the system answers.
  std::string folder = "C:\\Games\\Velunara";               // executableFolder's answer
  std::set<std::string> plainFiles;                         // paths isPlainFile knows
  std::map<std::string, std::optional<std::string>> items;  // readFirstItem's answers
  ProcessStart startAnswer{1234, {}};
  DesktopHandover desktopAnswer{true, {}};
  char separator = kWindowsSeparator;               // folderSeparator's answer
  std::map<std::string, std::string> displayPaths;  // displayPath's answers; other paths stay

  std::string executableFolder() override { return folder; }
  bool isPlainFile(const std::string& path) override { return plainFiles.contains(path); }
  std::optional<std::string> readFirstItem(const std::string& path) override {
    const auto item = items.find(path);
    return item == items.end() ? std::nullopt : item->second;
  }
  [[nodiscard]] char folderSeparator() const override { return separator; }
  std::string displayPath(const std::string& path) override {
    const auto known = displayPaths.find(path);
    return known == displayPaths.end() ? path : known->second;
  }
  void showMessage(const std::string& /*text*/, MessageStyle /*style*/,
                   const std::string& /*title*/) override {}
  ProcessStart startProcess(const std::string& /*path*/, ShowState /*show*/) override {
    return startAnswer;
  }
  DesktopHandover openWithDesktop(const std::string& /*location*/) override {
    return desktopAnswer;
  }
  void endProgram() override {}
};

// The double of the core's and the forms' tests.
using RecordingPlatform = Recording<ScriptedSystem>;

}  // namespace velunara::test_support
