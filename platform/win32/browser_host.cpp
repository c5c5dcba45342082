#include "win32/browser_host.h"

// clang-format off
#include <exdispid.h>
#include <mshtml.h>
#include <mshtmhst.h>
// clang-format on

#include <algorithm>
#include <utility>
#include <vector>

#include "manual_links.h"
#include "on_screen_texts.h"
#include "win32/com_object.h"
#include "win32/event_arguments.h"
#include "win32/file_url.h"
#include "win32/file_url_escapes.h"
#include "win32/scoped_win.h"
#include "win32/system_error_text.h"
#include "win32/wide.h"

namespace velunara {

namespace {

// The command group in which the engine asks its host about script errors
// (mshtmhst.h declares it, but no import library defines it).
constexpr GUID kDocHostCommands = {
    0xf38bc242, 0xb950, 0x11d1, {0x89, 0x18, 0x00, 0xc0, 0x4f, 0xc2, 0xc8, 0x36}};

// NewWindow3's flags (shobjidl.h's NWMF values): a window the player's own
// click or key asked for.
constexpr DWORD kUserInitiated = 0x2;
constexpr DWORD kUserRequested = 0x80;

// How long the player's input counts for the navigation it starts. The
// engine starts a link's navigation while it handles the click or the key,
// or soon after; a page's timer or refresh has a second at most to come
// first, and only once per click.
constexpr DWORD kInputCountsFor = 1000;  // milliseconds

// A key message's repeat bit: the key was down already, and this is its
// auto-repeat.
constexpr LPARAM kKeyWasDown = LPARAM{1} << 30;

// For a program that does not take pointer input itself, the system makes
// mouse messages of a touch or a pen contact; their extra information then
// carries this signature (in its low 32 bits).
constexpr DWORD kTouchOrPenMask = 0xFFFFFF00;
constexpr DWORD kTouchOrPenSignature = 0xFF515700;

// Whether the message the loop took last was made of a touch or a pen.
bool madeOfTouchOrPen() {
  return (static_cast<DWORD>(::GetMessageExtraInfo()) & kTouchOrPenMask) == kTouchOrPenSignature;
}

// How deep the thread is in the controls' events and in their calls into
// their hosts that can run a message loop of their own, and the windows
// whose close waits until the outermost has returned. The launcher's
// windows all live on one thread.
int eventDepth = 0;
std::vector<HWND> closingAfterEvents;

// Held while a control's event, or such a call, runs.
class InsideEvent {
 public:
  InsideEvent() { ++eventDepth; }
  InsideEvent(const InsideEvent&) = delete;
  InsideEvent& operator=(const InsideEvent&) = delete;
  ~InsideEvent() {
    if (--eventDepth > 0) return;
    for (HWND const window : std::exchange(closingAfterEvents, {})) {
      if (::IsWindow(window)) ::PostMessageW(window, WM_CLOSE, 0, 0);
    }
  }
};

bool isDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// Keys that would open a window of the engine's own: a new browser window
// (Ctrl+N) or a box to type any address in (Ctrl+O, Ctrl+L). With Alt,
// Ctrl is half of AltGr, which types letters (ń, ó, ł on a Polish keyboard).
bool opensAWindow(const MSG& message) {
  if (message.message != WM_KEYDOWN || !isDown(VK_CONTROL) || isDown(VK_MENU)) return false;
  return message.wParam == 'N' || message.wParam == 'O' || message.wParam == 'L';
}

// The keys that follow a link or press a button in a page.
bool followsALink(WPARAM key) { return key == VK_RETURN || key == VK_SPACE; }

}  // namespace

// COM interfaces have no virtual destructor: their objects are deleted by
// Release, never through an interface pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// What the control asks of its container. The window and the place are the
// form's; there are no menus, toolbars or status bar to share. As the HTML
// engine's host it asks for pages drawn at the window's DPI, as the
// launcher's own window is; gives no script error a box (IOleCommandTarget);
// lets no key open a window; shows the host's own context menu, and the
// page's own message boxes itself (IDocHostShowUI).
class BrowserHost::Site final
    : public ComObject<Site, Offers<IOleClientSite, IID_IOleClientSite>,
                       Offers<IOleInPlaceSite, IID_IOleWindow, IID_IOleInPlaceSite>,
                       Offers<IOleInPlaceFrame, IID_IOleInPlaceUIWindow, IID_IOleInPlaceFrame>,
                       Offers<IDocHostUIHandler, IID_IDocHostUIHandler>,
                       Offers<IDocHostShowUI, __uuidof(IDocHostShowUI)>,
                       Offers<IOleCommandTarget, IID_IOleCommandTarget>> {
 public:
  Site(BrowserHost& host, HWND window, const RECT& place)
      : host_(&host), window_(window), place_(place) {}

  void setPlace(const RECT& place) { place_ = place; }
  [[nodiscard]] IOleInPlaceActiveObject* activeObject() const { return active_.get(); }
  // The host is going; the control may still hold this site a moment.
  void forgetHost() {
    host_ = nullptr;
    active_.reset();
  }

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
    if (container != nullptr) *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow, for the site and the frame alike
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (window == nullptr) return E_POINTER;
    *window = window_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame,
                                             IOleInPlaceUIWindow** document, LPRECT position,
                                             LPRECT clip,
                                             LPOLEINPLACEFRAMEINFO frameInfo) override {
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr ||
        frameInfo == nullptr) {
      return E_POINTER;
    }
    *frame = this;
    AddRef();
    *document = nullptr;  // the frame serves as the document window too
    *position = place_;
    *clip = place_;
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = window_;
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override {
    active_.reset();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  // The form sets the control's place; the control does not choose it.
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override {
    return INPLACE_E_NOTOOLSPACE;
  }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return OLE_E_INVALIDRECT; }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR) override {
    active_ = ComPtr<IOleInPlaceActiveObject>::share(active);
    return S_OK;
  }

  // IOleInPlaceFrame
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  // For the frame and the HTML host alike.
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IDocHostUIHandler: S_FALSE means "do what you would do anyway".
  // The engine's own menu would offer new windows, saving and the page's
  // source; ours offers what a help window needs.
  HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD, POINT* at, IUnknown*, IDispatch*) override {
    if (host_ != nullptr && at != nullptr) {
      const InsideEvent inside;  // the menu's loop, and the print dialog's
      host_->showContextMenu(*at);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override {
    if (info == nullptr) return E_POINTER;
    info->dwFlags = DOCHOSTUIFLAG_DPI_AWARE;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*,
                                   IOleInPlaceFrame*, IOleInPlaceUIWindow*) override {
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE HideUI() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UpdateUI() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override {
    return S_OK;
  }
  // S_OK: the key is dealt with, and the engine does nothing with it.
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message, const GUID*, DWORD) override {
    return message != nullptr && opensAWindow(*message) ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD) override {
    if (key != nullptr) *key = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget*, IDropTarget** target) override {
    if (target != nullptr) *target = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) override {
    if (external != nullptr) *external = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) override {
    if (translated != nullptr) *translated = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject*, IDataObject** filtered) override {
    if (filtered != nullptr) *filtered = nullptr;
    return S_FALSE;
  }

  // IDocHostShowUI: the page's alert() and confirm() boxes, shown by the
  // host, since the player's answer there is input the manual's loop never
  // takes. Once the host has gone, nobody is asked.
  HRESULT STDMETHODCALLTYPE ShowMessage(HWND, LPOLESTR text, LPOLESTR caption, DWORD type, LPOLESTR,
                                        DWORD, LRESULT* answer) override {
    if (answer == nullptr) return E_POINTER;
    if (host_ == nullptr) {
      *answer = IDCANCEL;
      return S_OK;
    }
    const InsideEvent inside;  // the box's loop
    *answer = host_->showPageMessage(text, caption, type);
    return S_OK;
  }
  // The engine's own help, as it would show it.
  HRESULT STDMETHODCALLTYPE ShowHelp(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch*) override {
    return S_FALSE;
  }

  // IOleCommandTarget: the engine asks whether to show a script error; the
  // answer "go on running scripts", with no box. No group is the standard
  // one, none of whose commands the host carries out.
  HRESULT STDMETHODCALLTYPE QueryStatus(const GUID* group, ULONG, OLECMD*, OLECMDTEXT*) override {
    return group == nullptr || *group == kDocHostCommands ? OLECMDERR_E_NOTSUPPORTED
                                                          : OLECMDERR_E_UNKNOWNGROUP;
  }
  HRESULT STDMETHODCALLTYPE Exec(const GUID* group, DWORD command, DWORD, VARIANT*,
                                 VARIANT* answer) override {
    if (group != nullptr && *group != kDocHostCommands) return OLECMDERR_E_UNKNOWNGROUP;
    if (group == nullptr || command != OLECMDID_SHOWSCRIPTERROR) return OLECMDERR_E_NOTSUPPORTED;
    if (answer != nullptr) {
      answer->vt = VT_BOOL;
      answer->boolVal = VARIANT_TRUE;
    }
    return S_OK;
  }

 private:
  ~Site() = default;
  friend ComObject;

  BrowserHost* host_;
  HWND window_;
  RECT place_;
  ComPtr<IOleInPlaceActiveObject> active_;
};

// The control's events (DWebBrowserEvents2), passed on to the host.
class BrowserHost::Events final
    : public ComObject<Events, Offers<IDispatch, IID_IDispatch, DIID_DWebBrowserEvents2>> {
 public:
  explicit Events(BrowserHost& host) : host_(&host) {}

  void forgetHost() { host_ = nullptr; }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID event, REFIID iid, LCID, WORD, DISPPARAMS* arguments,
                                   VARIANT*, EXCEPINFO*, UINT*) override {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    // Arguments counted but not given would be read from nowhere.
    if (arguments == nullptr || (arguments->cArgs > 0 && arguments->rgvarg == nullptr)) {
      return E_INVALIDARG;
    }
    if (host_ == nullptr) return S_OK;
    const InsideEvent inside;  // whatever loop the form's answer runs
    // NewWindow2 is left alone: NewWindow3 comes for the same window, after
    // it or before, and decides.
    switch (event) {
      case DISPID_BEFORENAVIGATE2:
        host_->onBeforeNavigate(*arguments);
        break;
      case DISPID_NEWWINDOW3:
        host_->onNewWindow(*arguments);
        break;
      case DISPID_WINDOWCLOSING:
        host_->onWindowClosing(*arguments);
        break;
      case DISPID_FILEDOWNLOAD:
        host_->onFileDownload(*arguments);
        break;
      case DISPID_DOCUMENTCOMPLETE:
        host_->onDocumentComplete(*arguments);
        break;
      case DISPID_NAVIGATEERROR:
        host_->onNavigateError(*arguments);
        break;
      case DISPID_COMMANDSTATECHANGE:
        host_->onCommandStateChange(*arguments);
        break;
      default:
        break;
    }
    return S_OK;
  }

 private:
  ~Events() = default;
  friend ComObject;

  BrowserHost* host_;
};

