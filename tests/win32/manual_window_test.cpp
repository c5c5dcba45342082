// The manual window's browser on Win32: the WebBrowser control in our own
// OLE container, driven through what the control and its events expose.
// Wine has no HTML engine here, so no page ever loads: the tests send the
// control's events to the host's sink themselves, with the arguments the
// control passes, and talk to the host through the interfaces the control
// calls.

#include <gtest/gtest.h>
// clang-format off
#include <exdispid.h>
#include <mshtmhst.h>
#include <olectl.h>
// clang-format on

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <optional>

#include "on_screen_texts.h"
#include "program_state.h"
#include "stand_in_control.h"
#include "win32/wide.h"
#include "win32_forms_fixture.h"

namespace velunara {
namespace {

using test_support::beforeNavigate;
using test_support::bringToFront;
using test_support::buttonsOf;
using test_support::clickOn;
using test_support::clientSize;
using test_support::EventsFault;
using test_support::gone;
using test_support::holdKey;
using test_support::kAbout;
using test_support::kError;
using test_support::kLauncher;
using test_support::kManual;
using test_support::LinkNavigation;
using test_support::messageText;
using test_support::newWindow;
using test_support::pageWindow;
using test_support::pathOfUrl;
using test_support::playerClicks;
using test_support::playerInput;
using test_support::pressCloseBox;
using test_support::pressKey;
using test_support::shown;
using test_support::shownWindow;
using test_support::StandInControl;
using test_support::StandInControlFactory;
using test_support::TempFolder;
using test_support::topFrame;
using test_support::UserScript;
using test_support::Win32FormsTest;
using test_support::Win32TestPlatform;
using test_support::writeManual;

const std::string kWeb = "https://velunara.example/";

// Owns a window the test made.
class TestWindow {
 public:
  explicit TestWindow(HWND window) : window_(window) {}
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  ~TestWindow() { ::DestroyWindow(window_); }
  [[nodiscard]] HWND get() const { return window_; }

 private:
  HWND window_;
};

// Every place the manual's browser would go, every window its pages ask
// for and every file it would download goes through the one rule. Here the
// player follows each link: whether a web address goes to the player's
// browser at all is the next test's matter.
TEST_F(Win32FormsTest, ManualBrowserPutsEveryPlaceItWouldGoToTheRule) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  std::string folderUri = "file:///" + install.utf8();
  std::ranges::replace(folderUri, '\\', '/');
  const std::string page = folderUri + "/Manual/controls.html";
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    bringToFront(platform.mainWindow()->window());
    clickOn(launcherControl(ControlId::Manual));
  });
  script.then("the manual shows", shown(kManual), [&] {
    Win32FormWindow& manual = *platform.modalWindow();
    const BrowserHost& host = *manual.browserHost();
    IDispatch* const sink = host.eventSink();
    ASSERT_NE(sink, nullptr);
    const auto top = topFrame(host);

    struct Case {
      std::string what;
      std::string location;
      bool cancelled;
      std::vector<std::string> handedOver;
    };
    const Case cases[] = {
        {"a page of the manual", page, false, {}},
        {"the start page as a plain path",
         installFolderPath(install.utf8(), kManualStartPage, kWindowsSeparator),
         false,
         {}},
        {"a web site", kWeb, true, {kWeb}},
        {"a program", "file:///C:/windows/system32/notepad.exe", true, {}},
        {"the page's own script", "javascript:alert(1)", false, {}},
    };
    for (const Case& c : cases) {
      platform.opened.clear();
      playerClicks(manual);
      EXPECT_EQ(beforeNavigate(sink, top.get(), c.location), c.cancelled) << c.what;
      EXPECT_EQ(platform.opened, c.handedOver) << c.what;
    }

    // The control asks for no interface of its events (IID_NULL); an event
    // asked for through any other is none of them.
    platform.opened.clear();
    playerClicks(manual);
    LinkNavigation elsewhere(top.get(), kWeb);
    EXPECT_EQ(elsewhere.arguments().invoke(sink, DISPID_BEFORENAVIGATE2, IID_IUnknown),
              DISP_E_UNKNOWNINTERFACE);
    EXPECT_FALSE(elsewhere.cancelled());
    EXPECT_EQ(platform.opened, std::vector<std::string>{});

    // New windows: never one of the control's own; the manual's pages show
    // in it, web sites go to the desktop when the player asked (the
    // engine's flags say so, and the player's click came just before).
    constexpr DWORD kByPlayer = 0x2;
    platform.opened.clear();
    playerClicks(manual);
    EXPECT_TRUE(newWindow(sink, page, kByPlayer));
    EXPECT_EQ(host.navigated(), widen(page)) << "shown in the manual itself";
    // (Another address than the web site's above, which the form hands
    // over once a second.)
    playerClicks(manual);
    EXPECT_TRUE(newWindow(sink, kWeb + "news", kByPlayer));
    playerClicks(manual);
    EXPECT_TRUE(newWindow(sink, kWeb + "popup", 0));
    EXPECT_TRUE(newWindow(sink, kWeb + "unasked", kByPlayer));
    EXPECT_EQ(platform.opened, std::vector{kWeb + "news"});

    // NewWindow2 comes too, in an order nobody promises: cancelled, it could
    // keep NewWindow3 from coming at all. Left alone; NewWindow3 decides.
    IDispatch* newBrowser = nullptr;
    VARIANT newBrowserArgument{};
    newBrowserArgument.vt = VT_BYREF | VT_DISPATCH;
    newBrowserArgument.ppdispVal = &newBrowser;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    EXPECT_EQ(
        EventArguments().add(newBrowserArgument).cancel(cancel).invoke(sink, DISPID_NEWWINDOW2),
        S_OK);
    EXPECT_EQ(cancel, VARIANT_FALSE) << "NewWindow2";

    // FileDownload(the engine shows it itself, Cancel).
    for (const bool showsItself : {false, true}) {
      cancel = VARIANT_FALSE;
      EXPECT_EQ(EventArguments().flag(showsItself).cancel(cancel).invoke(sink, DISPID_FILEDOWNLOAD),
                S_OK);
      EXPECT_EQ(cancel != VARIANT_FALSE, !showsItself) << "FileDownload " << showsItself;
    }
    pressCloseBox(shownWindow(kManual));
  });
  script.then("the manual closes", gone(kManual),
              [&] { pressCloseBox(platform.mainWindow()->window()); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messages.size(), 0U);
}

