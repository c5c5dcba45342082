// The JPEG decoder against ImageMagick. The pictures are made at test time
// by ImageMagick, with make-art's settings and others, and decoded by both:
// ours must agree with its decode within the inverse transform's rounding.
// What ImageMagick cannot write (restart intervals, 16-bit tables, fill
// bytes, broken files) is written here from a file it made.

#include "picture/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "test_system.h"

namespace velunara {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::TempFolder;

// ---------------------------------------------------------------------------
// ImageMagick

// A command's standard output; nothing when it fails.
std::optional<Bytes> outputOf(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  Bytes output;
  std::array<std::uint8_t, std::size_t{16} * 1024> chunk{};
  std::size_t count = 0;
  while ((count = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
    output.insert(output.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
  }
  if (::pclose(pipe) != 0) return std::nullopt;
  return output;
}

// A colourful picture: smooth plasma with saturated red, blue and white
// edges across it, where the transform overshoots and the colours are
// clamped.
std::string sourcePicture(int width, int height) {
  return "-size " + std::to_string(width) + "x" + std::to_string(height) +
         " -seed 7 plasma: -fill '#ff0000' -draw 'rectangle 3,2 21,13'"
         " -fill '#0000ff' -draw 'circle 40,30 47,36' -stroke white -draw 'line 0,47 63,0'";
}

// make-art's settings for the frames the launcher carries, but the
// sampling.
std::string makeArtWith(const std::string& sampling) {
  return "-strip -colorspace sRGB -type TrueColor -interlace none -sampling-factor " + sampling +
         " -quality 90";
}

// A scratch folder where ImageMagick writes and reads pictures.
class ImageMagick {
 public:
  // A JPEG of `source` (convert's words for a picture) written with
  // `options`.
  Bytes write(const std::string& source, const std::string& options) {
    const std::string file = (folder_.path() / "made.jpg").string();
    if (!outputOf("convert " + source + " " + options + " '" + file + "'")) {
      ADD_FAILURE() << "ImageMagick did not write " << source << " " << options;
      return {};
    }
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // `jpeg` decoded by ImageMagick: 8-bit RGB, rows top-down. `options`:
  // how (the default inverse transform, or another).
  Bytes read(const Bytes& jpeg, const std::string& options = "") {
    const std::string file = (folder_.path() / "read.jpg").string();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));
    std::optional<Bytes> rgb = outputOf("convert " + options + " '" + file + "' -depth 8 rgb:-");
    if (!rgb) ADD_FAILURE() << "ImageMagick did not read the file";
    return rgb.value_or(Bytes{});
  }

 private:
  TempFolder folder_{"jpeg-decoder-test"};
};

struct Difference {
  double mean = 0;
  int max = 0;
};

// How far our B, G, R from ImageMagick's R, G, B, over every channel of
// every pixel; X must be 0xFF.
Difference differenceBetween(const DecodedPicture& ours, const Bytes& rgb) {
  const std::size_t pixels = ours.pixels.size() / 4;
  EXPECT_EQ(rgb.size(), pixels * 3) << "the pictures' sizes differ";
  if (rgb.size() != pixels * 3 || pixels == 0) return {1e9, 255};
  Difference difference;
  long total = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    for (std::size_t channel = 0; channel < 3; ++channel) {
      const int gap = std::abs(ours.pixels[4 * i + 2 - channel] - rgb[3 * i + channel]);
      total += gap;
      difference.max = std::max(difference.max, gap);
    }
    if (ours.pixels[4 * i + 3] != 0xFF) {
      ADD_FAILURE() << "pixel " << i << " has X " << int{ours.pixels[4 * i + 3]};
      return {1e9, 255};
    }
  }
  difference.mean = static_cast<double>(total) / static_cast<double>(pixels * 3);
  return difference;
}

// ---------------------------------------------------------------------------
// JPEG files taken apart and put together again

// A marker and its segment's body (without the length); for a scan, also
// the coded data that follows it.
struct Part {
  std::uint8_t marker = 0;
  Bytes body;
  Bytes coded;
};

constexpr std::uint8_t kSof0 = 0xC0;
constexpr std::uint8_t kDht = 0xC4;
constexpr std::uint8_t kRst0 = 0xD0;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kDqt = 0xDB;
constexpr std::uint8_t kDri = 0xDD;
constexpr std::uint8_t kApp0 = 0xE0;
constexpr std::uint8_t kCom = 0xFE;

// The parts of a well-formed file after its SOI, up to its EOI.
std::vector<Part> partsOf(const Bytes& file) {
  std::vector<Part> parts;
  std::size_t at = 2;
  while (at + 1 < file.size()) {
    Part part;
    part.marker = file[at + 1];
    at += 2;
    if (part.marker == kEoi) {
      parts.push_back(part);
      break;
    }
    const std::size_t length = std::size_t{file[at]} << 8U | file[at + 1];
    part.body.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 2),
                     file.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
    if (part.marker == kSos) {  // up to the next marker but a restart
      const std::size_t start = at;
      while (at + 1 < file.size() &&
             !(file[at] == 0xFF && file[at + 1] != 0 && (file[at + 1] & 0xF8) != kRst0)) {
        ++at;
      }
      part.coded.assign(file.begin() + static_cast<std::ptrdiff_t>(start),
                        file.begin() + static_cast<std::ptrdiff_t>(at));
    }
    parts.push_back(std::move(part));
  }
  EXPECT_TRUE(!parts.empty() && parts.back().marker == kEoi) << "no EOI";
  return parts;
}

