// The behaviour suite's driver on Win32: the real Win32 platform in this
// process, windows found by their captions, input through SendInput. Also
// the layout checks the Win32 window tests share.

#include <gtest/gtest.h>
// clang-format off
#include <oleacc.h>
// clang-format on

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>

#include "desktop_driver.h"
#include "program_state.h"
#include "win32_forms_fixture.h"

namespace velunara::test_support {

namespace {

// A RECT stores right and bottom edges while a PixelRect stores width and height, so the sizes are
// worked out before comparing. For example, RECT{10, 20, 110, 70} equals PixelRect{10, 20, 100,
// 50}.
bool operator==(const RECT& a, const PixelRect& b) {
  return a.left == b.x && a.top == b.y && a.right - a.left == b.width &&
         a.bottom - a.top == b.height;
}

// Formats the rectangle as "left,top widthxheight" for failure messages. For example, RECT{10, 20,
// 110, 70} gives "10,20 100x50".
std::string describe(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
         std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

// How far, on average per colour channel, the picture control on screen is from the
// title picture stretched to its size.
double differenceFromTitle(HWND picture, const TitlePicture& title) {
  RECT place{};
  ::GetClientRect(picture, &place);
  // A client rectangle always starts at 0,0, so its right and bottom edges are its width and
  // height.
  const SIZE size{place.right, place.bottom};
  const std::vector<BYTE> shown = shownPixels(picture);
  // The title is drawn into a bitmap of the same size as the control, so the two buffers line up
  // byte for byte.
  const std::vector<BYTE> expected =
      pixelsPaintedBy(size, [&](HDC target) { title.draw(target, place); });
  double total = 0;
  for (std::size_t at = 0; at < shown.size(); ++at) {
    // Each pixel is four bytes and the fourth byte carries no colour, so it is skipped. The BYTE
    // operands are promoted to int, so a negative difference stays correct for abs.
    if (at % 4 != 3) total += std::abs(shown[at] - expected[at]);
  }
  // Divides by the number of colour bytes, which is three of every four. For example, a 2 x 1
  // control has 8 bytes and 6 colour bytes, and a total of 12 gives 2.0. A zero-sized control
  // gives 0/0, which is NaN.
  return total / (static_cast<double>(shown.size()) * 3 / 4);
}

// What MSAA tells a screen reader the window is called.
std::wstring accessibleNameOf(HWND window) {
  IAccessible* accessible = nullptr;
  // __uuidof: IID_IAccessible through oleacc's import library is a thunk,
  // not the interface's GUID.
  if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible)))) {
    // A marker text instead of an empty one, so a failed lookup reads differently from a window
    // without a name.
    return L"(no accessible object)";
  }
  VARIANT self{};
  self.vt = VT_I4;
  // CHILDID_SELF asks for the name of the object itself rather than one of its children.
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::wstring text;
  // Only S_OK with a string counts. Any other result leaves the text empty. SysFreeString does
  // nothing when the name is null.
  if (accessible->get_accName(self, &name) == S_OK && name != nullptr) text = name;
  ::SysFreeString(name);
  // Drops the reference that AccessibleObjectFromWindow handed out.
  accessible->Release();
  return text;
}

}  // namespace

