// Times the JPEG decoder: each file given is read once, then decoded RUNS
// times in a row (after one decode that is not timed), and one line says
// its size, the picture's size, the fastest and the median decode, and the
// median processor time, which a busy machine inflates less.
//
//   velunara_bench_jpeg_decode RUNS FILE...
//
// bench/jpeg makes the files (the launcher's frame sizes) and builds this
// at -O2.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "picture/jpeg_decoder.h"

int main(int argc, char** argv) {
  const int runs = argc > 2 ? std::atoi(argv[1]) : 0;
  if (runs < 1) {
    std::fprintf(stderr, "usage: %s RUNS FILE...\n", argv[0]);
    return 2;
  }
  std::printf("%-24s %7s %10s %8s %10s %8s\n", "file", "bytes", "picture", "min ms", "median ms",
              "cpu ms");
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    const std::optional<velunara::DecodedPicture> first = velunara::decodeJpeg(file);
    if (!first) {
      std::fprintf(stderr, "%s: not decoded\n", argv[i]);
      return 1;
    }
    std::vector<double> times;
    std::vector<double> processorTimes;
    for (int run = 0; run < runs; ++run) {
      const std::clock_t processorStart = std::clock();
      const auto start = std::chrono::steady_clock::now();
      const std::optional<velunara::DecodedPicture> picture = velunara::decodeJpeg(file);
      const auto end = std::chrono::steady_clock::now();
      const std::clock_t processorEnd = std::clock();
      if (!picture) return 1;
      times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      processorTimes.push_back(1000.0 * static_cast<double>(processorEnd - processorStart) /
                               CLOCKS_PER_SEC);
    }
    std::sort(times.begin(), times.end());
    std::sort(processorTimes.begin(), processorTimes.end());
    const std::string name = std::string(argv[i]).substr(std::string(argv[i]).rfind('/') + 1);
    const std::string size = std::to_string(first->width) + "x" + std::to_string(first->height);
    std::printf("%-24s %7zu %10s %8.2f %10.2f %8.2f\n", name.c_str(), file.size(), size.c_str(),
                times.front(), times[times.size() / 2], processorTimes[processorTimes.size() / 2]);
  }
  return 0;
}