Bytes fileOf(const std::vector<Part>& parts) {
  Bytes file{0xFF, 0xD8};
  for (const Part& part : parts) {
    file.push_back(0xFF);
    file.push_back(part.marker);
    if (part.marker == kEoi) continue;
    const std::size_t length = part.body.size() + 2;
    file.push_back(static_cast<std::uint8_t>(length >> 8U));
    file.push_back(static_cast<std::uint8_t>(length));
    file.insert(file.end(), part.body.begin(), part.body.end());
    file.insert(file.end(), part.coded.begin(), part.coded.end());
  }
  return file;
}

Part& firstPart(std::vector<Part>& parts, std::uint8_t marker) {
  const auto found = std::find_if(parts.begin(), parts.end(),
                                  [marker](const Part& part) { return part.marker == marker; });
  if (found == parts.end()) throw std::runtime_error("no such marker in the file");
  return *found;
}

Bytes rewritten(const Bytes& file, const std::function<void(std::vector<Part>&)>& change) {
  std::vector<Part> parts = partsOf(file);
  change(parts);
  return fileOf(parts);
}

// A Huffman table both ways: (length, code) to symbol, symbol to (length,
// code).
struct Codes {
  std::map<std::pair<int, int>, int> symbolOf;
  std::map<int, std::pair<int, int>> codeOf;
};

// Every table of the file's DHT segments: DC tables 0-3, AC tables 16-19.
std::map<int, Codes> huffmanTablesOf(const std::vector<Part>& parts) {
  std::map<int, Codes> tables;
  for (const Part& part : parts) {
    if (part.marker != kDht) continue;
    std::size_t at = 0;
    while (at < part.body.size()) {
      Codes& codes = tables[(part.body[at] >> 4) * 16 + (part.body[at] & 0x0F)];
      codes = {};
      std::size_t symbol = at + 17;
      int code = 0;
      for (int length = 1; length <= 16; ++length, code <<= 1) {
        for (int n = 0; n < part.body[at + static_cast<std::size_t>(length)]; ++n, ++code) {
          codes.symbolOf[{length, code}] = part.body[symbol];
          codes.codeOf[part.body[symbol++]] = {length, code};
        }
      }
      at = symbol;
    }
  }
  return tables;
}