// A web address goes to the player's browser only when the player's own
// input, a mouse button released over the page, a touch or a pen lifted
// from it, or Enter or Space pressed in it, came within a second before
// and no earlier navigation used it up: in the top page and in any frame
// alike. The second counts from when the manual's loop takes the input,
// however long it waited in the queue. A script's or a timer's
// navigation, or a refresh, sends nobody anywhere.
TEST_F(Win32FormsTest, OnlyThePlayersOwnInputSendsThePlayerToTheWeb) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  ASSERT_TRUE(launcher.startUp());
  UserScript script;
  script.then("the manual shows", shown(kManual), [&] {
    Win32FormWindow& manual = *platform.modalWindow();
    const BrowserHost& host = *manual.browserHost();
    IDispatch* const sink = host.eventSink();
    ASSERT_NE(sink, nullptr);
    const auto top = topFrame(host);
    IDispatch* const frame = sink;  // any other object stands for a frame
    HWND const page = pageWindow(host);
    HWND const outside = manual.window();  // the manual window, not its page

    struct Input {
      HWND to;
      UINT message;
      WPARAM wParam;  // the key; the pointer and its flags
      DWORD ago;      // made that many milliseconds before the loop takes it
      LPARAM lParam = 0;
      DWORD after = 0;  // milliseconds the thread is busy after it
    };
    struct Case {
      std::string what;
      std::vector<Input> input;
      IDispatch* from;
      bool usedUpFirst;  // a page of the manual's own comes in between
      bool handedOver;
    };
    constexpr LPARAM kRepeat = LPARAM{1} << 30;  // the key was down already
    constexpr WPARAM kTouch = MAKEWPARAM(1, POINTER_MESSAGE_FLAG_PRIMARY);
    const Case cases[] = {
        {"a script in the top page", {}, top.get(), false, false},
        {"a script in a frame", {}, frame, false, false},
        {"a click in a frame", {{page, WM_LBUTTONUP, 0, 0}}, frame, false, true},
        {"a click in the top page", {{page, WM_LBUTTONUP, 0, 0}}, top.get(), false, true},
        {"a middle click", {{page, WM_MBUTTONUP, 0, 0}}, frame, false, true},
        {"a right click, for the context menu",
         {{page, WM_RBUTTONUP, 0, 0}},
         top.get(),
         false,
         false},
        {"Enter on a link", {{page, WM_KEYDOWN, VK_RETURN, 0}}, frame, false, true},
        {"Space on a button",
         {{page, WM_KEYDOWN, VK_SPACE, 0}, {page, WM_KEYUP, VK_SPACE, 0}},
         top.get(),
         false,
         true},
        {"Space held down over a second",
         {{page, WM_KEYDOWN, VK_SPACE, 0, 0, 1100},
          {page, WM_KEYDOWN, VK_SPACE, 0, kRepeat},
          {page, WM_KEYUP, VK_SPACE, 0}},
         top.get(),
         false,
         true},
        {"Enter's auto-repeat alone",
         {{page, WM_KEYDOWN, VK_RETURN, 0, kRepeat}},
         top.get(),
         false,
         false},
        {"another key", {{page, WM_KEYDOWN, 'A', 0}}, top.get(), false, false},
        {"a tap", {{page, WM_POINTERUP, kTouch, 0}}, top.get(), false, true},
        {"a pen lifted, not the primary pointer",
         {{page, WM_POINTERUP, MAKEWPARAM(2, 0), 0}},
         frame,
         false,
         true},
        {"a touch the system cancelled",
         {{page, WM_POINTERUP, kTouch | MAKEWPARAM(0, POINTER_MESSAGE_FLAG_CANCELED), 0}},
         top.get(),
         false,
         false},
        {"a tap outside the page", {{outside, WM_POINTERUP, kTouch, 0}}, top.get(), false, false},
        {"a button pressed, not yet released",
         {{page, WM_LBUTTONDOWN, 0, 0}},
         top.get(),
         false,
         false},
        {"a click outside the page", {{outside, WM_LBUTTONUP, 0, 0}}, top.get(), false, false},
        {"a click that waited in the queue", {{page, WM_LBUTTONUP, 0, 5000}}, frame, false, true},
        {"a click more than a second before",
         {{page, WM_LBUTTONUP, 0, 0, 0, 1100}},
         frame,
         false,
         false},
        {"a click a page of the manual used up",
         {{page, WM_LBUTTONUP, 0, 0}},
         top.get(),
         true,
         false},
        {"Enter a page of the manual used up, then let go",
         {{page, WM_KEYDOWN, VK_RETURN, 0}},
         top.get(),
         true,
         false},
    };
    const std::string manualPage =
        installFolderPath(install.utf8(), "Manual\\controls.html", kWindowsSeparator);
    for (const Case& c : cases) {
      platform.opened.clear();
      // An address of its own: the form hands one address over once a second.
      const std::string web = kWeb + "#" + std::to_string(&c - cases);
      for (const Input& input : c.input) {
        playerInput(manual, input.to, input.message, input.wParam, input.ago, input.lParam);
        ::Sleep(input.after);
      }
      if (c.usedUpFirst) {
        EXPECT_FALSE(beforeNavigate(sink, top.get(), manualPage)) << c.what;
        // A key let go after its navigation is no new input.
        if (c.input.back().message == WM_KEYDOWN) {
          playerInput(manual, page, WM_KEYUP, c.input.back().wParam);
        }
      }
      EXPECT_TRUE(beforeNavigate(sink, c.from, web)) << c.what << ": never shown in the manual";
      EXPECT_EQ(platform.opened, c.handedOver ? std::vector{web} : std::vector<std::string>{})
          << c.what;
    }

    // Asked again and again, as a refresh or a timer would: once per input.
    platform.opened.clear();
    playerClicks(manual);
    for (int again = 0; again < 3; ++again) {
      beforeNavigate(sink, top.get(), kWeb + "?" + std::to_string(again));
    }
    EXPECT_EQ(platform.opened, std::vector{kWeb + "?0"});

    // And a real click, through the system's input queue, in a frame.
    platform.opened.clear();
    bringToFront(manual.window());
    clickOn(page);
  });
  script.then(
      "the click reaches the page",
      [&] {
        // Until the click arrives, the frame's navigation is the page's own.
        const BrowserHost& host = *platform.modalWindow()->browserHost();
        beforeNavigate(host.eventSink(), host.eventSink(), kWeb);
        return !platform.opened.empty();
      },
      [&] {
        EXPECT_EQ(platform.opened, std::vector{kWeb});
        pressCloseBox(shownWindow(kManual));
      });
  platform.showModal(manualForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messages.size(), 0U);
}

// A page's own script links (「戻る」 javascript:history.back()) and a
// frame's empty document are the page's doing: the engine goes there as it
// would, nothing is handed over, and the player's click stays for the
// address the script then sends the page to.
TEST_F(Win32FormsTest, PagesOwnScriptLinksRunAndLeaveThePlayersClick) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  ASSERT_TRUE(launcher.startUp());
  UserScript script;
  script.then("the manual shows", shown(kManual), [&] {
    Win32FormWindow& manual = *platform.modalWindow();
    const BrowserHost& host = *manual.browserHost();
    IDispatch* const sink = host.eventSink();
    const auto top = topFrame(host);
    playerClicks(manual);
    for (const std::string location :
         {"javascript:history.back()", "JavaScript:window.close()", "about:blank"}) {
      EXPECT_FALSE(beforeNavigate(sink, top.get(), location)) << location;
      EXPECT_FALSE(beforeNavigate(sink, sink, location)) << location << " in a frame";
    }
    EXPECT_EQ(platform.opened, std::vector<std::string>{});
    EXPECT_TRUE(beforeNavigate(sink, top.get(), kWeb)) << "never shown in the manual";
    EXPECT_EQ(platform.opened, std::vector{kWeb});
    pressCloseBox(shownWindow(kManual));
  });
  platform.showModal(manualForm);
  EXPECT_TRUE(script.finished());
}

// A page's own window.close() (a "閉じる" button, say): the engine would ask
// "close this window?" in a box of its own and then destroy its window,
// leaving an empty manual with a dead control. The host cancels that and
// closes the manual window as its close box would.
TEST_F(Win32FormsTest, PagesOwnCloseClosesTheManualWindow) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  VARIANT_BOOL cancel = VARIANT_FALSE;
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    bringToFront(platform.mainWindow()->window());
    clickOn(launcherControl(ControlId::Manual));
  });
  script.then("the manual shows", shown(kManual), [&] {
    IDispatch* const sink = platform.modalWindow()->browserHost()->eventSink();
    ASSERT_NE(sink, nullptr);
    // WindowClosing(is a window a script opened, Cancel).
    EXPECT_EQ(EventArguments().flag(false).cancel(cancel).invoke(sink, DISPID_WINDOWCLOSING), S_OK);
    EXPECT_NE(cancel, VARIANT_FALSE) << "the engine's own close, with its box, is cancelled";
    EXPECT_NE(shownWindow(kManual), nullptr) << "closed once the event has returned";
  });
  script.then("the manual closes", gone(kManual), [&] {
    EXPECT_EQ(platform.modalWindow(), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(platform.mainWindow()->window())) << "the launcher is back";
    pressCloseBox(platform.mainWindow()->window());
  });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messages.size(), 0U);
  EXPECT_EQ(platform.ended, 0);
}

// The engine makes the page's own window only once a page has loaded, and
// gives it no focus: arrows, Page Down, Space and Tab would do nothing until
// the player clicked. When the top page has loaded and the manual is the
// active window, the page takes the focus; a frame's load, or a load while
// the player is in another window, moves nothing.
TEST_F(Win32FormsTest, LoadedPageTakesTheKeyboardFocusInTheActiveManual) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  ASSERT_TRUE(launcher.startUp());
  UserScript script;
  script.then("the manual shows", shown(kManual), [&] {
    Win32FormWindow& manual = *platform.modalWindow();
    const BrowserHost& host = *manual.browserHost();
    IDispatch* const sink = host.eventSink();
    ASSERT_NE(sink, nullptr);
    bringToFront(manual.window());
    ASSERT_EQ(::GetActiveWindow(), manual.window());
    // The window the engine makes for a loaded page, inside its own.
    HWND const view = pageWindow(host);
    RECT place{};
    ::GetClientRect(view, &place);
    const TestWindow document(::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                                place.right, place.bottom, view, nullptr, nullptr,
                                                nullptr));
    const TestWindow elsewhere(::CreateWindowExW(0, L"STATIC", L"別のウィンドウ",
                                                 WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100,
                                                 nullptr, nullptr, nullptr, nullptr));
    const auto documentComplete = [&](IDispatch* frame) {
      const ScopedBstr url(L"file:///C:/Manual/index.html");
      VARIANT address{};
      address.vt = VT_BSTR;
      address.bstrVal = url.get();
      EXPECT_EQ(EventArguments().dispatch(frame).byReference(address).invoke(
                    sink, DISPID_DOCUMENTCOMPLETE),
                S_OK);
    };

    ::SetFocus(manual.window());
    documentComplete(sink);  // any other object stands for a frame
    EXPECT_EQ(::GetFocus(), manual.window()) << "a frame has loaded";

    bringToFront(elsewhere.get());
    ::SetFocus(elsewhere.get());
    documentComplete(topFrame(host).get());
    EXPECT_EQ(::GetActiveWindow(), elsewhere.get()) << "the manual takes no activation";
    EXPECT_EQ(::GetFocus(), elsewhere.get()) << "nor the focus of another window";

    bringToFront(manual.window());
    ::SetFocus(manual.window());
    documentComplete(topFrame(host).get());
    EXPECT_EQ(::GetFocus(), document.get()) << "the top page has loaded";
    pressCloseBox(manual.window());
  });
  platform.showModal(manualForm);
  EXPECT_TRUE(script.finished());
}

// A page in the manual the form was asked about, and its answer.
struct Asked {
  std::string location;
  bool allowed;
};

// The manual's form, noting what its browser asks it.
class AskedManual final : public Form {
 public:
  explicit AskedManual(ManualForm& manual) : manual_(manual) {}
  [[nodiscard]] const FormLayout& layout() const override { return manual_.layout(); }
  bool load(FormControls& controls) override { return manual_.load(controls); }
  bool beforeNavigate(ControlId id, const Navigation& navigation) override {
    asked.push_back({navigation.location, manual_.beforeNavigate(id, navigation)});
    return asked.back().allowed;
  }

