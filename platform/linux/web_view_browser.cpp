#include "linux/web_view_browser.h"

#include <errno.h>
#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "linux/scoped_posix.h"
#include "on_screen_texts.h"

namespace velunara {

namespace {

constexpr const char* kBrowserKey = "velunara-browser";

// Every page of the manual, and every file its pages load, goes through
// this scheme, which stands for "file:" exactly (same path, same escapes)
// and is served by the launcher (WebViewBrowser::open), in whatever
// encoding the install folder is named. WebKit would load a file: page's
// pictures, style sheets and scripts itself, following any link and
// opening devices; relative links stay within the scheme.
constexpr std::string_view kPageScheme = "velunara-file";

// A location in our own scheme as the file URI it stands for; nothing for
// any other.
std::optional<std::string> asFileUri(std::string_view uri) {
  if (uri.size() <= kPageScheme.size() || !uri.starts_with(kPageScheme) ||
      uri[kPageScheme.size()] != ':') {
    return std::nullopt;
  }
  std::string file = "file";
  file += uri.substr(kPageScheme.size());
  return file;
}

bool isFileUri(std::string_view uri) {
  return uri.size() > 5 && g_ascii_strncasecmp(uri.data(), "file:", 5) == 0;
}

// Context-menu entries that would save a file, open a window or show the
// page's insides: none has a place in a help window.
constexpr std::array kRefusedMenuActions{
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
    WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
};

// Where WebKit finds its sandbox's tools; fixed paths, not searched for.
constexpr const char* kBubblewrap = "/usr/bin/bwrap";
constexpr const char* kDbusProxy = "/usr/bin/xdg-dbus-proxy";

// Whether WebKit can run its web processes in its sandbox here. Where
// bubblewrap cannot make one (no user namespaces, as in many containers),
// WebKit ends the whole program when the first web process starts, so the
// sandbox is asked for only after the trial WebKit itself makes inside
// containers: bubblewrap running `true` with everything unshared. The trial
// (some 25 ms) runs while WebKit loads, once a run: started here, awaited
// by sandboxTrialSucceeded. 0 where it could not be started.
GPid startSandboxTrial() {
  if (!g_file_test(kDbusProxy, G_FILE_TEST_IS_EXECUTABLE)) return 0;
  const char* argv[] = {kBubblewrap, "--ro-bind",     "/",    "/",    "--proc", "/proc", "--dev",
                        "/dev",      "--unshare-all", "true", nullptr};
  GPid trial = 0;
  const auto flags = static_cast<GSpawnFlags>(
      G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
  if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, flags, nullptr, nullptr, &trial,
                     nullptr)) {
    return 0;
  }
  return trial;
}

bool sandboxTrialSucceeded(GPid trial) {
  int status = 0;
  return trial != 0 && ::waitpid(trial, &status, 0) == trial &&
         g_spawn_check_wait_status(status, nullptr);
}

// WebKit registers each web process it puts in its sandbox with the
// desktop's portals, as flatpak does its sandboxes: a folder
// "webkit-<the launcher's pid>-<n>" in <runtime folder>/.flatpak, which it
// leaves behind. In a session's runtime folder (XDG_RUNTIME_DIR) they go at
// logout; without one GLib names the cache folder instead, where they would
// pile up run after run. So the launcher takes its own away as it ends
// (killed, it cannot). Called as the sandbox is turned on.
void removeSandboxRegistrationsAtExit() {
  static const bool registered =
      std::atexit([] {
        const std::string mine = "webkit-" + std::to_string(::getpid()) + "-";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(g_get_user_runtime_dir()) / ".flatpak", error)) {
          if (entry.path().filename().string().starts_with(mine)) {
            std::filesystem::remove_all(entry.path(), error);
          }
        }
      }) == 0;
  (void)registered;
}

// Nothing the manual shows is ever saved: the context menu offers no way
// to, and a page cannot start one.
void onDownloadStarted(WebKitWebContext* /*context*/, WebKitDownload* download, gpointer webKit) {
  static_cast<const WebKitLibrary*>(webKit)->downloadCancel(download);
}

// The error WebKit gets for a file it may not show, or cannot.
GErrorPtr notServed(const std::string& uri, int error) {
  const auto code = error == EACCES || error == ELOOP || error == ENOTDIR
                        ? G_IO_ERROR_PERMISSION_DENIED
                    : error == EINVAL ? G_IO_ERROR_NOT_REGULAR_FILE
                                      : g_io_error_from_errno(error);
  return GErrorPtr(g_error_new(G_IO_ERROR, code, "%s: %s", uri.c_str(), g_strerror(error)));
}

