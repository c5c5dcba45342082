/*
 * Resizes 8-bit RGB pictures with a separable three-lobe Lanczos filter in double precision, and
 * measures lost detail by a round trip. resized copies the bytes into doubles. resizedChannels
 * splits out each channel and runs resample twice, once along rows and once down columns, and the
 * values are then rounded and clamped back to bytes. detailBeyond shrinks a picture to the given
 * size, stretches it back and averages the absolute byte differences.
 */
#include "picture_detail.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace velunara::test_support {

namespace {

constexpr double kLobes = 3;

// sinc(x)·sinc(x/3) written out as 3·sin(πx)·sin(πx/3)/(πx)², zero from ±3 outward. x of 0 is
// answered apart, because the formula would divide 0 by 0 there.
double lanczos(double x) {
  if (x == 0) return 1;
  if (std::abs(x) >= kLobes) return 0;
  const double pi = std::numbers::pi * x;
  return kLobes * std::sin(pi) * std::sin(pi / kLobes) / (pi * pi);
}

// Where sample `at` of line `line` is in a flat vector.
std::size_t flat(int line, int lineStride, int at, int stride) {
  // The factors are widened before multiplying, so large pictures do not overflow int.
  return (static_cast<std::size_t>(line) * static_cast<std::size_t>(lineStride)) +
         (static_cast<std::size_t>(at) * static_cast<std::size_t>(stride));
}

// One axis: `count` lines of `from` samples each (at `stride` apart, the
// lines `lineStride` apart) to `to` samples, into `out` laid out alike.
void resample(const std::vector<double>& in, std::vector<double>& out, int from, int to, int count,
              int stride, int lineStride, int outStride, int outLineStride) {
  // From 100 samples to 50, scale and support are 2, so each output sample draws on sources within
  // 6 of its centre. When enlarging, support stays 1.
  const double scale = static_cast<double>(from) / to;
  // Shrinking widens the kernel, so it filters out what the smaller size
  // cannot hold.
  const double support = std::max(scale, 1.0);
  for (int at = 0; at < to; ++at) {
    // Maps pixel centres to pixel centres: at scale 2, output 0 sits at source 0.5, between
    // samples 0 and 1.
    const double centre = (at + 0.5) * scale - 0.5;
    const int first = static_cast<int>(std::floor(centre - kLobes * support));
    const int last = static_cast<int>(std::ceil(centre + kLobes * support));
    std::vector<double> weights;
    // The sampled kernel does not sum to exactly 1. Dividing by `total` keeps a flat area at its
    // value.
    double total = 0;
    for (int source = first; source <= last; ++source) {
      weights.push_back(lanczos((source - centre) / support));
      total += weights.back();
    }
    for (int line = 0; line < count; ++line) {
      double value = 0;
      for (int source = first; source <= last; ++source) {
        // Taps beyond either edge reuse the edge sample, so border pixels are not pulled toward
        // zero.
        const int clamped = std::clamp(source, 0, from - 1);
        value += weights[static_cast<std::size_t>(source - first)] *
                 in[flat(line, lineStride, clamped, stride)];
      }
      out[flat(line, outLineStride, at, outStride)] = value / total;
    }
  }
}

std::vector<double> channels(const RgbPicture& picture) {
  return {picture.rgb.begin(), picture.rgb.end()};
}

std::size_t samples(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

std::vector<double> resizedChannels(const std::vector<double>& in, int width, int height,
                                    int toWidth, int toHeight) {
  // Each channel on its own: a channel is every third sample.
  std::vector<double> out(samples(toWidth, toHeight) * 3);
  for (std::size_t channel = 0; channel < 3; ++channel) {
    std::vector<double> plane(samples(width, height));
    for (std::size_t at = 0; at < plane.size(); ++at) plane[at] = in[at * 3 + channel];
    std::vector<double> wide(samples(toWidth, height));
    // Rows first: `height` lines of `width` samples, neighbours 1 apart and lines `width` apart,
    // written as rows of `toWidth`.
    resample(plane, wide, width, toWidth, height, 1, width, 1, toWidth);
    std::vector<double> done(samples(toWidth, toHeight));
    resample(wide, done, height, toHeight, toWidth, toWidth, 1, toWidth, 1);
    for (std::size_t at = 0; at < done.size(); ++at) out[at * 3 + channel] = done[at];
  }
  return out;
}

}  // namespace

RgbPicture resized(const RgbPicture& picture, int width, int height) {
  const std::vector<double> out =
      resizedChannels(channels(picture), picture.width, picture.height, width, height);
  RgbPicture result{width, height, {}};
  result.rgb.reserve(out.size());
  for (const double value : out) {
    // Negative lobes can overshoot below 0 or above 255 near sharp edges, so values are rounded
    // and then clamped.
    result.rgb.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)));
  }
  return result;
}

double detailBeyond(const RgbPicture& picture, int width, int height) {
  const RgbPicture back = resized(resized(picture, width, height), picture.width, picture.height);
  double total = 0;
  for (std::size_t at = 0; at < picture.rgb.size(); ++at) {
    total += std::abs(static_cast<int>(picture.rgb[at]) - static_cast<int>(back.rgb[at]));
  }
  // An empty picture reports 0 rather than dividing by zero.
  return picture.rgb.empty() ? 0 : total / static_cast<double>(picture.rgb.size());
}

}  // namespace velunara::test_support
