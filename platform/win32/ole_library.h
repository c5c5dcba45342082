#pragma once
// OLE and OLE Automation, loaded when the manual first opens rather than
// imported (system_library.h): their libraries and COM's runtime behind
// them would otherwise load and start with every run of the launcher.

#include <ole2.h>
#include <windows.h>

namespace velunara {

struct OleLibrary {
  decltype(&::OleInitialize) oleInitialize;
  decltype(&::OleUninitialize) oleUninitialize;
  decltype(&::CoCreateInstance) coCreateInstance;
  decltype(&::OleSetContainedObject) oleSetContainedObject;
  decltype(&::CreateStreamOnHGlobal) createStreamOnHGlobal;
  decltype(&::SysAllocStringLen) sysAllocStringLen;
  decltype(&::SysFreeString) sysFreeString;
};

// The functions, loaded on the first call; null where they cannot be.
const OleLibrary* oleLibrary();

}  // namespace velunara