// Serves a file of our own scheme to the browser that asks, as it allows.
// Nothing here waits: the file is opened without blocking, and WebKit
// reads the stream on a thread of GIO's.
void serveFile(WebKitURISchemeRequest* request, gpointer library) {
  const auto& webKit = *static_cast<const WebKitLibrary*>(library);
  const std::string uri = webKit.uriSchemeRequestGetUri(request);
  const WebViewBrowser* const browser =
      WebViewBrowser::of(webKit.uriSchemeRequestGetWebView(request));
  FolderFile file = browser != nullptr ? browser->open(uri) : FolderFile{ScopedFd(-1), 0, EACCES};
  if (!file.file.valid()) {
    webKit.uriSchemeRequestFinishError(request, notServed(uri, file.error).get());
    return;
  }
  const std::string path = uri.substr(0, std::min(uri.find_first_of("?#"), uri.size()));
  const auto stream =
      GObjectPtr<GInputStream>::adopt(g_unix_input_stream_new(file.file.release(), TRUE));
  const GCharPtr type(g_content_type_guess(path.c_str(), nullptr, 0, nullptr));
  const GCharPtr mime(g_content_type_get_mime_type(type.get()));
  webKit.uriSchemeRequestFinish(request, stream.get(), file.size, mime.get());
}

}  // namespace

BrowserContext::BrowserContext(std::string library, std::function<std::string()> installFolder)
    : library_(std::move(library)), installFolder_(std::move(installFolder)) {}

BrowserContext::~BrowserContext() {
  if (sandboxTrial_ != 0) sandboxTrialSucceeded(std::exchange(sandboxTrial_, 0));
}

const WebKitLibrary* BrowserContext::webKit() {
  if (!loaded_) {
    sandboxTrial_ = startSandboxTrial();
    loaded_ = loadWebKit(library_.c_str());
    // No context will be made: the trial is over as far as anyone cares.
    if (!loaded_->functions) sandboxTrialSucceeded(std::exchange(sandboxTrial_, 0));
  }
  return loaded_->functions ? &*loaded_->functions : nullptr;
}

WebKitWebContext* BrowserContext::get() {
  if (context_) return context_.get();
  const WebKitLibrary& webKit = *loaded_->functions;
  context_ = GObjectPtr<WebKitWebContext>::adopt(webKit.webContextNewEphemeral());
  if (sandboxTrialSucceeded(std::exchange(sandboxTrial_, 0))) {
    removeSandboxRegistrationsAtExit();
    // The web process reads no file of the install folder: the launcher
    // serves every one (WebViewBrowser::open).
    webKit.webContextSetSandboxEnabled(context_.get(), TRUE);
  }
  auto* const functions = const_cast<WebKitLibrary*>(&webKit);  // GLib's user data is not const
  g_signal_connect(context_.get(), "download-started", G_CALLBACK(onDownloadStarted), functions);
  const std::string scheme(kPageScheme);
  webKit.webContextRegisterUriScheme(context_.get(), scheme.c_str(), serveFile, functions, nullptr);
  WebKitSecurityManager* const security = webKit.webContextGetSecurityManager(context_.get());
  // Its pages get what file: pages get, and no more: as local files, a
  // script of theirs may read no other file, not even one beside it.
  webKit.securityManagerRegisterUriSchemeAsLocal(security, scheme.c_str());
  // And no file: location at all, which WebKit would load itself, unjudged:
  // only file: pages, and there are none, may show file: locations.
  webKit.securityManagerRegisterUriSchemeAsDisplayIsolated(security, "file");
  return context_.get();
}

