// A decoded picture brought to another size: shrinking averages what each
// pixel covers, stretching interpolates, and a flat picture stays flat.

#include "picture/picture_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velunara {
namespace {

// A picture of grey levels, one a pixel, as decodeJpeg lays pixels out.
DecodedPicture grey(int width, int height, const std::vector<int>& levels) {
  DecodedPicture picture{width, height, {}};
  for (const int level : levels) {
    const auto value = static_cast<std::uint8_t>(level);
    picture.pixels.insert(picture.pixels.end(), {value, value, value, 0xFF});
  }
  return picture;
}

std::vector<int> levelsOf(const DecodedPicture& picture) {
  std::vector<int> levels;
  for (std::size_t at = 0; at < picture.pixels.size(); at += 4) {
    EXPECT_EQ(picture.pixels[at], picture.pixels[at + 1]);
    EXPECT_EQ(picture.pixels[at], picture.pixels[at + 2]);
    EXPECT_EQ(picture.pixels[at + 3], 0xFF);
    levels.push_back(picture.pixels[at]);
  }
  return levels;
}

TEST(PictureScale, ShrinkingAveragesWhatEachPixelCovers) {
  const struct {
    const char* what;
    DecodedPicture from;
    int width;
    int height;
    std::vector<int> levels;
  } cases[] = {
      // Every second pixel of a fine checkerboard would be all black or
      // all white; averaged, it is grey.
      {"a checkerboard halved", grey(4, 2, {0, 255, 0, 255, 255, 0, 255, 0}), 2, 1, {128, 128}},
      // 3 to 2: each target pixel takes one source pixel whole and half
      // of the middle one.
      {"three to two", grey(3, 1, {0, 90, 180}), 2, 1, {30, 150}},
      {"down a column", grey(1, 4, {0, 40, 80, 120}), 1, 2, {20, 100}},
      // Stretching: between neighbours, the ends held.
      {"two to four", grey(2, 1, {0, 200}), 4, 1, {0, 50, 150, 200}},
      {"the same size", grey(2, 2, {1, 2, 3, 4}), 2, 2, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    const DecodedPicture result = scaled(c.from, c.width, c.height);
    EXPECT_EQ(result.width, c.width) << c.what;
    EXPECT_EQ(result.height, c.height) << c.what;
    EXPECT_EQ(levelsOf(result), c.levels) << c.what;
  }
}

// A flat colour comes out the same at any size, up or down, each channel
// kept apart.
TEST(PictureScale, FlatColourStaysFlatAtAnySize) {
  DecodedPicture flat{37, 23, {}};
  for (int at = 0; at < 37 * 23; ++at) flat.pixels.insert(flat.pixels.end(), {10, 120, 250, 0xFF});
  for (const auto& [width, height] : {std::pair{588, 444}, {13, 7}, {1, 1}, {37, 60}}) {
    const DecodedPicture result = scaled(flat, width, height);
    ASSERT_EQ(result.pixels.size(), static_cast<std::size_t>(width * height * 4));
    for (std::size_t at = 0; at < result.pixels.size(); at += 4) {
      ASSERT_EQ(std::vector(result.pixels.begin() + static_cast<std::ptrdiff_t>(at),
                            result.pixels.begin() + static_cast<std::ptrdiff_t>(at) + 4),
                (std::vector<std::uint8_t>{10, 120, 250, 0xFF}))
          << width << " x " << height << ", byte " << at;
    }
  }
  EXPECT_TRUE(scaled(flat, 0, 10).pixels.empty());
}

}  // namespace
}  // namespace velunara
