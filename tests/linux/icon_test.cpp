// The pictures in assets/, whoever drew them (the project or a game maker,
// through make-art): each has the size and the depth its place needs, and
// the desktop's own loaders read it.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "linux/gobject_ptr.h"

namespace velunara {
namespace {

namespace fs = std::filesystem;

GObjectPtr<GdkPixbuf> load(const fs::path& file) {
  GErrorPtr error;
  auto picture =
      GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(file.c_str(), GErrorOut(error)));
  EXPECT_TRUE(picture) << file << ": " << (error ? error->message : "");
  return picture;
}

// A PNG's colour type, from the header chunk after its signature: 3 a
// palette, 6 true colour with alpha; -1 if the file is no PNG.
int pngColourType(const fs::path& file) {
  std::array<char, 26> header{};
  std::ifstream(file, std::ios::binary).read(header.data(), header.size());
  if (std::string(header.data() + 1, 3) != "PNG" || header[24] != 8) return -1;
  return header[25];
}

TEST(Art, EveryPictureHasTheSizeAndDepthItsPlaceNeeds) {
  const fs::path assets = VELUNARA_ASSETS;
  struct Picture {
    std::string file;
    int size;        // width; the height too, but for the title picture
    int colourType;  // of a PNG; 0: not a PNG
  };
  constexpr int kPalette = 3;
  constexpr int kTrueColourWithAlpha = 6;
  // The window's icon on Linux is the 64 x 64 one in 256 colours; the
  // desktop's icon theme gets every size in true colour.
  std::vector<Picture> pictures{{"title.jpg", 320, 0}, {"icon.png", 64, kPalette}};
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    pictures.push_back({"icon-" + std::to_string(size) + ".png", size, kTrueColourWithAlpha});
  }
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.file);
    const auto loaded = load(assets / picture.file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(gdk_pixbuf_get_width(loaded.get()), picture.size);
    EXPECT_EQ(gdk_pixbuf_get_height(loaded.get()),
              picture.file == "title.jpg" ? 240 : picture.size);
    EXPECT_EQ(gdk_pixbuf_get_bits_per_sample(loaded.get()), 8);
    if (picture.colourType != 0) {
      EXPECT_EQ(pngColourType(assets / picture.file), picture.colourType);
      EXPECT_TRUE(gdk_pixbuf_get_has_alpha(loaded.get()));
    }
  }
}

// The scalable icon, where there is one (the project's own art has it),
// draws as a square through the desktop's own SVG loader.
TEST(Art, ScalableIconDrawsAsASquare) {
  const fs::path svg = fs::path(VELUNARA_ASSETS) / "icon.svg";
  if (!fs::exists(svg)) GTEST_SKIP() << "no scalable icon in this art";
  GErrorPtr error;
  const auto drawn = GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_file_at_size(svg.c_str(), 256, 256, GErrorOut(error)));
  ASSERT_TRUE(drawn) << (error ? error->message : "");
  EXPECT_EQ(gdk_pixbuf_get_width(drawn.get()), 256);
  EXPECT_EQ(gdk_pixbuf_get_height(drawn.get()), 256);
}

}  // namespace
}  // namespace velunara
