#pragma once
// The platform services every target has that need only the operating
// system, implemented once per target (linux/system_services.cpp,
// win32/system_services.cpp). Starting a program differs from target to
// target: each declares its services, these and its start, in its own
// header (LinuxSystemServices in linux/system_services.h,
// Win32SystemServices in win32/system_services.h).

#include "platform_services.h"

namespace velunara {

class CommonSystemServices : public PlatformServices {
 public:
  std::string executableFolder() override;
  [[nodiscard]] char folderSeparator() const override;
  bool isPlainFile(const std::string& path) override;
  std::optional<std::string> readFirstItem(const std::string& path) override;
  std::string displayPath(const std::string& path) override;
  DesktopHandover openWithDesktop(const std::string& location) override;
  void endProgram() override;
};

}  // namespace velunara