class BitsIn {
 public:
  explicit BitsIn(const Bytes& coded) {
    for (std::size_t i = 0; i < coded.size(); ++i) {
      bytes_.push_back(coded[i]);
      if (coded[i] == 0xFF) ++i;  // the stuffed zero
    }
  }
  int take(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i, ++bit_) {
      const std::uint8_t byte = bit_ / 8 < bytes_.size() ? bytes_[bit_ / 8] : 0;
      value = value << 1 | (byte >> (7 - bit_ % 8) & 1);
    }
    return value;
  }
  int symbol(const Codes& codes) {
    int code = 0;
    for (int length = 1; length <= 16; ++length) {
      code = code << 1 | take(1);
      const auto found = codes.symbolOf.find({length, code});
      if (found != codes.symbolOf.end()) return found->second;
    }
    throw std::runtime_error("no such code");
  }

 private:
  Bytes bytes_;
  std::size_t bit_ = 0;
};

class BitsOut {
 public:
  void put(int value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      pending_ = pending_ << 1 | (value >> i & 1);
      if (++pendingCount_ == 8) {
        bytes_.push_back(static_cast<std::uint8_t>(pending_));
        if (pending_ == 0xFF) bytes_.push_back(0);
        pending_ = pendingCount_ = 0;
      }
    }
  }
  void code(const Codes& codes, int symbol) {
    const auto found = codes.codeOf.find(symbol);
    if (found == codes.codeOf.end()) throw std::runtime_error("no code for that symbol");
    put(found->second.second, found->second.first);
  }
  void marker(std::uint8_t code) {
    while (pendingCount_ != 0) put(1, 1);  // padded with ones to the byte
    bytes_.push_back(0xFF);
    bytes_.push_back(code);
  }
  Bytes done() {
    while (pendingCount_ != 0) put(1, 1);
    return std::move(bytes_);
  }

 private:
  Bytes bytes_;
  int pending_ = 0;
  int pendingCount_ = 0;
};

// The file coded again with a restart marker after every `interval` MCUs:
// the same coefficients, the DC predictions starting afresh after each
// marker. The file's DC tables must have a code for every difference (as
// the default tables do).
Bytes withRestarts(const Bytes& file, int interval) {
  std::vector<Part> parts = partsOf(file);
  const std::map<int, Codes> tables = huffmanTablesOf(parts);
  const Bytes& frame = firstPart(parts, kSof0).body;
  const int height = frame[1] << 8 | frame[2];
  const int width = frame[3] << 8 | frame[4];
  const std::size_t count = frame[5];
  // Blocks across and down in an MCU, by component id.
  std::map<int, std::pair<int, int>> blocks;
  int hMax = 1;
  int vMax = 1;
  for (std::size_t i = 0; i < count; ++i) {
    const int h = count == 1 ? 1 : frame[7 + 3 * i] >> 4;
    const int v = count == 1 ? 1 : frame[7 + 3 * i] & 15;
    blocks[frame[6 + 3 * i]] = {h, v};
    hMax = std::max(hMax, h);
    vMax = std::max(vMax, v);
  }
  const int mcus = (width + 8 * hMax - 1) / (8 * hMax) * ((height + 8 * vMax - 1) / (8 * vMax));

  Part& scan = firstPart(parts, kSos);
  BitsIn in(scan.coded);
  BitsOut out;
  std::map<int, int> dcIn;
  std::map<int, int> dcOut;
  for (int mcu = 0; mcu < mcus; ++mcu) {
    if (mcu != 0 && mcu % interval == 0) {
      out.marker(static_cast<std::uint8_t>(kRst0 + (mcu / interval - 1) % 8));
      dcOut.clear();
    }
    for (std::size_t i = 0; i < count; ++i) {
      const int id = scan.body[1 + 2 * i];
      const Codes& dc = tables.at(scan.body[2 + 2 * i] >> 4);
      const Codes& ac = tables.at(16 + (scan.body[2 + 2 * i] & 15));
      for (int block = 0; block < blocks[id].first * blocks[id].second; ++block) {
        const int size = in.symbol(dc);
        const int bits = in.take(size);
        dcIn[id] += size == 0 || bits >= 1 << (size - 1) ? bits : bits - (1 << size) + 1;
        const int difference = dcIn[id] - dcOut[id];
        dcOut[id] = dcIn[id];
        int outSize = 0;
        while (std::abs(difference) >> outSize != 0) ++outSize;
        out.code(dc, outSize);
        out.put(difference >= 0 ? difference : difference + (1 << outSize) - 1, outSize);
        for (int k = 1; k < 64;) {
          const int symbol = in.symbol(ac);
          out.code(ac, symbol);
          if (symbol == 0) break;
          out.put(in.take(symbol & 15), symbol & 15);
          k += (symbol >> 4) + 1;
        }
      }
    }
  }
  scan.coded = out.done();
  parts.insert(parts.begin() + (&scan - parts.data()),
               Part{kDri,
                    {static_cast<std::uint8_t>(interval >> 8), static_cast<std::uint8_t>(interval)},
                    {}});
  return fileOf(parts);
}

