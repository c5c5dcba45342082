#pragma once
// What the platform tests need of the system beyond std::filesystem. One
// implementation per target, like the services under test.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velunara::test_support {

// UTF-8 text to a path and back; the path's string is in its native form.
std::filesystem::path pathOf(std::string_view utf8);
std::string utf8Of(const std::filesystem::path& path);

// The full path of the running program.
std::filesystem::path runningProgram();

// The small program the tests start, beside the test programs: it records
// how it was started.
std::filesystem::path standInProgram();

void setEnvironment(const std::string& name, const std::string& utf8Value);

// Waits until the process has ended (it may have ended already).
void waitForExit(std::uint32_t processId);

// The most memory the process has held in RAM so far, in bytes: the peak
// resident set on Linux, the peak working set on Windows.
std::size_t peakMemoryBytes();

// The system's own words for an error number: errno on Linux, a
// GetLastError code on Windows, as the system's message catalogue gives them.
std::string systemErrorText(unsigned long error);

// Whether the path is a link rather than what it points to: a symbolic link,
// or on Windows any reparse point (a junction, a Unix link under Wine),
// which std::filesystem takes for its target.
bool isLink(const std::filesystem::path& path);

// Whether this Windows program runs under Wine rather than on Windows
// (false on Linux): a few settings the tests make take at once under Wine
// and only at the next sign-in on Windows.
bool runningUnderWine();

// Windows only: sets the hidden or system attribute.
void addFileAttributes(const std::filesystem::path& path, bool hidden, bool system);

// What the stand-in recorded: one "key=value" per line, keys repeating
// when it ran more than once.
using Record = std::multimap<std::string, std::string>;
Record readRecord(const std::filesystem::path& file);
// Every value recorded under `key`, in order.
std::vector<std::string> valuesOf(const Record& record, const std::string& key);

// A fresh folder under the system's temporary folder, named `utf8Name`
// plus a unique suffix, removed again with everything in it.
class TempFolder {
 public:
  explicit TempFolder(std::string_view utf8Name);
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  // The folder as the core gets it from the platform: UTF-8, native form.
  [[nodiscard]] std::string utf8() const { return utf8Of(path_); }

  // Writes `bytes` to `relative` (UTF-8, "/" between folders), making folders.
  std::filesystem::path write(std::string_view relative, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace velunara::test_support
