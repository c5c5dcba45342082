#pragma once
// Comparing pictures as the GTK tests see them.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <cstdlib>

namespace velunara::test_support {

// How far two pictures of the same size are apart: the mean difference per
// channel, over the first `channels` of each pixel (3: the colour alone; 4:
// with its alpha).
inline double meanChannelDifference(const GdkPixbuf* a, const GdkPixbuf* b, int channels) {
  const int width = gdk_pixbuf_get_width(a);
  const int height = gdk_pixbuf_get_height(a);
  const auto row = [](const GdkPixbuf* picture, int y) {
    return gdk_pixbuf_read_pixels(picture) +
           static_cast<std::ptrdiff_t>(y) * gdk_pixbuf_get_rowstride(picture);
  };
  double total = 0;
  for (int y = 0; y < height; ++y) {
    const guint8* pixelA = row(a, y);
    const guint8* pixelB = row(b, y);
    for (int x = 0; x < width; ++x) {
      for (int channel = 0; channel < channels; ++channel) {
        total += std::abs(pixelA[channel] - pixelB[channel]);
      }
      pixelA += gdk_pixbuf_get_n_channels(a);
      pixelB += gdk_pixbuf_get_n_channels(b);
    }
  }
  return total / (static_cast<double>(width) * height * channels);
}

}  // namespace velunara::test_support
