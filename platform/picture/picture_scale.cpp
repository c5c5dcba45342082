#include "picture/picture_scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace velunara {

namespace {

// What one target sample takes from the source samples `first`, `first`+1,
// and so on: their weights, summing to 1.
struct Contribution {
  int first = 0;
  std::vector<float> weights;
};

// The contributions along one axis of `from` samples brought to `to`.
std::vector<Contribution> contributions(int from, int to) {
  std::vector<Contribution> all(static_cast<std::size_t>(to));
  const double scale = static_cast<double>(from) / to;
  for (int at = 0; at < to; ++at) {
    Contribution& contribution = all[static_cast<std::size_t>(at)];
    if (scale >= 1) {
      // The source interval this sample covers, and how much of each
      // source sample lies in it.
      const double start = at * scale;
      const double end = start + scale;
      contribution.first = static_cast<int>(start);
      for (int source = contribution.first; source < end && source < from; ++source) {
        const double covered = std::min<double>(end, source + 1) - std::max<double>(start, source);
        contribution.weights.push_back(static_cast<float>(covered / scale));
      }
    } else {
      // Between the two nearest source samples, by distance, centres aligned.
      const double centre = std::clamp((at + 0.5) * scale - 0.5, 0.0, from - 1.0);
      contribution.first = static_cast<int>(centre);
      const auto far = static_cast<float>(centre - contribution.first);
      contribution.weights = {1 - far};
      if (contribution.first + 1 < from) contribution.weights.push_back(far);
    }
  }
  return all;
}

}  // namespace

DecodedPicture scaled(const DecodedPicture& picture, int width, int height) {
  DecodedPicture result{width, height, {}};
  if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0) return result;
  const auto across = contributions(picture.width, width);
  const auto down = contributions(picture.height, height);
  const auto rowOf = [](int y, int rowWidth) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(rowWidth);
  };
  // Across first, into three floats a pixel, for every source row.
  std::vector<float> wide(rowOf(picture.height, width) * 3);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* const source = picture.pixels.data() + rowOf(y, picture.width) * 4;
    float* const target = wide.data() + rowOf(y, width) * 3;
    for (int x = 0; x < width; ++x) {
      const Contribution& contribution = across[static_cast<std::size_t>(x)];
      float sum[3] = {};
      for (std::size_t at = 0; at < contribution.weights.size(); ++at) {
        const std::uint8_t* const pixel =
            source + (static_cast<std::size_t>(contribution.first) + at) * 4;
        for (std::size_t channel = 0; channel < 3; ++channel) {
          sum[channel] += contribution.weights[at] * static_cast<float>(pixel[channel]);
        }
      }
      std::copy(sum, sum + 3, target + static_cast<std::size_t>(x) * 3);
    }
  }
  // Then down, into the result's pixels.
  result.pixels.resize(rowOf(height, width) * 4);
  for (int y = 0; y < height; ++y) {
    const Contribution& contribution = down[static_cast<std::size_t>(y)];
    std::uint8_t* const target = result.pixels.data() + rowOf(y, width) * 4;
    for (int x = 0; x < width; ++x) {
      float sum[3] = {};
      for (std::size_t at = 0; at < contribution.weights.size(); ++at) {
        const float* const pixel =
            wide.data() + (rowOf(contribution.first + static_cast<int>(at), width) +
                           static_cast<std::size_t>(x)) *
                              3;
        for (std::size_t channel = 0; channel < 3; ++channel) {
          sum[channel] += contribution.weights[at] * pixel[channel];
        }
      }
      std::uint8_t* const pixel = target + static_cast<std::size_t>(x) * 4;
      for (std::size_t channel = 0; channel < 3; ++channel) {
        pixel[channel] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[channel]), 0L, 255L));
      }
      pixel[3] = 0xFF;
    }
  }
  return result;
}

}  // namespace velunara
