#pragma once
// Owners for COM and OLE: each releases what it holds with the call that
// undoes it, and none can be copied.

#include <ole2.h>
#include <windows.h>

#include <string_view>
#include <utility>

#include "win32/ole_library.h"

namespace velunara {

// Holds one reference to a COM object and releases it when destroyed.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() { reset(); }

  // Takes over a reference the caller already holds (a new object's first).
  static ComPtr adopt(T* object) {
    ComPtr adopted;
    adopted.object_ = object;
    return adopted;
  }
  // Takes a reference of its own to `object`.
  static ComPtr share(T* object) {
    ComPtr shared;
    shared.object_ = object;
    if (object != nullptr) object->AddRef();
    return shared;
  }

  [[nodiscard]] T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  void reset() {
    if (object_ != nullptr) std::exchange(object_, nullptr)->Release();
  }
  // For out parameters that hand over a reference (CoCreateInstance, QueryInterface).
  [[nodiscard]] void** out() {
    reset();
    return reinterpret_cast<void**>(&object_);
  }
  template <typename U>
  ComPtr<U> as(REFIID iid) const {
    ComPtr<U> other;
    if (object_ != nullptr) object_->QueryInterface(iid, other.out());
    return other;
  }

 private:
  T* object_ = nullptr;
};

// Initialises OLE on this thread for its lifetime, as the browser control
// needs; through the OLE library the launcher loads (ole_library.h).
class ScopedOleInitialize {
 public:
  ScopedOleInitialize()
      : ole_(oleLibrary()), result_(ole_ != nullptr ? ole_->oleInitialize(nullptr) : E_FAIL) {}
  ScopedOleInitialize(const ScopedOleInitialize&) = delete;
  ScopedOleInitialize& operator=(const ScopedOleInitialize&) = delete;
  ~ScopedOleInitialize() {
    if (SUCCEEDED(result_)) ole_->oleUninitialize();
  }
  [[nodiscard]] HRESULT result() const { return result_; }

 private:
  const OleLibrary* ole_;
  HRESULT result_;
};

// Frees a BSTR; null where the OLE library could not be loaded.
class ScopedBstr {
 public:
  explicit ScopedBstr(std::wstring_view text)
      : ole_(oleLibrary()),
        text_(ole_ != nullptr ? ole_->sysAllocStringLen(text.data(), static_cast<UINT>(text.size()))
                              : nullptr) {}
  ScopedBstr(const ScopedBstr&) = delete;
  ScopedBstr& operator=(const ScopedBstr&) = delete;
  ~ScopedBstr() {
    if (text_ != nullptr) ole_->sysFreeString(text_);
  }
  [[nodiscard]] BSTR get() const { return text_; }

 private:
  const OleLibrary* ole_;
  BSTR text_;
};

}  // namespace velunara
