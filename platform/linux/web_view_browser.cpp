#include "linux/web_view_browser.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <sys/stat.h>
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

// WebKit reads the path of a file URI as UTF-8 and cannot open a file whose
// path is not. Such pages go through this scheme instead, which stands for
// "file:" exactly (same path, same escapes) and is served here from the raw
// bytes. Relative links and style sheets stay within it.
constexpr std::string_view kRawFileScheme = "velunara-file";

// A location in our own scheme as the file URI it stands for; any other as it is.
std::string asFileUri(std::string_view uri) {
  if (uri.size() > kRawFileScheme.size() && uri.starts_with(kRawFileScheme) &&
      uri[kRawFileScheme.size()] == ':') {
    std::string file = "file";
    file += uri.substr(kRawFileScheme.size());
    return file;
  }
  return std::string(uri);
}

// Where a file: URI leads: the real path of its file, every link in it
// followed, and what follows the path (a query, a fragment). Of a path that
// does not exist, its deepest folder that does is followed and the rest
// kept. Nothing for a location that is no local file.
struct FileTarget {
  std::string path;
  std::string suffix;
};

std::optional<FileTarget> fileTargetOf(std::string_view uri) {
  const std::size_t end = std::min(uri.find_first_of("?#"), uri.size());
  const GCharPtr named(
      g_filename_from_uri(std::string(uri.substr(0, end)).c_str(), nullptr, nullptr));
  if (!named) return std::nullopt;
  std::string existing = named.get();
  std::string below;
  for (;;) {
    if (char* const real = ::realpath(existing.c_str(), nullptr)) {
      FileTarget target{real + below, std::string(uri.substr(end))};
      std::free(real);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own
      return target;
    }
    const std::size_t slash = existing.find_last_of('/');
    if (slash == std::string::npos || existing == "/") return std::nullopt;
    below.insert(0, existing, slash);
    existing.resize(slash == 0 ? 1 : slash);
  }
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

// WebKit lends its sandbox no whole top-level folder (/, /sys, /proc, /dev
// and the like), and only folders that exist.
bool sandboxTakes(const std::string& folder) {
  const std::size_t second = folder.find('/', 1);
  return folder.starts_with('/') && second != std::string::npos && second + 1 < folder.size() &&
         g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR);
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

// Serves a page of our own scheme from its raw path, if the browser that
// asks may show the file it stands for. Only a regular file is served, and
// nothing here can wait: opening does not block (a FIFO would, for a
// writer), and WebKit reads the stream on a thread of GIO's.
void serveRawFile(WebKitURISchemeRequest* request, gpointer library) {
  const auto& webKit = *static_cast<const WebKitLibrary*>(library);
  const std::string uri = asFileUri(webKit.uriSchemeRequestGetUri(request));
  const WebViewBrowser* const browser =
      WebViewBrowser::of(webKit.uriSchemeRequestGetWebView(request));
  const std::optional<FileTarget> target = fileTargetOf(uri);
  GErrorPtr error;
  if (browser == nullptr || !target || !browser->allows({uri, false})) {
    error.reset(g_error_new(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "%s is not the manual's",
                            uri.c_str()));
    webKit.uriSchemeRequestFinishError(request, error.get());
    return;
  }
  ScopedFd file(::open(target->path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error.reset(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_REGULAR_FILE, "%s is no file", uri.c_str()));
    webKit.uriSchemeRequestFinishError(request, error.get());
    return;
  }
  const auto stream =
      GObjectPtr<GInputStream>::adopt(g_unix_input_stream_new(file.release(), TRUE));
  const GCharPtr type(g_content_type_guess(target->path.c_str(), nullptr, 0, nullptr));
  const GCharPtr mime(g_content_type_get_mime_type(type.get()));
  webKit.uriSchemeRequestFinish(request, stream.get(), info.st_size, mime.get());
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
    webKit.webContextSetSandboxEnabled(context_.get(), TRUE);
    // Pages are read by WebKit's network process, outside the sandbox; the
    // web process may read the install folder too (media, say), nothing else.
    if (const std::string folder = installFolder_(); sandboxTakes(folder)) {
      webKit.webContextAddPathToSandbox(context_.get(), folder.c_str(), TRUE);
    }
  }
  auto* const functions = const_cast<WebKitLibrary*>(&webKit);  // GLib's user data is not const
  g_signal_connect(context_.get(), "download-started", G_CALLBACK(onDownloadStarted), functions);
  const std::string scheme(kRawFileScheme);
  webKit.webContextRegisterUriScheme(context_.get(), scheme.c_str(), serveRawFile, functions,
                                     nullptr);
  // Its pages get what file: pages get, and no more: as local files, a
  // script of theirs may read no other file, not even one beside it.
  webKit.securityManagerRegisterUriSchemeAsLocal(
      webKit.webContextGetSecurityManager(context_.get()), scheme.c_str());
  return context_.get();
}

