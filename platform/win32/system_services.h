#pragma once
// The operating-system services on Windows: a program starts as the system
// starts it, through the shell when it asks for elevation.

#include "common_system_services.h"

namespace velunara {

class Win32SystemServices : public CommonSystemServices {
 public:
  ProcessStart startProcess(const std::string& path, ShowState show) override;
};

}  // namespace velunara
