#pragma once
// The operating-system services of the target a test program is built for,
// for the tests and helpers written once for every target.

#ifdef _WIN32
#include "win32/system_services.h"
#else
#include "linux/system_services.h"
#endif

namespace velunara::test_support {

#ifdef _WIN32
using TargetSystemServices = Win32SystemServices;
#else
using TargetSystemServices = LinuxSystemServices;
#endif

}  // namespace velunara::test_support
