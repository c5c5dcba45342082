#pragma once
// WebKit2GTK, loaded when the first web view is made rather than with the
// launcher. The library and what it brings along (JavaScriptCore, the
// media and speech libraries) cost about as much start-up time and memory
// again as GTK itself, for a manual many players never open.
//
// The header is included for its declarations only: the launcher does not
// link WebKit, so any direct call would fail to link.

#include <webkit2/webkit2.h>

namespace velunara {

struct WebKitLibrary {
  decltype(&webkit_web_context_new_ephemeral) webContextNewEphemeral;
  decltype(&webkit_web_view_new_with_context) webViewNewWithContext;
  decltype(&webkit_web_view_load_uri) webViewLoadUri;
};

// The library's functions, loaded on the first call; null, with a warning
// naming the reason, where the library cannot be loaded.
const WebKitLibrary* webKitLibrary();

}  // namespace velunara