// The first run of `pattern` in `file`, replaced.
Bytes replaced(Bytes file, const Bytes& pattern, const Bytes& replacement) {
  const auto found = std::search(file.begin(), file.end(), pattern.begin(), pattern.end());
  if (found == file.end()) throw std::runtime_error("pattern not in the file");
  const auto at = found - file.begin();
  file.erase(found, found + static_cast<std::ptrdiff_t>(pattern.size()));
  file.insert(file.begin() + at, replacement.begin(), replacement.end());
  return file;
}

// ---------------------------------------------------------------------------
// Pictures ImageMagick made, decoded alike

struct MadeCase {
  const char* name;
  int width;
  int height;
  std::string source;   // convert's words for the picture
  std::string options;  // and for writing it
  // Against ImageMagick's default decode, whose integer transform rounds
  // a level away from the exact one here and there: a level in Y, Cb or Cr
  // may come to 3 in R or B.
  double mean;
  int max;
};

class MadeByImageMagick : public ::testing::TestWithParam<MadeCase> {};

TEST_P(MadeByImageMagick, DecodesAsImageMagickDoes) {
  const MadeCase& made = GetParam();
  ImageMagick imageMagick;
  const Bytes jpeg = imageMagick.write(made.source, made.options);
  const std::optional<DecodedPicture> ours = decodeJpeg(jpeg);
  ASSERT_TRUE(ours.has_value());
  EXPECT_EQ(ours->width, made.width);
  EXPECT_EQ(ours->height, made.height);

  const Difference byDefault = differenceBetween(*ours, imageMagick.read(jpeg));
  EXPECT_LE(byDefault.mean, made.mean);
  EXPECT_LE(byDefault.max, made.max);
  // With ImageMagick's float transform, as exact as ours, the upsampling
  // and the colours must agree but for a rare rounding.
  const Difference byFloat =
      differenceBetween(*ours, imageMagick.read(jpeg, "-define jpeg:dct-method=float"));
  EXPECT_LE(byFloat.mean, 0.001);
  EXPECT_LE(byFloat.max, 2);
  std::printf("  mean %.4f max %d (float transform: mean %.4f max %d)\n", byDefault.mean,
              byDefault.max, byFloat.mean, byFloat.max);
}

std::string madeName(const ::testing::TestParamInfo<MadeCase>& made) { return made.param.name; }

