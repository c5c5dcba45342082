#pragma once
// A small COM object of our own: its references counted from one, the last
// Release deleting it, and QueryInterface answered from the list of the
// interfaces it offers, each with the ids it answers to.

#include <ole2.h>
#include <windows.h>

#include <tuple>

namespace velunara {

// An interface an object offers, and every id it answers to with it: its
// own and those of the interfaces it derives from that no other offered
// interface answers for (IUnknown is the first offered interface's).
template <typename Interface, const IID&... ids>
struct Offers {
  using Type = Interface;
  static bool answers(REFIID iid) { return ((iid == ids) || ...); }
};

// QueryInterface for `self`, which derives from every Offered::Type.
template <typename... Offered, typename Self>
HRESULT answerQueryInterface(Self* self, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  using First = typename std::tuple_element_t<0, std::tuple<Offered...>>::Type;
  if (iid == IID_IUnknown) {
    *out = static_cast<First*>(self);
  } else {
    // The first offered interface that answers to the id, in the list's order.
    (void)((Offered::answers(iid) &&
            (*out = static_cast<typename Offered::Type*>(self)) != nullptr) ||
           ...);
  }
  if (*out == nullptr) return E_NOINTERFACE;
  static_cast<First*>(self)->AddRef();
  return S_OK;
}

// COM interfaces have no virtual destructor: an object is deleted by its
// last Release as its own type, `Object`, never through an interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

template <typename Object, typename... Offered>
class ComObject : public Offered::Type... {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) final {
    return answerQueryInterface<Offered...>(this, iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() final { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() final {
    const ULONG left = --references_;
    if (left == 0) delete static_cast<Object*>(this);
    return left;
  }

 protected:
  ComObject() = default;
  ~ComObject() = default;

 private:
  ULONG references_ = 1;
};

#pragma GCC diagnostic pop

}  // namespace velunara
