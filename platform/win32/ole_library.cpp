/*
 * Finds the OLE and OLE Automation functions in the system's ole32.dll and oleaut32.dll once, on
 * the first call, and hands every caller the same table.
 */
#include "win32/ole_library.h"

#include <optional>

#include "win32/system_library.h"

namespace velunara {

namespace {

std::optional<OleLibrary> load() {
  HMODULE const ole = systemLibrary(L"ole32.dll");
  HMODULE const automation = systemLibrary(L"oleaut32.dll");
  OleLibrary functions{};
  // All or nothing: the && chain stops at the first function not found, and one missing function
  // leaves the whole table unavailable.
  const bool complete =
      findFunction(ole, functions.oleInitialize, "OleInitialize") &&
      findFunction(ole, functions.oleUninitialize, "OleUninitialize") &&
      findFunction(ole, functions.coCreateInstance, "CoCreateInstance") &&
      findFunction(ole, functions.oleSetContainedObject, "OleSetContainedObject") &&
      findFunction(ole, functions.createStreamOnHGlobal, "CreateStreamOnHGlobal") &&
      findFunction(automation, functions.sysAllocStringLen, "SysAllocStringLen") &&
      findFunction(automation, functions.sysFreeString, "SysFreeString");
  if (!complete) return std::nullopt;
  return functions;
}

}  // namespace

const OleLibrary* oleLibrary() {
  // The static loads only on the first call and keeps the result, failure included, so a later
  // call never retries.
  static const std::optional<OleLibrary> functions = load();
  return functions ? &*functions : nullptr;
}

}  // namespace velunara