#pragma GCC diagnostic pop

BrowserHost::BrowserHost(HWND window, const RECT& place, const CLSID& control,
                         NavigationCheck beforeNavigate)
    : window_(window),
      place_(place),
      dpi_(::GetDpiForWindow(window)),
      beforeNavigate_(std::move(beforeNavigate)),
      site_(ComPtr<Site>::adopt(new Site(*this, window, place))),
      events_(ComPtr<Events>::adopt(new Events(*this))) {
  const OleLibrary* const ole = oleLibrary();
  if (ole == nullptr) {
    unavailable_ = texts::kNoBrowserControl;
    unavailable_ += texts::kLineEnd;
    unavailable_ += texts::kNoOle;
    return;
  }
  HRESULT result =
      ole->coCreateInstance(control, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, object_.out());
  if (SUCCEEDED(result)) {
    object_->SetClientSite(site_.get());
    ole->oleSetContainedObject(object_.get(), TRUE);
    RECT activeRect = place;
    result =
        object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, window, &activeRect);
    if (FAILED(result)) closeControl();
  }
  if (FAILED(result)) {
    unavailable_ = texts::kNoBrowserControl;
    unavailable_ += texts::kLineEnd;
    unavailable_ += systemErrorText(static_cast<DWORD>(result));
    return;
  }
  inPlace_ = object_.as<IOleInPlaceObject>(IID_IOleInPlaceObject);
  browser_ = object_.as<IWebBrowser2>(IID_IWebBrowser2);
  // Without its events the control would go anywhere, open windows of its
  // own and offer downloads: no control rather than that one.
  result = connectEvents();
  if (FAILED(result)) {
    closeControl();
    unavailable_ = texts::kNoBrowserEvents;
    unavailable_ += texts::kLineEnd;
    unavailable_ += systemErrorText(static_cast<DWORD>(result));
    return;
  }
  // Files dropped on the manual are not opened (a folder would show as an
  // Explorer view, a program offer to run).
  if (browser_) browser_->put_RegisterAsDropTarget(VARIANT_FALSE);
  this->place(place);
}

