#pragma once
// The browser control on WebKitGTK: a web view that behaves as a help
// viewer. Every place it would go, and every window a page asks for, is put
// to its form first (Form::beforeNavigate); every local file a page loads
// is served by the launcher, as its form allows and only a regular file
// beneath the install folder; a page's window.close() closes its window;
// nothing is ever downloaded; its context menu offers nothing that
// downloads or opens windows; its page's work ends with its window; and its
// web process runs in WebKit's sandbox where the system can make one.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "forms.h"
#include "linux/folder_file.h"
#include "linux/gobject_ptr.h"
#include "linux/webkit_library.h"

namespace velunara {

// The one web context that every browser control shares. Ephemeral: pages
// keep their cache, cookies and website data in memory only, so showing the
// manual writes nothing to disk. WebKit is loaded and the context made when
// the first browser needs them, and kept until the platform goes, so every
// opening reuses the helper processes.
class BrowserContext {
 public:
  // `library`: WebKit's file name. `installFolder`: the install folder in
  // its Linux form, asked for when the context is made.
  BrowserContext(std::string library, std::function<std::string()> installFolder);
  BrowserContext(const BrowserContext&) = delete;
  BrowserContext& operator=(const BrowserContext&) = delete;
  ~BrowserContext();

  // WebKit's functions, loaded on the first call; null where they cannot
  // be, and whyUnavailable() then says why.
  const WebKitLibrary* webKit();
  [[nodiscard]] const std::string& whyUnavailable() const { return loaded_->failure; }

  // The context, made on the first call. Only once webKit() has succeeded.
  WebKitWebContext* get();

  // The install folder in its Linux form.
  [[nodiscard]] std::string installFolder() const { return installFolder_(); }

 private:
  std::string library_;
  std::function<std::string()> installFolder_;
  std::optional<LoadedWebKit> loaded_;
  GPid sandboxTrial_ = 0;  // the trial run of the sandbox, while it is not awaited
  GObjectPtr<WebKitWebContext> context_;
};

class WebViewBrowser final : public Browser {
 public:
  // A web view in `context`; where WebKit cannot be loaded, a blank area,
  // and whyUnavailable() says why.
  WebViewBrowser(BrowserContext& context, NavigationCheck beforeNavigate);
  WebViewBrowser(const WebViewBrowser&) = delete;
  WebViewBrowser& operator=(const WebViewBrowser&) = delete;
  ~WebViewBrowser() override;

  // The widget to place in the window, which then owns it.
  [[nodiscard]] GtkWidget* widget() const { return widget_; }

  // The location is a plain path. It becomes a URI of our own scheme,
  // through GLib's file URI converter so that no character in it can be
  // taken for URI syntax, whatever the encoding of its names.
  void navigate(const std::string& path, const std::string& instead) override;
  [[nodiscard]] std::string whyUnavailable() const override { return unavailable_; }

  // Whether this browser goes to `navigation`'s place: the form lets it,
  // and a page of the install folder is one open() serves, or missing.
  [[nodiscard]] bool allows(const Navigation& navigation) const;
  // The file at `uri`, of our own scheme, if the form allows it and it
  // really is a regular file beneath the install folder (openBeneath, with
  // the manual's folder as the one that may be a link).
  [[nodiscard]] FolderFile open(const std::string& uri) const;

  // The browser whose web view this is, or null.
  static WebViewBrowser* of(WebKitWebView* view);

 private:
  static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static gboolean onContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                WebKitHitTestResult* hit, gpointer self);
  static gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri,
                               GError* error, gpointer self);
  static void onClose(WebKitWebView* view, gpointer self);
  static void onCloseMessage(WebKitUserContentManager* scripts, JSCValue* value, gpointer self);
  static void onDestroy(GtkWidget* view, gpointer self);

  // Whether the form lets this browser go to `navigation`'s place; a
  // location of our own scheme is asked about as the file URI it stands
  // for, and a file: location is never let through.
  [[nodiscard]] bool formAllows(const Navigation& navigation) const;
  // Shows `uri` here if the form allows it; a page's request for a window
  // of its own comes here too.
  void openInPlace(const char* uri, bool byPlayer);
  // Closes the window the view is in, as its close box does.
  void closeWindow();
  // Lets go of the view: its handlers and its link back here.
  void detach();

  const WebKitLibrary* webKit_;
  std::string installFolder_;
  GObjectPtr<WebKitUserContentManager> pageScripts_;
  WebKitWebView* view_ = nullptr;  // null without WebKit, and once destroyed
  GtkWidget* widget_;
  NavigationCheck beforeNavigate_;
  std::string startPage_;           // its URI, as loaded
  std::string insteadOfStartPage_;  // the page shown where it cannot be
  std::string manualFolder_;        // its name in the install folder
  std::string unavailable_;
};

}  // namespace velunara
