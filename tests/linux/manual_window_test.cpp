// The manual window on GTK 3 under strain: opened and closed many times,
// and showing pages that go wrong.

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "desktop_user.h"
#include "gtk_forms_fixture.h"
#include "on_screen_texts.h"
#include "process_table.h"

namespace velunara {
namespace {

// Whether this test program was built with the sanitizers.
#ifdef VELUNARA_SANITIZE
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

namespace fs = std::filesystem;
using test_support::clickOn;
using test_support::gone;
using test_support::kLauncher;
using test_support::kManual;
using test_support::manualView;
using test_support::pressCloseBox;
using test_support::Process;
using test_support::processes;
using test_support::shown;
using test_support::shownWindow;
using test_support::showsPage;
using test_support::Usage;
using test_support::usageOf;
using test_support::UserScript;

using ManualWindow = test_support::GtkFormsTest;

// WebKit's web processes started from this one and still running, however
// deep (under bubblewrap's sandbox they are its grandchildren).
std::vector<Process> webProcesses() {
  std::vector<Process> found = test_support::processesBelow(::getpid());
  std::erase_if(found, [](const Process& process) {
    return !process.name.starts_with("WebKitWebProces") || process.state == 'Z';
  });
  return found;
}

// The processes this one has started and that still run: WebKit's
// helpers, here. A web process counts as one, however deep in its sandbox;
// the sandbox's own bubblewrap processes, which come and go with theirs,
// count as nothing.
struct Helpers {
  int webProcesses = 0;
  int others = 0;
  Usage usage;
};

Helpers helperProcesses() {
  Helpers helpers;
  const pid_t self = ::getpid();
  const auto count = [&helpers](const Process& process, int& kind) {
    kind += 1;
    const Usage usage = usageOf(process.pid);
    helpers.usage.pss += usage.pss;
    helpers.usage.allocated += usage.allocated;
  };
  for (const Process& process : webProcesses()) count(process, helpers.webProcesses);
  for (const Process& process : processes()) {
    if (process.parent == self && process.state != 'Z' && process.name != "bwrap" &&
        !process.name.starts_with("WebKitWebProces")) {
      count(process, helpers.others);
    }
  }
  return helpers;
}

// The windows of this process, GTK's popups (its one tooltip window) aside.
guint windowCount() {
  GList* const windows = gtk_window_list_toplevels();
  guint count = 0;
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (gtk_window_get_window_type(GTK_WINDOW(item->data)) == GTK_WINDOW_TOPLEVEL) ++count;
  }
  g_list_free(windows);
  return count;
}

struct Memory {
  Usage launcher;
  Helpers helpers;
};

Memory measure() {
  // Memory freed but still held by the allocator goes back first, so that
  // only what is still in use counts.
  ::malloc_trim(0);
  return {usageOf(::getpid()), helperProcesses()};
}

void writeDemoManual(const test_support::TempFolder& install) {
  fs::create_directories(install.path() / "Manual");
  for (const char* page : {"index.html", "controls.html", "style.css"}) {
    fs::copy_file(fs::path(VELUNARA_DEMO_MANUAL) / page, install.path() / "Manual" / page);
  }
}

// The window and web view of one opening of the manual, and whether each
// has been freed. A destroyed widget's weak pointers are cleared as soon as
// it is disposed, even while a leaked reference keeps it; its data goes
// only when it is finalized.
class Opened {
 public:
  void watch(GtkWindow* window, WebKitWebView* view) {
    for (auto [object, freed] :
         {std::pair{G_OBJECT(window), &windowFreed_}, std::pair{G_OBJECT(view), &viewFreed_}}) {
      g_object_set_data_full(object, "velunara-test-freed", freed,
                             [](gpointer flag) { *static_cast<bool*>(flag) = true; });
    }
  }
  [[nodiscard]] bool freed() const { return windowFreed_ && viewFreed_; }

