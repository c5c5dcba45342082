#pragma once
// OLE and OLE Automation, loaded when the manual first opens rather than
// imported. Imported, their libraries (and COM's runtime behind them) load
// and start with every run of the launcher, for a manual many players never
// open.

#include <ole2.h>
#include <windows.h>

namespace velunara {

struct OleLibrary {
  decltype(&::OleInitialize) oleInitialize;
  decltype(&::OleUninitialize) oleUninitialize;
  decltype(&::CoCreateInstance) coCreateInstance;
  decltype(&::OleSetContainedObject) oleSetContainedObject;
  decltype(&::SysAllocStringLen) sysAllocStringLen;
  decltype(&::SysFreeString) sysFreeString;
};

// The functions, loaded from the system folder on the first call; null
// where they cannot be loaded.
const OleLibrary* oleLibrary();

}  // namespace velunara
