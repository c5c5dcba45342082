// Fuzzes the version-file reader as the launcher runs it on Linux: the
// byte-order marks, the decoding (the Shift_JIS fallback through the real
// converter) and the first-item rule, fed through reads of varying size.
//
// Each input is the whole file. It is read three times: in whole reads, in
// reads split at sizes drawn from a hash of the input (so every input
// replays the same way and a changed input tries a new split), and once
// more with a read error at a point drawn the same way. Whatever the input:
//   - the item is valid UTF-8 without NUL, CR or LF;
//   - how the reads are split never changes the item;
//   - a read error gives nothing, and an error the reader never met changes
//     nothing;
//   - nothing comes back only for an empty file or a byte-order mark alone;
//   - no more than the longest first line, and one read beyond it, is read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "linux/shift_jis.h"
#include "utf.h"
#include "version_file.h"

namespace {

using velunara::kLongestFirstLine;

// The reader asks for a few KiB at a time: it must stop within one such
// read past the byte-order mark and the longest first line.
constexpr std::size_t kMostEverRead = 3 + kLongestFirstLine + 8 * 1024;

// A small, fixed generator, so each input always splits the same way.
class Draws {
 public:
  explicit Draws(std::string_view input) {
    for (const char byte : input) {  // FNV-1a
      state_ = (state_ ^ static_cast<unsigned char>(byte)) * 0x100000001B3ULL;
    }
  }
  std::uint64_t next() {  // xorshift64*
    state_ ^= state_ >> 12U;
    state_ ^= state_ << 25U;
    state_ ^= state_ >> 27U;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  // Mostly small reads, where boundaries fall inside marks, line ends and
  // characters; sometimes a few hundred bytes; sometimes all that is asked.
  std::size_t readSize(std::size_t asked) {
    const std::uint64_t draw = next();
    switch (draw % 4) {
      case 0:
      case 1:
        return 1 + (draw >> 8U) % 8;
      case 2:
        return 1 + (draw >> 8U) % 700;
      default:
        return asked;
    }
  }

 private:
  std::uint64_t state_ = 0xCBF29CE484222325ULL;
};

struct File {
  std::string_view content;
  Draws* split = nullptr;                       // whole reads when null
  std::size_t failAt = std::string_view::npos;  // a read at or past this offset fails
  std::size_t served = 0;
  bool failed = false;

  std::optional<std::size_t> operator()(std::span<char> buffer) {
    if (buffer.empty()) fail("the reader asked for no bytes");
    if (served >= failAt) {
      failed = true;
      return std::nullopt;
    }
    std::size_t count = std::min(buffer.size(), content.size() - served);
    if (split != nullptr) count = std::min(count, split->readSize(buffer.size()));
    std::copy_n(content.data() + served, count, buffer.data());
    served += count;
    if (served > kMostEverRead) fail("the reader went on past the first line");
    return count;
  }

  [[noreturn]] static void fail(const char* what) {
    std::fprintf(stderr, "version file fuzz: %s\n", what);
    std::abort();
  }
};

std::optional<std::string> readFirstItem(File& file) {
  return velunara::readFirstItemFrom(std::ref(file), velunara::shiftJisToUtf8);
}

void check(bool holds, const char* what) {
  if (!holds) File::fail(what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  Draws draws(content);

  File whole{content};
  const std::optional<std::string> item = readFirstItem(whole);

  const bool onlyAMark =
      content == "\xEF\xBB\xBF" || content == "\xFF\xFE" || content == "\xFE\xFF";
  check(item.has_value() == !(content.empty() || onlyAMark),
        "nothing came back for a file with text, or something for one without");
  if (item) {
    check(velunara::isValidUtf8(*item), "the item is not valid UTF-8");
    check(item->find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos,
          "the item holds NUL, CR or LF");
  }

  File split{content, &draws};
  check(readFirstItem(split) == item, "splitting the reads changed the item");

  File broken{content, &draws, static_cast<std::size_t>(draws.next() % (size + 1))};
  const std::optional<std::string> afterError = readFirstItem(broken);
  check(broken.failed ? !afterError.has_value() : afterError == item,
        "a read error was ignored, or one never met changed the item");
  return 0;
}