const MadeCase kMadeCases[] = {
    // make-art's frames: 4:2:0, quality 90.
    {"Sampled420", 64, 48, sourcePicture(64, 48), makeArtWith("4:2:0"), 0.08, 3},
    {"Sampled422", 64, 48, sourcePicture(64, 48), makeArtWith("4:2:2"), 0.08, 3},
    {"Sampled440", 64, 48, sourcePicture(64, 48), makeArtWith("1x2"), 0.08, 3},
    {"Sampled444", 64, 48, sourcePicture(64, 48), makeArtWith("4:4:4"), 0.08, 3},
    // Each component upsampled its own way: luma down, Cb across, Cr both.
    {"MixedSampling", 64, 48, sourcePicture(64, 48), makeArtWith("2x1,1x2,1x1"), 0.08, 3},
    // Not a whole number of MCUs: the blocks at the right and the bottom
    // are partly padding. With an even size the upsampling repeats the
    // chroma's last column and row where the padding would be; with an odd
    // one it stops half way into them.
    {"OddSize420", 33, 17, sourcePicture(33, 17), makeArtWith("4:2:0"), 0.08, 3},
    {"EvenSize420", 34, 18, sourcePicture(34, 18), makeArtWith("4:2:0"), 0.08, 3},
    {"EvenSize422", 34, 9, sourcePicture(34, 9), makeArtWith("4:2:2"), 0.08, 3},
    {"EvenSize440", 9, 34, sourcePicture(9, 34), makeArtWith("1x2"), 0.08, 3},
    {"OnePixel420", 1, 1, sourcePicture(1, 1), makeArtWith("4:2:0"), 0.08, 3},
    // The default tables, with codes up to 16 bits long; and the finest
    // and the coarsest quantisation.
    {"DefaultHuffmanTables", 64, 48, sourcePicture(64, 48),
     makeArtWith("4:2:0") + " -define jpeg:optimize-coding=false", 0.08, 3},
    {"Quality100", 48, 32, sourcePicture(48, 32), makeArtWith("4:2:0") + " -quality 100", 0.08, 3},
    {"Quality5", 48, 32, sourcePicture(48, 32), makeArtWith("4:2:0") + " -quality 5", 0.08, 3},
    // One flat colour: every block has its DC alone.
    {"FlatColour", 40, 24, "-size 40x24 xc:'#3a7bd5'", makeArtWith("4:2:0"), 0.08, 3},
    {"Grey", 64, 48, sourcePicture(64, 48), "-strip -colorspace Gray -quality 90", 0.03, 1},
    {"GreyOddSize", 33, 17, sourcePicture(33, 17), "-strip -colorspace Gray -quality 90", 0.03, 1},
};

INSTANTIATE_TEST_SUITE_P(, MadeByImageMagick, ::testing::ValuesIn(kMadeCases), madeName);

// ---------------------------------------------------------------------------
// The same picture written in other ways

struct Rewrite {
  const char* name;
  const char* options;  // for ImageMagick, writing the picture first
  std::function<Bytes(const Bytes&)> change;
};

class SamePictureWrittenOtherwise : public ::testing::TestWithParam<Rewrite> {};

// Every marker with fill bytes before it (0xFF, which may pad any marker).
Bytes withFillBytes(const Bytes& file) {
  Bytes filled{file[0], file[1]};
  for (std::size_t i = 2; i < file.size(); ++i) {
    if (file[i] == 0xFF && i + 1 < file.size() && file[i + 1] != 0) {
      filled.insert(filled.end(), {0xFF, 0xFF, 0xFF});
    }
    filled.push_back(file[i]);
  }
  return filled;
}

// Segments the decoder skips, one holding what looks like an EOI, and one
// defining a quantisation table that a later one replaces before the scan.
Bytes withSkippedSegments(const Bytes& file) {
  return rewritten(file, [](std::vector<Part>& parts) {
    const auto frame = std::find_if(parts.begin(), parts.end(),
                                    [](const Part& part) { return part.marker == kSof0; });
    const auto at = frame - parts.begin();
    parts.insert(parts.begin() + at, {Part{0xE1, {'E', 'x', 'i', 'f', 0, 0, 0xFF, 0xD9}, {}},
                                      Part{kCom, {'h', 'i', 0xFF}, {}}, Part{0xEF, {}, {}}});
    Bytes bogus(65, 0x7F);
    bogus[0] = 0x00;  // table 0, 8 bits
    parts.insert(parts.begin(), Part{kDqt, bogus, {}});
    parts.insert(parts.end() - 1, Part{kCom, {'a', 'f', 't', 'e', 'r'}, {}});
  });
}

