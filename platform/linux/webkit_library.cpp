#include "linux/webkit_library.h"

#include <dlfcn.h>

#include <type_traits>

namespace velunara {

LoadedWebKit loadWebKit(const char* name) {
  void* const library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return {std::nullopt, ::dlerror()};
  std::string missing;
  auto find = [&](auto& function, const char* symbol) {
    function =
        reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, symbol));
    if (function == nullptr) missing += missing.empty() ? symbol : std::string(", ") + symbol;
  };
  WebKitLibrary functions{};
#define VELUNARA_WEBKIT_FIND(member, symbol) find(functions.member, #symbol);
  VELUNARA_WEBKIT_FUNCTIONS(VELUNARA_WEBKIT_FIND)
#undef VELUNARA_WEBKIT_FIND
  if (!missing.empty()) return {std::nullopt, std::string(name) + " has no " + missing};
  return {functions, {}};
}

}  // namespace velunara
