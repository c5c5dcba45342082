// The launcher on Windows.

#include <windows.h>
// clang-format off
#include <commctrl.h>
// clang-format on

#include "forms.h"
#include "win32/win32_platform.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*show*/) {
  // The visual-styles buttons the manifest asks for.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);

  velunara::Win32Platform platform;
  return velunara::runLauncher(platform, platform);
}
