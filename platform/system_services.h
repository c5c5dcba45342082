#pragma once
// The platform services that need only the operating system, on the target
// being built: SystemServices. The window toolkit's backend derives from it
// and adds the windows and message boxes.

#ifdef _WIN32
#include "win32/win32_system_services.h"  // IWYU pragma: export
#else
#include "linux/linux_system_services.h"  // IWYU pragma: export
#endif
