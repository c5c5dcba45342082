#pragma once
// Libraries of the system's that the launcher loads when it first needs
// them rather than imports: imported, each would load (and start up, with
// what it pulls in) at every run of the launcher, for things many players
// never do. They come from the system folder only, never from the install
// folder or the working folder, and are never freed.

#include <windows.h>

#include <type_traits>

namespace velunara {

// The library `name` (e.g. L"ole32.dll") from the system folder, or null.
inline HMODULE systemLibrary(const wchar_t* name) {
  return ::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// Sets `function` to the library's function `name`, as the type it is known
// to have; false where there is none.
template <typename Function>
bool findFunction(HMODULE library, Function& function, const char* name) {
  static_assert(std::is_pointer_v<Function>);
  // GetProcAddress gives every function one type; the right one is known.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
  function =
      library != nullptr ? reinterpret_cast<Function>(::GetProcAddress(library, name)) : nullptr;
#pragma GCC diagnostic pop
  return function != nullptr;
}

}  // namespace velunara
