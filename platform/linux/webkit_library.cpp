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
  find(functions.webContextNewEphemeral, "webkit_web_context_new_ephemeral");
  find(functions.webContextSetSandboxEnabled, "webkit_web_context_set_sandbox_enabled");
  find(functions.webContextAddPathToSandbox, "webkit_web_context_add_path_to_sandbox");
  find(functions.webContextRegisterUriScheme, "webkit_web_context_register_uri_scheme");
  find(functions.webViewNewWithContext, "webkit_web_view_new_with_context");
  find(functions.webViewLoadUri, "webkit_web_view_load_uri");
  find(functions.webViewTerminateWebProcess, "webkit_web_view_terminate_web_process");
  find(functions.policyDecisionIgnore, "webkit_policy_decision_ignore");
  find(functions.navigationPolicyDecisionGetNavigationAction,
       "webkit_navigation_policy_decision_get_navigation_action");
  find(functions.navigationActionGetRequest, "webkit_navigation_action_get_request");
  find(functions.navigationActionIsUserGesture, "webkit_navigation_action_is_user_gesture");
  find(functions.uriRequestGetUri, "webkit_uri_request_get_uri");
  find(functions.responsePolicyDecisionIsMimeTypeSupported,
       "webkit_response_policy_decision_is_mime_type_supported");
  find(functions.downloadCancel, "webkit_download_cancel");
  find(functions.contextMenuGetItems, "webkit_context_menu_get_items");
  find(functions.contextMenuRemove, "webkit_context_menu_remove");
  find(functions.contextMenuItemGetStockAction, "webkit_context_menu_item_get_stock_action");
  find(functions.uriSchemeRequestGetUri, "webkit_uri_scheme_request_get_uri");
  find(functions.uriSchemeRequestGetWebView, "webkit_uri_scheme_request_get_web_view");
  find(functions.uriSchemeRequestFinish, "webkit_uri_scheme_request_finish");
  find(functions.uriSchemeRequestFinishError, "webkit_uri_scheme_request_finish_error");
  if (!missing.empty()) return {std::nullopt, std::string(name) + " has no " + missing};
  return {functions, {}};
}

}  // namespace velunara
