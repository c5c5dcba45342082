/*
 * Records a folder tree as a map from relative path to entry, once when the snapshot is built and
 * again each time changes() runs, and compares the two maps. entriesOf walks the tree and calls
 * entryOf for every path. changes() reports entries that are new, gone, different in type, size or
 * bytes, or only retimed, and passes over paths in the let-be list. It also passes over the new
 * time of a folder that only gained such paths. The lines are sorted, so the order of the walk
 * does not show in the result.
 */
#include "folder_snapshot.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "test_system.h"

namespace velunara::test_support {

namespace fs = std::filesystem;

namespace {

using Entry = FolderSnapshot::Entry;
using Entries = FolderSnapshot::Entries;

// Every query shares one error_code and none throws, so a path removed during the walk still
// yields an entry, typed "gone" by the final status check.
Entry entryOf(const fs::path& path) {
  std::error_code error;
  Entry entry;
  if (isLink(path)) {
    entry.type = "link";
    entry.content = utf8Of(fs::read_symlink(path, error));
    return entry;  // the time would be the target's
  }
  const fs::file_status status = fs::status(path, error);
  entry.modified = fs::last_write_time(path, error).time_since_epoch().count();
  if (fs::is_regular_file(status)) {
    entry.type = "file";
    entry.size = fs::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    entry.content.assign(std::istreambuf_iterator<char>(file), {});
  } else if (fs::is_directory(status)) {
    entry.type = "folder";
  } else {
    entry.type = fs::exists(status) ? "other" : "gone";
  }
  return entry;
}

Entries entriesOf(const fs::path& root) {
  // The root itself is kept under ".", so a change to the folder's own time shows up like any
  // other entry.
  Entries entries{{".", entryOf(root)}};
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::end(it);
       it.increment(error)) {
    // lexically_relative gives paths such as "a/b.txt", the same relative form that `letBe` uses.
    const Entry& entry = entries[it->path().lexically_relative(root)] = entryOf(it->path());
    // What a link points to lies elsewhere, perhaps around the loop again.
    if (entry.type == "link") it.disable_recursion_pending();
  }
  return entries;
}

// The path is one of `letBe` or lies in one.
bool isLetBe(const fs::path& path, const std::vector<fs::path>& letBe) {
  // A place matches when all its components lead the path's: "a/b" covers "a/b" and "a/b/c" but
  // not "a/bc", because the comparison is by component, not by character.
  return std::ranges::any_of(letBe, [&](const fs::path& place) {
    return std::mismatch(place.begin(), place.end(), path.begin(), path.end()).first == place.end();
  });
}

// A top-level path such as "x" has no parent, so its folder is the root, which entriesOf keeps as
// ".".
fs::path folderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

}  // namespace

FolderSnapshot::FolderSnapshot(std::string name, fs::path root)
    : name_(std::move(name)), root_(std::move(root)), before_(entriesOf(root_)) {}

std::vector<std::string> FolderSnapshot::changes(const std::vector<fs::path>& letBe) const {
  const Entries after = entriesOf(root_);
  std::vector<std::string> found;
  const auto say = [&](std::string_view what, const fs::path& path) {
    std::string line = name_;
    line += ": ";
    line += what;
    line += ' ';
    line += utf8Of(path.generic_string());
    found.push_back(std::move(line));
  };
  // Folders whose time changes because a path let be was made in them.
  std::vector<fs::path> explained;
  for (const auto& [path, entry] : after) {
    if (before_.contains(path)) continue;
    if (isLetBe(path, letBe)) {
      explained.push_back(folderOf(path));
    } else {
      say("created " + entry.type, path);
    }
  }
  // A let-be path that was removed is skipped here but explains nothing, so its folder's new time
  // is still reported as touched.
  for (const auto& [path, entry] : before_) {
    if (isLetBe(path, letBe)) continue;
    const auto now = after.find(path);
    if (now == after.end()) {
      say("removed " + entry.type, path);
    } else if (now->second.type != entry.type || now->second.size != entry.size ||
               now->second.content != entry.content) {
      say("changed " + entry.type, path);
    } else if (now->second.modified != entry.modified &&
               !(entry.type == "folder" && std::ranges::find(explained, path) != explained.end())) {
      say("touched " + entry.type, path);
    }
  }
  // Sorting makes the result independent of the map and walk order, so tests can compare whole
  // vectors.
  std::ranges::sort(found);
  return found;
}

}  // namespace velunara::test_support