  std::vector<Asked> asked;

 private:
  ManualForm& manual_;
};

// `location` with every byte above ASCII percent-encoded, as an engine
// that escapes the names it reports would give it.
std::string escapedAboveAscii(std::string_view location) {
  std::string escaped;
  for (const char c : location) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      escaped += c;
      continue;
    }
    constexpr std::string_view kHex = "0123456789ABCDEF";
    escaped += '%';
    escaped += kHex[byte >> 4];
    escaped += kHex[byte & 0xF];
  }
  return escaped;
}

// The start page goes to the control as the file: URL the system makes of
// its path (UrlCreateFromPathW), which names exactly that file: a '#' in a
// folder's name is no fragment, a "%41" no escape, blanks and Japanese
// names stay themselves, and a path written past the length limit
// ("\\?\...") is the same path. The rule lets the page through as the
// control reports it back (the control under Wine reports the path the
// URL names), and as it was given, and with its Japanese escaped.
TEST(ManualStartPage, GoesToTheControlAsTheSystemsFileUrlThatTheRuleLetsThrough) {
  struct Case {
    std::string what;
    std::string folderName;
    std::string below;  // folders under it, long enough to pass the length limit
    bool longForm;      // written "\\?\..."
  };
  const std::string deep(60, 'd');
  const Case cases[] = {
      {"blanks and Japanese", "ベルナラ インストール", "", false},
      {"a '#'", "ベルナラ #2", "", false},
      {"a '%' and hex digits", "ベルナラ 100%41", "", false},
      {"a long path", "ベルナラ 長い", deep + "/" + deep + "/" + deep + "/" + deep, true},
  };
  for (const Case& c : cases) {
    const TempFolder base(c.folderName);
    const std::string installed = c.below.empty() ? "" : c.below + "/";
    base.write(installed + "nowVersion.txt", "1.05");
    base.write(installed + "Manual/index.html", "<!doctype html><title>目次</title>");
    std::string folder = base.utf8();
    if (!c.below.empty()) {
      std::string below = c.below;
      std::ranges::replace(below, '/', '\\');
      folder += '\\';
      folder += below;
    }
    const std::string startPage = installFolderPath(folder, kManualStartPage, kWindowsSeparator);
    if (c.longForm) {
      ASSERT_GT(startPage.size(), static_cast<std::size_t>(MAX_PATH)) << c.what;
      folder.insert(0, "\\\\?\\");
    }
    Win32TestPlatform platform;
    platform.folder = folder;
    Launcher launcher(platform);
    ASSERT_TRUE(launcher.startUp()) << c.what;
    ManualForm manualForm(launcher);
    AskedManual manual(manualForm);
    std::wstring navigated;
    UserScript script;
    script.then("the manual shows", shown(kManual), [&] {
      const BrowserHost& host = *platform.modalWindow()->browserHost();
      navigated = host.navigated();
      IDispatch* const sink = host.eventSink();
      ASSERT_NE(sink, nullptr);
      const auto top = topFrame(host);
      const std::string url = narrow(navigated);
      for (const std::string& reported :
           {url, escapedAboveAscii(url), narrow(pathOfUrl(navigated))}) {
        EXPECT_FALSE(beforeNavigate(sink, top.get(), reported)) << c.what << ": " << reported;
      }
      pressCloseBox(shownWindow(kManual));
    });
    platform.showModal(manual);
    EXPECT_TRUE(script.finished()) << c.what;
    EXPECT_TRUE(navigated.starts_with(L"file:")) << c.what << ": " << narrow(navigated);
    EXPECT_EQ(pathOfUrl(navigated), widen(startPage)) << c.what << ": the URL names the start page";
    ASSERT_FALSE(manual.asked.empty()) << c.what << ": the control reports where it goes";
    EXPECT_TRUE(manual.asked.front().allowed) << c.what << ": " << manual.asked.front().location;
    EXPECT_EQ(platform.messages.size(), 0U) << c.what;
  }
}

// `path` as an engine that escapes in the system's ANSI code page writes it
// in a file: URL: '/' between folders, and each byte above ASCII escaped
// (an ASCII trail byte stays as it is).
std::string fileUrlInTheAnsiCodePage(std::wstring path) {
  std::ranges::replace(path, L'\\', L'/');
  const int size = ::WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()), bytes.data(), size,
                        nullptr, nullptr);
  return "file:///" + escapedAboveAscii(bytes);
}

// An engine that escapes paths in the system's ANSI code page (932 here)
// reports the links between the manual's pages, in the install folder
// "ベルナラ インストール…", with escapes that are no UTF-8. They still go to
// the manual's pages, and a page asked for in a new window is shown at its
// location exactly as the engine gave it; a link out of the install folder
// written so still goes nowhere.
TEST_F(Win32FormsTest, LinksEscapedInTheSystemsCodePageReachTheManualsPages) {
  if (::GetACP() != 932) GTEST_SKIP() << "needs code page 932 as the ANSI code page";
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  install.write("Manual/controls.html", "<!doctype html><title>操作方法</title>");
  ASSERT_TRUE(launcher.startUp());
  const std::string page =
      fileUrlInTheAnsiCodePage(widen(install.utf8()) + L"\\Manual\\controls.html");
  ASSERT_NE(page.find("%83x%83%8B%83i%83%89"), std::string::npos) << page;  // ベルナラ
  const std::string outside = fileUrlInTheAnsiCodePage(L"C:\\ゲーム\\ベルナラ\\index.html");
  UserScript script;
  script.then("the manual shows", shown(kManual), [&] {
    const BrowserHost& host = *platform.modalWindow()->browserHost();
    IDispatch* const sink = host.eventSink();
    ASSERT_NE(sink, nullptr);
    EXPECT_FALSE(beforeNavigate(sink, topFrame(host).get(), page)) << page;
    EXPECT_TRUE(beforeNavigate(sink, topFrame(host).get(), outside)) << outside;
    EXPECT_TRUE(newWindow(sink, page, 0x2)) << "never a window of the engine's own";
    EXPECT_EQ(host.navigated(), widen(page)) << "shown as the engine asked";
    pressCloseBox(shownWindow(kManual));
  });
  platform.showModal(manualForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.opened, std::vector<std::string>{});
  EXPECT_EQ(platform.messages.size(), 0U);
}

// The popup menu on screen, read and then closed by a timer while the
// menu's own loop runs: each item's label, and whether it can be chosen.
struct MenuItem {
  std::wstring label;  // "" for a separator
  bool enabled;
};
std::vector<MenuItem> shownMenu;
void CALLBACK readShownMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND const popup = ::FindWindowW(L"#32768", nullptr);
  if (popup == nullptr) return;  // not yet
  ::KillTimer(nullptr, timer);
  const auto menu = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
  for (int item = 0; item < ::GetMenuItemCount(menu); ++item) {
    std::array<wchar_t, 64> label{};
    ::GetMenuStringW(menu, static_cast<UINT>(item), label.data(), static_cast<int>(label.size()),
                     MF_BYPOSITION);
    const UINT state = ::GetMenuState(menu, static_cast<UINT>(item), MF_BYPOSITION);
    shownMenu.push_back({label.data(), (state & (MF_GRAYED | MF_DISABLED)) == 0});
  }
  ::EndMenu();
}

// The control's site as the engine's host, which shows the context menu.
ComPtr<IDocHostUIHandler> engineHostOf(const BrowserHost& host) {
  const auto object = ComPtr<IWebBrowser2>::share(host.control()).as<IOleObject>(IID_IOleObject);
  ComPtr<IOleClientSite> site;
  if (!object || object->GetClientSite(reinterpret_cast<IOleClientSite**>(site.out())) != S_OK) {
    return {};
  }
  return site.as<IDocHostUIHandler>(IID_IDocHostUIHandler);
}

// The context menu the host shows when the engine asks for one (a right
// click in the page), as it shows.
std::vector<MenuItem> contextMenu(IDocHostUIHandler& host) {
  shownMenu.clear();
  POINT at{100, 100};
  ::SetTimer(nullptr, 0, 50, readShownMenu);
  EXPECT_EQ(host.ShowContextMenu(0, &at, nullptr, nullptr), S_OK) << "not the engine's menu";
  return shownMenu;
}

std::vector<std::wstring> labelsOf(const std::vector<MenuItem>& menu) {
  std::vector<std::wstring> labels;
  labels.reserve(menu.size());
  for (const MenuItem& item : menu) labels.push_back(item.label);
  return labels;
}

// Whether the item labelled `label` can be chosen.
bool offers(const std::vector<MenuItem>& menu, std::string_view label) {
  return std::ranges::any_of(
      menu, [&](const MenuItem& item) { return item.enabled && item.label == widen(label); });
}

// Sets which of Ctrl and Alt the keyboard holds down, as this thread sees it.
void holdDown(bool control, bool alt) {
  std::array<BYTE, 256> keys{};
  ::GetKeyboardState(keys.data());
  keys[VK_CONTROL] = keys[VK_LCONTROL] = control ? 0x80 : 0;
  // AltGr is Ctrl and the right Alt together.
  keys[VK_MENU] = keys[VK_RMENU] = alt ? 0x80 : 0;
  ::SetKeyboardState(keys.data());
}

