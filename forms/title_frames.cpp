/*
 * Picks the first listed frame whose width and 4:3 height cover the area, else the last.
 */
#include "title_frames.h"

namespace velunara {

int titleFrameFor(int width, int height, std::span<const int> widths) {
  for (const int frame : widths) {
    if (frame >= width && frame * 3 / 4 >= height) return frame;
  }
  return widths.empty() ? 0 : widths.back();
}

}  // namespace velunara
