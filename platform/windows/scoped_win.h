#pragma once
// Owners of Win32 resources, each named after what it undoes. They cannot be
// copied, so nothing is released twice.

#include <windows.h>

namespace velunara {

// Closes a kernel handle.
class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle = nullptr) : handle_(handle) {}
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  ~ScopedHandle() {
    if (valid()) ::CloseHandle(handle_);
  }
  [[nodiscard]] HANDLE get() const { return handle_; }
  [[nodiscard]] bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// Frees memory the system allocated with LocalAlloc.
template <typename T>
class ScopedLocalFree {
 public:
  ScopedLocalFree() = default;
  ScopedLocalFree(const ScopedLocalFree&) = delete;
  ScopedLocalFree& operator=(const ScopedLocalFree&) = delete;
  ~ScopedLocalFree() { ::LocalFree(pointer_); }
  [[nodiscard]] T* get() const { return pointer_; }
  // For out parameters that the system fills in.
  [[nodiscard]] T** out() { return &pointer_; }

 private:
  T* pointer_ = nullptr;
};

}  // namespace velunara
