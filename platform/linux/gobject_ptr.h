#pragma once
// Owners for GLib and GObject resources: each releases what it holds with
// the call that undoes it, and none can be copied.

#include <glib-object.h>

#include <memory>
#include <utility>

namespace velunara {

// Holds one reference to a GObject and drops it when destroyed.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller already owns (a "transfer full" result).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }

  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() {
    if (object_ != nullptr) g_object_unref(object_);
  }

  [[nodiscard]] T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// A handler connected to a signal of an object that may outlive whoever
// connected it: holds the object and disconnects the handler when destroyed.
class ScopedSignalHandler {
 public:
  ScopedSignalHandler(gpointer instance, const char* signal, GCallback handler, gpointer data)
      : instance_(g_object_ref(instance)), id_(g_signal_connect(instance, signal, handler, data)) {}
  ScopedSignalHandler(const ScopedSignalHandler&) = delete;
  ScopedSignalHandler& operator=(const ScopedSignalHandler&) = delete;
  ~ScopedSignalHandler() {
    g_signal_handler_disconnect(instance_, id_);
    g_object_unref(instance_);
  }

 private:
  gpointer instance_;
  gulong id_;
};

struct GFreeDeleter {
  void operator()(void* memory) const { g_free(memory); }
};
struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GMainLoopDeleter {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

using GCharPtr = std::unique_ptr<char, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
using GMainLoopPtr = std::unique_ptr<GMainLoop, GMainLoopDeleter>;

// Lets a GError** out-parameter fill a GErrorPtr.
class GErrorOut {
 public:
  explicit GErrorOut(GErrorPtr& owner) : owner_(owner) {}
  GErrorOut(const GErrorOut&) = delete;
  GErrorOut& operator=(const GErrorOut&) = delete;
  ~GErrorOut() { owner_.reset(error_); }
  operator GError**() { return &error_; }  // NOLINT(google-explicit-constructor): an out-parameter

 private:
  GErrorPtr& owner_;
  GError* error_ = nullptr;
};

}  // namespace velunara
