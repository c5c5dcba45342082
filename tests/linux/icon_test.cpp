// The scalable icon the desktop's icon theme gets: the SVG that make-art
// writes from the icon's shapes draws, through the desktop's own SVG loader,
// what the pictures ImageMagick drew from the same shapes show.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "linux/gobject_ptr.h"
#include "pixels.h"

namespace velunara {
namespace {

GObjectPtr<GdkPixbuf> load(const std::string& file, int size) {
  GErrorPtr error;
  auto picture = GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_file_at_size(file.c_str(), size, size, GErrorOut(error)));
  EXPECT_TRUE(picture) << file << ": " << (error ? error->message : "");
  return picture;
}

TEST(Icon, ScalableIconDrawsWhatThePicturesShow) {
  const std::string assets = VELUNARA_ASSETS;
  const auto drawn = load(assets + "/icon.svg", 256);
  const auto painted = load(assets + "/icon-256.png", 256);
  ASSERT_TRUE(drawn && painted);
  ASSERT_EQ(gdk_pixbuf_get_width(drawn.get()), 256);
  ASSERT_EQ(gdk_pixbuf_get_n_channels(drawn.get()), 4);
  ASSERT_EQ(gdk_pixbuf_get_n_channels(painted.get()), 4);
  // Two renderers differ at the shapes' edges only; a shape or a colour
  // amiss costs far more.
  EXPECT_LT(test_support::meanChannelDifference(drawn.get(), painted.get(), 4), 8.0)
      << "mean difference per channel";
}

}  // namespace
}  // namespace velunara
