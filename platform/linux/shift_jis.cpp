#include "linux/shift_jis.h"

#include <array>
#include <cerrno>

#include "linux/scoped_posix.h"
#include "utf.h"

namespace velunara {

std::string shiftJisToUtf8(std::string_view bytes) {
  ScopedIconv convert("UTF-8", "CP932");
  if (!convert.valid()) return toValidUtf8(bytes);  // no converter installed: show what we can
  std::string out;
  std::array<char, 256> buffer{};
  auto* in = const_cast<char*>(bytes.data());  // iconv's signature; it does not write
  std::size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    const std::size_t done = ::iconv(convert.get(), &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer.data(), buffer.size() - outLeft);
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A byte that is no Shift_JIS: show U+FFFD and go on after it.
      out += kReplacementCharacter;
      ++in;
      --inLeft;
    }
  }
  return out;
}

}  // namespace velunara
