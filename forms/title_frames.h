#pragma once
// The title picture's frames: the one picture at several sizes, all 4:3, so
// that the picture area is drawn by shrinking a frame at every DPI rather
// than by stretching one up. make-art writes them; each backend carries
// every one and decodes only the frame it draws from.

#include <array>
#include <span>

#include "velunara_title_frames.h"

namespace velunara {

// The frames' widths, smallest first; the smallest is 320 x 240, the
// picture as designed.
inline constexpr std::array kTitleFrameWidths{VELUNARA_TITLE_FRAME_WIDTHS};

// The width of the frame to draw an area of `width` x `height` pixels
// from: the smallest frame that covers it, so it is only ever shrunk (a
// good filter keeps a shrunk picture sharp); where none does, the largest.
[[nodiscard]] int titleFrameFor(int width, int height,
                                std::span<const int> widths = kTitleFrameWidths);

}  // namespace velunara
