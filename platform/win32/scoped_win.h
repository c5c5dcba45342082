#pragma once
// Owners of Win32 resources, each named after what it undoes. They cannot be
// copied, so nothing is released twice.

#include <windows.h>

#include <utility>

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

// Deletes a GDI object: a font, a bitmap.
template <typename T>
class ScopedGdiObject {
 public:
  explicit ScopedGdiObject(T object = nullptr) : object_(object) {}
  ScopedGdiObject(const ScopedGdiObject&) = delete;
  ScopedGdiObject& operator=(const ScopedGdiObject&) = delete;
  ~ScopedGdiObject() { reset(); }
  [[nodiscard]] T get() const { return object_; }
  void reset(T object = nullptr) {
    if (object_ != nullptr) ::DeleteObject(object_);
    object_ = object;
  }
  // Gives the object up without deleting it.
  [[nodiscard]] T release() { return std::exchange(object_, nullptr); }

 private:
  T object_;
};

// Destroys an icon loaded at a size of our choosing.
class ScopedIcon {
 public:
  explicit ScopedIcon(HICON icon = nullptr) : icon_(icon) {}
  ScopedIcon(const ScopedIcon&) = delete;
  ScopedIcon& operator=(const ScopedIcon&) = delete;
  ~ScopedIcon() { reset(); }
  [[nodiscard]] HICON get() const { return icon_; }
  void reset(HICON icon = nullptr) {
    if (icon_ != nullptr) ::DestroyIcon(icon_);
    icon_ = icon;
  }

 private:
  HICON icon_;
};

// Destroys a menu.
class ScopedMenu {
 public:
  explicit ScopedMenu(HMENU menu) : menu_(menu) {}
  ScopedMenu(const ScopedMenu&) = delete;
  ScopedMenu& operator=(const ScopedMenu&) = delete;
  ~ScopedMenu() {
    if (menu_ != nullptr) ::DestroyMenu(menu_);
  }
  [[nodiscard]] HMENU get() const { return menu_; }

 private:
  HMENU menu_;
};

// Selects an object into a device context and puts the old one back.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(::SelectObject(dc, object)) {}
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;
  ~ScopedSelectObject() { ::SelectObject(dc_, old_); }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// Deletes a memory device context.
class ScopedMemoryDc {
 public:
  explicit ScopedMemoryDc(HDC like) : dc_(::CreateCompatibleDC(like)) {}
  ScopedMemoryDc(const ScopedMemoryDc&) = delete;
  ScopedMemoryDc& operator=(const ScopedMemoryDc&) = delete;
  ~ScopedMemoryDc() {
    if (dc_ != nullptr) ::DeleteDC(dc_);
  }
  [[nodiscard]] HDC get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace velunara