WebViewBrowser::WebViewBrowser(BrowserContext& context, NavigationCheck beforeNavigate)
    : webKit_(context.webKit()), beforeNavigate_(std::move(beforeNavigate)) {
  if (webKit_ == nullptr) {
    widget_ = gtk_drawing_area_new();
    unavailable_ = texts::kNoWebKit;
    unavailable_ += texts::kLineEnd;
    unavailable_ += context.whyUnavailable();
    return;
  }
  // A plain C cast: the checking cast would call into WebKit directly.
  view_ = reinterpret_cast<WebKitWebView*>(webKit_->webViewNewWithContext(context.get()));
  widget_ = GTK_WIDGET(view_);
  g_object_set_data(G_OBJECT(view_), kBrowserKey, this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(onContextMenu), this);
  g_signal_connect(view_, "destroy", G_CALLBACK(onDestroy), this);
}

WebViewBrowser::~WebViewBrowser() { detach(); }

void WebViewBrowser::detach() {
  if (view_ == nullptr) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_set_data(G_OBJECT(view_), kBrowserKey, nullptr);
  view_ = nullptr;
}

WebViewBrowser* WebViewBrowser::of(WebKitWebView* view) {
  return view == nullptr
             ? nullptr
             : static_cast<WebViewBrowser*>(g_object_get_data(G_OBJECT(view), kBrowserKey));
}

void WebViewBrowser::navigate(const std::string& path) {
  if (view_ == nullptr) return;
  GErrorPtr error;
  const GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, GErrorOut(error)));
  if (!uri) {
    // Only a relative path is refused, and the launcher passes none.
    g_warning("cannot show %s: %s", path.c_str(), error->message);
    return;
  }
  std::string address = uri.get();
  if (!g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) {
    address.replace(0, std::string_view("file").size(), kRawFileScheme);
  }
  webKit_->webViewLoadUri(view_, address.c_str());
}

bool WebViewBrowser::allows(Navigation navigation) const {
  navigation.location = asFileUri(navigation.location);
  // A file is judged by where it really is: a link in the manual's folder
  // may lead anywhere.
  if (const std::optional<FileTarget> target = fileTargetOf(navigation.location)) {
    // Only a file is a page: a FIFO would hold its load up for ever, a
    // device such as /dev/zero never end.
    struct stat info {};
    if (::stat(target->path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return false;
    const GCharPtr real(g_filename_to_uri(target->path.c_str(), nullptr, nullptr));
    if (!real) return false;
    navigation.location = real.get() + target->suffix;
  }
  return beforeNavigate_(navigation);
}

void WebViewBrowser::openInPlace(const char* uri, bool byPlayer) {
  // window.open() with no address asks for an empty window: nothing to show.
  if (uri == nullptr || *uri == '\0') return;
  if (allows({uri, byPlayer})) webKit_->webViewLoadUri(view_, uri);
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

// The window is closing, and with it the view: a page still at work (an
// endless script, a long load) ends now rather than running on unseen.
void WebViewBrowser::onDestroy(GtkWidget* /*view*/, gpointer self) {
  auto* const browser = static_cast<WebViewBrowser*>(self);
  browser->webKit_->webViewTerminateWebProcess(browser->view_);
  browser->detach();
}

}  // namespace velunara