BrowserHost::~BrowserHost() {
  events_->forgetHost();
  closeControl();
  site_->forgetHost();
}

HRESULT BrowserHost::connectEvents() {
  const auto points = object_.as<IConnectionPointContainer>(IID_IConnectionPointContainer);
  if (!points) return E_NOINTERFACE;
  HRESULT result = points->FindConnectionPoint(
      DIID_DWebBrowserEvents2, reinterpret_cast<IConnectionPoint**>(connection_.out()));
  if (SUCCEEDED(result) && !connection_) result = E_POINTER;
  if (SUCCEEDED(result)) result = connection_->Advise(events_.get(), &connectionCookie_);
  if (FAILED(result)) connection_.reset();
  return result;
}

void BrowserHost::closeControl() {
  if (connection_) connection_->Unadvise(connectionCookie_);
  connection_.reset();
  browser_.reset();
  if (inPlace_) inPlace_->InPlaceDeactivate();
  inPlace_.reset();
  if (object_) {
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
    object_.reset();
  }
}

// The engine takes a URL; a plain path with a '#' or a '%' in a folder's
// name would not name the file.
void BrowserHost::navigate(const std::string& location, const std::string& instead) {
  startPage_ = fileUrl(widen(location));
  insteadOfStartPage_ = instead;
  // No file there, or a folder: the engine would show a page of its own
  // about that, or an Explorer view of the folder.
  const DWORD attributes = ::GetFileAttributesW(widen(location).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    showInsteadOfStartPage();
    return;
  }
  show(startPage_);
}

