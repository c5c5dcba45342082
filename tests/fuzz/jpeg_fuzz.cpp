// Fuzzes the JPEG decoder with whole files. Whatever the bytes, it must not
// crash, read out of bounds or hang (the sanitizers and libFuzzer's limits
// see to those), and what it gives must be a picture a DIB section takes:
//   - a width and a height of 1 to the largest side;
//   - four bytes for every pixel, the fourth 0xFF;
//   - for a grey file (one component), B = G = R in every pixel.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>

#include "picture/jpeg_decoder.h"

namespace {

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "jpeg fuzz: %s\n", what);
  std::abort();
}

// Whether a file the decoder took has one component: its segments walked
// from the start to the frame's header, which comes before the scan.
bool saysGrey(std::span<const std::uint8_t> bytes) {
  std::size_t at = 2;  // past SOI
  while (at + 2 < bytes.size()) {
    while (at < bytes.size() && bytes[at] == 0xFF) ++at;  // the marker's 0xFF and fill bytes
    if (at + 8 >= bytes.size()) break;
    if (bytes[at] == 0xC0 || bytes[at] == 0xC1) return bytes[at + 8] == 1;
    at += 1 + (std::size_t{bytes[at + 1]} << 8U | bytes[at + 2]);
  }
  check(false, "a picture without a frame header");
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::optional<velunara::DecodedPicture> picture = velunara::decodeJpeg(bytes);
  if (!picture) return 0;
  check(picture->width >= 1 && picture->width <= velunara::kLargestJpegSide &&
            picture->height >= 1 && picture->height <= velunara::kLargestJpegSide,
        "the picture's size is out of range");
  const auto pixels =
      static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height);
  check(picture->pixels.size() == pixels * 4, "the pixels do not fill the picture");
  const bool grey = saysGrey(bytes);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* pixel = &picture->pixels[4 * i];
    check(pixel[3] == 0xFF, "a pixel's fourth byte is not 0xFF");
    if (grey) check(pixel[0] == pixel[1] && pixel[1] == pixel[2], "a grey pixel has colour");
  }
  return 0;
}
