#include <stdlib.h>
#include <sys/wait.h>

#include "test_system.h"

namespace velunara::testing {

std::filesystem::path runningProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

void setEnvironment(const std::string& name, const std::string& utf8Value) {
  ::setenv(name.c_str(), utf8Value.c_str(), 1);
}

void waitForExit(std::uint32_t processId) {
  int status = 0;
  ::waitpid(static_cast<pid_t>(processId), &status, 0);
}

bool isLink(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

void addFileAttributes(const std::filesystem::path&, bool, bool) {}

}  // namespace velunara::testing