// Checks the window's frame styles, its caption, its client size at `dpi`, and its icons against
// the layout.
void expectFrame(HWND window, const FormLayout& layout, int dpi) {
  const auto style = static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE));
  // WS_CAPTION spans two style bits, so both must be set; a nonzero test would pass with only one
  // of them.
  EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
  EXPECT_NE(style & WS_SYSMENU, 0U) << "system menu and close box";
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0U) << "fixed, no min/max";
  EXPECT_EQ(captionOf(window), widen(layout.caption));
  const SIZE client = clientSize(window);
  // The layout gives sizes in twips, and the window must have exactly those sizes converted to
  // pixels at `dpi`.
  EXPECT_EQ(client.cx, twipsToPixels(layout.clientWidth, dpi));
  EXPECT_EQ(client.cy, twipsToPixels(layout.clientHeight, dpi));
  // The game's icon at the sizes the system shows at `dpi`: the big one in
  // Alt+Tab and the taskbar, the small one in the caption.
  struct Icon {
    WPARAM which;
    int metric;
  };
  for (const Icon& kind : {Icon{ICON_BIG, SM_CXICON}, Icon{ICON_SMALL, SM_CXSMICON}}) {
    const auto icon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, kind.which, 0));
    // A layout without an icon expects the window to report no icon of either size.
    if (!layout.hasIcon) {
      EXPECT_EQ(icon, nullptr);
      continue;
    }
    ICONINFO info{};
    // GetIconInfo hands back copies of the icon's bitmaps, and the caller must delete them, as the
    // end of the loop does. A failed ASSERT leaves the whole function.
    ASSERT_TRUE(::GetIconInfo(icon, &info));
    BITMAP colour{};
    ::GetObjectW(info.hbmColor, sizeof colour, &colour);
    const int size = ::GetSystemMetricsForDpi(kind.metric, static_cast<UINT>(dpi));
    EXPECT_EQ(colour.bmWidth, size) << "icon " << kind.which << " at " << dpi << " dpi";
    EXPECT_EQ(colour.bmHeight, size) << "icon " << kind.which << " at " << dpi << " dpi";
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
  }
  // Without an icon, the dialog-modal frame is what keeps the caption from showing the default
  // one.
  if (!layout.hasIcon) {
    EXPECT_NE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0) << "no caption icon";
  }
}

// The pixels of a 32-bit top-down bitmap of `size` painted by `paint`.
std::vector<BYTE> pixelsPaintedBy(SIZE size, const std::function<void(HDC)>& paint) {
  // The screen DC only serves as the model for the memory DC and the bitmap, so it is released
  // before painting starts.
  HDC const screen = ::GetDC(nullptr);
  const ScopedMemoryDc memory(screen);
  ScopedGdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(screen, size.cx, size.cy));
  ::ReleaseDC(nullptr, screen);
  {
    // The bitmap is deselected when this block ends, because GetDIBits requires a bitmap that is
    // not selected into any DC.
    const ScopedSelectObject selected(memory.get(), bitmap.get());
    paint(memory.get());
  }
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = size.cx;
  // A negative height asks for top-down rows, so the first bytes belong to the top row.
  format.bmiHeader.biHeight = -size.cy;
  format.bmiHeader.biPlanes = 1;
  // At 32 bits every row is whole pixels with no padding, so the buffer below is exactly width *
  // height * 4 bytes. For example, 320 x 240 gives 307200 bytes.
  format.bmiHeader.biBitCount = 32;
  std::vector<BYTE> pixels(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy) *
                           4);
  ::GetDIBits(memory.get(), bitmap.get(), 0, static_cast<UINT>(size.cy), pixels.data(), &format,
              DIB_RGB_COLORS);
  return pixels;
}

// Copies what the window's DC currently holds for its client area, in the same 4-byte layout as
// pixelsPaintedBy.
std::vector<BYTE> shownPixels(HWND window) {
  RECT place{};
  ::GetClientRect(window, &place);
  return pixelsPaintedBy({place.right, place.bottom}, [&](HDC target) {
    HDC const source = ::GetDC(window);
    ::BitBlt(target, 0, 0, place.right, place.bottom, source, 0, 0, SRCCOPY);
    ::ReleaseDC(window, source);
  });
}

// Every launcher control must sit at its layout rectangle at `dpi`. Push buttons must also have
// their caption, be plain rather than default buttons, and be tab stops.
void expectLauncherControls(const Win32FormWindow& window, int dpi) {
  for (const ControlLayout& control : launcherLayout().controls) {
    HWND const child = window.control(control.id);
    // Stops at the first missing control, since the checks below would use a null handle.
    ASSERT_NE(child, nullptr) << control.name;
    const RECT place = placeIn(window.window(), child);
    EXPECT_TRUE(place == toPixels(control.rect, dpi)) << control.name << " at " << describe(place);
    if (control.kind == ControlKind::PushButton) {
      EXPECT_EQ(captionOf(child), widen(control.caption));
      EXPECT_EQ(::GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON) << "no default";
      EXPECT_NE(::GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP, 0);
    }
  }
}

