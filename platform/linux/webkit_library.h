#pragma once
// WebKit2GTK, loaded when the first web view is made rather than with the
// launcher. The library and what it brings along (JavaScriptCore, the
// media and speech libraries) cost about as much start-up time and memory
// again as GTK itself, for a manual many players never open.
//
// The header is included for its declarations only: the launcher does not
// link WebKit, so any direct call would fail to link. Signals are connected
// by name through GObject, which needs no WebKit symbol.

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace velunara {

struct WebKitLibrary {
  decltype(&webkit_web_context_new_ephemeral) webContextNewEphemeral;
  decltype(&webkit_web_context_set_sandbox_enabled) webContextSetSandboxEnabled;
  decltype(&webkit_web_context_add_path_to_sandbox) webContextAddPathToSandbox;
  decltype(&webkit_web_context_register_uri_scheme) webContextRegisterUriScheme;
  decltype(&webkit_web_view_new_with_context) webViewNewWithContext;
  decltype(&webkit_web_view_load_uri) webViewLoadUri;
  decltype(&webkit_web_view_terminate_web_process) webViewTerminateWebProcess;
  decltype(&webkit_policy_decision_ignore) policyDecisionIgnore;
  decltype(&webkit_navigation_policy_decision_get_navigation_action)
      navigationPolicyDecisionGetNavigationAction;
  decltype(&webkit_navigation_action_get_request) navigationActionGetRequest;
  decltype(&webkit_navigation_action_is_user_gesture) navigationActionIsUserGesture;
  decltype(&webkit_uri_request_get_uri) uriRequestGetUri;
  decltype(&webkit_response_policy_decision_is_mime_type_supported)
      responsePolicyDecisionIsMimeTypeSupported;
  decltype(&webkit_download_cancel) downloadCancel;
  decltype(&webkit_context_menu_get_items) contextMenuGetItems;
  decltype(&webkit_context_menu_remove) contextMenuRemove;
  decltype(&webkit_context_menu_item_get_stock_action) contextMenuItemGetStockAction;
  decltype(&webkit_uri_scheme_request_get_uri) uriSchemeRequestGetUri;
  decltype(&webkit_uri_scheme_request_get_web_view) uriSchemeRequestGetWebView;
  decltype(&webkit_uri_scheme_request_finish) uriSchemeRequestFinish;
  decltype(&webkit_uri_scheme_request_finish_error) uriSchemeRequestFinishError;
};

// The library's functions, or why they cannot be had.
struct LoadedWebKit {
  std::optional<WebKitLibrary> functions;
  std::string failure;  // the loader's own words, when there are no functions
};

// Loads the library named `name` (its ABI's name, e.g.
// "libwebkit2gtk-4.1.so.0") and finds every function above. The library is
// never unloaded: the types it registers with GObject cannot be undone.
LoadedWebKit loadWebKit(const char* name);

}  // namespace velunara
