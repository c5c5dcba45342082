#pragma once
// How much detail a picture shows beyond a given size, measured the same
// way on every target: the picture is shrunk to that size and stretched
// back with a sharp filter (Lanczos, three lobes), and what comes back
// differs from the picture by what the size cannot hold. A picture that
// was itself stretched up from that size comes back nearly unchanged.

#include <cstdint>
#include <vector>

namespace velunara::test_support {

// 8 bits per channel, red, green and blue, rows top-down without padding.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// `picture` at `width` x `height`, each axis on its own, by Lanczos.
RgbPicture resized(const RgbPicture& picture, int width, int height);

// The mean difference per channel between `picture` and its trip through
// `width` x `height`.
double detailBeyond(const RgbPicture& picture, int width, int height);

}  // namespace velunara::test_support