// Each quantisation table written with 16-bit entries.
Bytes withWideQuantTables(const Bytes& file) {
  return rewritten(file, [](std::vector<Part>& parts) {
    for (Part& part : parts) {
      if (part.marker != kDqt) continue;
      Bytes wide;
      for (std::size_t at = 0; at < part.body.size(); at += 65) {
        wide.push_back(static_cast<std::uint8_t>(0x10 | part.body[at]));
        for (std::size_t k = 1; k <= 64; ++k) {
          wide.push_back(0);
          wide.push_back(part.body[at + k]);
        }
      }
      part.body = wide;
    }
  });
}

TEST_P(SamePictureWrittenOtherwise, DecodesTheSame) {
  const Rewrite& rewrite = GetParam();
  ImageMagick imageMagick;
  const Bytes original = imageMagick.write(sourcePicture(64, 48), rewrite.options);
  const Bytes changed = rewrite.change(original);
  ASSERT_NE(changed, original);
  // ImageMagick sees the same picture: the rewrite is sound.
  ASSERT_EQ(imageMagick.read(changed), imageMagick.read(original));
  const std::optional<DecodedPicture> before = decodeJpeg(original);
  const std::optional<DecodedPicture> after = decodeJpeg(changed);
  ASSERT_TRUE(before.has_value());
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->pixels, before->pixels);
}

std::string rewriteName(const ::testing::TestParamInfo<Rewrite>& rewrite) {
  return rewrite.param.name;
}

// The default Huffman tables, which have a DC code for every difference
// the restarts make.
constexpr const char* kColour420 =
    "-strip -sampling-factor 4:2:0 -quality 90 -define jpeg:optimize-coding=false";
constexpr const char* kColour422 =
    "-strip -sampling-factor 4:2:2 -quality 90 -define jpeg:optimize-coding=false";
constexpr const char* kGrey =
    "-strip -colorspace Gray -quality 90 -define jpeg:optimize-coding=false";

const Rewrite kRewrites[] = {
    // 12 MCUs, 4 a row: the markers' numbers wrap past 7. 24 MCUs, 4 a
    // row: an interval of 5 ends inside a row.
    {"RestartEveryMcu", kColour420, [](const Bytes& file) { return withRestarts(file, 1); }},
    {"RestartEveryFiveMcus", kColour422, [](const Bytes& file) { return withRestarts(file, 5); }},
    // Grey is scanned block by block: an MCU is one block.
    {"GreyRestartEverySevenBlocks", kGrey, [](const Bytes& file) { return withRestarts(file, 7); }},
    {"FillBytesBeforeEveryMarker", kColour420,
     [](const Bytes& file) { return withFillBytes(withRestarts(file, 3)); }},
    {"SixteenBitQuantTables", kColour420, withWideQuantTables},
    {"ExtendedSequentialFrame", kColour420,
     [](const Bytes& file) {
       return replaced(file, {0xFF, kSof0}, {0xFF, 0xC1});
     }},
    {"SkippedSegmentsAndALaterTable", kColour420, withSkippedSegments},
};

INSTANTIATE_TEST_SUITE_P(, SamePictureWrittenOtherwise, ::testing::ValuesIn(kRewrites),
                         rewriteName);

// ---------------------------------------------------------------------------
// Files that give nothing

// A file cut short anywhere gives nothing, and so does one whose scan is
// cut short, whatever follows. The file has restart markers, so some cuts
// fall just before or after one.
TEST(JpegDecoder, GivesNothingForAFileCutShort) {
  ImageMagick imageMagick;
  const Bytes whole = withRestarts(imageMagick.write(sourcePicture(32, 16), kColour420), 2);
  ASSERT_TRUE(decodeJpeg(whole).has_value());
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(decodeJpeg(cut).has_value()) << "cut to " << size << " bytes";
  }
  std::vector<Part> parts = partsOf(whole);
  const Part& scan = firstPart(parts, kSos);
  for (std::size_t size = 0; size < scan.coded.size(); ++size) {
    std::vector<Part> cutParts = parts;
    firstPart(cutParts, kSos).coded.resize(size);
    EXPECT_FALSE(decodeJpeg(fileOf(cutParts)).has_value()) << "scan cut to " << size << " bytes";
  }
}