// The engine takes a page of ours only into a document it has made: an
// empty one first (about:blank, which the rule leaves to the engine), and
// the page once that has loaded (onDocumentComplete).
void BrowserHost::showInsteadOfStartPage() {
  writingInstead_ = true;
  show(L"about:blank");
}

void BrowserHost::show(const std::wstring& location) {
  if (!browser_) return;
  const ScopedBstr url(location);
  browser_->Navigate(url.get(), nullptr, nullptr, nullptr, nullptr);
  navigated_ = location;
}

void BrowserHost::place(const RECT& rect) {
  place_ = rect;
  site_->setPlace(rect);
  if (inPlace_) inPlace_->SetObjectRects(&rect, &rect);
}

void BrowserHost::setDpi(UINT dpi) {
  dpi_ = dpi;
  applyZoom();
}

// The engine draws pages at the DPI of the monitor the process started on;
// its optical zoom, a percentage that counts that DPI in, brings them to the
// window's. Pages lose it when the next one loads: it is set again then.
// Before the first page there is nothing to zoom, and the call fails
// harmlessly.
void BrowserHost::applyZoom() {
  if (!browser_) return;
  VARIANT percent{};
  percent.vt = VT_I4;
  percent.lVal = ::MulDiv(100, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
  browser_->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &percent, nullptr);
}

void BrowserHost::focus() {
  if (!object_) return;
  RECT rect = place_;
  object_->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site_.get(), 0, window_, &rect);
}

