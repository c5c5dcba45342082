#pragma once
// A small decoder for the sequential JPEG files the launcher carries: its
// title picture in a few sizes, decoded one at a time when a window is laid
// out for a DPI. Our own, so the Windows launcher loads no image codec (and
// with it COM) at start-up. Portable, so it is tested and fuzzed on Linux.
//
// What it decodes: baseline and extended sequential Huffman-coded frames of
// 8 bits a sample, one component (grey) or three (full-range YCbCr), each
// sampled once or twice a direction (4:4:4, 4:2:2, 4:4:0, 4:2:0), in one
// scan, with or without restart intervals. Anything else, and anything
// malformed or cut short, gives nothing: progressive, arithmetic-coded,
// lossless or 12-bit files, more than one scan, RGB or CMYK files.
//
// The pixels come out as the common decoders give them by default: an
// accurate inverse transform, chroma upsampled by the triangle ("fancy")
// filter, YCbCr to RGB with rounding and clamping.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velunara {

// The largest width and height decoded; a larger picture gives nothing.
inline constexpr int kLargestJpegSide = 4096;

struct DecodedPicture {
  int width = 0;   // 1 to kLargestJpegSide
  int height = 0;  // 1 to kLargestJpegSide
  // B, G, R, 0xFF for each pixel, rows top-down with no padding (width * 4
  // bytes a row): what a top-down 32-bit DIB section takes.
  std::vector<std::uint8_t> pixels;
};

// The picture in `bytes`, a whole JPEG file; nothing for any file it does
// not support or that is malformed or cut short. Safe on any bytes: it reads
// only within `bytes`, ends on its own and allocates in proportion to the
// picture, which the file's own length bounds.
[[nodiscard]] std::optional<DecodedPicture> decodeJpeg(std::span<const std::uint8_t> bytes);

}  // namespace velunara
