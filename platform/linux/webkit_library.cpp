#include "linux/webkit_library.h"

#include <dlfcn.h>
#include <glib.h>

#include <optional>
#include <type_traits>

namespace velunara {

namespace {

std::optional<WebKitLibrary> load() {
  // Never closed: the types WebKit registers with GObject cannot be undone.
  void* const library = ::dlopen(VELUNARA_WEBKIT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    g_warning("the manual cannot be shown: %s", ::dlerror());
    return std::nullopt;
  }
  bool complete = true;
  auto find = [&](auto& function, const char* name) {
    function =
        reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
    if (function == nullptr) {
      g_warning("the manual cannot be shown: %s has no %s", VELUNARA_WEBKIT_LIBRARY, name);
      complete = false;
    }
  };
  WebKitLibrary functions{};
  find(functions.webContextNewEphemeral, "webkit_web_context_new_ephemeral");
  find(functions.webViewNewWithContext, "webkit_web_view_new_with_context");
  find(functions.webViewLoadUri, "webkit_web_view_load_uri");
  if (!complete) return std::nullopt;
  return functions;
}

}  // namespace

const WebKitLibrary* webKitLibrary() {
  static const std::optional<WebKitLibrary> functions = load();
  return functions ? &*functions : nullptr;
}

}  // namespace velunara
