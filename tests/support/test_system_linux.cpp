/*
 * Linux versions of the test helpers, built on /proc and the C library: the program's own path,
 * setting the environment, waiting for a child, peak resident memory and system error texts.
 * addFileAttributes does nothing here and runningUnderWine is always false.
 */
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "test_system.h"

namespace velunara::test_support {

std::filesystem::path runningProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

void setEnvironment(const std::string& name, const std::string& utf8Value) {
  ::setenv(name.c_str(), utf8Value.c_str(), 1);
}

void waitForExit(std::uint32_t processId) {
  int status = 0;
  ::waitpid(static_cast<pid_t>(processId), &status, 0);
}

std::size_t peakMemoryBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // VmHWM is the resident high-water mark in kB; stoul skips the blanks and stops at the unit,
    // so "VmHWM:   5120 kB" gives 5120 * 1024.
    if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6)) * 1024;  // given in kB
  }
  throw std::runtime_error("no VmHWM in /proc/self/status");
}

std::string systemErrorText(unsigned long error) {
  return std::system_category().message(static_cast<int>(error));
}

bool isLink(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

bool runningUnderWine() { return false; }

void addFileAttributes(const std::filesystem::path&, bool, bool) {}

}  // namespace velunara::test_support
