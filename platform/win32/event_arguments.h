#pragma once
// A browser control's event arguments (DISPPARAMS), read as the host reads
// them and built as a test sends them. The control hands them over last
// first: the first an event lists is the last in the array.

#include <oaidl.h>
#include <windows.h>

#include <string>
#include <vector>

#include "win32/scoped_com.h"

namespace velunara {

// The argument `index` of an event, counted from the first, or nullptr.
inline const VARIANT* argument(const DISPPARAMS& arguments, UINT index) {
  return index < arguments.cArgs ? &arguments.rgvarg[arguments.cArgs - 1 - index] : nullptr;
}

// A Cancel argument, by reference.
inline VARIANT_BOOL* cancelOf(const VARIANT* value) {
  return value != nullptr && value->vt == (VT_BYREF | VT_BOOL) ? value->pboolVal : nullptr;
}

// A text argument, given itself or by reference.
inline std::wstring textOf(const VARIANT* value) {
  if (value != nullptr && value->vt == (VT_BYREF | VT_VARIANT)) value = value->pvarVal;
  if (value != nullptr && value->vt == (VT_BYREF | VT_BSTR)) {
    return value->pbstrVal != nullptr && *value->pbstrVal != nullptr ? *value->pbstrVal : L"";
  }
  return value != nullptr && value->vt == VT_BSTR && value->bstrVal != nullptr ? value->bstrVal
                                                                               : L"";
}

inline IDispatch* dispatchOf(const VARIANT* value) {
  if (value == nullptr) return nullptr;
  if (value->vt == VT_DISPATCH) return value->pdispVal;
  if (value->vt == (VT_BYREF | VT_DISPATCH) && value->ppdispVal != nullptr) {
    return *value->ppdispVal;
  }
  return nullptr;
}

inline LONG numberOf(const VARIANT* value) {
  return value != nullptr && (value->vt == VT_I4 || value->vt == VT_UI4) ? value->lVal : 0;
}

// An event's arguments, given first to last as the event lists them and
// handed over last first, as the control hands them. The values a VARIANT
// points to must outlive the event.
class EventArguments {
 public:
  EventArguments& add(const VARIANT& value) {
    values_.insert(values_.begin(), value);
    return *this;
  }
  EventArguments& dispatch(IDispatch* value) {
    VARIANT argument{};
    argument.vt = VT_DISPATCH;
    argument.pdispVal = value;
    return add(argument);
  }
  // A value the event passes by reference, as BeforeNavigate2 passes its URL.
  EventArguments& byReference(VARIANT& value) {
    VARIANT argument{};
    argument.vt = VT_BYREF | VT_VARIANT;
    argument.pvarVal = &value;
    return add(argument);
  }
  EventArguments& cancel(VARIANT_BOOL& value) {
    VARIANT argument{};
    argument.vt = VT_BYREF | VT_BOOL;
    argument.pboolVal = &value;
    return add(argument);
  }
  EventArguments& number(LONG value) {
    VARIANT argument{};
    argument.vt = VT_I4;
    argument.lVal = value;
    return add(argument);
  }
  EventArguments& flag(bool value) {
    VARIANT argument{};
    argument.vt = VT_BOOL;
    argument.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return add(argument);
  }
  EventArguments& text(const ScopedBstr& value) {
    VARIANT argument{};
    argument.vt = VT_BSTR;
    argument.bstrVal = value.get();
    return add(argument);
  }

  // What the sink's Invoke answers, asked for the interface `iid` (the
  // control always asks for none, IID_NULL).
  HRESULT invoke(IDispatch* sink, DISPID event, REFIID iid = IID_NULL) {
    DISPPARAMS arguments{values_.data(), nullptr, static_cast<UINT>(values_.size()), 0};
    return sink->Invoke(event, iid, 0, DISPATCH_METHOD, &arguments, nullptr, nullptr, nullptr);
  }

 private:
  std::vector<VARIANT> values_;
};

}  // namespace velunara
