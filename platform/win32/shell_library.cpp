/*
 * Looks ShellExecuteExW up in shell32 on the first call only, and calls it through that pointer; a
 * failed lookup is never retried.
 */
#include "win32/shell_library.h"

#include "win32/system_library.h"

namespace velunara {

BOOL shellExecute(SHELLEXECUTEINFOW& info) {
  static const auto execute = [] {
    decltype(&::ShellExecuteExW) function = nullptr;
    findFunction(systemLibrary(L"shell32.dll"), function, "ShellExecuteExW");
    return function;
  }();
  if (execute == nullptr) {
    // When the loader left no error of its own, name the function as missing.
    if (::GetLastError() == ERROR_SUCCESS) ::SetLastError(ERROR_PROC_NOT_FOUND);
    return FALSE;
  }
  return execute(&info);
}

}  // namespace velunara