 private:
  bool windowFreed_ = false;
  bool viewFreed_ = false;
};

TEST_F(ManualWindow, OpenedFiftyTimesItsMemorySettlesAndNothingOutlivesClosing) {
  constexpr int kWarmUp = 10;
  constexpr int kOpenings = 50;
  // Clear growth: well above the few KiB an opening that the allocator and
  // WebKit's caches wander by.
  constexpr double kMostGrowthPerOpeningKib = 300;
  install.write("nowVersion.txt", "1.05");
  writeDemoManual(install);
  std::array<Opened, kOpenings> opened;
  WebKitWebContext* context = nullptr;
  std::vector<Memory> measured;
  gint64 closedAt = 0;
  UserScript script;
  for (int opening = 0; opening < kOpenings; ++opening) {
    Opened& now = opened[static_cast<std::size_t>(opening)];
    script.then("the launcher shows alone", shown(kLauncher), [&] {
      EXPECT_EQ(windowCount(), 1U) << "no window is left over";
      clickOn(launcherControl("cmdManual"));
    });
    script.then("the manual shows its start page",
                showsPage(install, "index.html", "Velunara マニュアル"), [&] {
                  // Every opening shares one context, which keeps nothing on disk.
                  WebKitWebContext* const shared = webkit_web_view_get_context(manualView());
                  if (context == nullptr) context = shared;
                  EXPECT_EQ(shared, context);
                  EXPECT_TRUE(webkit_web_context_is_ephemeral(shared));
                  now.watch(shownWindow(kManual), manualView());
                  pressCloseBox(shownWindow(kManual));
                });
    script.then(
        "the manual's window and web view are freed", [&] { return now.freed(); },
        [&] { closedAt = g_get_monotonic_time(); });
    if (opening + 1 == kWarmUp || opening + 1 == kOpenings) {
      script.then(
          "a moment passes, and the page's process has ended",
          [&] {
            return g_get_monotonic_time() - closedAt > G_USEC_PER_SEC && webProcesses().empty();
          },
          [&] { measured.push_back(measure()); });
    }
  }
  script.then("the launcher shows", shown(kLauncher),
              [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(launcherForm);
  ASSERT_TRUE(script.finished());
  ASSERT_EQ(measured.size(), 2U);

  const Memory& warm = measured[0];
  const Memory& last = measured[1];
  const auto perOpening = [](long before, long after) {
    return static_cast<double>(after - before) / (kOpenings - kWarmUp);
  };
  const double pssGrowth = perOpening(warm.launcher.pss, last.launcher.pss);
  const double allocatedGrowth = perOpening(warm.launcher.allocated, last.launcher.allocated);
  const double helperGrowth = perOpening(warm.helpers.usage.pss, last.helpers.usage.pss);
  const double helperAllocatedGrowth =
      perOpening(warm.helpers.usage.allocated, last.helpers.usage.allocated);
  std::printf(
      "launcher PSS after %d and %d openings: %ld and %ld KiB, %+.1f KiB an opening "
      "(allocated: %ld and %ld KiB, %+.1f)\n",
      kWarmUp, kOpenings, warm.launcher.pss, last.launcher.pss, pssGrowth, warm.launcher.allocated,
      last.launcher.allocated, allocatedGrowth);
  std::printf(
      "WebKit helpers left after %d and %d openings: %d and %d web processes, %d and %d others; "
      "PSS %ld and %ld KiB, %+.1f KiB an opening (allocated: %ld and %ld KiB, %+.1f)\n",
      kWarmUp, kOpenings, warm.helpers.webProcesses, last.helpers.webProcesses, warm.helpers.others,
      last.helpers.others, warm.helpers.usage.pss, last.helpers.usage.pss, helperGrowth,
      warm.helpers.usage.allocated, last.helpers.usage.allocated, helperAllocatedGrowth);
  RecordProperty("launcher_pss_kib_after_10", std::to_string(warm.launcher.pss));
  RecordProperty("launcher_pss_kib_after_50", std::to_string(last.launcher.pss));
  RecordProperty("launcher_allocated_kib_after_10", std::to_string(warm.launcher.allocated));
  RecordProperty("launcher_allocated_kib_after_50", std::to_string(last.launcher.allocated));
  RecordProperty("helpers_pss_kib_after_10", std::to_string(warm.helpers.usage.pss));
  RecordProperty("helpers_pss_kib_after_50", std::to_string(last.helpers.usage.pss));
  // AddressSanitizer holds freed memory back (its quarantine) to catch late
  // uses, so there the process grows whatever it frees; LeakSanitizer
  // checks what is never freed instead.
  if (!kAddressSanitizer) {
    EXPECT_LT(allocatedGrowth, kMostGrowthPerOpeningKib) << "the launcher grows with each opening";
  }
  EXPECT_LT(helperAllocatedGrowth, kMostGrowthPerOpeningKib)
      << "WebKit's helpers grow with each opening";
  EXPECT_LE(last.helpers.webProcesses, warm.helpers.webProcesses) << "web processes pile up";
  EXPECT_LE(last.helpers.others, warm.helpers.others) << "helper processes pile up";
}

// Pages of the manual that go wrong or lead outside when clicked. The manual
// opens at a page whose upper half is the bad element and whose lower half
// is a link to a good page, clicked with the mouse as a player would.
struct BadPage {
  std::string name;
  std::string element;     // the upper half
  std::string script;      // runs as the page loads
  std::string handedOver;  // what the desktop gets from the click, if anything
  std::string alsoAsked;   // a page of the manual's folder the click asks for, if any
};

constexpr const char* kWebSite = "https://velunara.example/";

const BadPage kBadPages[] = {
    // The errors go to the page's console, which nobody sees; the button
    // does nothing.
    {"ScriptThatThrows", "<button id=bad onclick=\"notDefined()\">押す</button>",
     "<script>throw new Error('壊れたスクリプト')</script>", "", ""},
    // Web and mail addresses go to the player's own programs; the manual,
    // with no address bar or Back button, stays on its page.
    {"WebLink", "<a id=bad href=\"https://velunara.example/\">公式サイト</a>", "", kWebSite, ""},
    {"WebLinkForANewWindow",
     "<a id=bad href=\"https://velunara.example/\" target=_blank>公式サイト</a>", "", kWebSite, ""},
    {"ScriptOpeningAWebWindow",
     "<button id=bad onclick=\"window.open('https://velunara.example/')\">公式サイト</button>", "",
     kWebSite, ""},
    {"MailLink", "<a id=bad href=\"mailto:team@velunara.example\">お問い合わせ</a>", "",
     "mailto:team@velunara.example", ""},
    // A file the engine cannot show is not offered for download.
    {"LinkToAFileTheEngineCannotShow", "<a id=bad href=data.zip>データ</a>", "", "", "data.zip"},
    // Files outside the install folder are not shown, nor handed on.
    {"LinkToAProgramOutsideTheManual", "<a id=bad href=\"file:///bin/sh\">プログラム</a>", "", "",
     ""},
};

// A script's result in the page, as text, once WebKit has given it.
class PageValue {
 public:
  // `retried`: an error (the page changing under the script, say) gives
  // no text rather than a failure, and the caller asks again.
  void read(WebKitWebView* view, const char* expression, bool retried = false) {
    done_ = false;
    reading_ = true;
    retried_ = retried;
    webkit_web_view_evaluate_javascript(view, expression, -1, nullptr, nullptr, nullptr,
                                        &PageValue::onRead, this);
  }
  [[nodiscard]] bool done() const { return done_; }
  [[nodiscard]] bool reading() const { return reading_ && !done_; }
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  static void onRead(GObject* view, GAsyncResult* result, gpointer self) {
    auto* const page = static_cast<PageValue*>(self);
    GError* error = nullptr;
    JSCValue* const value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value != nullptr) {
      char* const text = jsc_value_to_string(value);
      page->text_ = text;
      g_free(text);
      g_object_unref(value);
    } else {
      if (!page->retried_) ADD_FAILURE() << "the page gave no value: " << error->message;
      page->text_.clear();
      g_error_free(error);
    }
    page->done_ = true;
  }

  std::string text_;
  bool done_ = false;
  bool reading_ = false;
  bool retried_ = false;
};

// What went wrong in the web view, as WebKit reports it, and every page the
// view was asked to go to.
struct Trouble {
  std::string failedUri;
  bool webProcessEnded = false;
  std::vector<std::string> navigations;

  void watch(WebKitWebView* view) {
    g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onTerminated), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  }
  static gboolean onDecidePolicy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      WebKitNavigationAction* const action =
          webkit_navigation_policy_decision_get_navigation_action(
              WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      static_cast<Trouble*>(self)->navigations.emplace_back(
          webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    }
    return FALSE;  // WebKit decides as it would
  }
  static gboolean onLoadFailed(WebKitWebView* /*view*/, WebKitLoadEvent /*event*/, gchar* uri,
                               GError* /*error*/, gpointer self) {
    static_cast<Trouble*>(self)->failedUri = uri;
    return FALSE;  // WebKit's own error page
  }
  // Not when the launcher ends it itself, as it does when the window closes.
  static void onTerminated(WebKitWebView* /*view*/, WebKitWebProcessTerminationReason reason,
                           gpointer self) {
    if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
      static_cast<Trouble*>(self)->webProcessEnded = true;
    }
  }
};

