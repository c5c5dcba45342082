#pragma once
// Owners of POSIX resources, each named after what it undoes. They cannot be
// copied, so nothing is closed twice.

#include <iconv.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace velunara {

// Closes a file descriptor.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ScopedFd(ScopedFd&& other) noexcept : fd_(other.release()) {}
  ScopedFd& operator=(ScopedFd&& other) noexcept {
    ScopedFd old(std::exchange(fd_, other.release()));
    return *this;
  }
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  // Hands the descriptor to a new owner.
  [[nodiscard]] int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Closes an iconv conversion descriptor.
class ScopedIconv {
 public:
  ScopedIconv(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ScopedIconv(const ScopedIconv&) = delete;
  ScopedIconv& operator=(const ScopedIconv&) = delete;
  ~ScopedIconv() {
    if (valid()) ::iconv_close(cd_);
  }
  [[nodiscard]] iconv_t get() const { return cd_; }
  [[nodiscard]] bool valid() const {
    return cd_ != reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
  }

 private:
  iconv_t cd_;
};

}  // namespace velunara