struct Broken {
  const char* name;
  std::function<Bytes(ImageMagick&)> file;
};

class BrokenOrUnsupported : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenOrUnsupported, GivesNothing) {
  ImageMagick imageMagick;
  const Bytes file = GetParam().file(imageMagick);
  ASSERT_FALSE(file.empty());
  EXPECT_FALSE(decodeJpeg(file).has_value());
}

std::string brokenName(const ::testing::TestParamInfo<Broken>& broken) { return broken.param.name; }

// The picture as ImageMagick writes it with `options`.
std::function<Bytes(ImageMagick&)> written(std::string options) {
  return [options = std::move(options)](ImageMagick& imageMagick) {
    return imageMagick.write(sourcePicture(64, 48), options);
  };
}

// A good file (4:2:0, 64 x 48) changed by `change`.
std::function<Bytes(ImageMagick&)> changed(const std::function<void(std::vector<Part>&)>& change) {
  return [change](ImageMagick& imageMagick) {
    return rewritten(imageMagick.write(sourcePicture(64, 48), kColour420), change);
  };
}

// The same with its bytes changed: `pattern` replaced by `replacement`.
std::function<Bytes(ImageMagick&)> patched(Bytes pattern, Bytes replacement) {
  return [pattern = std::move(pattern),
          replacement = std::move(replacement)](ImageMagick& imageMagick) {
    return replaced(imageMagick.write(sourcePicture(64, 48), kColour420), pattern, replacement);
  };
}

// The SOF0 segment's start: its length (17 for three components), 8 bits
// a sample, 48 rows, 64 columns and three components.
const Bytes kFrame = {0xFF, kSof0, 0x00, 17, 8, 0, 48, 0, 64, 3};

// The good file with its frame's header written as `frame` (kFrame
// changed).
std::function<Bytes(ImageMagick&)> withFrame(Bytes frame) {
  return patched(kFrame, std::move(frame));
}

// The good file with a restart marker after every other MCU.
Bytes withRestarts(ImageMagick& imageMagick) {
  return withRestarts(imageMagick.write(sourcePicture(64, 48), kColour420), 2);
}

Bytes frameWith(std::size_t at, std::uint8_t value) {
  Bytes frame = kFrame;
  frame.at(at) = value;
  return frame;
}

