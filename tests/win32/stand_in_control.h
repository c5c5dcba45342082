#pragma once
// A browser control standing in for the WebBrowser control where what the
// host asks of the control must be seen, or its events must fail to
// connect. Wine's control cannot show either: it answers RegisterAsDropTarget
// with "no" whatever was put, takes no zoom without an HTML engine, and
// always connects its events. The stand-in is made through COM as the
// real one is, goes in place, and notes the calls the host makes.

#include <windows.h>
// clang-format off
#include <exdisp.h>
#include <exdispid.h>
#include <olectl.h>
// clang-format on

#include <optional>
#include <string>
#include <vector>

#include "win32/com_object.h"
#include "win32/scoped_com.h"

namespace velunara::test_support {

// COM objects have no virtual destructor: only Release deletes them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// What goes wrong when the host connects to the control's events.
enum class EventsFault { None, NoConnectionPoint, SinkRefused };

// The connection point of a control's events, which may refuse the sink.
class EventsPoint final
    : public ComObject<EventsPoint, Offers<IConnectionPoint, IID_IConnectionPoint>> {
 public:
  explicit EventsPoint(bool refusesSinks) : refusesSinks_(refusesSinks) {}

  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
    *iid = DIID_DWebBrowserEvents2;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    if (refusesSinks_) return CONNECT_E_ADVISELIMIT;
    sink_ = ComPtr<IUnknown>::share(sink);
    *cookie = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override {
    sink_.reset();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

 private:
  ~EventsPoint() = default;
  friend ComObject;

  bool refusesSinks_;
  ComPtr<IUnknown> sink_;
};

// A method of the control that the host never calls.
#define VELUNARA_UNUSED_METHOD(name, ...) \
  HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { return E_NOTIMPL; }

// The control's document, which notes what the host loads into it from a
// stream, as an engine's document takes a page.
class StandInDocument final : public ComObject<StandInDocument, Offers<IDispatch, IID_IDispatch>,
                                               Offers<IPersistStreamInit, IID_IPersistStreamInit>> {
 public:
  StandInDocument() = default;

  std::vector<std::string> loaded;  // each stream's bytes, as loaded

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  VELUNARA_UNUSED_METHOD(GetTypeInfo, UINT, LCID, ITypeInfo**)
  VELUNARA_UNUSED_METHOD(GetIDsOfNames, REFIID, LPOLESTR*, UINT, LCID, DISPID*)
  VELUNARA_UNUSED_METHOD(Invoke, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                         UINT*)

  VELUNARA_UNUSED_METHOD(GetClassID, CLSID*)
  HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Load(IStream* stream) override {
    std::string bytes;
    char buffer[256];
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got > 0) {
      bytes.append(buffer, got);
    }
    loaded.push_back(bytes);
    return S_OK;
  }
  VELUNARA_UNUSED_METHOD(Save, IStream*, BOOL)
  VELUNARA_UNUSED_METHOD(GetSizeMax, ULARGE_INTEGER*)
  HRESULT STDMETHODCALLTYPE InitNew() override { return S_OK; }

 private:
  ~StandInDocument() = default;
  friend ComObject;
};

class StandInControl final
    : public ComObject<StandInControl, Offers<IOleObject, IID_IOleObject>,
                       Offers<IOleInPlaceObject, IID_IOleWindow, IID_IOleInPlaceObject>,
                       Offers<IConnectionPointContainer, IID_IConnectionPointContainer>,
                       Offers<IWebBrowser2, IID_IDispatch, IID_IWebBrowser, IID_IWebBrowserApp,
                              IID_IWebBrowser2>> {
 public:
  explicit StandInControl(EventsFault fault) : fault_(fault) { ++alive; }

  static inline int alive = 0;  // objects not yet deleted
  static inline bool closed = false;

  // What the host asked of it.
  std::optional<VARIANT_BOOL> dropTarget;  // RegisterAsDropTarget, as put
  std::vector<LONG> zooms;                 // each optical zoom, in percent
  std::optional<RECT> place;               // SetObjectRects' last position
  std::vector<std::wstring> navigated;     // Navigate's URLs
  // Its document, which the host may write a page into.
  ComPtr<StandInDocument> document = ComPtr<StandInDocument>::adopt(new StandInDocument);

  // The stand-in behind the control a host holds.
  static StandInControl& of(IWebBrowser2* control) {
    return *static_cast<StandInControl*>(control);
  }

  // IOleObject: a client site, in-place activation and Close.
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override {
    site_ = ComPtr<IOleClientSite>::share(site);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override {
    *site = site_.get();
    if (*site != nullptr) (*site)->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close(DWORD) override {
    closed = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  VELUNARA_UNUSED_METHOD(SetMoniker, DWORD, IMoniker*)
  VELUNARA_UNUSED_METHOD(GetMoniker, DWORD, DWORD, IMoniker**)
  VELUNARA_UNUSED_METHOD(InitFromData, IDataObject*, BOOL, DWORD)
  VELUNARA_UNUSED_METHOD(GetClipboardData, DWORD, IDataObject**)
  VELUNARA_UNUSED_METHOD(EnumVerbs, IEnumOLEVERB**)
  VELUNARA_UNUSED_METHOD(GetUserClassID, CLSID*)
  VELUNARA_UNUSED_METHOD(GetUserType, DWORD, LPOLESTR*)
  VELUNARA_UNUSED_METHOD(SetExtent, DWORD, SIZEL*)
  VELUNARA_UNUSED_METHOD(GetExtent, DWORD, SIZEL*)
  VELUNARA_UNUSED_METHOD(Advise, IAdviseSink*, DWORD*)
  VELUNARA_UNUSED_METHOD(Unadvise, DWORD)
  VELUNARA_UNUSED_METHOD(EnumAdvise, IEnumSTATDATA**)
  VELUNARA_UNUSED_METHOD(GetMiscStatus, DWORD, DWORD*)
  VELUNARA_UNUSED_METHOD(SetColorScheme, LOGPALETTE*)

  // IOleInPlaceObject: placed, and deactivated; it has no window.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    *window = nullptr;
    return E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override {
    place = *position;
    return S_OK;
  }
  VELUNARA_UNUSED_METHOD(ContextSensitiveHelp, BOOL)
  VELUNARA_UNUSED_METHOD(ReactivateAndUndo)

  // IConnectionPointContainer: its events, or the fault it was made with.
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    *point = nullptr;
    if (fault_ == EventsFault::NoConnectionPoint || iid != DIID_DWebBrowserEvents2) {
      return CONNECT_E_NOCONNECTION;
    }
    *point = new EventsPoint(fault_ == EventsFault::SinkRefused);
    return S_OK;
  }
  VELUNARA_UNUSED_METHOD(EnumConnectionPoints, IEnumConnectionPoints**)

  // IWebBrowser2: what the host calls is noted.
  HRESULT STDMETHODCALLTYPE Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
    navigated.emplace_back(url != nullptr ? url : L"");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL value) override {
    dropTarget = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ExecWB(OLECMDID command, OLECMDEXECOPT, VARIANT* in,
                                   VARIANT*) override {
    if (command != OLECMDID_OPTICAL_ZOOM) return OLECMDERR_E_NOTSUPPORTED;
    if (in == nullptr || in->vt != VT_I4) return E_INVALIDARG;
    zooms.push_back(in->lVal);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryStatusWB(OLECMDID, OLECMDF* state) override {
    *state = OLECMDF_SUPPORTED;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Document(IDispatch** out) override {
    *out = document.get();
    document->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  VELUNARA_UNUSED_METHOD(GetTypeInfo, UINT, LCID, ITypeInfo**)
  VELUNARA_UNUSED_METHOD(GetIDsOfNames, REFIID, LPOLESTR*, UINT, LCID, DISPID*)
  VELUNARA_UNUSED_METHOD(Invoke, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                         UINT*)
  VELUNARA_UNUSED_METHOD(GoBack)
  VELUNARA_UNUSED_METHOD(GoForward)
  VELUNARA_UNUSED_METHOD(GoHome)
  VELUNARA_UNUSED_METHOD(GoSearch)
  VELUNARA_UNUSED_METHOD(Refresh)
  VELUNARA_UNUSED_METHOD(Refresh2, VARIANT*)
  VELUNARA_UNUSED_METHOD(Stop)
  VELUNARA_UNUSED_METHOD(get_Application, IDispatch**)
  VELUNARA_UNUSED_METHOD(get_Parent, IDispatch**)
  VELUNARA_UNUSED_METHOD(get_Container, IDispatch**)
  VELUNARA_UNUSED_METHOD(get_TopLevelContainer, VARIANT_BOOL*)
  VELUNARA_UNUSED_METHOD(get_Type, BSTR*)
  VELUNARA_UNUSED_METHOD(get_Left, LONG*)
  VELUNARA_UNUSED_METHOD(put_Left, LONG)
  VELUNARA_UNUSED_METHOD(get_Top, LONG*)
  VELUNARA_UNUSED_METHOD(put_Top, LONG)
  VELUNARA_UNUSED_METHOD(get_Width, LONG*)
  VELUNARA_UNUSED_METHOD(put_Width, LONG)
  VELUNARA_UNUSED_METHOD(get_Height, LONG*)
  VELUNARA_UNUSED_METHOD(put_Height, LONG)
  VELUNARA_UNUSED_METHOD(get_LocationName, BSTR*)
  VELUNARA_UNUSED_METHOD(get_LocationURL, BSTR*)
  VELUNARA_UNUSED_METHOD(get_Busy, VARIANT_BOOL*)
  VELUNARA_UNUSED_METHOD(Quit)
  VELUNARA_UNUSED_METHOD(ClientToWindow, int*, int*)
  VELUNARA_UNUSED_METHOD(PutProperty, BSTR, VARIANT)
  VELUNARA_UNUSED_METHOD(GetProperty, BSTR, VARIANT*)
  VELUNARA_UNUSED_METHOD(get_Name, BSTR*)
  VELUNARA_UNUSED_METHOD(get_HWND, SHANDLE_PTR*)
  VELUNARA_UNUSED_METHOD(get_FullName, BSTR*)
  VELUNARA_UNUSED_METHOD(get_Path, BSTR*)
  VELUNARA_UNUSED_METHOD(get_Visible, VARIANT_BOOL*)
  VELUNARA_UNUSED_METHOD(put_Visible, VARIANT_BOOL)
  VELUNARA_UNUSED_METHOD(get_StatusBar, VARIANT_BOOL*)
  VELUNARA_UNUSED_METHOD(put_StatusBar, VARIANT_BOOL)
  VELUNARA_UNUSED_METHOD(get_StatusText, BSTR*)
  VELUNARA_UNUSED_METHOD(put_StatusText, BSTR)
  VELUNARA_UNUSED_METHOD(get_ToolBar, int*)
  VELUNARA_UNUSED_METHOD(put_ToolBar, int)
  VELUNARA_UNUSED_METHOD(get_MenuBar, VARIANT_BOOL*)
  VELUNARA_UNUSED_METHOD(put_MenuBar, VARIANT_BOOL)
  VELUNARA_UNUSED_METHOD(get_FullScreen, VARIANT_BOOL*)
  VELUNARA_UNUSED_METHOD(put_FullScreen, VARIANT_BOOL)
  VELUNARA_UNUSED_METHOD(Navigate2, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*)
  VELUNARA_UNUSED_METHOD(ShowBrowserBar, VARIANT*, VARIANT*, VARIANT*)
  VELUNARA_UNUSED_METHOD(get_ReadyState, READYSTATE*)
  VELUNARA_UNUSED_METHOD(get_Offline, VARIANT_BOOL*)
  VELUNARA_UNUSED_METHOD(put_Offline, VARIANT_BOOL)
  VELUNARA_UNUSED_METHOD(get_Silent, VARIANT_BOOL*)
  VELUNARA_UNUSED_METHOD(put_Silent, VARIANT_BOOL)
  VELUNARA_UNUSED_METHOD(get_RegisterAsBrowser, VARIANT_BOOL*)
  VELUNARA_UNUSED_METHOD(put_RegisterAsBrowser, VARIANT_BOOL)
  VELUNARA_UNUSED_METHOD(get_RegisterAsDropTarget, VARIANT_BOOL*)
  VELUNARA_UNUSED_METHOD(get_TheaterMode, VARIANT_BOOL*)
  VELUNARA_UNUSED_METHOD(put_TheaterMode, VARIANT_BOOL)
  VELUNARA_UNUSED_METHOD(get_AddressBar, VARIANT_BOOL*)
  VELUNARA_UNUSED_METHOD(put_AddressBar, VARIANT_BOOL)
  VELUNARA_UNUSED_METHOD(get_Resizable, VARIANT_BOOL*)
  VELUNARA_UNUSED_METHOD(put_Resizable, VARIANT_BOOL)

 private:
  ~StandInControl() { --alive; }
  friend ComObject;

  EventsFault fault_;
  ComPtr<IOleClientSite> site_;
};

#undef VELUNARA_UNUSED_METHOD

// Makes StandInControl objects with the fault it is given, registered as
// the class kStandInControl while it lives.
class StandInControlFactory final : public IClassFactory {
 public:
  static constexpr CLSID kStandInControl = {
      0x5e1a0a7a, 0x1d2c, 0x4b8e, {0x9a, 0x31, 0x6f, 0x20, 0x14, 0x77, 0x0c, 0x35}};

  explicit StandInControlFactory(EventsFault fault = EventsFault::None) : fault_(fault) {
    registered_ = ::CoRegisterClassObject(kStandInControl, this, CLSCTX_INPROC_SERVER,
                                          REGCLS_MULTIPLEUSE, &registration_) == S_OK;
  }
  StandInControlFactory(const StandInControlFactory&) = delete;
  StandInControlFactory& operator=(const StandInControlFactory&) = delete;
  ~StandInControlFactory() {
    if (registered_) ::CoRevokeClassObject(registration_);
  }

  [[nodiscard]] bool registered() const { return registered_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return answerQueryInterface<Offers<IClassFactory, IID_IClassFactory>>(this, iid, out);
  }
  // Lives on the test's stack.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* const control = new StandInControl(fault_);
    const HRESULT result = control->QueryInterface(iid, out);
    control->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  EventsFault fault_;
  DWORD registration_ = 0;
  bool registered_ = false;
};

#pragma GCC diagnostic pop

}  // namespace velunara::test_support
