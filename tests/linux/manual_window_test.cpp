// The manual window on GTK 3 under strain: opened and closed many times,
// and showing pages that go wrong.

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop_user.h"
#include "gtk_windows_fixture.h"

namespace velunara {
namespace {

// Whether this test program was built with the sanitizers.
#ifdef VELUNARA_SANITIZE
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

namespace fs = std::filesystem;
using testing::clickOn;
using testing::gone;
using testing::kLauncher;
using testing::kManual;
using testing::manualView;
using testing::pressCloseBox;
using testing::shown;
using testing::shownWindow;
using testing::showsPage;
using testing::UserScript;

using ManualWindow = testing::WindowsTest;

// A process's memory from /proc/<pid>/smaps_rollup, in KiB; 0 once it has
// gone. PSS counts each page shared with other processes in part, so it
// also moves when other programs map the same libraries or let them go;
// what the process itself allocated (PSS less its mapped files) does not.
struct Usage {
  long pss = 0;
  long allocated = 0;
};

Usage usageOf(const std::string& process) {
  Usage usage;
  long files = 0;
  std::ifstream rollup("/proc/" + process + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string_view field = std::string_view(line).substr(0, colon);
    if (field == "Pss") usage.pss = std::stol(line.substr(colon + 1));
    if (field == "Pss_File") files = std::stol(line.substr(colon + 1));
  }
  usage.allocated = usage.pss - files;
  return usage;
}

// The processes this one has started: WebKit's helpers, here.
struct Helpers {
  int webProcesses = 0;
  int others = 0;
  Usage usage;
};

Helpers helperProcesses() {
  Helpers helpers;
  const std::string self = std::to_string(::getpid());
  for (const fs::directory_entry& process : fs::directory_iterator("/proc")) {
    const std::string pid = process.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream statFile(process.path() / "stat");
    std::string stat;
    std::getline(statFile, stat);
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const std::size_t nameStart = stat.find('(');
    const std::size_t nameEnd = stat.rfind(')');
    if (nameStart == std::string::npos || nameEnd == std::string::npos) continue;
    std::istringstream rest(stat.substr(nameEnd + 1));
    std::string state;
    std::string parent;
    rest >> state >> parent;
    if (parent != self) continue;
    // The kernel keeps 15 bytes of a name.
    const std::string name = stat.substr(nameStart + 1, nameEnd - nameStart - 1);
    (name.starts_with("WebKitWebProces") ? helpers.webProcesses : helpers.others) += 1;
    const Usage usage = usageOf(pid);
    helpers.usage.pss += usage.pss;
    helpers.usage.allocated += usage.allocated;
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
  return {usageOf("self"), helperProcesses()};
}

void writeDemoManual(const testing::TempFolder& install) {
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
          "a moment passes", [&] { return g_get_monotonic_time() - closedAt > G_USEC_PER_SEC; },
          [&] { measured.push_back(measure()); });
    }
  }
  script.then("the launcher shows", shown(kLauncher),
              [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(frmLaun);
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

// Pages of the manual that go wrong when clicked. The manual opens at a page
// whose upper half is the bad element and whose lower half is a link to a
// good page, clicked with the mouse as a player would.
struct BadPage {
  std::string name;
  std::string element;  // the upper half
  std::string script;   // runs as the page loads
  // What the player sees after clicking: the same page, or WebKit's own
  // error page in its place.
  bool errorPage;
};

const BadPage kBadPages[] = {
    // The errors go to the page's console, which nobody sees; the button
    // does nothing.
    {"ScriptThatThrows", "<button id=bad onclick=\"notDefined()\">押す</button>",
     "<script>throw new Error('壊れたスクリプト')</script>", false},
    // WebKit shows its error page in the manual window: why the address
    // could not be reached. The window offers no way back; closing it and
    // opening the manual again shows the start page.
    {"LinkToAnUnreachableSite", "<a id=bad href=\"https://velunara.example/\">公式サイト</a>", "",
     true},
    // A link for a new window: WebKit opens one only when the program makes
    // it, and the launcher makes none, so the click does nothing.
    {"LinkForANewWindow",
     "<a id=bad href=\"https://velunara.example/\" target=_blank>公式サイト</a>", "", false},
};
constexpr const char* kUnreachable = "https://velunara.example/";

// A script's result in the page, as text, once WebKit has given it.
class PageValue {
 public:
  void read(WebKitWebView* view, const char* expression) {
    done_ = false;
    webkit_web_view_evaluate_javascript(view, expression, -1, nullptr, nullptr, nullptr,
                                        &PageValue::onRead, this);
  }
  [[nodiscard]] bool done() const { return done_; }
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
      ADD_FAILURE() << "the page gave no value: " << error->message;
      g_error_free(error);
    }
    page->done_ = true;
  }

  std::string text_;
  bool done_ = false;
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
  static void onTerminated(WebKitWebView* /*view*/, WebKitWebProcessTerminationReason /*reason*/,
                           gpointer self) {
    static_cast<Trouble*>(self)->webProcessEnded = true;
  }
};

class BadManualPage : public testing::WindowsTest, public ::testing::WithParamInterface<BadPage> {};

TEST_P(BadManualPage, NeitherCrashesNorHangsAndTheWindowStillCloses) {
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
  if (bad.errorPage) {
    script.then(
        "the load fails",
        [&] { return !trouble.failedUri.empty() && !webkit_web_view_is_loading(manualView()); },
        [&] {
          EXPECT_EQ(trouble.failedUri, kUnreachable);
          EXPECT_STREQ(webkit_web_view_get_uri(manualView()), kUnreachable);
          page.read(manualView(), "document.body.innerText");
        });
    script.then(
        "the error page's text is read", [&] { return page.done(); },
        [&] {
          EXPECT_NE(page.text().find("velunara.example"), std::string::npos) << page.text();
          pressCloseBox(shownWindow(kManual));
        });
    script.then("the manual closes", gone(kManual), [&] { clickOn(launcherControl("cmdManual")); });
    script.then("it opens at its start page again",
                showsPage(install, "index.html", "壊れたページ"),
                [] { pressCloseBox(shownWindow(kManual)); });
  } else {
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
      EXPECT_EQ(trouble.failedUri, "");
      EXPECT_EQ(trouble.navigations, std::vector{testing::manualPageUri(install, "next.html")})
          << "the bad element led the manual nowhere";
      EXPECT_EQ(windowCount(), 2U) << "no new window";
      pressCloseBox(shownWindow(kManual));
    });
  }
  script.then("the manual closes", gone(kManual), [] { pressCloseBox(shownWindow(kLauncher)); });
  platform.run(frmLaun);
  EXPECT_TRUE(script.finished());
  EXPECT_FALSE(trouble.webProcessEnded) << "the page's process must not crash";
  EXPECT_EQ(platform.messageTitles.size(), 0U) << "no message from the launcher";
}

std::string caseName(const ::testing::TestParamInfo<BadPage>& page) { return page.param.name; }

INSTANTIATE_TEST_SUITE_P(, BadManualPage, ::testing::ValuesIn(kBadPages), caseName);

}  // namespace
}  // namespace velunara
