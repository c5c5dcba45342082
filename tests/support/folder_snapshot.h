#pragma once
// What a folder holds, kept so that a test can tell afterwards whether
// anything in it was made, removed or changed: every entry's path, type,
// size, time of last change and content.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velunara::test_support {

class FolderSnapshot {
 public:
  // `name` stands for the folder in what changes() reports.
  FolderSnapshot(std::string name, std::filesystem::path root);

  // One line per entry made, removed or changed since the snapshot, as
  // "<name>: created file <path>" with the path relative to the folder ("."
  // is the folder itself). Paths in `letBe` (relative, with everything in
  // them) are not reported, nor the change of their folder's time when they
  // were made.
  [[nodiscard]] std::vector<std::string> changes(
      const std::vector<std::filesystem::path>& letBe = {}) const;

  struct Entry {
    std::string type;  // "file", "folder", "link", "other"
    std::uintmax_t size = 0;
    std::int64_t modified = 0;  // in the file clock's ticks
    std::string content;        // a file's bytes, a link's target
  };
  using Entries = std::map<std::filesystem::path, Entry>;

 private:
  std::string name_;
  std::filesystem::path root_;
  Entries before_;
};

}  // namespace velunara::test_support
