#include "linux/folder_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace velunara {

namespace {

// The names of `path` beneath `folder`, or nothing when it is not beneath
// it or names "." or ".." on the way (a URI has resolved those already).
std::optional<std::vector<std::string>> namesBeneath(std::string_view folder,
                                                     std::string_view path) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (folder.empty() || folder.front() != '/' || !path.starts_with(folder)) return std::nullopt;
  std::string_view rest = path.substr(folder.size());
  if (folder != "/" && !rest.starts_with('/')) return std::nullopt;
  std::vector<std::string> names;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    if (name == "." || name == "..") return std::nullopt;
    if (!name.empty()) names.emplace_back(name);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  if (names.empty()) return std::nullopt;
  return names;
}

FolderFile failed(int error) {
  FolderFile failure;
  failure.error = error;
  return failure;
}

}  // namespace

FolderFile openBeneath(std::string_view folder, std::string_view linkedFolder,
                       std::string_view path) {
  const std::optional<std::vector<std::string>> names = namesBeneath(folder, path);
  if (!names) return failed(EACCES);
  ScopedFd at(::open(std::string(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!at.valid()) return failed(errno);
  const std::size_t last = names->size() - 1;
  for (std::size_t index = 0; index < last; ++index) {
    // Not following, O_PATH would open a link itself, which O_DIRECTORY
    // then refuses as no folder.
    const bool followLink = index == 0 && (*names)[0] == linkedFolder;
    const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    ScopedFd inner(::openat(at.get(), (*names)[index].c_str(), flags));
    if (!inner.valid()) return failed(errno);
    at = std::move(inner);
  }
  // Not blocking: opening a FIFO for reading would wait for a writer.
  FolderFile opened;
  opened.file = ScopedFd(::openat(at.get(), (*names)[last].c_str(),
                                  O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!opened.file.valid()) return failed(errno);
  struct stat info {};
  if (::fstat(opened.file.get(), &info) != 0) return failed(errno);
  if (!S_ISREG(info.st_mode)) return failed(EINVAL);
  opened.size = info.st_size;
  return opened;
}

}  // namespace velunara