// As the engine's host, the launcher answers script errors with "go on"
// and no box, takes no dropped files, lets no key open a window or an
// address box, and shows a context menu of its own.
TEST_F(Win32FormsTest, ManualBrowserHostsAQuietHelpViewer) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    bringToFront(platform.mainWindow()->window());
    clickOn(launcherControl(ControlId::Manual));
  });
  script.then("the manual shows", shown(kManual), [&] {
    Win32FormWindow& manual = *platform.modalWindow();
    IWebBrowser2* const control = manual.browserHost()->control();
    ASSERT_NE(control, nullptr);
    const auto object = ComPtr<IWebBrowser2>::share(control).as<IOleObject>(IID_IOleObject);
    ComPtr<IOleClientSite> site;
    ASSERT_EQ(object->GetClientSite(reinterpret_cast<IOleClientSite**>(site.out())), S_OK);

    // The engine asks its site what to do about a script error.
    const auto commands = site.as<IOleCommandTarget>(IID_IOleCommandTarget);
    ASSERT_TRUE(commands);
    constexpr GUID kDocHostCommands = {
        0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};
    VARIANT answer{};
    EXPECT_EQ(commands->Exec(&kDocHostCommands, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &answer),
              S_OK);
    EXPECT_EQ(answer.vt, VT_BOOL);
    EXPECT_EQ(answer.boolVal, VARIANT_TRUE) << "go on running scripts, with no box";
    // Any other group is unknown; no group is the standard one, whose
    // commands it does not take.
    OLECMD asked{OLECMDID_COPY, 0};
    EXPECT_EQ(commands->Exec(&IID_IUnknown, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &answer),
              OLECMDERR_E_UNKNOWNGROUP);
    EXPECT_EQ(commands->QueryStatus(&IID_IUnknown, 1, &asked, nullptr), OLECMDERR_E_UNKNOWNGROUP);
    EXPECT_EQ(commands->Exec(nullptr, OLECMDID_COPY, 0, nullptr, nullptr),
              OLECMDERR_E_NOTSUPPORTED);
    EXPECT_EQ(commands->QueryStatus(nullptr, 1, &asked, nullptr), OLECMDERR_E_NOTSUPPORTED);

    // Dropped files are not opened. Wine's control answers "no" whatever
    // was put, so under Wine this shows only that the control answers:
    // that the host puts it is seen with a stand-in control
    // (BrowserHost.RefusesDropsAndZoomsPagesToTheWindowsDpi).
    VARIANT_BOOL dropTarget = VARIANT_TRUE;
    EXPECT_EQ(control->get_RegisterAsDropTarget(&dropTarget), S_OK);
    EXPECT_EQ(dropTarget, VARIANT_FALSE) << "dropped files are not opened";

    // Ctrl+N, Ctrl+O and Ctrl+L are taken before the control sees them,
    // from the manual's loop and when the engine asks its host; with AltGr
    // (Ctrl and Alt) they type letters such as ń, ó and ł, and go on.
    const auto host = site.as<IDocHostUIHandler>(IID_IDocHostUIHandler);
    ASSERT_TRUE(host);
    HWND const page = pageWindow(*manual.browserHost());
    struct Keys {
      std::string what;
      bool control;
      bool alt;
      bool taken;
    };
    for (const Keys& held : {Keys{"Ctrl", true, false, true}, Keys{"AltGr", true, true, false},
                             Keys{"Alt", false, true, false}, Keys{"none", false, false, false}}) {
      holdDown(held.control, held.alt);
      for (const WPARAM key : {WPARAM{'N'}, WPARAM{'O'}, WPARAM{'L'}}) {
        MSG message{page, WM_KEYDOWN, key, 0, 0, {}};
        EXPECT_EQ(host->TranslateAccelerator(&message, nullptr, 0), held.taken ? S_OK : S_FALSE)
            << held.what << "+" << static_cast<char>(key);
        if (held.taken) {
          EXPECT_TRUE(manual.translate(message)) << held.what << "+" << static_cast<char>(key);
        }
      }
    }
    holdDown(false, false);

    const std::vector<MenuItem> menu = contextMenu(*host.get());
    EXPECT_EQ(labelsOf(menu),
              (std::vector<std::wstring>{widen(texts::kMenuBack), widen(texts::kMenuForward), L"",
                                         widen(texts::kMenuCopy), widen(texts::kMenuSelectAll), L"",
                                         widen(texts::kMenuPrint)}));
    // The first page: there is nowhere to go back or forward to.
    EXPECT_FALSE(offers(menu, texts::kMenuBack));
    EXPECT_FALSE(offers(menu, texts::kMenuForward));
    pressCloseBox(manual.window());
  });
  script.then("the manual closes", gone(kManual),
              [&] { pressCloseBox(platform.mainWindow()->window()); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
}

// Where the browser control cannot be made, the player is told so, no
// empty manual window shows, and the launcher goes on working.
TEST(ManualWithoutABrowserControl, SaysWhyAndTheLauncherStays) {
  TempFolder install{"ベルナラ インストール"};
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  constexpr CLSID kNoSuchControl = {0x0badc0de, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  Win32TestPlatform platform(kNoSuchControl);
  platform.folder = install.utf8();
  Launcher launcher(platform);
  ManualForm manualForm(launcher);
  LauncherForm launcherForm(launcher, platform, manualForm);
  bool manualShown = false;
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    bringToFront(platform.mainWindow()->window());
    clickOn(platform.mainWindow()->control(ControlId::Manual));
  });
  script.then("the message shows", shown(kError), [&] {
    manualShown = shownWindow(kManual) != nullptr;
    EXPECT_EQ(::GetWindow(shownWindow(kError), GW_OWNER), platform.mainWindow()->window());
    bringToFront(shownWindow(kError));
    pressKey(VK_RETURN);
  });
  script.then("the message goes", gone(kError), [&] {
    bringToFront(platform.mainWindow()->window());
    clickOn(platform.mainWindow()->control(ControlId::About));
  });
  script.then("the launcher still works", shown(kAbout), [] {
    bringToFront(shownWindow(kAbout));
    pressKey(VK_RETURN);
  });
  script.then("the box goes", gone(kAbout),
              [&] { pressCloseBox(platform.mainWindow()->window()); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_FALSE(manualShown) << "no empty manual window";
  ASSERT_EQ(platform.messages.size(), 2U);
  EXPECT_TRUE(platform.messages[0].text.starts_with(std::string(texts::kManualNotShown) + "\r\n" +
                                                    std::string(texts::kNoBrowserControl) + "\r\n"))
      << platform.messages[0].text;
}

// Without its events the control would show pages with no rule over where
// they go, open windows of its own and offer downloads: a control whose
// events cannot be connected is let go at once, and the host says why it
// has none, as it does when none can be made.
TEST(BrowserHost, ControlWhoseEventsCannotBeConnectedIsNoControl) {
  struct Case {
    std::string what;
    EventsFault fault;
    bool available;
  };
  for (const Case& c : {Case{"no connection point", EventsFault::NoConnectionPoint, false},
                        Case{"the sink refused", EventsFault::SinkRefused, false},
                        Case{"connected", EventsFault::None, true}}) {
    StandInControl::closed = false;
    std::optional<StandInControlFactory> factory(std::in_place, c.fault);
    ASSERT_TRUE(factory->registered());
    const TestWindow window(::CreateWindowExW(0, L"STATIC", L"ホスト", WS_OVERLAPPED, 0, 0, 400,
                                              300, nullptr, nullptr, nullptr, nullptr));
    bool asked = false;
    {
      const BrowserHost host(window.get(), RECT{8, 8, 300, 200},
                             StandInControlFactory::kStandInControl,
                             [&asked](const Navigation&) { return asked = true; });
      EXPECT_EQ(host.whyUnavailable().empty(), c.available)
          << c.what << ": " << host.whyUnavailable();
      EXPECT_EQ(StandInControl::alive, c.available ? 1 : 0) << c.what << ": let go at once";
      EXPECT_EQ(StandInControl::closed, !c.available) << c.what;
      if (!c.available) {
        EXPECT_EQ(host.eventSink(), nullptr) << c.what;
        EXPECT_EQ(host.controlWindow(), nullptr) << c.what;
      }
    }
    factory.reset();
    EXPECT_EQ(StandInControl::alive, 0) << c.what;
    EXPECT_TRUE(StandInControl::closed) << c.what;
    EXPECT_FALSE(asked) << c.what;
  }
}

// Back and Forward are offered exactly when the control has said, through
// CommandStateChange(command, enable), that they can go somewhere. What
// the event says of its other commands, or says in a form the control
// never sends, changes neither.
TEST_F(Win32FormsTest, BackAndForwardAreOfferedExactlyWhenTheyCanGoSomewhere) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  ASSERT_TRUE(launcher.startUp());
  UserScript script;
  script.then("the manual shows", shown(kManual), [&] {
    const BrowserHost& host = *platform.modalWindow()->browserHost();
    IDispatch* const sink = host.eventSink();
    ASSERT_NE(sink, nullptr);
    const auto engineHost = engineHostOf(host);
    ASSERT_TRUE(engineHost);
    const auto change = [sink](LONG command, bool enable) {
      EXPECT_EQ(
          EventArguments().number(command).flag(enable).invoke(sink, DISPID_COMMANDSTATECHANGE),
          S_OK);
    };
    VARIANT_BOOL enabled = VARIANT_TRUE;
    const ScopedBstr back(L"2");
    struct Step {
      std::string what;
      std::function<void()> send;
      bool back;
      bool forward;
    };
    const Step steps[] = {
        {"the first page", [] {}, false, false},
        {"a link followed", [&] { change(CSC_NAVIGATEBACK, true); }, true, false},
        {"gone back to the first page",
         [&] {
           change(CSC_NAVIGATEFORWARD, true);
           change(CSC_NAVIGATEBACK, false);
         },
         false, true},
        {"the other commands changed", [&] { change(CSC_UPDATECOMMANDS, false); }, false, true},
        {"enable as a number",
         [&] {
           EXPECT_EQ(EventArguments()
                         .number(CSC_NAVIGATEBACK)
                         .number(1)
                         .invoke(sink, DISPID_COMMANDSTATECHANGE),
                     S_OK);
         },
         false, true},
        {"enable by reference",
         [&] {
           EXPECT_EQ(EventArguments()
                         .number(CSC_NAVIGATEBACK)
                         .cancel(enabled)
                         .invoke(sink, DISPID_COMMANDSTATECHANGE),
                     S_OK);
         },
         false, true},
        {"enable missing",
         [&] {
           EXPECT_EQ(
               EventArguments().number(CSC_NAVIGATEBACK).invoke(sink, DISPID_COMMANDSTATECHANGE),
               S_OK);
         },
         false, true},
        {"no arguments",
         [&] { EXPECT_EQ(EventArguments().invoke(sink, DISPID_COMMANDSTATECHANGE), S_OK); }, false,
         true},
        {"the command as text",
         [&] {
           EXPECT_EQ(EventArguments().text(back).flag(true).invoke(sink, DISPID_COMMANDSTATECHANGE),
                     S_OK);
         },
         false, true},
        {"another link followed from there",
         [&] {
           change(CSC_NAVIGATEBACK, true);
           change(CSC_NAVIGATEFORWARD, false);
         },
         true, false},
    };
    for (const Step& step : steps) {
      step.send();
      const std::vector<MenuItem> menu = contextMenu(*engineHost.get());
      EXPECT_EQ(offers(menu, texts::kMenuBack), step.back) << step.what;
      EXPECT_EQ(offers(menu, texts::kMenuForward), step.forward) << step.what;
    }
    pressCloseBox(shownWindow(kManual));
  });
  platform.showModal(manualForm);
  EXPECT_TRUE(script.finished());
}

// The control's site as the engine's host of its message boxes.
ComPtr<IDocHostShowUI> engineBoxesOf(const BrowserHost& host) {
  const auto object = ComPtr<IWebBrowser2>::share(host.control()).as<IOleObject>(IID_IOleObject);
  ComPtr<IOleClientSite> site;
  if (!object || object->GetClientSite(reinterpret_cast<IOleClientSite**>(site.out())) != S_OK) {
    return {};
  }
  return site.as<IDocHostShowUI>(__uuidof(IDocHostShowUI));
}

// The engine's page, with one link under the pointer and the focus,
// standing in for the window the engine makes inside its own. Of a class
// that asks for double-clicks, as a page's window must to hear of them, it
// follows its link as the engine does, through the control's
// BeforeNavigate2: at each key-down of Enter, auto-repeats included, at
// each release of the left button, and at each touch or pen lifted, which
// the engine takes as pointer input and makes no button's release of. It
// notes every message it gets.
class StandInPage {
 public:
  StandInPage(const BrowserHost& host, std::string link)
      : sink_(host.eventSink()), top_(topFrame(host)), link_(std::move(link)) {
    static const bool registered = [] {
      WNDCLASSEXW windowClass{};
      windowClass.cbSize = sizeof windowClass;
      windowClass.style = CS_DBLCLKS;
      windowClass.lpfnWndProc = procedure;
      windowClass.hInstance = ::GetModuleHandleW(nullptr);
      windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
      windowClass.lpszClassName = kClass;
      return ::RegisterClassExW(&windowClass) != 0;
    }();
    EXPECT_TRUE(registered);
    HWND const view = pageWindow(host);
    RECT place{};
    ::GetClientRect(view, &place);
    window_ = ::CreateWindowExW(0, kClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, place.right,
                                place.bottom, view, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  StandInPage(const StandInPage&) = delete;
  StandInPage& operator=(const StandInPage&) = delete;
  ~StandInPage() { ::DestroyWindow(window_); }

  [[nodiscard]] HWND window() const { return window_; }
  // How many times it has got `message`.
  [[nodiscard]] std::size_t got(UINT message) const {
    return static_cast<std::size_t>(std::ranges::count(messages_, message));
  }
  void forget() { messages_.clear(); }

 private:
  static constexpr wchar_t kClass[] = L"VelunaraStandInPage";

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* const page = reinterpret_cast<StandInPage*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (page == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    page->messages_.push_back(message);
    switch (message) {
      case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
      case WM_KEYDOWN:
        if (wParam == VK_RETURN) page->followLink();
        return 0;
      case WM_LBUTTONUP:
      case WM_POINTERUP:
        page->followLink();
        return 0;
      default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
  }
  // Each time to an address of its own, so that every navigation the
  // host lets through reaches the desktop: the form hands one address
  // over once a second, which would hide a second navigation.
  void followLink() { beforeNavigate(sink_, top_.get(), link_ + "?" + std::to_string(++links_)); }

  IDispatch* sink_;
  ComPtr<IDispatch> top_;
  std::string link_;
  int links_ = 0;
  HWND window_ = nullptr;
  std::vector<UINT> messages_;
};

// The engine follows a link at each press it gets: at each auto-repeat of
// a key held down, at both releases of a double-click. However often it
// asks, one press or one click of the player's hands a web address to the
// player's browser once; so does a touch or a pen, which the engine takes
// as pointer input (and a click the system also makes of it is the same
// contact), and a click that waited in the queue while the thread was
// busy. Real input, through the system's queue and the manual's loop.
TEST_F(Win32FormsTest, EachPressSendsThePlayerToTheWebOnce) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  ASSERT_TRUE(launcher.startUp());
  std::optional<StandInPage> page;
  // The signature of a button event the system made of a touch or a pen.
  constexpr ULONG_PTR kMadeOfATouch = 0xFF515780;
  const auto lift = [&](WPARAM pointer) {
    ::PostMessageW(page->window(), WM_POINTERUP, pointer, 0);
  };
  struct Case {
    std::string what;
    std::function<void()> send;
    UINT last;          // the message the page gets last
    std::size_t times;  // so many times
    std::size_t handedOver;
  };
  const Case cases[] = {
      {"Enter held down: a press and four repeats", [] { holdKey(VK_RETURN, 4); }, WM_KEYUP, 1, 1},
      {"a double-click", [&] { clickOn(page->window(), 2); }, WM_LBUTTONUP, 2, 1},
      {"a tap", [&] { lift(MAKEWPARAM(1, POINTER_MESSAGE_FLAG_PRIMARY)); }, WM_POINTERUP, 1, 1},
      {"a pen lifted, not the primary pointer", [&] { lift(MAKEWPARAM(2, 0)); }, WM_POINTERUP, 1,
       1},
      {"a tap the system also made a click of",
       [&] {
         lift(MAKEWPARAM(1, POINTER_MESSAGE_FLAG_PRIMARY));
         clickOn(page->window(), 1, kMadeOfATouch);
       },
       WM_LBUTTONUP, 1, 1},
      {"a click that waits 1.5 s in the queue while the thread is busy",
       [&] {
         clickOn(page->window());
         ::Sleep(1500);
       },
       WM_LBUTTONUP, 1, 1},
  };
  auto ended = std::chrono::steady_clock::now();
  UserScript script;
  script.then("the manual shows", shown(kManual), [&] {
    Win32FormWindow& manual = *platform.modalWindow();
    page.emplace(*manual.browserHost(), kWeb);
    bringToFront(manual.window());
    ::SetFocus(page->window());
  });
  for (const Case& c : cases) {
    // No click of one case makes a double-click with the next one's.
    const auto apart = [&] {
      return std::chrono::steady_clock::now() - ended >
             std::chrono::milliseconds(::GetDoubleClickTime() + 100);
    };
    script.then(c.what, apart, [&] {
      platform.opened.clear();
      page->forget();
      c.send();
    });
    script.then(
        c.what + ": taken", [&] { return page->got(c.last) >= c.times; },
        [&] {
          EXPECT_EQ(platform.opened.size(), c.handedOver) << c.what;
          ended = std::chrono::steady_clock::now();
        });
  }
  script.then("the cases are done", [&] {
    page.reset();
    pressCloseBox(shownWindow(kManual));
  });
  platform.showModal(manualForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messages.size(), 0U);
}

// The page's own alert() and confirm() boxes: the host shows them over the
// manual window as the engine asks, and says which button the player
// chose. The player's OK in a confirm() is the player's input: a page's
// `if (confirm('公式サイトを開きますか?')) location.href = …` opens the site,
// however long the player took, once. Cancel, or an alert's OK, sends
// nobody anywhere.
TEST_F(Win32FormsTest, PagesConfirmBoxAnsweredOkOpensTheSite) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  ASSERT_TRUE(launcher.startUp());
  const std::wstring caption = L"Web ページからのメッセージ";
  const std::wstring text = L"公式サイトを開きますか?";
  struct Case {
    std::string what;
    DWORD type;
    WORD key;  // the player's answer
    LRESULT answer;
    std::vector<std::string> handedOver;
  };
  const Case cases[] = {
      {"confirm(), OK", MB_OKCANCEL | MB_ICONQUESTION, VK_RETURN, IDOK, {kWeb}},
      {"confirm(), Cancel", MB_OKCANCEL | MB_ICONQUESTION, VK_ESCAPE, IDCANCEL, {}},
      {"alert()", MB_OK | MB_ICONWARNING, VK_RETURN, IDOK, {}},
  };
  auto shownAt = std::chrono::steady_clock::now();
  UserScript script;
  script.then("the manual shows", shown(kManual), [&] {
    Win32FormWindow& manual = *platform.modalWindow();
    const BrowserHost& host = *manual.browserHost();
    IDispatch* const sink = host.eventSink();
    ASSERT_NE(sink, nullptr);
    const auto top = topFrame(host);
    const auto boxes = engineBoxesOf(host);
    ASSERT_TRUE(boxes) << "the engine asks its host for IDocHostShowUI";
    std::wstring shownText = text;
    std::wstring shownCaption = caption;
    for (const Case& c : cases) {
      platform.opened.clear();
      playerClicks(manual);  // the click that runs the page's script
      LRESULT answer = 0;
      EXPECT_EQ(boxes->ShowMessage(pageWindow(host), shownText.data(), shownCaption.data(), c.type,
                                   nullptr, 0, &answer),
                S_OK)
          << c.what << ": not the engine's own box";
      EXPECT_EQ(answer, c.answer) << c.what;
      // The page's script goes on, and its timer comes again.
      for (int again = 0; again < 2; ++again) beforeNavigate(sink, top.get(), kWeb);
      EXPECT_EQ(platform.opened, c.handedOver) << c.what;
    }
    EXPECT_EQ(boxes->ShowHelp(nullptr, nullptr, 0, 0, POINT{}, nullptr), S_FALSE)
        << "the engine's own help";
    pressCloseBox(manual.window());
  });
  for (const Case& c : cases) {
    script.then(c.what + ": the box shows", shown(caption), [&] {
      HWND const box = shownWindow(caption);
      EXPECT_EQ(::GetWindow(box, GW_OWNER), platform.modalWindow()->window()) << c.what;
      EXPECT_EQ(messageText(box), text) << c.what;
      EXPECT_EQ(buttonsOf(box).size(), c.type & MB_OKCANCEL ? 2U : 1U) << c.what;
      shownAt = std::chrono::steady_clock::now();
    });
    // The click that opened the box is no longer the player's then.
    script.then(
        c.what + ": the player answers after a while",
        [&] {
          return std::chrono::steady_clock::now() - shownAt > std::chrono::milliseconds(1100);
        },
        [&] {
          bringToFront(shownWindow(caption));
          pressKey(c.key);
        });
  }
  platform.showModal(manualForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messages.size(), 0U);
}

// A call of the control into the host can run a loop of its own while the
// page goes on: the launcher's box saying the desktop refused an address
// (from BeforeNavigate2), the page's confirm() box, the context menu. Should
// the page close itself meanwhile (a timer's window.close()), or anything
// else close the manual window, the window and its control stay until the
// call has returned, and close right after.
TEST_F(Win32FormsTest, ManualClosesOnlyOnceTheControlsCallHasReturned) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  ASSERT_TRUE(launcher.startUp());
  platform.desktopAnswer = {false, "拒否されました"};
  const std::wstring caption = L"Web ページからのメッセージ";
  std::wstring question = L"公式サイトを開きますか?";
  const auto menuShowing = [] {
    HWND const menu = ::FindWindowW(L"#32768", nullptr);
    return menu != nullptr && ::IsWindowVisible(menu) ? menu : nullptr;
  };
  struct Case {
    std::string what;
    std::function<void(Win32FormWindow&)> call;  // returns once its loop has ended
    std::function<HWND()> loop;                  // the loop's window, once it shows
    std::function<void()> end;                   // ends the loop as the player would
  };
  const Case cases[] = {
      {"the launcher's box, from BeforeNavigate2",
       [](Win32FormWindow& manual) {
         playerClicks(manual);
         const BrowserHost& host = *manual.browserHost();
         EXPECT_TRUE(beforeNavigate(host.eventSink(), topFrame(host).get(), kWeb));
       },
       [] { return shownWindow(kError); },
       [] {
         bringToFront(shownWindow(kError));
         pressKey(VK_RETURN);
       }},
      {"the page's confirm() box",
       [&](Win32FormWindow& manual) {
         LRESULT answer = 0;
         std::wstring title = caption;
         EXPECT_EQ(engineBoxesOf(*manual.browserHost())
                       ->ShowMessage(manual.window(), question.data(), title.data(),
                                     MB_OKCANCEL | MB_ICONQUESTION, nullptr, 0, &answer),
                   S_OK);
       },
       [&] { return shownWindow(caption); },
       [&] {
         bringToFront(shownWindow(caption));
         pressKey(VK_ESCAPE);
       }},
      {"the context menu",
       [](Win32FormWindow& manual) {
         POINT at{100, 100};
         EXPECT_EQ(engineHostOf(*manual.browserHost())->ShowContextMenu(0, &at, nullptr, nullptr),
                   S_OK);
       },
       menuShowing, [] { ::EndMenu(); }},
  };
  for (const Case& c : cases) {
    platform.messages.clear();
    HWND manualWindow = nullptr;
    auto closedAt = std::chrono::steady_clock::now();
    UserScript script;
    script.then("the manual shows", shown(kManual), [&] {
      Win32FormWindow& manual = *platform.modalWindow();
      manualWindow = manual.window();
      c.call(manual);
      EXPECT_TRUE(::IsWindow(manualWindow)) << c.what << ": there when the call returns";
      MSG close{};
      if (!::PeekMessageW(&close, manualWindow, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) {
        ADD_FAILURE() << c.what << ": the close asked for meanwhile is lost";
        pressCloseBox(manualWindow);
      }
    });
    script.then(
        c.what + ": shows", [&] { return c.loop() != nullptr; },
        [&] {
          // The page's window.close(), and a close from elsewhere.
          const BrowserHost& host = *platform.modalWindow()->browserHost();
          VARIANT_BOOL cancel = VARIANT_FALSE;
          EXPECT_EQ(EventArguments().flag(false).cancel(cancel).invoke(host.eventSink(),
                                                                       DISPID_WINDOWCLOSING),
                    S_OK);
          EXPECT_NE(cancel, VARIANT_FALSE) << c.what;
          ::PostMessageW(manualWindow, WM_CLOSE, 0, 0);
          closedAt = std::chrono::steady_clock::now();
        });
    script.then(
        c.what + ": a moment passes",
        [&] {
          return std::chrono::steady_clock::now() - closedAt > std::chrono::milliseconds(300);
        },
        [&] {
          EXPECT_TRUE(::IsWindowVisible(manualWindow)) << c.what << ": still there";
          EXPECT_NE(c.loop(), nullptr) << c.what << ": still showing";
          c.end();
        });
    platform.showModal(manualForm);
    EXPECT_TRUE(script.finished()) << c.what;
    EXPECT_FALSE(::IsWindow(manualWindow)) << c.what << ": closed";
  }
}

// The same while the launcher itself is asked to close: its window would
// take the manual window, its owned one, along.
TEST_F(Win32FormsTest, LauncherClosesOnlyOnceTheManualsCallHasReturned) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  platform.desktopAnswer = {false, "拒否されました"};
  HWND launcherWindow = nullptr;
  HWND manualWindow = nullptr;
  auto closedAt = std::chrono::steady_clock::now();
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    launcherWindow = platform.mainWindow()->window();
    bringToFront(launcherWindow);
    clickOn(launcherControl(ControlId::Manual));
  });
  script.then("the manual shows", shown(kManual), [&] {
    Win32FormWindow& manual = *platform.modalWindow();
    manualWindow = manual.window();
    playerClicks(manual);
    const BrowserHost& host = *manual.browserHost();
    EXPECT_TRUE(beforeNavigate(host.eventSink(), topFrame(host).get(), kWeb));
    EXPECT_TRUE(::IsWindow(manualWindow)) << "the manual is there when the event returns";
    EXPECT_TRUE(::IsWindow(launcherWindow)) << "and the launcher";
  });
  script.then("the box shows", shown(kError), [&] {
    ::PostMessageW(launcherWindow, WM_CLOSE, 0, 0);
    closedAt = std::chrono::steady_clock::now();
  });
  script.then(
      "a moment passes",
      [&] { return std::chrono::steady_clock::now() - closedAt > std::chrono::milliseconds(300); },
      [&] {
        EXPECT_TRUE(::IsWindowVisible(manualWindow)) << "the manual is still there";
        bringToFront(shownWindow(kError));
        pressKey(VK_RETURN);
      });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_FALSE(::IsWindow(manualWindow));
  EXPECT_FALSE(::IsWindow(launcherWindow));
  EXPECT_EQ(platform.messageTitles(), std::vector<std::string>{std::string(texts::kErrorTitle)});
}

