#include "test_system.h"

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>

namespace velunara::test_support {

std::filesystem::path pathOf(std::string_view utf8) {
  // Going through u8string makes the path decode the text as UTF-8 on every target, not in the
  // narrow locale encoding.
  return {std::u8string(utf8.begin(), utf8.end())};
}

std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

Record readRecord(const std::filesystem::path& file) {
  Record record;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    const std::size_t equals = line.find('=');
    // Only the first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
    record.emplace(line.substr(0, equals), line.substr(equals + 1));
  }
  return record;
}

std::vector<std::string> valuesOf(const Record& record, const std::string& key) {
  std::vector<std::string> values;
  // A multimap keeps equal keys in insertion order, so the values come back in file order.
  for (auto [entry, end] = record.equal_range(key); entry != end; ++entry) {
    values.push_back(entry->second);
  }
  return values;
}

TempFolder::TempFolder(std::string_view utf8Name) {
  static std::atomic<int> counter{0};
  const auto base = std::filesystem::temp_directory_path() / pathOf(utf8Name);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    path_ = base;
    path_ += "-";
    path_ += std::to_string(std::random_device{}() % 1000000);
    path_ += "-";
    path_ += std::to_string(counter++);
    // create_directories returns false when the folder already exists. A random part plus a
    // counter makes a clash unlikely, and after 1000 clashes construction throws.
    if (std::filesystem::create_directories(path_)) return;
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(std::string_view relative, std::string_view bytes) const {
  // make_preferred turns "/" into the native separator, which matters on Windows.
  std::filesystem::path file = path_ / pathOf(relative).make_preferred();
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + utf8Of(file));
  return file;
}

std::filesystem::path standInProgram() {
#ifdef _WIN32
  return runningProgram().parent_path() / "velunara_stand_in.exe";
#else
  return runningProgram().parent_path() / "velunara_stand_in";
#endif
}

}  // namespace velunara::test_support