WebViewBrowser::WebViewBrowser(BrowserContext& context, NavigationCheck beforeNavigate)
    : webKit_(context.webKit()),
      installFolder_(context.installFolder()),
      beforeNavigate_(std::move(beforeNavigate)) {
  if (webKit_ == nullptr) {
    widget_ = gtk_drawing_area_new();
    unavailable_ = texts::kNoWebKit;
    unavailable_ += texts::kLineEnd;
    unavailable_ += context.whyUnavailable();
    return;
  }
  // The page's own window.close() closes the manual window. WebKit would
  // close only a window whose history holds one page, and leaves closing
  // to its host anyway: the page tells the launcher instead.
  pageScripts_ = GObjectPtr<WebKitUserContentManager>::adopt(webKit_->userContentManagerNew());
  g_signal_connect(pageScripts_.get(), "script-message-received::velunaraClose",
                   G_CALLBACK(onCloseMessage), this);
  webKit_->userContentManagerRegisterScriptMessageHandler(pageScripts_.get(), "velunaraClose");
  WebKitUserScript* const close = webKit_->userScriptNew(
      "window.close = function close() {"
      " window.webkit.messageHandlers.velunaraClose.postMessage(null); };",
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
      nullptr);
  webKit_->userContentManagerAddScript(pageScripts_.get(), close);
  webKit_->userScriptUnref(close);
  // A plain C cast: the checking cast would call into WebKit directly.
  view_ = reinterpret_cast<WebKitWebView*>(g_object_new(webKit_->webViewGetType(), "web-context",
                                                        context.get(), "user-content-manager",
                                                        pageScripts_.get(), nullptr));
  widget_ = GTK_WIDGET(view_);
  g_object_set_data(G_OBJECT(view_), kBrowserKey, this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(onContextMenu), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(view_, "close", G_CALLBACK(onClose), this);
  g_signal_connect(view_, "destroy", G_CALLBACK(onDestroy), this);
}

WebViewBrowser::~WebViewBrowser() { detach(); }

void WebViewBrowser::detach() {
  if (view_ == nullptr) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(pageScripts_.get(), this);
  g_object_set_data(G_OBJECT(view_), kBrowserKey, nullptr);
  view_ = nullptr;
}

WebViewBrowser* WebViewBrowser::of(WebKitWebView* view) {
  return view == nullptr
             ? nullptr
             : static_cast<WebViewBrowser*>(g_object_get_data(G_OBJECT(view), kBrowserKey));
}

void WebViewBrowser::navigate(const std::string& path, const std::string& instead) {
  if (view_ == nullptr) return;
  GErrorPtr error;
  const GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, GErrorOut(error)));
  if (!uri) {
    // Only a relative path is refused, and the launcher passes none.
    g_warning("cannot show %s: %s", path.c_str(), error->message);
    return;
  }
  startPage_ = uri.get();
  startPage_.replace(0, std::string_view("file").size(), kPageScheme);
  insteadOfStartPage_ = instead;
  // The folder of the start page directly in the install folder is the
  // manual's own, which may be a link to wherever the manual is kept.
  manualFolder_.clear();
  if (path.starts_with(installFolder_) && path.size() > installFolder_.size()) {
    std::string_view rest = std::string_view(path).substr(installFolder_.size());
    if (rest.starts_with('/')) rest.remove_prefix(1);
    if (const std::size_t slash = rest.find('/'); slash != std::string_view::npos) {
      manualFolder_ = rest.substr(0, slash);
    }
  }
  webKit_->webViewLoadUri(view_, startPage_.c_str());
}

bool WebViewBrowser::formAllows(const Navigation& navigation) const {
  // A file: location would be loaded by WebKit itself, past the launcher.
  if (isFileUri(navigation.location)) return false;
  const std::optional<std::string> file = asFileUri(navigation.location);
  return beforeNavigate_(file ? Navigation{*file, navigation.byPlayer} : navigation);
}

bool WebViewBrowser::allows(const Navigation& navigation) const {
  if (!formAllows(navigation)) return false;
  // A page the launcher would refuse to serve is not gone to at all: the
  // manual stays on its page. One that is missing is, and WebKit says so;
  // the start page too, which shows the form's page instead.
  if (!asFileUri(navigation.location) || navigation.location == startPage_) return true;
  const FolderFile file = open(navigation.location);
  return file.file.valid() || file.error == ENOENT;
}

FolderFile WebViewBrowser::open(const std::string& uri) const {
  FolderFile refused;
  refused.error = EACCES;
  const std::optional<std::string> file = asFileUri(uri);
  if (!file || !formAllows({uri, false})) return refused;
  const GCharPtr path(g_filename_from_uri(
      file->substr(0, std::min(file->find_first_of("?#"), file->size())).c_str(), nullptr,
      nullptr));
  if (!path) return refused;
  return openBeneath(installFolder_, manualFolder_, path.get());
}

void WebViewBrowser::openInPlace(const char* uri, bool byPlayer) {
  // window.open() with no address asks for an empty window: nothing to show.
  if (uri == nullptr || *uri == '\0') return;
  if (allows({uri, byPlayer})) webKit_->webViewLoadUri(view_, uri);
}

void WebViewBrowser::closeWindow() {
  GtkWidget* const window = gtk_widget_get_toplevel(widget_);
  // As its close box does; GTK closes it once the main loop is idle again.
  if (GTK_IS_WINDOW(window)) gtk_window_close(GTK_WINDOW(window));
}