// The visible top-level windows with this caption.
int shownWindowsCalled(const std::wstring& caption) {
  struct Search {
    std::wstring caption;
    int found = 0;
  } search{caption};
  ::EnumWindows(
      [](HWND window, LPARAM data) {
        auto& asked = *reinterpret_cast<Search*>(data);
        if (::IsWindowVisible(window) && test_support::captionOf(window) == asked.caption) {
          ++asked.found;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Moves a window off the launcher's buttons, so that a click on them lands
// on them; with no window manager every window opens in the corner.
void moveAside(HWND window) {
  ::SetWindowPos(window, nullptr, 450, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// While the About box or the manual shows, the player's real clicks on the
// launcher's buttons do nothing: no game starts, no second manual or box
// opens, the launcher does not end. And a request to open the manual
// while it shows (a click queued before the launcher was disabled) opens
// nothing and returns at once.
TEST_F(Win32FormsTest, LaunchersButtonsDoNothingWhileAboutOrTheManualShows) {
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  const ControlId buttons[] = {ControlId::StartGame, ControlId::Manual, ControlId::About,
                               ControlId::Quit};
  std::chrono::steady_clock::time_point clicked;
  const auto clickEveryButton = [&] {
    for (const ControlId button : buttons) clickOn(launcherControl(button));
    clicked = std::chrono::steady_clock::now();
  };
  const auto aMomentPassed = [&] {
    return std::chrono::steady_clock::now() - clicked > std::chrono::milliseconds(500);
  };
  const auto expectNothingHappened = [&](const std::string& over) {
    EXPECT_EQ(platform.started, std::vector<std::string>{}) << over;
    EXPECT_EQ(platform.ended, 0) << over;
    EXPECT_EQ(shownWindowsCalled(kManual), over == "the manual" ? 1 : 0) << over;
    EXPECT_EQ(shownWindowsCalled(kAbout), over == "About" ? 1 : 0) << over;
  };
  UserScript script;
  script.then("the launcher shows", shown(kLauncher), [&] {
    bringToFront(platform.mainWindow()->window());
    clickOn(launcherControl(ControlId::About));
  });
  script.then("About shows", shown(kAbout), [&] {
    moveAside(shownWindow(kAbout));
    clickEveryButton();
  });
  script.then("a moment passes over About", aMomentPassed, [&] {
    expectNothingHappened("About");
    bringToFront(shownWindow(kAbout));
    pressKey(VK_RETURN);
  });
  script.then("About is dismissed", gone(kAbout), [&] {
    bringToFront(platform.mainWindow()->window());
    clickOn(launcherControl(ControlId::Manual));
  });
  script.then("the manual shows", shown(kManual), [&] {
    moveAside(shownWindow(kManual));
    clickEveryButton();
  });
  script.then("a moment passes over the manual", aMomentPassed, [&] {
    expectNothingHappened("the manual");
    const auto asked = std::chrono::steady_clock::now();
    platform.showModal(manualForm);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(500))
        << "a second manual is not waited for";
    HWND const manualButton = launcherControl(ControlId::Manual);
    ::PostMessageW(platform.mainWindow()->window(), WM_COMMAND,
                   MAKEWPARAM(Win32FormWindow::controlWindowId(ControlId::Manual), BN_CLICKED),
                   reinterpret_cast<LPARAM>(manualButton));
    clicked = std::chrono::steady_clock::now();
  });
  script.then("a moment passes after the queued click", aMomentPassed, [&] {
    expectNothingHappened("the manual");
    pressCloseBox(shownWindow(kManual));
  });
  script.then("the manual closes", gone(kManual),
              [&] { pressCloseBox(platform.mainWindow()->window()); });
  platform.run(launcherForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.started, std::vector<std::string>{}) << "no game started";
  EXPECT_EQ(platform.ended, 0) << "the launcher did not end";
  EXPECT_EQ(platform.messageTitles(), std::vector<std::string>{std::string(texts::kAboutTitle)});
}

// A host of the stand-in control in a window of its own, noting every
// place the control asks its form about.
class BrowserHostOfAStandIn : public ::testing::Test {
 protected:
  StandInControl& control() const { return StandInControl::of(host->control()); }

  StandInControlFactory factory;
  TestWindow window{::CreateWindowExW(0, L"STATIC", L"ホスト", WS_OVERLAPPED, 0, 0, 400, 300,
                                      nullptr, nullptr, nullptr, nullptr)};
  std::vector<std::string> asked;
  std::optional<BrowserHost> host{std::in_place, window.get(), RECT{8, 8, 300, 200},
                                  StandInControlFactory::kStandInControl,
                                  [this](const Navigation& navigation) {
                                    asked.push_back(navigation.location);
                                    return true;
                                  }};
};

// DocumentComplete(frame, URL) for a page that has loaded in `frame`.
void documentComplete(IDispatch* sink, IDispatch* frame) {
  const ScopedBstr url(L"file:///C:/Manual/index.html");
  VARIANT address{};
  address.vt = VT_BSTR;
  address.bstrVal = url.get();
  EXPECT_EQ(
      EventArguments().dispatch(frame).byReference(address).invoke(sink, DISPID_DOCUMENTCOMPLETE),
      S_OK);
}

// The control is told to take no dropped files, and its pages are zoomed
// to the window's DPI, now and again as each page loads (the engine drops
// the zoom with the page): a frame's load leaves it.
TEST_F(BrowserHostOfAStandIn, RefusesDropsAndZoomsPagesToTheWindowsDpi) {
  ASSERT_EQ(host->whyUnavailable(), "");
  EXPECT_EQ(control().dropTarget, VARIANT_FALSE) << "dropped files are not opened";
  IDispatch* const sink = host->eventSink();
  ASSERT_NE(sink, nullptr);
  const auto top = topFrame(*host);
  struct Case {
    std::string what;
    std::function<void()> act;
    std::vector<LONG> zooms;
  };
  const Case cases[] = {
      {"the window at 144 dpi", [&] { host->setDpi(144); }, {150}},
      {"a frame has loaded", [&] { documentComplete(sink, sink); }, {}},
      {"the page has loaded", [&] { documentComplete(sink, top.get()); }, {150}},
      {"the window at 120 dpi", [&] { host->setDpi(120); }, {125}},
      {"the next page has loaded", [&] { documentComplete(sink, top.get()); }, {125}},
      {"the window back at 96 dpi", [&] { host->setDpi(96); }, {100}},
  };
  for (const Case& c : cases) {
    control().zooms.clear();
    c.act();
    EXPECT_EQ(control().zooms, c.zooms) << c.what;
  }
  EXPECT_EQ(asked, std::vector<std::string>{});
}

// DocumentComplete(frame, URL) for `location`.
void documentComplete(IDispatch* sink, IDispatch* frame, const std::wstring& location) {
  const ScopedBstr url(location);
  VARIANT address{};
  address.vt = VT_BSTR;
  address.bstrVal = url.get();
  EXPECT_EQ(
      EventArguments().dispatch(frame).byReference(address).invoke(sink, DISPID_DOCUMENTCOMPLETE),
      S_OK);
}

// NavigateError(frame, URL, target frame, status, Cancel) for `location`,
// which the engine could not load: whether it was cancelled.
bool navigateError(IDispatch* sink, IDispatch* frame, const std::wstring& location) {
  const ScopedBstr url(location);
  VARIANT address{};
  address.vt = VT_BSTR;
  address.bstrVal = url.get();
  VARIANT targetFrame{};
  targetFrame.vt = VT_BSTR;
  VARIANT status{};
  status.vt = VT_I4;
  status.lVal = static_cast<LONG>(0x800C0005);  // INET_E_RESOURCE_NOT_FOUND
  VARIANT_BOOL cancel = VARIANT_FALSE;
  EXPECT_EQ(EventArguments()
                .dispatch(frame)
                .byReference(address)
                .byReference(targetFrame)
                .byReference(status)
                .cancel(cancel)
                .invoke(sink, DISPID_NAVIGATEERROR),
            S_OK);
  return cancel != VARIANT_FALSE;
}

// A start page that cannot be shown, missing or failing to load, gives way
// to the form's page that says so, written into an empty document of the
// engine's own once that has loaded; the engine keeps its error page for
// any other page, and for a frame.
TEST_F(BrowserHostOfAStandIn, StartPageThatCannotBeShownShowsTheFormsPageInstead) {
  const TempFolder install{"ベルナラ"};
  install.write("Manual/index.html", "<title>目次</title>");
  const std::string instead = "<!DOCTYPE html><p>表示できません</p>";
  IDispatch* const sink = host->eventSink();
  const auto top = topFrame(*host);
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    std::string what;
    std::string page;         // the start page, under the install folder
    bool errorFromTheEngine;  // a NavigateError for it from the top frame
    bool written;
  };
  const Case cases[] = {
      {"a missing start page", "Manual\\missing.html", false, true},
      {"a folder for a start page", "Manual", false, true},
      {"a start page the engine cannot load", "Manual\\index.html", true, true},
      {"a start page that loads", "Manual\\index.html", false, false},
  };
  for (const Case& c : cases) {
    control().navigated.clear();
    control().document->loaded.clear();
    const std::string path = installFolderPath(install.utf8(), c.page, kWindowsSeparator);
    host->navigate(path, instead);
    const bool missing = !c.errorFromTheEngine && c.written;
    if (!missing) {
      ASSERT_EQ(control().navigated.size(), 1U) << c.what;
      const std::wstring url = control().navigated.front();
      EXPECT_EQ(url.find(L"file:"), 0U) << c.what;
      // Another page's failure, or a frame's, is the engine's to show.
      EXPECT_FALSE(navigateError(sink, top.get(), url + L"#elsewhere")) << c.what;
      EXPECT_FALSE(navigateError(sink, sink, url)) << c.what;
      if (c.errorFromTheEngine) {
        EXPECT_TRUE(navigateError(sink, top.get(), url)) << c.what;
      }
    }
    const std::vector<std::wstring> blank{L"about:blank"};
    if (c.written) {
      EXPECT_EQ(std::vector(control().navigated.end() - 1, control().navigated.end()), blank)
          << c.what;
      documentComplete(sink, top.get(), L"about:blank");
      EXPECT_EQ(control().document->loaded, std::vector{bom + instead}) << c.what;
      // Written once: the next document is the engine's own.
      documentComplete(sink, top.get(), L"about:blank");
      EXPECT_EQ(control().document->loaded.size(), 1U) << c.what;
    } else {
      documentComplete(sink, top.get(), control().navigated.front());
      EXPECT_EQ(control().document->loaded, std::vector<std::string>{}) << c.what;
    }
  }
}

// Whatever arguments an event comes with, the sink neither crashes nor
// acts on what it cannot read: no navigation is asked about or shown, no
// zoom, no Cancel written where none was given. Arguments it cannot read
// at all are answered E_INVALIDARG.
TEST_F(BrowserHostOfAStandIn, EventsWithArgumentsItCannotReadChangeNothing) {
  IDispatch* const sink = host->eventSink();
  ASSERT_NE(sink, nullptr);
  const std::vector<std::wstring> navigated = control().navigated;
  const auto seven = [](VARTYPE type) {
    VARIANT value{};
    value.vt = type;  // every pointer in it null, every number 0
    return std::vector<VARIANT>(7, value);
  };
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANT cancelAlone{};
  cancelAlone.vt = VT_BYREF | VT_BOOL;
  cancelAlone.pboolVal = &cancel;
  BSTR noText = nullptr;
  VARIANT textOfNothing{};
  textOfNothing.vt = VT_BYREF | VT_BSTR;
  textOfNothing.pbstrVal = &noText;
  VARIANT toTextOfNothing{};
  toTextOfNothing.vt = VT_BYREF | VT_VARIANT;
  toTextOfNothing.pvarVal = &textOfNothing;
  struct Shape {
    std::string what;
    std::vector<VARIANT> values;
    UINT count;
    bool given;  // any DISPPARAMS at all
    HRESULT answer;
  };
  const Shape shapes[] = {
      {"no DISPPARAMS", {}, 0, false, E_INVALIDARG},
      {"seven arguments counted, none given", {}, 7, true, E_INVALIDARG},
      {"no arguments", {}, 0, true, S_OK},
      {"only a Cancel", {cancelAlone}, 1, true, S_OK},
      {"empty", seven(VT_EMPTY), 7, true, S_OK},
      {"numbers", seven(VT_I4), 7, true, S_OK},
      {"null texts", seven(VT_BSTR), 7, true, S_OK},
      {"null frames", seven(VT_DISPATCH), 7, true, S_OK},
      {"null Cancels", seven(VT_BYREF | VT_BOOL), 7, true, S_OK},
      {"null texts by reference", seven(VT_BYREF | VT_BSTR), 7, true, S_OK},
      {"null frames by reference", seven(VT_BYREF | VT_DISPATCH), 7, true, S_OK},
      {"null variants by reference", seven(VT_BYREF | VT_VARIANT), 7, true, S_OK},
      {"null texts twice by reference", std::vector<VARIANT>(7, toTextOfNothing), 7, true, S_OK},
  };
  const DISPID events[] = {DISPID_BEFORENAVIGATE2,    DISPID_NEWWINDOW2,
                           DISPID_NEWWINDOW3,         DISPID_WINDOWCLOSING,
                           DISPID_FILEDOWNLOAD,       DISPID_DOCUMENTCOMPLETE,
                           DISPID_COMMANDSTATECHANGE, DISPID_NAVIGATECOMPLETE2};
  for (const Shape& shape : shapes) {
    for (const DISPID event : events) {
      std::vector<VARIANT> values = shape.values;
      DISPPARAMS arguments{values.empty() ? nullptr : values.data(), nullptr, shape.count, 0};
      EXPECT_EQ(sink->Invoke(event, IID_NULL, 0, DISPATCH_METHOD,
                             shape.given ? &arguments : nullptr, nullptr, nullptr, nullptr),
                shape.answer)
          << shape.what << ", event " << event;
      EXPECT_EQ(cancel, VARIANT_FALSE) << shape.what << ", event " << event;
    }
  }
  EXPECT_EQ(asked, std::vector<std::string>{});
  EXPECT_EQ(control().navigated, navigated) << "nothing shown";
  EXPECT_EQ(control().zooms, std::vector<LONG>{});
}

// The control may still hold the sink, and send it an event, after the
// host has let go of it: nothing is asked, cancelled or closed then.
TEST_F(BrowserHostOfAStandIn, EventsAfterTheHostIsGoneDoNothing) {
  const auto sink = ComPtr<IDispatch>::share(host->eventSink());
  ASSERT_TRUE(sink);
  const auto top = topFrame(*host);  // keeps the control, for its record
  StandInControl::closed = false;
  host.reset();
  EXPECT_TRUE(StandInControl::closed);

  EXPECT_FALSE(beforeNavigate(sink.get(), top.get(), kWeb));
  EXPECT_FALSE(newWindow(sink.get(), kWeb, 0x2));
  VARIANT_BOOL cancel = VARIANT_FALSE;
  EXPECT_EQ(EventArguments().flag(false).cancel(cancel).invoke(sink.get(), DISPID_WINDOWCLOSING),
            S_OK);
  EXPECT_EQ(cancel, VARIANT_FALSE);
  MSG close{};
  EXPECT_FALSE(::PeekMessageW(&close, window.get(), WM_CLOSE, WM_CLOSE, PM_REMOVE))
      << "the window is not closed";
  EXPECT_EQ(EventArguments().flag(false).cancel(cancel).invoke(sink.get(), DISPID_FILEDOWNLOAD),
            S_OK);
  EXPECT_EQ(cancel, VARIANT_FALSE);
  documentComplete(sink.get(), top.get());
  EXPECT_EQ(EventArguments()
                .number(CSC_NAVIGATEBACK)
                .flag(true)
                .invoke(sink.get(), DISPID_COMMANDSTATECHANGE),
            S_OK);
  EXPECT_EQ(asked, std::vector<std::string>{});
  EXPECT_EQ(StandInControl::of(top.as<IWebBrowser2>(IID_IWebBrowser2).get()).zooms,
            std::vector<LONG>{});
}

// Moved to a monitor of another DPI, the manual takes the rectangle the
// system suggests, lays its browser out again and zooms its page to match.
TEST(ManualWindow, FollowsADpiChangeWithItsPlaceAndItsPagesZoom) {
  const StandInControlFactory factory;
  ASSERT_TRUE(factory.registered());
  TempFolder install{"ベルナラ インストール"};
  install.write("nowVersion.txt", "1.05");
  writeManual(install);
  Win32TestPlatform platform(StandInControlFactory::kStandInControl);
  platform.folder = install.utf8();
  Launcher launcher(platform);
  ASSERT_TRUE(launcher.startUp());
  ManualForm manualForm(launcher);
  UserScript script;
  script.then("the manual shows", shown(kManual), [&] {
    const Win32FormWindow& manual = *platform.modalWindow();
    StandInControl& control = StandInControl::of(manual.browserHost()->control());
    for (const UINT dpi : {120U, 144U, 96U}) {
      RECT before{};
      ::GetWindowRect(manual.window(), &before);
      SIZE size{before.right - before.left, before.bottom - before.top};
      ASSERT_TRUE(::SendMessageW(manual.window(), WM_GETDPISCALEDSIZE, dpi,
                                 reinterpret_cast<LPARAM>(&size)));
      const RECT suggested{before.left + 40, before.top + 20, before.left + 40 + size.cx,
                           before.top + 20 + size.cy};
      control.zooms.clear();
      ::SendMessageW(manual.window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
      RECT after{};
      ::GetWindowRect(manual.window(), &after);
      EXPECT_EQ(after.left, suggested.left) << dpi;
      EXPECT_EQ(after.top, suggested.top) << dpi;
      // Its size is the suggested one wherever the system draws the frame
      // it predicts; Wine draws captions at its own DPI, and the window
      // keeps its client area exact.
      const int dpiValue = static_cast<int>(dpi);
      EXPECT_EQ(clientSize(manual.window()).cx, twipsToPixels(manualLayout().clientWidth, dpiValue))
          << dpi;
      EXPECT_EQ(clientSize(manual.window()).cy,
                twipsToPixels(manualLayout().clientHeight, dpiValue))
          << dpi;
      const PixelRect browser = toPixels(manualLayout().controls[0].rect, dpiValue);
      ASSERT_TRUE(control.place.has_value());
      EXPECT_EQ(control.place->left, browser.x) << dpi;
      EXPECT_EQ(control.place->top, browser.y) << dpi;
      EXPECT_EQ(control.place->right - control.place->left, browser.width) << dpi;
      EXPECT_EQ(control.place->bottom - control.place->top, browser.height) << dpi;
      EXPECT_EQ(control.zooms, std::vector<LONG>{::MulDiv(100, dpiValue, 96)}) << dpi;
    }
    pressCloseBox(manual.window());
  });
  platform.showModal(manualForm);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(platform.messages.size(), 0U);
}

}  // namespace
}  // namespace velunara
