#pragma once
// The title picture on Windows: its frames built into the executable as
// the JPEG files make-art writes (title_frames.h), each decoded by the
// launcher's own decoder the first time it is drawn from, so start-up loads
// no image codec; and the picture brought to the size it was last drawn
// at, for the next draw.

#include <windows.h>

#include <map>
#include <optional>

#include "picture/picture_scale.h"

namespace velunara {

class TitlePicture {
 public:
  // Fills `target` with the picture, each axis on its own: the frame that
  // covers that size shrunk to it (scaled, picture_scale.h). Draws nothing
  // where no frame can be had.
  void draw(HDC dc, const RECT& target) const;

  // The frame `width` pixels wide, decoded; null where it cannot be.
  [[nodiscard]] const DecodedPicture* frame(int width) const;

 private:
  // Caches: a control is drawn again at every paint, at the same size.
  mutable std::map<int, std::optional<DecodedPicture>> frames_;
  mutable DecodedPicture sized_;
};

}  // namespace velunara