// Each press counts once, from when the loop takes it: a click that waited
// in the queue while the thread was busy is still the player's.
void BrowserHost::notePlayerInput(const MSG& message) {
  HWND const control = controlWindow();
  if (control == nullptr || (message.hwnd != control && !::IsChild(control, message.hwnd))) return;
  switch (message.message) {
    // In a window whose class asks for double-clicks (a page hears of
    // them), the system marks a double-click's second press so; its
    // release is no new click, though the engine may follow the link again.
    case WM_LBUTTONDBLCLK:
      doubleClickRelease_ = WM_LBUTTONUP;
      break;
    case WM_MBUTTONDBLCLK:
      doubleClickRelease_ = WM_MBUTTONUP;
      break;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
      doubleClickRelease_ = 0;
      break;
    // The right button opens the context menu and follows no link. A
    // button a touch or a pen made counted when it was lifted.
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
      if (std::exchange(doubleClickRelease_, 0) != message.message && !madeOfTouchOrPen()) {
        notePlayerInput();
      }
      break;
    // A touch or a pen lifted, each contact once. The engine takes pointer
    // input itself, so a tap may never become a button's release. (The
    // launcher never has the mouse send pointer messages.) A contact the
    // system cancelled, a palm say, touched nothing.
    case WM_POINTERUP:
      if (!IS_POINTER_CANCELED_WPARAM(message.wParam)) notePlayerInput();
      break;
    case WM_KEYDOWN:
      if (followsALink(message.wParam) && (message.lParam & kKeyWasDown) == 0) notePlayerInput();
      break;
    case WM_KEYUP:
      // The same press, let go: it still counts if nothing has used it.
      if (followsALink(message.wParam) && playerInput_.unused) playerInput_.at = ::GetTickCount();
      break;
    default:
      break;
  }
}

void BrowserHost::notePlayerInput() { playerInput_ = {::GetTickCount(), true}; }

bool BrowserHost::takePlayerInput() {
  const bool counts = playerInput_.unused && ::GetTickCount() - playerInput_.at <= kInputCountsFor;
  playerInput_.unused = false;
  return counts;
}

// The player's OK or Yes in a box that asks (the page's confirm()) is the
// player's own input: the click that opened the box is a second old by the
// time the page goes on, and the box's own loop is not the manual's. An
// alert asks nothing; Cancel and No send nobody anywhere.
int BrowserHost::showPageMessage(const wchar_t* text, const wchar_t* caption, DWORD type) {
  const int answer = ::MessageBoxW(window_, text, caption, type);
  const bool asks = (type & MB_TYPEMASK) != MB_OK;
  if (asks && (answer == IDOK || answer == IDYES)) notePlayerInput();
  return answer;
}

bool BrowserHost::closeLater(HWND window) {
  if (eventDepth == 0) return false;
  if (std::ranges::find(closingAfterEvents, window) == closingAfterEvents.end()) {
    closingAfterEvents.push_back(window);
  }
  return true;
}

bool BrowserHost::translateAccelerator(MSG& message) {
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
  if (opensAWindow(message)) return true;
  // Held for the call: the control may let go of its active object meanwhile.
  const auto active = ComPtr<IOleInPlaceActiveObject>::share(site_->activeObject());
  return active && active->TranslateAccelerator(&message) == S_OK;
}

HWND BrowserHost::controlWindow() const {
  HWND control = nullptr;
  if (inPlace_) inPlace_->GetWindow(&control);
  return control;
}

IDispatch* BrowserHost::eventSink() const { return browser_ ? events_.get() : nullptr; }

bool BrowserHost::isTopFrame(IDispatch* frame) const {
  if (frame == nullptr || !browser_) return false;
  const auto control = browser_.as<IUnknown>(IID_IUnknown);
  const auto other = ComPtr<IDispatch>::share(frame).as<IUnknown>(IID_IUnknown);
  return control.get() == other.get();
}