gboolean WebViewBrowser::onDecidePolicy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer self) {
  auto* const browser = static_cast<WebViewBrowser*>(self);
  const WebKitLibrary& webKit = *browser->webKit_;
  // Plain C casts below: the checking casts would call into WebKit directly.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // What the engine cannot show would be offered as a download: refused.
    if (webKit.responsePolicyDecisionIsMimeTypeSupported(
            reinterpret_cast<WebKitResponsePolicyDecision*>(decision))) {
      return FALSE;
    }
    webKit.policyDecisionIgnore(decision);
    return TRUE;
  }
  WebKitNavigationAction* const action = webKit.navigationPolicyDecisionGetNavigationAction(
      reinterpret_cast<WebKitNavigationPolicyDecision*>(decision));
  const char* const uri = webKit.uriRequestGetUri(webKit.navigationActionGetRequest(action));
  const bool byPlayer = webKit.navigationActionIsUserGesture(action) != FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webKit.policyDecisionIgnore(decision);
    browser->openInPlace(uri, byPlayer);
    return TRUE;
  }
  if (browser->allows({uri, byPlayer})) return FALSE;  // WebKit goes on as it would
  webKit.policyDecisionIgnore(decision);
  return TRUE;
}

// Scripts' window.open and the context menu ask here, not in decide-policy.
GtkWidget* WebViewBrowser::onCreate(WebKitWebView* /*view*/, WebKitNavigationAction* action,
                                    gpointer self) {
  auto* const browser = static_cast<WebViewBrowser*>(self);
  const WebKitLibrary& webKit = *browser->webKit_;
  browser->openInPlace(webKit.uriRequestGetUri(webKit.navigationActionGetRequest(action)),
                       webKit.navigationActionIsUserGesture(action) != FALSE);
  return nullptr;  // no window of its own; window.open gives the page null
}

gboolean WebViewBrowser::onContextMenu(WebKitWebView* /*view*/, WebKitContextMenu* menu,
                                       GdkEvent* /*event*/, WebKitHitTestResult* /*hit*/,
                                       gpointer self) {
  const WebKitLibrary& webKit = *static_cast<WebViewBrowser*>(self)->webKit_;
  // A copy: removing an entry changes the menu's own list.
  GList* const items = g_list_copy(webKit.contextMenuGetItems(menu));
  for (GList* item = items; item != nullptr; item = item->next) {
    auto* const entry = static_cast<WebKitContextMenuItem*>(item->data);
    if (std::ranges::find(kRefusedMenuActions, webKit.contextMenuItemGetStockAction(entry)) !=
        kRefusedMenuActions.end()) {
      webKit.contextMenuRemove(menu, entry);
    }
  }
  g_list_free(items);
  return FALSE;  // the menu shows, less those entries
}

// A start page that cannot be shown, because the launcher served no file
// for it, shows the form's page that says so rather than WebKit's error
// page; a load merely interrupted (by another) is no failure.
gboolean WebViewBrowser::onLoadFailed(WebKitWebView* /*view*/, WebKitLoadEvent /*event*/,
                                      gchar* uri, GError* error, gpointer self) {
  auto* const browser = static_cast<WebViewBrowser*>(self);
  if (uri == nullptr || uri != browser->startPage_ || error == nullptr ||
      error->domain != G_IO_ERROR) {
    return FALSE;
  }
  browser->webKit_->webViewLoadAlternateHtml(browser->view_, browser->insteadOfStartPage_.c_str(),
                                             uri, nullptr);
  return TRUE;
}

// The page's window.close() where WebKit lets it through.
void WebViewBrowser::onClose(WebKitWebView* /*view*/, gpointer self) {
  static_cast<WebViewBrowser*>(self)->closeWindow();
}

// The page's window.close() everywhere else.
void WebViewBrowser::onCloseMessage(WebKitUserContentManager* /*scripts*/, JSCValue* /*value*/,
                                    gpointer self) {
  static_cast<WebViewBrowser*>(self)->closeWindow();
}

// The window is closing, and with it the view: a page still at work (an
// endless script, a long load) ends now rather than running on unseen.
void WebViewBrowser::onDestroy(GtkWidget* /*view*/, gpointer self) {
  auto* const browser = static_cast<WebViewBrowser*>(self);
  browser->webKit_->webViewTerminateWebProcess(browser->view_);
  browser->detach();
}

}  // namespace velunara
