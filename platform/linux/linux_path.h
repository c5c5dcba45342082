#pragma once
// The core speaks in Windows paths ("\" between folders); on Linux each
// path turns into its own form at the edge, before it reaches the system.

#include <algorithm>
#include <string>

namespace velunara {

inline std::string linuxPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace velunara