// BeforeNavigate2(frame, URL, flags, target frame, post data, headers,
// Cancel): every place the control or a frame in its page would go. The
// event tells nothing of who asked (its flags are not that): the player
// did, in whatever frame, when the player's own input came just before.
// The form reads a file: location's escapes as UTF-8; a navigation it lets
// through goes on as the engine asked.
void BrowserHost::onBeforeNavigate(const DISPPARAMS& arguments) {
  VARIANT_BOOL* const cancel = cancelOf(argument(arguments, 6));
  if (cancel == nullptr) return;
  const std::string location = narrow(withUtf8Escapes(textOf(argument(arguments, 1))));
  // The page's own doing (a javascript: link, an empty frame) leaves the
  // player's input for the navigation it may start.
  const bool byPlayer = !isThePagesOwnDoing(location) && takePlayerInput();
  if (!beforeNavigate_({location, byPlayer})) *cancel = VARIANT_TRUE;
}

// NewWindow3(new browser, Cancel, flags, opener's URL, URL): never a window
// of the engine's own, which would stand outside the modal manual. A page
// the form allows shows in this control instead, at the location exactly
// as the engine gave it. The player asked when the engine says so and the
// player's own input came just before.
void BrowserHost::onNewWindow(const DISPPARAMS& arguments) {
  if (VARIANT_BOOL* const cancel = cancelOf(argument(arguments, 1))) *cancel = VARIANT_TRUE;
  const std::wstring location = textOf(argument(arguments, 4));
  const std::string asked = narrow(withUtf8Escapes(location));
  const auto flags = static_cast<DWORD>(numberOf(argument(arguments, 2)));
  const bool byPlayer = !isThePagesOwnDoing(asked) && takePlayerInput() &&
                        (flags & (kUserInitiated | kUserRequested)) != 0;
  if (!location.empty() && beforeNavigate_({asked, byPlayer})) show(location);
}

// WindowClosing(is a window a script opened, Cancel): the page's own
// window.close(). The engine would ask in a box of its own, then destroy
// its window and leave the manual empty: the manual window closes instead,
// as its close box closes it, once the event has returned.
void BrowserHost::onWindowClosing(const DISPPARAMS& arguments) {
  if (VARIANT_BOOL* const cancel = cancelOf(argument(arguments, 1))) *cancel = VARIANT_TRUE;
  ::PostMessageW(window_, WM_CLOSE, 0, 0);
}

// FileDownload(the engine shows it itself, Cancel): what it cannot show
// itself it would offer to save or run; refused.
void BrowserHost::onFileDownload(const DISPPARAMS& arguments) {
  const VARIANT* const showsItself = argument(arguments, 0);
  VARIANT_BOOL* const cancel = cancelOf(argument(arguments, 1));
  if (cancel != nullptr && showsItself != nullptr && showsItself->vt == VT_BOOL &&
      showsItself->boolVal == VARIANT_FALSE) {
    *cancel = VARIANT_TRUE;
  }
}

// DocumentComplete(frame, URL): the page has loaded.
void BrowserHost::onDocumentComplete(const DISPPARAMS& arguments) {
  if (!isTopFrame(dispatchOf(argument(arguments, 0)))) return;
  if (std::exchange(writingInstead_, false)) writeInsteadOfStartPage();
  applyZoom();
  // Not while the player is in another window: that would take its focus.
  if (::GetActiveWindow() == window_) focusPage();
}

// NavigateError(frame, URL, target frame, status, Cancel): a page the
// engine could not load. The start page, where the engine cannot show it
// (the file cannot be read, say), gives way to the form's page that says
// so; the engine's own error page stays for any other.
void BrowserHost::onNavigateError(const DISPPARAMS& arguments) {
  if (!isTopFrame(dispatchOf(argument(arguments, 0))) ||
      textOf(argument(arguments, 1)) != startPage_) {
    return;
  }
  if (VARIANT_BOOL* const cancel = cancelOf(argument(arguments, 4))) *cancel = VARIANT_TRUE;
  showInsteadOfStartPage();
}

