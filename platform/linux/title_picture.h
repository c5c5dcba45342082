#pragma once
// The title picture on GTK: its frames built into the launcher
// (title_frames.h), each decoded the first time it is drawn from, and the
// picture shrunk to the size it was last drawn at, for the next draw.

#include <gtk/gtk.h>

#include <map>

#include "linux/gobject_ptr.h"

namespace velunara {

class TitlePicture {
 public:
  // The picture at `width` x `height` pixels: the frame that covers that
  // size shrunk to it, each axis on its own, by averaging what each pixel
  // covers (no ringing, nothing skipped); null when no frame loads.
  [[nodiscard]] GdkPixbuf* at(int width, int height) const;
  // The frame `width` pixels wide, as built in; null when it does not load.
  [[nodiscard]] GdkPixbuf* frame(int width) const;

 private:
  // Caches: drawing asks again at every expose, and for the same size.
  mutable std::map<int, GObjectPtr<GdkPixbuf>> frames_;
  mutable GObjectPtr<GdkPixbuf> sized_;
};

}  // namespace velunara
