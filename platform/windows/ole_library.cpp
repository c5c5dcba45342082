#include "windows/ole_library.h"

#include <optional>
#include <type_traits>

namespace velunara {

namespace {

std::optional<OleLibrary> load() {
  // From the system folder only, never from the install folder or the
  // working folder. Never freed: COM keeps its own references.
  HMODULE const ole = ::LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  HMODULE const automation =
      ::LoadLibraryExW(L"oleaut32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (ole == nullptr || automation == nullptr) return std::nullopt;
  bool complete = true;
  auto find = [&complete](HMODULE library, auto& function, const char* name) {
  // GetProcAddress gives every function one type; the right one is known.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
        ::GetProcAddress(library, name));
#pragma GCC diagnostic pop
    complete = complete && function != nullptr;
  };
  OleLibrary functions{};
  find(ole, functions.oleInitialize, "OleInitialize");
  find(ole, functions.oleUninitialize, "OleUninitialize");
  find(ole, functions.coCreateInstance, "CoCreateInstance");
  find(ole, functions.oleSetContainedObject, "OleSetContainedObject");
  find(automation, functions.sysAllocStringLen, "SysAllocStringLen");
  find(automation, functions.sysFreeString, "SysFreeString");
  if (!complete) return std::nullopt;
  return functions;
}

}  // namespace

const OleLibrary* oleLibrary() {
  static const std::optional<OleLibrary> functions = load();
  return functions ? &*functions : nullptr;
}

}  // namespace velunara