// The form's page goes into the empty document as a stream, as a page file
// would: UTF-8, marked as such.
void BrowserHost::writeInsteadOfStartPage() {
  const OleLibrary* const ole = oleLibrary();
  ComPtr<IDispatch> document;
  if (ole == nullptr || !browser_ ||
      FAILED(browser_->get_Document(reinterpret_cast<IDispatch**>(document.out()))) || !document) {
    return;
  }
  const auto persist = document.as<IPersistStreamInit>(IID_IPersistStreamInit);
  ComPtr<IStream> stream;
  if (!persist || FAILED(ole->createStreamOnHGlobal(nullptr, TRUE,
                                                    reinterpret_cast<IStream**>(stream.out())))) {
    return;
  }
  const std::string page = "\xEF\xBB\xBF" + insteadOfStartPage_;
  stream->Write(page.data(), static_cast<ULONG>(page.size()), nullptr);
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  if (SUCCEEDED(persist->InitNew())) persist->Load(stream.get());
}

// The engine makes the page's window, inside its own, only once a page has
// loaded, and does not give it the focus the control had: the keys
// (arrows, Page Down, Space, Tab) would do nothing until the player
// clicked. The innermost window is the page's; the document, where there
// is one, also takes the focus the way a page's script would give it.
void BrowserHost::focusPage() {
  HWND page = controlWindow();
  while (HWND const inner = page != nullptr ? ::GetWindow(page, GW_CHILD) : nullptr) page = inner;
  if (page != nullptr) ::SetFocus(page);
  ComPtr<IDispatch> document;
  if (browser_ &&
      SUCCEEDED(browser_->get_Document(reinterpret_cast<IDispatch**>(document.out())))) {
    if (const auto html = document.as<IHTMLDocument4>(__uuidof(IHTMLDocument4))) html->focus();
  }
}

// CommandStateChange(command, enable): whether Back and Forward can go anywhere.
void BrowserHost::onCommandStateChange(const DISPPARAMS& arguments) {
  const VARIANT* const enable = argument(arguments, 1);
  if (enable == nullptr || enable->vt != VT_BOOL) return;
  const bool enabled = enable->boolVal != VARIANT_FALSE;
  switch (static_cast<CommandStateChangeConstants>(numberOf(argument(arguments, 0)))) {
    case CSC_NAVIGATEBACK:
      canGoBack_ = enabled;
      break;
    case CSC_NAVIGATEFORWARD:
      canGoForward_ = enabled;
      break;
    default:
      break;
  }
}

bool BrowserHost::commandEnabled(OLECMDID command) const {
  OLECMDF state{};
  return browser_ && SUCCEEDED(browser_->QueryStatusWB(command, &state)) &&
         (state & OLECMDF_ENABLED) != 0;
}

void BrowserHost::showContextMenu(POINT at) {
  if (!browser_) return;
  enum Command : UINT { kBack = 1, kForward, kCopy, kSelectAll, kPrint };
  const ScopedMenu menu(::CreatePopupMenu());
  const auto add = [&menu](Command command, std::string_view label, bool enabled) {
    const UINT state = enabled ? MF_ENABLED : MF_GRAYED;
    ::AppendMenuW(menu.get(), MF_STRING | state, command, widen(label).c_str());
  };
  add(kBack, texts::kMenuBack, canGoBack_);
  add(kForward, texts::kMenuForward, canGoForward_);
  ::AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  add(kCopy, texts::kMenuCopy, commandEnabled(OLECMDID_COPY));
  add(kSelectAll, texts::kMenuSelectAll, commandEnabled(OLECMDID_SELECTALL));
  ::AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  add(kPrint, texts::kMenuPrint, commandEnabled(OLECMDID_PRINT));
  const auto chosen = static_cast<UINT>(::TrackPopupMenuEx(
      menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, window_, nullptr));
  switch (chosen) {
    case kBack:
      browser_->GoBack();
      break;
    case kForward:
      browser_->GoForward();
      break;
    case kCopy:
      browser_->ExecWB(OLECMDID_COPY, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
      break;
    case kSelectAll:
      browser_->ExecWB(OLECMDID_SELECTALL, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
      break;
    case kPrint:
      browser_->ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_PROMPTUSER, nullptr, nullptr);
      break;
    default:
      break;
  }
}

}  // namespace velunara
