#pragma once
// A decoded picture brought to the size it is drawn at, once per size, by
// the launcher itself rather than the system's stretching: the same result
// wherever it runs, and a shrink that never skips a pixel.

#include "picture/jpeg_decoder.h"

namespace velunara {

// `picture` at `width` x `height`, each axis on its own. Shrinking averages
// every source pixel a target pixel covers, weighted by how much of it it
// covers (sharp, with no ringing); stretching interpolates linearly
// between the nearest pixels. Pixels as decodeJpeg gives them.
[[nodiscard]] DecodedPicture scaled(const DecodedPicture& picture, int width, int height);

}  // namespace velunara
