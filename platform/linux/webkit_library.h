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

// Every WebKit function the launcher calls, each once: the member of
// WebKitLibrary that holds it, and its symbol in the library.
#define VELUNARA_WEBKIT_FUNCTIONS(FUNCTION)                                          \
  FUNCTION(webContextNewEphemeral, webkit_web_context_new_ephemeral)                 \
  FUNCTION(webContextSetSandboxEnabled, webkit_web_context_set_sandbox_enabled)      \
  FUNCTION(webContextRegisterUriScheme, webkit_web_context_register_uri_scheme)      \
  FUNCTION(webContextGetSecurityManager, webkit_web_context_get_security_manager)    \
  FUNCTION(securityManagerRegisterUriSchemeAsLocal,                                  \
           webkit_security_manager_register_uri_scheme_as_local)                     \
  FUNCTION(securityManagerRegisterUriSchemeAsDisplayIsolated,                        \
           webkit_security_manager_register_uri_scheme_as_display_isolated)          \
  FUNCTION(userContentManagerNew, webkit_user_content_manager_new)                   \
  FUNCTION(userContentManagerAddScript, webkit_user_content_manager_add_script)      \
  FUNCTION(userContentManagerRegisterScriptMessageHandler,                           \
           webkit_user_content_manager_register_script_message_handler)              \
  FUNCTION(userScriptNew, webkit_user_script_new)                                    \
  FUNCTION(userScriptUnref, webkit_user_script_unref)                                \
  FUNCTION(webViewGetType, webkit_web_view_get_type)                                 \
  FUNCTION(webViewLoadUri, webkit_web_view_load_uri)                                 \
  FUNCTION(webViewLoadAlternateHtml, webkit_web_view_load_alternate_html)            \
  FUNCTION(webViewTerminateWebProcess, webkit_web_view_terminate_web_process)        \
  FUNCTION(policyDecisionIgnore, webkit_policy_decision_ignore)                      \
  FUNCTION(navigationPolicyDecisionGetNavigationAction,                              \
           webkit_navigation_policy_decision_get_navigation_action)                  \
  FUNCTION(navigationActionGetRequest, webkit_navigation_action_get_request)         \
  FUNCTION(navigationActionIsUserGesture, webkit_navigation_action_is_user_gesture)  \
  FUNCTION(uriRequestGetUri, webkit_uri_request_get_uri)                             \
  FUNCTION(responsePolicyDecisionIsMimeTypeSupported,                                \
           webkit_response_policy_decision_is_mime_type_supported)                   \
  FUNCTION(downloadCancel, webkit_download_cancel)                                   \
  FUNCTION(contextMenuGetItems, webkit_context_menu_get_items)                       \
  FUNCTION(contextMenuRemove, webkit_context_menu_remove)                            \
  FUNCTION(contextMenuItemGetStockAction, webkit_context_menu_item_get_stock_action) \
  FUNCTION(uriSchemeRequestGetUri, webkit_uri_scheme_request_get_uri)                \
  FUNCTION(uriSchemeRequestGetWebView, webkit_uri_scheme_request_get_web_view)       \
  FUNCTION(uriSchemeRequestFinish, webkit_uri_scheme_request_finish)                 \
  FUNCTION(uriSchemeRequestFinishError, webkit_uri_scheme_request_finish_error)

struct WebKitLibrary {
// The arguments are names, a function's and a member's, which parentheses
// would make no declaration at all.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define VELUNARA_WEBKIT_MEMBER(member, symbol) decltype(&symbol) member;
  VELUNARA_WEBKIT_FUNCTIONS(VELUNARA_WEBKIT_MEMBER)
#undef VELUNARA_WEBKIT_MEMBER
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