namespace {

// Each query finds its window afresh by caption through shownWindow, and acts on Win32 handles
// from platform_.
class Win32DesktopDriver final : public DesktopDriver {
 public:
  explicit Win32DesktopDriver(const TempFolder& install) : install_(install) {
    drive(platform_, install);
  }

  // Looks the window up directly, so an absent window gives false without recording a test
  // failure, unlike the members that go through window().
  [[nodiscard]] bool shows(std::string_view title) const override {
    return shownWindow(widen(title)) != nullptr;
  }
  void close(std::string_view title) override { pressCloseBox(window(title)); }
  [[nodiscard]] std::string ownerOf(std::string_view title) const override {
    HWND const owner = ::GetWindow(window(title), GW_OWNER);
    // Gives the owner's caption, or an empty string for an unowned window.
    return owner != nullptr ? narrow(captionOf(owner)) : "";
  }
  // A modal window disables its owner while it shows.
  [[nodiscard]] bool isModal(std::string_view title) const override {
    HWND const owner = ::GetWindow(window(title), GW_OWNER);
    // A window with no owner counts as modal, and so does one whose owner is disabled.
    return owner == nullptr || ::IsWindowEnabled(owner) == FALSE;
  }
  [[nodiscard]] bool takesInput(std::string_view title) const override {
    return ::IsWindowEnabled(window(title)) != FALSE;
  }
  // Moves only the left edge, placing the top at 0. Size, z-order and activation stay as they are.
  void moveTo(std::string_view title, int left) override {
    ::SetWindowPos(window(title), nullptr, left, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  [[nodiscard]] int leftOf(std::string_view title) const override {
    RECT place{};
    ::GetWindowRect(window(title), &place);
    return place.left;
  }
  // Frame checks apply to every title. Any title other than the launcher's is taken to be the
  // modal window, whose browser control must sit at the first rectangle of manualLayout.
  void expectFollowsLayout(std::string_view title, const FormLayout& layout) override {
    HWND const shown = window(title);
    expectFrame(shown, layout, kStandardDpi);
    if (title == launcherLayout().caption) {
      expectLauncherTitleAndTabOrder();
      return;
    }
    const Win32FormWindow* const manual = platform_.modalWindow();
    ASSERT_NE(manual, nullptr);
    ASSERT_NE(manual->browserHost(), nullptr);
    HWND const browser = manual->browserHost()->controlWindow();
    ASSERT_NE(browser, nullptr) << "the browser control is in place";
    const RECT place = placeIn(manual->window(), browser);
    EXPECT_TRUE(place == toPixels(manualLayout().controls[0].rect, kStandardDpi))
        << describe(place);
  }

  void bringToFront(std::string_view title) override { test_support::bringToFront(window(title)); }
  void press(Key key) override {
    // Indexed by the Key value in the order Tab, Return, Space. at() throws std::out_of_range for
    // any other value.
    static constexpr std::array<WORD, 3> kKeys{VK_TAB, VK_RETURN, VK_SPACE};
    pressKey(kKeys.at(static_cast<std::size_t>(key)));
  }
  void click(ControlId control) override {
    // The clicked control is always one of the launcher's, so the launcher is brought forward
    // first and the click lands on it rather than on a window above it.
    test_support::bringToFront(platform_.mainWindow()->window());
    clickOn(platform_.mainWindow()->control(control));
  }
  [[nodiscard]] std::optional<ControlId> focus(std::string_view title) const override {
    HWND const focused = ::GetFocus();
    const bool launcher = title == launcherLayout().caption;
    const Win32FormWindow* const shown =
        launcher ? platform_.mainWindow() : platform_.modalWindow();
    if (focused == nullptr || shown == nullptr) return std::nullopt;
    for (const ControlLayout& control : (launcher ? launcherLayout() : manualLayout()).controls) {
      // For the browser, the host's control window is used, because focus rests in windows nested
      // inside it. That is also why IsChild is checked below.
      HWND const child = control.kind == ControlKind::Browser && shown->browserHost() != nullptr
                             ? shown->browserHost()->controlWindow()
                             : shown->control(control.id);
      // The first control in layout order that holds the focus, or contains it, wins.
      if (child != nullptr && (child == focused || ::IsChild(child, focused))) return control.id;
    }
    return std::nullopt;
  }
  [[nodiscard]] std::string accessibleName(ControlId control) const override {
    return narrow(accessibleNameOf(platform_.mainWindow()->control(control)));
  }

  [[nodiscard]] std::string messageText(std::string_view title) const override {
    return narrow(test_support::messageText(window(title)));
  }
  // LoadIconW with no module returns the shared system icon, so comparing handles is enough. Any
  // other icon gives nullopt.
  [[nodiscard]] std::optional<MessageStyle> messageStyle(std::string_view title) const override {
    HICON const icon = messageIcon(window(title));
    if (icon == ::LoadIconW(nullptr, IDI_HAND)) return MessageStyle::Stop;
    if (icon == ::LoadIconW(nullptr, IDI_ASTERISK)) return MessageStyle::Information;
    return std::nullopt;
  }
  [[nodiscard]] std::vector<std::string> messageButtons(std::string_view title) const override {
    std::vector<std::string> labels;
    for (const std::wstring& label : buttonsOf(window(title))) labels.push_back(narrow(label));
    return labels;
  }
  // Return on the message window in front presses its default button.
  void dismiss(std::string_view title) override {
    test_support::bringToFront(window(title));
    pressKey(VK_RETURN);
  }
  [[nodiscard]] std::vector<std::string> offScreen(std::string_view title) const override;
  [[nodiscard]] std::string_view lineBreak() const override { return "\r\n"; }
  [[nodiscard]] std::string_view okButton() const override { return "OK"; }

  [[nodiscard]] std::string whyNoPages() const override {
    return "the manual's browser is seen through the navigations its host asks for: Wine has no "
           "HTML engine, so no page loads";
  }
  // Matches when the last URL the host navigated to has the path of Manual\<page> in the install
  // folder, written with backslashes.
  [[nodiscard]] bool showsPage(std::string_view page,
                               std::string_view /*pageTitle*/) const override {
    const Win32FormWindow* const manual = platform_.modalWindow();
    if (manual == nullptr || manual->browserHost() == nullptr) return false;
    const std::string path =
        installFolderPath(install_.utf8(), "Manual\\" + std::string(page), kWindowsSeparator);
    return pathOfUrl(manual->browserHost()->navigated()) == widen(path);
  }
  // The page goes into an empty document once that has loaded, which it
  // never does here.
  [[nodiscard]] bool saysStartPageNotShown() const override {
    const Win32FormWindow* const manual = platform_.modalWindow();
    return manual != nullptr && manual->browserHost() != nullptr &&
           manual->browserHost()->navigated() == L"about:blank";
  }
  void clickLinkByScript(std::string_view /*linkId*/) override {
    ADD_FAILURE() << "no page runs scripts here: " << whyNoPages();
  }
  // The control's events as it sends them for the link (see
  // win32_forms_fixture.h), after the player's click in the page if the
  // player follows it.
  void followLink(std::string_view location, bool newWindow, bool byPlayer) override {
    Win32FormWindow* const manual = platform_.modalWindow();
    ASSERT_TRUE(manual != nullptr && manual->browserHost() != nullptr);
    const BrowserHost& host = *manual->browserHost();
    std::string url(location);
    if (url.find("://") == std::string::npos) {
      url = "file:///" + install_.utf8() + "/Manual/" + url;
      // Turns the install path's backslashes into forward slashes so the whole URL uses one
      // separator.
      std::ranges::replace(url, '\\', '/');
    }
    if (byPlayer) playerClicks(*manual);
    // Passed as the new-window flag only when the player follows the link, and 0 otherwise.
    constexpr DWORD kByPlayer = 0x2;  // NWMF_USERINITED
    if (newWindow) {
      test_support::newWindow(host.eventSink(), url, byPlayer ? kByPlayer : 0);
    } else {
      // A link in the same window arrives as a before-navigate event for the top frame.
      beforeNavigate(host.eventSink(), topFrame(host).get(), url);
    }
  }
  void noteBrowser() override {
    const Win32FormWindow* const manual = platform_.modalWindow();
    // The handles are kept so that notedBrowserGone can check them after the window itself is
    // gone.
    notedWindow_ = manual != nullptr ? manual->window() : nullptr;
    notedBrowser_ = manual != nullptr && manual->browserHost() != nullptr
                        ? manual->browserHost()->controlWindow()
                        : nullptr;
  }
  // Closing destroys the window and its browser control, not only hides
  // them.
  [[nodiscard]] bool notedBrowserGone() const override {
    // IsWindow gives FALSE for a null handle, so noting while no manual shows makes this true.
    return ::IsWindow(notedWindow_) == FALSE && ::IsWindow(notedBrowser_) == FALSE;
  }

 private:
  // EXPECT rather than ASSERT, so the caller carries on with a null handle and its Win32 calls
  // simply fail.
  static HWND window(std::string_view title) {
    HWND const shown = shownWindow(widen(title));
    EXPECT_NE(shown, nullptr) << "no window " << title << " shows";
    return shown;
  }

  // The title picture fills its control, screen readers know it by name,
  // and Tab goes round the buttons in their order.
  void expectLauncherTitleAndTabOrder() const {
    const Win32FormWindow& launcher = *platform_.mainWindow();
    expectLauncherControls(launcher, kStandardDpi);
    const DecodedPicture* const designed = platform_.pictures().title.frame(320);
    ASSERT_NE(designed, nullptr);
    EXPECT_EQ(designed->height, 240);
    // The average difference per colour channel must stay under 2 out of 255.
    EXPECT_LT(
        differenceFromTitle(launcher.control(ControlId::TitlePicture), platform_.pictures().title),
        2.0)
        << "the title picture fills its control";
    // Starting from StartGame, Tab must visit Manual, About and Quit, then wrap back to StartGame.
    HWND control = launcher.control(ControlId::StartGame);
    for (const ControlId next :
         {ControlId::Manual, ControlId::About, ControlId::Quit, ControlId::StartGame}) {
      control = ::GetNextDlgTabItem(launcher.window(), control, FALSE);
      EXPECT_EQ(control, launcher.control(next)) << static_cast<int>(next);
    }
  }

  // Only a reference, so the TempFolder must outlive the driver.
  const TempFolder& install_;
  Win32TestPlatform platform_;
  HWND notedWindow_ = nullptr;
  HWND notedBrowser_ = nullptr;
};

// Returns one entry for the window and one for each visible button not wholly inside the monitor
// nearest the window. It returns an empty list when everything fits.
std::vector<std::string> Win32DesktopDriver::offScreen(std::string_view title) const {
  HWND const box = window(title);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& screen = monitor.rcMonitor;
  const auto inside = [&screen](const RECT& part) {
    return part.left >= screen.left && part.top >= screen.top && part.right <= screen.right &&
           part.bottom <= screen.bottom;
  };
  std::vector<std::string> outside;
  RECT extents{};
  ::GetWindowRect(box, &extents);
  if (!inside(extents)) outside.push_back("the window at " + describe(extents));
  // FindWindowExW walks only the direct children of class Button.
  for (HWND button = ::FindWindowExW(box, nullptr, L"Button", nullptr); button != nullptr;
       button = ::FindWindowExW(box, button, L"Button", nullptr)) {
    RECT place{};
    ::GetWindowRect(button, &place);
    if (!::IsWindowVisible(button)) continue;
    if (!inside(place)) outside.push_back("its button at " + describe(place));
  }
  return outside;
}

}  // namespace

// Hands out the Win32 driver through the platform-neutral DesktopDriver interface.
std::unique_ptr<DesktopDriver> makeDesktopDriver(const TempFolder& install) {
  return std::make_unique<Win32DesktopDriver>(install);
}

}  // namespace velunara::test_support
