#include "linux/title_picture.h"

#include <string>

#include "title_frames.h"

namespace velunara {

GdkPixbuf* TitlePicture::frame(int width) const {
  GObjectPtr<GdkPixbuf>& frame = frames_[width];
  if (frame) return frame.get();
  // Where the build puts them: the frames' files in assets/.
  const std::string path = width == kTitleFrameWidths.front()
                               ? "/org/velunara/launcher/title.jpg"
                               : "/org/velunara/launcher/title-" + std::to_string(width) + ".jpg";
  GErrorPtr error;
  frame =
      GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_resource(path.c_str(), GErrorOut(error)));
  if (!frame) g_warning("cannot load %s: %s", path.c_str(), error->message);
  return frame.get();
}

GdkPixbuf* TitlePicture::at(int width, int height) const {
  if (width <= 0 || height <= 0) return nullptr;
  if (sized_ && gdk_pixbuf_get_width(sized_.get()) == width &&
      gdk_pixbuf_get_height(sized_.get()) == height) {
    return sized_.get();
  }
  GdkPixbuf* const source = frame(titleFrameFor(width, height));
  if (source == nullptr) return nullptr;
  // Bilinear shrinks by integrating over each pixel's area, and stretches
  // (past the largest frame) smoothly.
  sized_ = GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_scale_simple(source, width, height, GDK_INTERP_BILINEAR));
  return sized_.get();
}

}  // namespace velunara
