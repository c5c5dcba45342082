#pragma once
// Opening a file that a page of the manual asks for, judged by what is
// really opened rather than by its name: a regular file beneath the
// install folder, reached without following a link on the way. Nothing
// here can block: a FIFO or a device is refused, never opened for reading.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "linux/scoped_posix.h"

namespace velunara {

// The opened file, or why there is none: `error` is EACCES when the path
// is not beneath the folder or names "." or "..", EINVAL when it names no
// regular file, else what opening said (ENOENT, or ELOOP or ENOTDIR where
// a link is on the way).
struct FolderFile {
  ScopedFd file{-1};
  off_t size = 0;
  int error = 0;
};

// Opens `path` (absolute, the system's raw bytes) for reading if it lies
// beneath `folder`. The folder itself may be reached through links, as may
// the one folder directly in it named `linkedFolder` (the manual's own,
// which a packager may keep elsewhere); below that, every name must be
// what it says, so a folder swapped for a link half-way is refused too.
FolderFile openBeneath(std::string_view folder, std::string_view linkedFolder,
                       std::string_view path);

}  // namespace velunara