const Broken kBroken[] = {
    // Not JPEG files at all.
    {"NoStartOfImage", [](ImageMagick& im) {
       const Bytes file = im.write(sourcePicture(8, 8), kColour420);
       return Bytes(file.begin() + 2, file.end());
     }},
    {"NoFrame", [](ImageMagick&) { return Bytes{0xFF, 0xD8, 0xFF, 0xD9}; }},
    // Other kinds of JPEG file.
    {"Progressive", written("-interlace Plane")},
    {"Cmyk", written("-colorspace CMYK")},
    {"ArithmeticCodedFrame", withFrame(frameWith(1, 0xC9))},
    {"LosslessFrame", withFrame(frameWith(1, 0xC3))},
    {"TwelveBitSamples", withFrame(frameWith(4, 12))},
    {"RgbPerAdobeSegment", changed([](std::vector<Part>& parts) {
       firstPart(parts, kApp0) = Part{0xEE, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0}, {}};
     })},
    {"RgbPerComponentIds", changed([](std::vector<Part>& parts) {
       std::erase_if(parts, [](const Part& part) { return part.marker == kApp0; });
       for (std::size_t i = 0; i < 3; ++i) {
         const auto id = static_cast<std::uint8_t>("RGB"[i]);
         firstPart(parts, kSof0).body.at(6 + 3 * i) = id;
         firstPart(parts, kSos).body.at(1 + 2 * i) = id;
       }
     })},
    // One scan of the three components, then the others: a second scan.
    {"ScanOfOneComponent", changed([](std::vector<Part>& parts) {
       Bytes& scan = firstPart(parts, kSos).body;
       scan = {1, scan[1], scan[2], 0, 63, 0};
     })},
    {"SecondScan", changed([](std::vector<Part>& parts) {
       const Part scan = firstPart(parts, kSos);
       parts.insert(parts.end() - 1, scan);
     })},
    {"SpectralSelection", changed([](std::vector<Part>& parts) {
       firstPart(parts, kSos).body.at(8) = 5;
     })},
    // The frame's header.
    {"NoRows", withFrame(frameWith(6, 0))},  // the count would follow the scan
    {"WiderThanTheLimit", withFrame({0xFF, kSof0, 0x00, 17, 8, 0, 48, 0x10, 0x01, 3})},
    {"LargestButNoDataForIt", withFrame({0xFF, kSof0, 0x00, 17, 8, 0x10, 0x00, 0x10, 0x00, 3})},
    {"SamplingFactorThree", changed([](std::vector<Part>& parts) {
       firstPart(parts, kSof0).body.at(7) = 0x32;
     })},
    {"SamplingFactorZero", changed([](std::vector<Part>& parts) {
       firstPart(parts, kSof0).body.at(10) = 0x01;
     })},
    {"SameComponentTwice", changed([](std::vector<Part>& parts) {
       firstPart(parts, kSof0).body.at(9) = firstPart(parts, kSof0).body.at(6);
     })},
    {"SecondFrame", changed([](std::vector<Part>& parts) {
       const Part frame = firstPart(parts, kSof0);
       parts.insert(parts.begin(), frame);
     })},
    // Lengths and tables.
    {"SegmentPastTheEnd", patched({0xFF, kDqt, 0x00, 0x43}, {0xFF, kDqt, 0xFF, 0xFF})},
    {"SegmentLengthOne", patched({0xFF, kDqt, 0x00, 0x43}, {0xFF, kDqt, 0x00, 0x01})},
    {"FrameLengthNotItsComponents", withFrame(frameWith(3, 20))},
    {"QuantTableCutShort", changed([](std::vector<Part>& parts) {
       firstPart(parts, kDqt).body.resize(40);
     })},
    // Three codes of one bit, the table's size unchanged.
    {"HuffmanTableTooManyShortCodes", changed([](std::vector<Part>& parts) {
       Bytes& table = firstPart(parts, kDht).body;
       std::size_t length = 16;
       while (table.at(length) < 3) --length;
       table.at(length) = static_cast<std::uint8_t>(table.at(length) - 3);
       table.at(1) = static_cast<std::uint8_t>(table.at(1) + 3);
     })},
    {"HuffmanTableCutShort", changed([](std::vector<Part>& parts) {
       firstPart(parts, kDht).body.resize(20);
     })},
    {"UndefinedHuffmanTable", changed([](std::vector<Part>& parts) {
       firstPart(parts, kSos).body.at(2) = 0x33;
     })},
    {"UndefinedQuantTable", changed([](std::vector<Part>& parts) {
       firstPart(parts, kSof0).body.at(8) = 3;
     })},
    {"ScanOfAnUnknownComponent", changed([](std::vector<Part>& parts) {
       firstPart(parts, kSos).body.at(1) = 9;
     })},
    // Restarts.
    {"RestartMarkerOutOfOrder",
     [](ImageMagick& im) { return replaced(withRestarts(im), {0xFF, 0xD0}, {0xFF, 0xD1}); }},
    {"RestartMarkerMissing",
     [](ImageMagick& im) { return replaced(withRestarts(im), {0xFF, 0xD0}, {}); }},
    {"RestartMarkersWithoutInterval",
     [](ImageMagick& im) {
       return rewritten(withRestarts(im), [](std::vector<Part>& parts) {
         std::erase_if(parts, [](const Part& part) { return part.marker == kDri; });
       });
     }},
    {"EndOfImageBeforeTheScan", changed([](std::vector<Part>& parts) {
       parts.insert(parts.begin(), Part{kEoi, {}, {}});
     })},
};

INSTANTIATE_TEST_SUITE_P(, BrokenOrUnsupported, ::testing::ValuesIn(kBroken), brokenName);

}  // namespace
}  // namespace velunara