class BadManualPage : public test_support::GtkFormsTest,
                      public ::testing::WithParamInterface<BadPage> {};

TEST_P(BadManualPage, NeitherCrashesNorHangsNorLeavesThePage) {
  const BadPage& bad = GetParam();
  install.write("nowVersion.txt", "1.05");
  install.write("Manual/index.html",
                "<!doctype html><meta charset=utf-8><title>壊れたページ</title>"
                "<style>html, body { margin: 0; height: 100%; }"
                "#bad, #good { display: block; box-sizing: border-box; width: 100%; height: 50%;"
                " margin: 0; font-size: 32px; }</style>" +
                    bad.element + "<a id=good href=next.html>次のページ</a>" +
                    // Notes what was clicked, before any handler of the page runs.
                    "<script>addEventListener('click', event => { clickedOn = event.target.id; },"
                    " true)</script>" +
                    bad.script);
  install.write("Manual/next.html",
                "<!doctype html><meta charset=utf-8><title>次のページ</title>次のページです");
  install.write("Manual/data.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  Trouble trouble;
  PageValue page;
  bool reading = false;  // whether the page has been asked what was clicked
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { clickOn(launcherControl("cmdManual")); });
  script.then("the manual shows the bad page", showsPage(install, "index.html", "壊れたページ"),
              [&] {
                trouble.watch(manualView());
                clickOn(GTK_WIDGET(manualView()), 0.5, 0.25);
              });
  // No waiting for time to pass: WebKit takes the clicks in order, so once
  // the page has seen the click on the bad half and the good link's page
  // then shows, whatever the bad element led to has been asked for.
  script.then(
      "the page has seen the click on the bad half",
      [&] {
        if (page.done() && page.text() == "bad") return true;
        if (!reading || page.done()) page.read(manualView(), "String(window.clickedOn)");
        reading = true;
        return false;
      },
      [&] { clickOn(GTK_WIDGET(manualView()), 0.5, 0.75); });
  script.then("the good link still works", showsPage(install, "next.html", "次のページ"), [&] {
    std::vector<std::string> asked;
    if (!bad.alsoAsked.empty())
      asked.push_back(test_support::manualPageUri(install, bad.alsoAsked));
    // A page asked for and then refused is a load that failed, and no more.
    EXPECT_EQ(trouble.failedUri, bad.alsoAsked.empty() ? "" : asked.front());
    asked.push_back(test_support::manualPageUri(install, "next.html"));
    EXPECT_EQ(trouble.navigations, asked) << "the bad element led the manual nowhere else";
    EXPECT_EQ(windowCount(), 2U) << "no new window";
    pressCloseBox(shownWindow(kManual));
  });
  script.then("the manual closes", gone(kManual), [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_FALSE(trouble.webProcessEnded) << "the page's process must not crash";
  EXPECT_EQ(platform.opened,
            bad.handedOver.empty() ? std::vector<std::string>{} : std::vector{bad.handedOver});
  EXPECT_EQ(platform.messages.size(), 0U) << "no message from the launcher";
}

std::string caseName(const ::testing::TestParamInfo<BadPage>& page) { return page.param.name; }

INSTANTIATE_TEST_SUITE_P(, BadManualPage, ::testing::ValuesIn(kBadPages), caseName);

// A page of the manual asked for in a window of its own, by a link or a
// script, shows in the manual window itself; a frame of a web site stays
// empty and opens nothing on the desktop, since the player asked for
// nothing.
TEST_F(ManualWindow, PagesAskedForInANewWindowShowInTheManualItself) {
  install.write("nowVersion.txt", "1.05");
  const std::string fullPage =
      "<style>html, body { margin: 0; height: 100%; } a, button { display: block; width: 100%;"
      " height: 100%; font-size: 32px; }</style>";
  install.write("Manual/index.html", "<!doctype html><meta charset=utf-8><title>目次</title>" +
                                         fullPage +
                                         "<a href=second.html target=_blank>二ページ目</a>"
                                         "<iframe src=\"https://velunara.example/ad\"></iframe>");
  install.write("Manual/second.html",
                "<!doctype html><meta charset=utf-8><title>二ページ目</title>" + fullPage +
                    "<button onclick=\"window.open('third.html')\">三ページ目</button>");
  install.write("Manual/third.html",
                "<!doctype html><meta charset=utf-8><title>三ページ目</title>三ページ目です");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { clickOn(launcherControl("cmdManual")); });
  script.then("the manual shows its start page", showsPage(install, "index.html", "目次"),
              [&] { clickOn(GTK_WIDGET(manualView())); });
  script.then("the link's page shows in the manual",
              showsPage(install, "second.html", "二ページ目"), [&] {
                EXPECT_EQ(windowCount(), 2U) << "no new window";
                clickOn(GTK_WIDGET(manualView()));
              });
  script.then("the script's page shows in the manual",
              showsPage(install, "third.html", "三ページ目"), [&] {
                EXPECT_EQ(windowCount(), 2U) << "no new window";
                pressCloseBox(shownWindow(kManual));
              });
  script.then("the manual closes", gone(kManual), [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.opened, std::vector<std::string>{}) << "the frame's site went nowhere";
  EXPECT_EQ(platform.messages.size(), 0U);
}

// What the context menus that a test asks for hold: their stock actions.
using MenuActions = std::vector<WebKitContextMenuAction>;

gboolean noteContextMenu(WebKitWebView* /*view*/, WebKitContextMenu* menu, GdkEvent* /*event*/,
                         WebKitHitTestResult* /*hit*/, gpointer menus) {
  MenuActions actions;
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    actions.push_back(
        webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
  }
  static_cast<std::vector<MenuActions>*>(menus)->push_back(actions);
  return TRUE;  // seen; no need to show it
}

// How a download the test started ended.
struct Download {
  bool ended = false;
  bool cancelled = false;
  std::string destination;

  void watch(WebKitDownload* download) {
    g_signal_connect(download, "failed", G_CALLBACK(onFailed), this);
    g_signal_connect(download, "finished", G_CALLBACK(onFinished), this);
  }
  static void onFailed(WebKitDownload* /*download*/, GError* error, gpointer self) {
    static_cast<Download*>(self)->cancelled =
        g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
  }
  static void onFinished(WebKitDownload* download, gpointer self) {
    const char* const to = webkit_download_get_destination(download);
    static_cast<Download*>(self)->destination = to != nullptr ? to : "";
    static_cast<Download*>(self)->ended = true;
  }
};

// The context menu of a link or a picture offers nothing that saves a file
// or opens a window, and a download that starts anyway (as WebKit's own
// menu would start one) is cancelled before anything is written.
TEST_F(ManualWindow, OffersNothingThatSavesAFileOrOpensAWindow) {
  install.write("nowVersion.txt", "1.05");
  install.write("Manual/index.html",
                "<!doctype html><meta charset=utf-8><title>目次</title>"
                "<style>html, body { margin: 0; height: 100%; } a, img { display: block;"
                " width: 100%; height: 50%; }</style>"
                "<a href=next.html>次のページ</a><img src=picture.svg>");
  install.write("Manual/picture.svg",
                "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                "<rect width='10' height='10' fill='teal'/></svg>");
  std::vector<MenuActions> menus;
  Download download;
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { clickOn(launcherControl("cmdManual")); });
  script.then("the manual shows its start page", showsPage(install, "index.html", "目次"), [&] {
    g_signal_connect(manualView(), "context-menu", G_CALLBACK(noteContextMenu), &menus);
    clickOn(GTK_WIDGET(manualView()), 0.5, 0.25, 3);
  });
  script.then(
      "the link's menu is asked for", [&] { return menus.size() == 1; },
      [&] { clickOn(GTK_WIDGET(manualView()), 0.5, 0.75, 3); });
  script.then(
      "the picture's menu is asked for", [&] { return menus.size() == 2; },
      [&] {
        WebKitDownload* const started = webkit_web_view_download_uri(
            manualView(), test_support::manualPageUri(install, "next.html").c_str());
        download.watch(started);
        g_object_unref(started);
      });
  script.then(
      "the download ends", [&] { return download.ended; },
      [&] { pressCloseBox(shownWindow(kManual)); });
  script.then("the manual closes", gone(kManual), [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(launcherForm);
  ASSERT_TRUE(script.finished());
  // Whatever else WebKit offers, now or in a later version, nothing that
  // saves, opens a window or inspects the page; copying stays.
  const MenuActions refused = {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
                               WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
                               WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
                               WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
                               WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
                               WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
                               WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
                               WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
                               WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
                               WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT};
  const std::pair<std::string_view, WebKitContextMenuAction> kept[] = {
      {"link", WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD},
      {"picture", WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD}};
  for (std::size_t menu = 0; menu < std::size(kept); ++menu) {
    const auto& [what, copy] = kept[menu];
    for (const WebKitContextMenuAction action : menus.at(menu)) {
      EXPECT_EQ(std::ranges::count(refused, action), 0) << what << "'s menu offers " << action;
    }
    EXPECT_EQ(std::ranges::count(menus.at(menu), copy), 1) << what << "'s menu copies";
  }
  EXPECT_TRUE(download.cancelled);
  EXPECT_EQ(download.destination, "") << "nothing was written";
}

// A page stuck in an endless script keeps its web process busy; closing the
// window ends that process at once, rather than leaving it to burn a core
// unseen.
TEST_F(ManualWindow, ClosingEndsAPageStuckInAnEndlessScript) {
  install.write("nowVersion.txt", "1.05");
  install.write("Manual/index.html",
                "<!doctype html><meta charset=utf-8><title>止まらないページ</title>"
                "<script>onload = () => setTimeout(() => { for (;;) {} }, 0)</script>");
  std::vector<Process> before;
  std::vector<Process> busy;
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { clickOn(launcherControl("cmdManual")); });
  script.then("the manual shows the page", showsPage(install, "index.html", "止まらないページ"),
              [&] { before = webProcesses(); });
  script.then(
      "the page's process is busy",
      [&] {
        // A quarter of a second of work since the page loaded, however
        // busy the machine is otherwise.
        const long ticks = ::sysconf(_SC_CLK_TCK) / 4;
        for (const Process& now : webProcesses()) {
          const auto was = std::ranges::find(before, now.pid, &Process::pid);
          if (was != before.end() && now.cpuTicks - was->cpuTicks >= ticks) busy.push_back(now);
        }
        return !busy.empty();
      },
      [&] { pressCloseBox(shownWindow(kManual)); });
  gint64 closedAt = 0;
  std::vector<Process> atClose;
  std::vector<Process> aSecondLater;
  script.then("the manual closes", gone(kManual), [&] {
    closedAt = g_get_monotonic_time();
    atClose = webProcesses();
  });
  script.then(
      "a second passes", [&] { return g_get_monotonic_time() - closedAt > G_USEC_PER_SEC; },
      [&] {
        aSecondLater = webProcesses();
        pressCloseBox(shownWindow(kLauncher));
      });
  platform.run(launcherForm);
  ASSERT_TRUE(script.finished());
  for (const Process& process : busy) {
    const auto then = std::ranges::find(atClose, process.pid, &Process::pid);
    const auto later = std::ranges::find(aSecondLater, process.pid, &Process::pid);
    if (then == atClose.end() || later == aSecondLater.end()) continue;  // it has ended
    EXPECT_LT(later->cpuTicks - then->cpuTicks, ::sysconf(_SC_CLK_TCK) / 4)
        << "the web process " << process.pid << " still runs the page's script";
  }
}

// An install folder unpacked with Shift_JIS names has a path that is no
// UTF-8; its manual still shows, with its style sheet and its links.
TEST_F(ManualWindow, InstallFolderNamedInShiftJisShowsItsManual) {
  const fs::path folder = install.path() / std::string("\x83\x78\x83\x8B\x83\x69\x83\x89");
  fs::create_directories(folder / "Manual");
  std::ofstream(folder / "nowVersion.txt") << "1.05";
  std::ofstream(folder / "Manual" / "style.css") << "body { background: rgb(1, 2, 3) }";
  std::ofstream(folder / "Manual" / "index.html")
      << "<!doctype html><meta charset=utf-8><title>目次</title>"
         "<link rel=stylesheet href=style.css><a id=next href=next.html>次へ</a>";
  std::ofstream(folder / "Manual" / "next.html")
      << "<!doctype html><meta charset=utf-8><title>次のページ</title>";
  platform.folder = folder.string();
  const auto showsTitle = [](std::string_view title) {
    return [title] {
      WebKitWebView* const view = shownWindow(kManual) != nullptr ? manualView() : nullptr;
      const char* const shownTitle = view != nullptr ? webkit_web_view_get_title(view) : nullptr;
      return shownTitle != nullptr && !webkit_web_view_is_loading(view) && shownTitle == title;
    };
  };
  PageValue background;
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { clickOn(launcherControl("cmdManual")); });
  script.then("the manual shows its start page", showsTitle("目次"), [&] {
    background.read(manualView(), "getComputedStyle(document.body).backgroundColor");
  });
  script.then(
      "its style is read", [&] { return background.done(); },
      [&] {
        EXPECT_EQ(background.text(), "rgb(1, 2, 3)");
        webkit_web_view_evaluate_javascript(manualView(), "document.getElementById('next').click()",
                                            -1, nullptr, nullptr, nullptr, nullptr, nullptr);
      });
  script.then("its link is followed", showsTitle("次のページ"),
              [] { pressCloseBox(shownWindow(kManual)); });
  script.then("the manual closes", gone(kManual), [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messages.size(), 0U);
}

// Pages that reach outside the install folder through links in it: a link
// under Manual/ to a folder elsewhere, one to /dev/zero and a FIFO. In a
// folder named in UTF-8 (file: pages) and in one named in Shift_JIS (pages
// of the launcher's own scheme) alike, no frame shows a page from outside,
// no script reads a file (outside, or beside the page: file: pages cannot),
// no script takes the manual outside, and nothing holds the launcher up.
class PagesReachingOutside : public test_support::GtkFormsTest,
                             public ::testing::WithParamInterface<std::string> {};

TEST_P(PagesReachingOutside, ShowAndReadNothingFromThere) {
  const fs::path folder = install.path() / GetParam();
  const fs::path manual = folder / "Manual";
  fs::create_directories(manual);
  std::ofstream(folder / "nowVersion.txt") << "1.05";
  const test_support::TempFolder outside{"外のフォルダ"};
  outside.write("secret.txt", "秘密");
  outside.write("secret.html",
                "<!doctype html><meta charset=utf-8><title>漏れた</title>"
                "<script>parent.postMessage('leaked', '*')</script>");
  fs::create_directory_symlink(outside.path(), manual / "link");
  fs::create_symlink("/dev/zero", manual / "zero.html");
  ASSERT_EQ(::mkfifo((manual / "fifo.html").c_str(), 0600), 0);
  std::ofstream(manual / "inside.txt") << "中身";
  std::ofstream(manual / "index.html")
      << "<!doctype html><meta charset=utf-8><title>目次</title><script>"
         "const results = {};"
         "addEventListener('message', event => { results.frame = String(event.data); });"
         "const settle = (name, reply) => reply.then(r => r.text()).then("
         "  text => 'read ' + text, () => 'refused').then(value => { results[name] = value; });"
         "Promise.all([settle('outside', fetch('link/secret.txt')),"
         "             settle('inside', fetch('inside.txt'))]).then(() => { results.done = 1; });"
         "</script><iframe src=link/secret.html></iframe><iframe src=fifo.html></iframe>"
         "<iframe src=zero.html></iframe>";
  platform.folder = folder.string();
  const std::string start = test_support::pageUri(manual / "index.html");
  PageValue page;
  gint64 settledAt = 0;
  const auto pageSays = [&](const char* expression, std::string_view wanted) {
    return [&page, expression, wanted] {
      if (page.done() && page.text() == wanted) return true;
      if (page.done() || page.text().empty()) page.read(manualView(), expression);
      return false;
    };
  };
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { clickOn(launcherControl("cmdManual")); });
  script.then("the manual shows its start page", test_support::showsUri(start, "目次"), [] {});
  script.then("its reads have settled", pageSays("String(results.done)", "1"),
              [&] { settledAt = g_get_monotonic_time(); });
  // A frame that did load would have said so by now.
  script.then(
      "a moment passes", [&] { return g_get_monotonic_time() - settledAt > G_USEC_PER_SEC; },
      [&] { page.read(manualView(), "JSON.stringify(results)"); });
  script.then(
      "the page tells what it got", [&] { return page.done(); },
      [&] {
        EXPECT_EQ(page.text(), R"({"outside":"refused","inside":"refused","done":1})");
        webkit_web_view_evaluate_javascript(manualView(), "location.href = 'link/secret.html'", -1,
                                            nullptr, nullptr, nullptr, nullptr, nullptr);
        settledAt = g_get_monotonic_time();
      });
  script.then(
      "a moment passes", [&] { return g_get_monotonic_time() - settledAt > G_USEC_PER_SEC; },
      [&] {
        EXPECT_STREQ(webkit_web_view_get_title(manualView()), "目次") << "the manual stays";
        pressCloseBox(shownWindow(kManual));
      });
  script.then("the manual closes", gone(kManual), [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
}

INSTANTIATE_TEST_SUITE_P(, PagesReachingOutside,
                         ::testing::Values("utf8", std::string("\x83\x78\x83\x8B")),
                         [](const ::testing::TestParamInfo<std::string>& folder) {
                           return folder.index == 0 ? "Utf8Folder" : "ShiftJisFolder";
                         });

// Waits until the page's expression reads `wanted` (any value, when empty).
auto pageReads(PageValue& page, std::string expression, std::string wanted = {}) {
  return [&page, expression = std::move(expression), wanted = std::move(wanted)] {
    if (page.done() && !page.text().empty() && (wanted.empty() || page.text() == wanted)) {
      return true;
    }
    if (!page.reading()) page.read(manualView(), expression.c_str(), true);
    return false;
  };
}

// A picture, as text.
constexpr const char* kPicture =
    "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' "
    "height='4'/></svg>";

// What a page of the manual may load, and what not: whatever the install
// folder is named, every local file it asks for is judged as it is opened,
// by what it really is. Each row is one element of one page, which notes
// whether it loaded.
struct Load {
  std::string name;
  std::string element;  // with "NAME" where the element notes its result
  std::string result;   // "loaded" or "refused"
};

std::string noting(std::string element, const std::string& name) {
  for (std::size_t at; (at = element.find("NAME")) != std::string::npos;) {
    element.replace(at, 4, name);
  }
  return element;
}

std::string image(const std::string& source) {
  return "<img src=\"" + source +
         "\" onload=\"note('NAME', 'loaded')\" onerror=\"note('NAME', 'refused')\">";
}

const Load kLoads[] = {
    // Everything a manual does in its own folder.
    {"picture", image("pictures/castle.svg"), "loaded"},
    {"styleSheet",
     "<link rel=stylesheet href=style.css onload=\"note('NAME', 'loaded')\""
     " onerror=\"note('NAME', 'refused')\">",
     "loaded"},
    {"script", "<script src=script.js onerror=\"note('NAME', 'refused')\"></script>", "loaded"},
    {"frame", "<iframe src=frame.html></iframe>", "loaded"},
    {"frameWrittenInThePage",
     "<iframe srcdoc=\"<script>parent.note('NAME', 'loaded')</script>\"></iframe>", "loaded"},
    {"pictureBesideTheManual", image("../art/castle.svg"), "loaded"},
    // Through a link under Manual/ to a folder outside.
    {"pictureOutside", image("outside/castle.svg"), "refused"},
    {"styleSheetOutside",
     "<link rel=stylesheet href=outside/style.css onload=\"note('NAME', 'loaded')\""
     " onerror=\"note('NAME', 'refused')\">",
     "refused"},
    {"scriptOutside", "<script src=outside/script.js onerror=\"note('NAME', 'refused')\"></script>",
     "refused"},
    // A link to a picture of the manual's own: no link is followed.
    {"pictureThroughALink", image("alias.svg"), "refused"},
    // Devices and FIFOs: never read, never waited on.
    {"pictureOfDevZero", image("zero.svg"), "refused"},
    {"pictureOfAFifo", image("fifo.svg"), "refused"},
    // A file: address, which the engine would load itself.
    {"pictureAsAFileAddress", image("FILE_URI"), "refused"},
};

class WhatAPageLoads : public test_support::GtkFormsTest,
                       public ::testing::WithParamInterface<std::string> {};

TEST_P(WhatAPageLoads, OnlyRegularFilesOfTheInstallFolderThroughNoLink) {
  const fs::path folder = install.path() / GetParam();
  const fs::path manual = folder / "Manual";
  fs::create_directories(manual / "pictures");
  fs::create_directories(folder / "art");
  std::ofstream(folder / "nowVersion.txt") << "1.05";
  const test_support::TempFolder outside{"外のフォルダ"};
  for (const fs::path& place : {manual, outside.path()}) {
    const std::string how = place == manual ? "loaded" : "leaked";
    std::ofstream(place / "style.css") << "body { color: rgb(1, 2, 3) }";
    std::ofstream(place / "script.js")
        << "note(document.currentScript.dataset.name, '" + how + "')";
    std::ofstream(place / "castle.svg") << kPicture;
  }
  fs::rename(manual / "castle.svg", manual / "pictures" / "castle.svg");
  std::ofstream(folder / "art" / "castle.svg") << kPicture;
  std::ofstream(manual / "frame.html")
      << "<!doctype html><script>parent.postMessage('frame', '*')</script>";
  fs::create_directory_symlink(outside.path(), manual / "outside");
  fs::create_symlink("pictures/castle.svg", manual / "alias.svg");
  fs::create_symlink("/dev/zero", manual / "zero.svg");
  ASSERT_EQ(::mkfifo((manual / "fifo.svg").c_str(), 0600), 0);
  const std::string fileUri = [&] {
    char* const uri =
        g_filename_to_uri((manual / "pictures" / "castle.svg").c_str(), nullptr, nullptr);
    std::string text = uri;
    g_free(uri);
    return text;
  }();
  std::string elements;
  std::string names;
  std::map<std::string, std::string> expected;
  for (const Load& load : kLoads) {
    std::string element = noting(load.element, load.name);
    if (const std::size_t at = element.find("FILE_URI"); at != std::string::npos) {
      element.replace(at, std::string_view("FILE_URI").size(), fileUri);
    }
    // A script notes its own name.
    if (element.starts_with("<script src")) element.insert(7, " data-name=" + load.name);
    elements += element;
    names += (names.empty() ? "'" : ",'") + load.name + "'";
    expected[load.name] = load.result;
  }
  std::ofstream(manual / "index.html")
      << "<!doctype html><meta charset=utf-8><title>目次</title><script>"
         "const results = {};"
         "function note(name, value) { if (!(name in results)) results[name] = value; }"
         // The frame of the manual's folder says so by a message.
         "addEventListener('message', event => {"
         "  if (event.data === 'frame') note('frame', 'loaded'); });"
         "</script>" +
             elements +
             "<script>"
             // What has said nothing a moment after the page has loaded was
             // refused. The results as JSON, in the order of their names.
             "onload = () => setTimeout(() => {"
             "  for (const name of [" +
             names +
             "]) note(name, 'refused');"
             "  results.done = JSON.stringify(Object.fromEntries("
             "    Object.entries(results).sort(([a], [b]) => a < b ? -1 : 1)));"
             "}, 1000);"
             "</script>";
  std::string wanted = "{";
  for (const auto& [name, result] : expected) {
    wanted.append("\"").append(name).append("\":\"").append(result).append("\",");
  }
  wanted.back() = '}';
  platform.folder = folder.string();
  PageValue page;
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { clickOn(launcherControl("cmdManual")); });
  script.then("the manual shows its start page",
              test_support::showsUri(test_support::pageUri(manual / "index.html"), "目次"), [] {});
  script.then("the page has settled", pageReads(page, "String(results.done || '')"), [&] {
    EXPECT_EQ(page.text(), wanted);
    pressCloseBox(shownWindow(kManual));
  });
  script.then("the manual closes", gone(kManual), [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
}

INSTANTIATE_TEST_SUITE_P(, WhatAPageLoads,
                         ::testing::Values("utf8", std::string("\x83\x78\x83\x8B")),
                         [](const ::testing::TestParamInfo<std::string>& folder) {
                           return folder.index == 0 ? "Utf8Folder" : "ShiftJisFolder";
                         });

// A page of the manual swapped, every 2 ms, between a file and a link to a
// page outside, and loaded again and again by a frame: the outside page is
// never shown, whichever the page is as it is asked for and as it is opened.
TEST_F(ManualWindow, PageSwappedForALinkHalfWayNeverShowsThePageOutside) {
  install.write("nowVersion.txt", "1.05");
  const fs::path manual = install.path() / "Manual";
  const test_support::TempFolder outside{"外のフォルダ"};
  const std::string says = "<!doctype html><script>parent.postMessage('";
  outside.write("page.html", says + "outside', '*')</script>");
  install.write("Manual/inside.html", says + "inside', '*')</script>");
  install.write("Manual/index.html",
                "<!doctype html><meta charset=utf-8><title>目次</title><script>"
                "const counts = {inside: 0, outside: 0, loads: 0};"
                "addEventListener('message', event => { counts[event.data] += 1; });"
                "onload = () => {"
                "  const frame = document.createElement('iframe');"
                "  document.body.append(frame);"
                "  const timer = setInterval(() => {"
                "    frame.src = 'race.html?' + (counts.loads += 1);"
                "    if (counts.loads === 80) { clearInterval(timer);"
                "      setTimeout(() => { counts.done = 1; }, 500); }"
                "  }, 50);"
                "};"
                "</script>");
  fs::copy_file(manual / "inside.html", manual / "race.html");
  std::atomic<bool> racing = true;
  std::thread swapper([&] {
    for (bool link = true; racing; link = !link) {
      const fs::path next = manual / "race.next";
      std::error_code error;
      if (link) {
        fs::create_symlink(outside.path() / "page.html", next, error);
      } else {
        fs::copy_file(manual / "inside.html", next, error);
      }
      fs::rename(next, manual / "race.html", error);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  PageValue page;
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { clickOn(launcherControl("cmdManual")); });
  script.then("the manual shows its start page", showsPage(install, "index.html", "目次"), [] {});
  PageValue after;
  script.then("the frame has asked for the page 80 times",
              pageReads(page, "counts.done ? JSON.stringify(counts) : ''"), [&] {
                racing = false;
                swapper.join();
                std::printf("race: %s\n", page.text().c_str());
                RecordProperty("race", page.text());
                EXPECT_NE(page.text().find("\"outside\":0,"), std::string::npos) << page.text();
                // The race over, the page is a file again, and shows. (Taken
                // away first: copied over a link, the file would go where
                // the link leads.)
                fs::remove(manual / "race.html");
                fs::copy_file(manual / "inside.html", manual / "race.html");
                webkit_web_view_evaluate_javascript(
                    manualView(),
                    "counts.before = counts.inside;"
                    "document.querySelector('iframe').src = 'race.html?after'",
                    -1, nullptr, nullptr, nullptr, nullptr, nullptr);
              });
  script.then(
      "the frame shows the page once it is a file",
      pageReads(after, "String(counts.inside > counts.before && counts.outside === 0)", "true"),
      [] { pressCloseBox(shownWindow(kManual)); });
  script.then("the manual closes", gone(kManual), [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(launcherForm);
  racing = false;
  if (swapper.joinable()) swapper.join();
  EXPECT_TRUE(script.finished());
}

// The manual's start page, and its folder, in each form an install folder
// may hold them. The manual's own folder may be a link, wherever it leads
// (a packager keeps the manual elsewhere); where the start page cannot be
// shown, the window says so in a page rather than staying white.
struct StartPage {
  std::string name;
  std::function<void(const fs::path& install, const fs::path& outside)> layOut;
  bool shown;  // the manual's page, or else the page that says it cannot be
};

void writeStartPage(const fs::path& manual) {
  fs::create_directories(manual);
  std::ofstream(manual / "style.css") << "body { color: rgb(1, 2, 3) }";
  std::ofstream(manual / "index.html") << "<!doctype html><meta charset=utf-8><title>目次</title>"
                                          "<link rel=stylesheet href=style.css>目次です";
}

const StartPage kStartPages[] = {
    {"InItsFolder",
     [](const fs::path& install, const fs::path&) { writeStartPage(install / "Manual"); }, true},
    {"ManualFolderLinkedOutside",
     [](const fs::path& install, const fs::path& outside) {
       writeStartPage(outside / "doc");
       fs::create_directory_symlink(outside / "doc", install / "Manual");
     },
     true},
    {"ManualFolderLinkedInside",
     [](const fs::path& install, const fs::path&) {
       writeStartPage(install / "doc");
       fs::create_directory_symlink("doc", install / "Manual");
     },
     true},
    {"NoManualFolder", [](const fs::path&, const fs::path&) {}, false},
    {"NoStartPage",
     [](const fs::path& install, const fs::path&) { fs::create_directories(install / "Manual"); },
     false},
    {"StartPageIsAFolder",
     [](const fs::path& install, const fs::path&) {
       fs::create_directories(install / "Manual" / "index.html");
     },
     false},
    {"StartPageIsAFifo",
     [](const fs::path& install, const fs::path&) {
       fs::create_directories(install / "Manual");
       ASSERT_EQ(::mkfifo((install / "Manual" / "index.html").c_str(), 0600), 0);
     },
     false},
    {"StartPageLinkedOutside",
     [](const fs::path& install, const fs::path& outside) {
       writeStartPage(outside / "doc");
       fs::create_directories(install / "Manual");
       fs::create_symlink(outside / "doc" / "index.html", install / "Manual" / "index.html");
     },
     false},
};

class ManualStartPage : public test_support::GtkFormsTest,
                        public ::testing::WithParamInterface<StartPage> {};

TEST_P(ManualStartPage, ShowsOrSaysWhyNot) {
  const StartPage& start = GetParam();
  install.write("nowVersion.txt", "1.05");
  const test_support::TempFolder outside{"外のフォルダ"};
  start.layOut(install.path(), outside.path());
  const std::string title(start.shown ? "目次" : texts::kManualCaption);
  PageValue page;
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { clickOn(launcherControl("cmdManual")); });
  script.then("the manual shows a page", showsPage(install, "index.html", title), [] {});
  script.then(
      "the page is read",
      pageReads(page, "getComputedStyle(document.body).color + '|' + document.body.innerText"),
      [&] {
        const std::string path = install.utf8() + "/Manual/index.html";
        const std::string said = std::string(texts::kManualNotShown) + "\n" + path + "\n" +
                                 std::string(texts::kStartPageUnreadable);
        EXPECT_EQ(page.text(), start.shown ? "rgb(1, 2, 3)|目次です" : "rgb(0, 0, 0)|" + said);
        pressCloseBox(shownWindow(kManual));
      });
  script.then("the manual closes", gone(kManual), [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messages.size(), 0U) << "no message box";
}

INSTANTIATE_TEST_SUITE_P(, ManualStartPage, ::testing::ValuesIn(kStartPages),
                         [](const ::testing::TestParamInfo<StartPage>& start) {
                           return start.param.name;
                         });

// Older manuals go back and close themselves with javascript: links: each
// runs in the page, as a player's click on it, and the page's own
// window.close() closes the manual window as its close box does, whatever
// the page's history holds.
TEST_F(ManualWindow, PagesOwnBackAndCloseLinksWork) {
  install.write("nowVersion.txt", "1.05");
  const std::string halves =
      "<style>html, body { margin: 0; height: 100%; } a { display: block; height: 50%;"
      " font-size: 32px; }</style>";
  install.write("Manual/index.html", "<!doctype html><meta charset=utf-8><title>目次</title>" +
                                         halves +
                                         "<a href=next.html>次へ</a><a href=next.html>次へ</a>");
  install.write("Manual/next.html", "<!doctype html><meta charset=utf-8><title>次のページ</title>" +
                                        halves +
                                        "<a href=\"javascript:history.back()\">戻る</a>"
                                        "<a href=\"javascript:window.close()\">閉じる</a>");
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { clickOn(launcherControl("cmdManual")); });
  script.then("the manual shows its start page", showsPage(install, "index.html", "目次"),
              [] { clickOn(GTK_WIDGET(manualView())); });
  script.then("the next page shows", showsPage(install, "next.html", "次のページ"),
              [] { clickOn(GTK_WIDGET(manualView()), 0.5, 0.25); });
  script.then("its back link goes back", showsPage(install, "index.html", "目次"),
              [] { clickOn(GTK_WIDGET(manualView())); });
  script.then("the next page shows again", showsPage(install, "next.html", "次のページ"), [] {
    EXPECT_EQ(
        webkit_back_forward_list_get_length(webkit_web_view_get_back_forward_list(manualView())),
        2U);
    clickOn(GTK_WIDGET(manualView()), 0.5, 0.75);
  });
  script.then("its close link closes the manual", gone(kManual),
              [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.opened, std::vector<std::string>{});
  EXPECT_EQ(platform.messages.size(), 0U);
}

// Whether bubblewrap can make WebKit's sandbox on this system.
bool sandboxPossible() {
  return std::system(
             "/usr/bin/bwrap --ro-bind / / --proc /proc --dev /dev --unshare-all true "
             ">/dev/null 2>&1") == 0;
}

// The manual's page runs in WebKit's sandbox, where the system can make
// one: its web process sees a process namespace of its own.
TEST_F(ManualWindow, PageRunsInWebKitsSandbox) {
  if (!sandboxPossible()) GTEST_SKIP() << "bubblewrap cannot make a sandbox on this system";
  install.write("nowVersion.txt", "1.05");
  writeDemoManual(install);
  std::vector<std::string> namespacePids;
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { clickOn(launcherControl("cmdManual")); });
  script.then("the manual shows its start page", showsPage(install, "index.html"), [&] {
    for (const Process& process : webProcesses()) {
      std::ifstream status("/proc/" + std::to_string(process.pid) + "/status");
      for (std::string line; std::getline(status, line);) {
        if (line.starts_with("NSpid:")) namespacePids.push_back(line);
      }
    }
    pressCloseBox(shownWindow(kManual));
  });
  script.then("the manual closes", gone(kManual), [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(launcherForm);
  ASSERT_TRUE(script.finished());
  ASSERT_FALSE(namespacePids.empty()) << "no web process found";
  for (const std::string& line : namespacePids) {
    // "NSpid:\t<its pid here>\t<its pid in its own namespace>"
    EXPECT_EQ(std::ranges::count(line, '\t'), 2) << line;
  }
}

// Without WebKit the player is told so, no empty manual window shows, and
// the launcher goes on working.
TEST(ManualWithoutWebKit, SaysWhyAndTheLauncherStays) {
  test_support::TempFolder install{"ベルナラ インストール"};
  install.write("nowVersion.txt", "1.05");
  writeDemoManual(install);
  test_support::TestPlatform<GtkPlatform> platform("libwebkit2gtk-that-is-not-there.so.0");
  platform.folder = install.utf8();
  Launcher launcher(platform);
  ManualForm manualForm(launcher);
  LauncherForm launcherForm(launcher, platform, manualForm);
  const auto launcherButton = [](std::string_view name) {
    return test_support::findWidget(shownWindow(kLauncher), name);
  };
  bool manualShown = false;
  UserScript script;
  script.then("the launcher shows", shown(kLauncher),
              [&] { clickOn(launcherButton("cmdManual")); });
  script.then("the message shows", shown(texts::kErrorTitle), [&] {
    manualShown = shownWindow(kManual) != nullptr;
    test_support::dismiss(shownWindow(texts::kErrorTitle));
  });
  script.then("the message goes", gone(texts::kErrorTitle),
              [&] { clickOn(launcherButton("cmdAbout")); });
  script.then("the launcher still works", shown(texts::kAboutTitle),
              [] { test_support::dismiss(shownWindow(texts::kAboutTitle)); });
  script.then("the box goes", gone(texts::kAboutTitle),
              [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_FALSE(manualShown) << "no empty manual window";
  ASSERT_EQ(platform.messages.size(), 2U);
  EXPECT_TRUE(platform.messages[0].text.starts_with(std::string(texts::kManualNotShown) + "\r\n" +
                                                    std::string(texts::kNoWebKit) + "\r\n" +
                                                    "libwebkit2gtk-that-is-not-there.so.0"))
      << platform.messages[0].text;
}

}  // namespace
}  // namespace velunara
