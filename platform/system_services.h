#pragma once
// The platform services that need only the operating system. Each target
// implements them in its own file (linux/, windows/); the window toolkit's
// backend derives from this class and adds the windows and message boxes.

#include "platform_services.h"

namespace velunara {

class SystemServices : public PlatformServices {
 public:
  std::string executableFolder() override;
  std::string findPlainFile(const std::string& path) override;
  std::optional<std::string> readFirstItem(const std::string& path) override;
  std::string systemPath(const std::string& path) override;
  ProcessStart startProcess(const std::string& path, ShowState show) override;
  DesktopHandover openWithDesktop(const std::string& location) override;
  void endProgram() override;
};

}  // namespace velunara
