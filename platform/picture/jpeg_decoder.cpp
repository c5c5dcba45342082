#include "picture/jpeg_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace velunara {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Marker codes: the byte after 0xFF.
constexpr std::uint8_t kBaseline = 0xC0;
constexpr std::uint8_t kExtendedSequential = 0xC1;
constexpr std::uint8_t kHuffmanTables = 0xC4;
constexpr std::uint8_t kFirstRestart = 0xD0;
constexpr std::uint8_t kLastRestart = 0xD7;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kQuantTables = 0xDB;
constexpr std::uint8_t kRestartInterval = 0xDD;
constexpr std::uint8_t kJfif = 0xE0;   // APP0
constexpr std::uint8_t kAdobe = 0xEE;  // APP14

constexpr std::size_t kMaxComponents = 3;

// The natural (row-major) index of each coefficient in the order the file
// stores them: the anti-diagonals of the 8 x 8 block, alternately walked up
// and down, starting at the top-left.
constexpr std::array<std::uint8_t, 64> kZigzag = [] {
  std::array<std::uint8_t, 64> order{};
  std::size_t next = 0;
  for (int diagonal = 0; diagonal < 15; ++diagonal) {
    const int low = std::max(0, diagonal - 7);
    const int high = std::min(diagonal, 7);
    for (int step = 0; step <= high - low; ++step) {
      // Even diagonals go from bottom-left to top-right.
      const int row = diagonal % 2 == 0 ? high - step : low + step;
      order.at(next++) = static_cast<std::uint8_t>(row * 8 + diagonal - row);
    }
  }
  return order;
}();

// cos(k * pi / 16), the inverse transform's weights.
constexpr float kCos1 = 0.980785280F;
constexpr float kCos2 = 0.923879533F;
constexpr float kCos3 = 0.831469612F;
constexpr float kCos4 = 0.707106781F;
constexpr float kCos5 = 0.555570233F;
constexpr float kCos6 = 0.382683432F;
constexpr float kCos7 = 0.195090322F;

std::uint16_t bigEndian16(Bytes bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] << 8U | bytes[at + 1]);
}

// A Huffman table as decoding needs it: a direct look-up for the short
// codes, which are nearly all of a picture's, and the canonical code's
// limits for the long ones.
struct HuffmanTable {
  static constexpr int kFastBits = 9;

  bool defined = false;
  // For each kFastBits-bit prefix that starts with a code of kFastBits bits
  // or fewer: the code's length << 8 | its symbol. 0 for the others.
  std::array<std::uint16_t, 1U << kFastBits> fast{};
  // Codes of each length are consecutive numbers: a code of length L is
  // valid when below end[L] (the shorter lengths having failed), and
  // stands for symbols[code + offset[L]].
  std::array<std::int32_t, 17> end{};
  std::array<std::int32_t, 17> offset{};
  std::array<std::uint8_t, 256> symbols{};

  // For an AC table, the common case in one look-up: for each prefix that
  // holds a whole code for a coefficient and the coefficient's bits, the
  // coefficient, the zeros before it and the bits it all takes (0 for the
  // other prefixes).
  struct Coefficient {
    std::int16_t value = 0;
    std::uint8_t zeros = 0;
    std::uint8_t length = 0;
  };
  std::array<Coefficient, 1U << kFastBits> fastAc{};

  // From a table segment's 16 counts and its symbols; false when the counts
  // ask for more codes of a length than there are.
  bool build(Bytes counts, Bytes values) {
    fast.fill(0);
    std::copy(values.begin(), values.end(), symbols.begin());
    std::int32_t code = 0;
    std::int32_t index = 0;
    for (int length = 1; length <= 16; ++length) {
      const int count = counts[static_cast<std::size_t>(length - 1)];
      if (code + count > (std::int32_t{1} << length)) return false;
      offset.at(static_cast<std::size_t>(length)) = index - code;
      for (int n = 0; n < count; ++n, ++code, ++index) {
        if (length > kFastBits) continue;
        const int spare = kFastBits - length;
        const auto entry =
            static_cast<std::uint16_t>(length << 8 | symbols.at(static_cast<std::size_t>(index)));
        const auto first = static_cast<std::size_t>(code) << spare;
        std::fill_n(fast.begin() + static_cast<std::ptrdiff_t>(first), std::size_t{1} << spare,
                    entry);
      }
      end.at(static_cast<std::size_t>(length)) = code;
      code <<= 1;
    }
    for (std::size_t prefix = 0; prefix < fast.size(); ++prefix) {
      const int codeLength = fast[prefix] >> 8U;
      const int symbol = fast[prefix] & 0xFF;
      const int size = symbol & 0x0F;
      const int length = codeLength + size;
      if (codeLength == 0 || size == 0 || length > kFastBits) {
        fastAc[prefix] = {};
        continue;
      }
      const auto bits =
          static_cast<int>(prefix >> static_cast<unsigned>(kFastBits - length)) & ((1 << size) - 1);
      fastAc[prefix] = {static_cast<std::int16_t>(extend(bits, size)),
                        static_cast<std::uint8_t>(symbol >> 4), static_cast<std::uint8_t>(length)};
    }
    defined = true;
    return true;
  }

  // A coefficient's `size` bits as its value: the upper half of the range
  // as is, the lower half standing for the negative values.
  static int extend(int bits, int size) {
    return bits < (1 << (size - 1)) ? bits - (1 << size) + 1 : bits;
  }
};

// The entropy-coded data, read a bit at a time. It stops at the first
// marker (or the end of the data) and gives zeros from there on; whether
// the decoding used any of those is told by overran(), since a valid scan
// never does.
class BitReader {
 public:
  BitReader(Bytes data, std::size_t position) : data_(data), position_(position) {}

  // At least `count` (up to 57) bits to hand.
  void ensure(int count) {
    if (available_ < count) refill();
  }

  // The symbol coded next with `table`, or -1 for a code the table lacks.
  // Needs 16 bits to hand.
  int decode(const HuffmanTable& table) {
    const auto peek = static_cast<std::uint32_t>(bits_ >> 48U);
    const std::uint16_t entry = table.fast[peek >> (16 - HuffmanTable::kFastBits)];
    if (entry != 0) {
      skip(entry >> 8U);
      return entry & 0xFF;
    }
    for (int length = HuffmanTable::kFastBits + 1; length <= 16; ++length) {
      const auto code = static_cast<std::int32_t>(peek >> static_cast<unsigned>(16 - length));
      const auto at = static_cast<std::size_t>(length);
      if (code < table.end[at]) {
        skip(length);
        return table
            .symbols[static_cast<std::size_t>(code) + static_cast<std::size_t>(table.offset[at])];
      }
    }
    return -1;
  }

  // The next `size` (1 to 16) bits as a coefficient's value.
  int receiveExtended(int size) {
    const auto value = static_cast<int>(bits_ >> static_cast<unsigned>(64 - size));
    skip(size);
    return HuffmanTable::extend(value, size);
  }

  // A coefficient whole from the table's fast look-up, or nothing (all
  // zeros). Needs kFastBits bits to hand.
  HuffmanTable::Coefficient decodeFastAc(const HuffmanTable& table) {
    const HuffmanTable::Coefficient coefficient =
        table.fastAc[static_cast<std::size_t>(bits_ >> (64U - HuffmanTable::kFastBits))];
    if (coefficient.length != 0) skip(coefficient.length);
    return coefficient;
  }

  void skip(int count) {
    bits_ <<= static_cast<unsigned>(count);
    available_ -= count;
  }

  // Whether the decoding took any of the zeros past the data's end.
  [[nodiscard]] bool overran() const { return available_ < padding_; }

  // Drops the bits left (a byte's padding) and returns where the data that
  // follows starts: the marker after the coded data.
  std::size_t finish() {
    bits_ = 0;
    available_ = 0;
    padding_ = 0;
    return position_;
  }

  // Past the restart marker numbered `number` (0 to 7), which must come
  // next; false without it.
  bool restart(unsigned number) {
    std::size_t at = finish();
    if (at >= data_.size() || data_[at] != 0xFF) return false;
    while (at < data_.size() && data_[at] == 0xFF) ++at;  // fill bytes
    if (at >= data_.size() || data_[at] != kFirstRestart + number) return false;
    position_ = at + 1;
    return true;
  }

 private:
  void refill() {
    while (available_ <= 56) {
      std::uint32_t byte = 0;
      if (position_ < data_.size() && data_[position_] != 0xFF) {
        byte = data_[position_++];
      } else if (position_ + 1 < data_.size() && data_[position_ + 1] == 0x00) {
        byte = 0xFF;  // a stuffed 0xFF
        position_ += 2;
      } else {
        padding_ += 8;  // a marker or the end: stay there
      }
      bits_ |= std::uint64_t{byte} << static_cast<unsigned>(56 - available_);
      available_ += 8;
    }
  }

  Bytes data_;
  std::size_t position_;
  std::uint64_t bits_ = 0;  // the next bit is the top one
  int available_ = 0;
  int padding_ = 0;  // how many of the last bits are made-up zeros
};

struct Component {
  std::uint8_t id = 0;
  std::size_t h = 1;  // blocks across and down in an MCU
  std::size_t v = 1;
  std::size_t quantTable = 0;
  std::size_t dcTable = 0;
  std::size_t acTable = 0;
  std::size_t width = 0;  // samples of the picture, without the blocks' padding
  std::size_t height = 0;
  std::size_t stride = 0;  // of the plane: whole blocks
  std::vector<std::uint8_t> plane;
  int predictor = 0;  // the last block's DC coefficient
  // The dequantisation, scaled for the inverse transform, in file order.
  std::array<float, 64> dequant{};
};

// Eight 8-point inverse transforms side by side, one in each lane:
// out[n * 8 + lane] = sum over k of in[k * 8 + lane] * cos((2n + 1) k pi / 16),
// the scaling left to the dequantisation. The even and odd halves of the
// sum give out[n] and out[7 - n] at once; the lanes being independent, the
// compiler does them together in vector registers, once this is inlined
// and sees that `in` and `out` are apart. With `kLowHalf`, in[k] for k of
// 4 and up are zeros and are not read.
template <bool kLowHalf>
[[gnu::always_inline]] inline void inverseLanes(const std::array<float, 64>& in,
                                                std::array<float, 64>& out) {
  for (std::size_t lane = 0; lane < 8; ++lane) {
    const float y0 = in[lane];
    const float y1 = in[8 + lane];
    const float y2 = in[16 + lane];
    const float y3 = in[24 + lane];
    float even04a = y0;
    float even04b = y0;
    float even26a = kCos2 * y2;
    float even26b = kCos6 * y2;
    float o0 = kCos1 * y1 + kCos3 * y3;
    float o1 = kCos3 * y1 - kCos7 * y3;
    float o2 = kCos5 * y1 - kCos1 * y3;
    float o3 = kCos7 * y1 - kCos5 * y3;
    if constexpr (!kLowHalf) {
      const float y4 = in[32 + lane];
      const float y5 = in[40 + lane];
      const float y6 = in[48 + lane];
      const float y7 = in[56 + lane];
      even04a += kCos4 * y4;
      even04b -= kCos4 * y4;
      even26a += kCos6 * y6;
      even26b -= kCos2 * y6;
      o0 += kCos5 * y5 + kCos7 * y7;
      o1 -= kCos1 * y5 + kCos5 * y7;
      o2 += kCos7 * y5 + kCos3 * y7;
      o3 += kCos3 * y5 - kCos1 * y7;
    }
    const float e0 = even04a + even26a;
    const float e3 = even04a - even26a;
    const float e1 = even04b + even26b;
    const float e2 = even04b - even26b;
    out[lane] = e0 + o0;
    out[56 + lane] = e0 - o0;
    out[8 + lane] = e1 + o1;
    out[48 + lane] = e1 - o1;
    out[16 + lane] = e2 + o2;
    out[40 + lane] = e2 - o2;
    out[24 + lane] = e3 + o3;
    out[32 + lane] = e3 - o3;
  }
}

// A sample from the transform's output: level-shifted, rounded, clamped.
std::uint8_t toSample(float value) {
  return static_cast<std::uint8_t>(std::clamp(value + 128.5F, 0.0F, 255.0F));
}

// The block's samples into `out` (rows `stride` apart). The block holds its
// coefficients transposed (horizontal frequency down, vertical across): the
// first pass transforms along the horizontal frequencies, and after a
// transpose the second along the vertical ones gives the samples in rows.
// `horizontalUsed` and `verticalUsed`: a bit for each frequency that has a
// coefficient. Most blocks have few: with only the four lowest the upper
// half of a pass is skipped, and a block with only its DC is flat.
void inverseTransform(const std::array<float, 64>& block, unsigned horizontalUsed,
                      unsigned verticalUsed, std::uint8_t* out, std::size_t stride) {
  if (horizontalUsed <= 1 && verticalUsed <= 1) {
    const std::uint8_t flat = toSample(block[0]);
    for (int row = 0; row < 8; ++row, out += stride) std::fill_n(out, 8, flat);
    return;
  }
  std::array<float, 64> rows;
  std::array<float, 64> columns;
  if (horizontalUsed < 16) {
    inverseLanes<true>(block, rows);
  } else {
    inverseLanes<false>(block, rows);
  }
  for (std::size_t x = 0; x < 8; ++x) {
    for (std::size_t v = 0; v < 8; ++v) columns[v * 8 + x] = rows[x * 8 + v];
  }
  std::array<float, 64>& samples = rows;
  if (verticalUsed < 16) {
    inverseLanes<true>(columns, samples);
  } else {
    inverseLanes<false>(columns, samples);
  }
  for (std::size_t y = 0; y < 8; ++y, out += stride) {
    for (std::size_t x = 0; x < 8; ++x) out[x] = toSample(samples[y * 8 + x]);
  }
}

// The YCbCr to RGB terms of each chroma value, full range, in 16-bit fixed
// point: R = Y + 1.402 Cr, G = Y - 0.344136 Cb - 0.714136 Cr,
// B = Y + 1.772 Cb, with Cb and Cr centred on 0. Green's two terms are
// added before rounding, so they are kept unrounded here.
struct ColourTerms {
  std::array<int, 256> redFromCr{};
  std::array<int, 256> blueFromCb{};
  std::array<int, 256> greenFromCb{};
  std::array<int, 256> greenFromCr{};
};

constexpr ColourTerms kColourTerms = [] {
  ColourTerms terms;
  constexpr int kHalf = 1 << 15;
  for (int value = 0; value < 256; ++value) {
    const int chroma = value - 128;
    const auto at = static_cast<std::size_t>(value);
    terms.redFromCr.at(at) = (91881 * chroma + kHalf) >> 16;    // 1.402
    terms.blueFromCb.at(at) = (116130 * chroma + kHalf) >> 16;  // 1.772
    terms.greenFromCb.at(at) = -22554 * chroma;                 // 0.344136
    terms.greenFromCr.at(at) = -46802 * chroma + kHalf;         // 0.714136
  }
  return terms;
}();

// Every value a luma sample and a chroma term can add up to, clamped to a
// sample: a look-up is cheaper than two comparisons in the per-pixel loop.
// No term reaches 228 either way (1.772 * 128 is the most).
constexpr int kClampReach = 228;
constexpr std::array<std::uint8_t, 256 + 2 * kClampReach> kClamped = [] {
  std::array<std::uint8_t, 256 + 2 * kClampReach> clamped{};
  for (std::size_t i = 0; i < clamped.size(); ++i) {
    clamped.at(i) =
        static_cast<std::uint8_t>(std::clamp(static_cast<int>(i) - kClampReach, 0, 255));
  }
  return clamped;
}();

std::uint8_t clampToSample(int value) {
  const int index = value + kClampReach;
  return kClamped[static_cast<std::size_t>(index)];
}

class Decoder {
 public:
  explicit Decoder(Bytes data) : data_(data) {}

  std::optional<DecodedPicture> run() {
    if (data_.size() < 2 || data_[0] != 0xFF || data_[1] != kStartOfImage) return std::nullopt;
    position_ = 2;
    while (true) {
      // A marker: 0xFF, maybe more 0xFF as fill, then its code.
      if (position_ >= data_.size() || data_[position_] != 0xFF) return std::nullopt;
      while (position_ < data_.size() && data_[position_] == 0xFF) ++position_;
      if (position_ >= data_.size()) return std::nullopt;
      const std::uint8_t marker = data_[position_++];
      if (marker == kEndOfImage) {
        if (!scanDone_) return std::nullopt;
        return picture();
      }
      // The other markers without a segment are out of place here.
      if (marker == kStartOfImage || marker == 0x00 || marker == 0x01 ||
          (marker >= kFirstRestart && marker <= kLastRestart)) {
        return std::nullopt;
      }
      if (data_.size() - position_ < 2) return std::nullopt;
      const std::size_t length = bigEndian16(data_, position_);
      if (length < 2 || length > data_.size() - position_) return std::nullopt;
      const Bytes segment = data_.subspan(position_ + 2, length - 2);
      position_ += length;
      if (!readSegment(marker, segment)) return std::nullopt;
    }
  }

 private:
  bool readSegment(std::uint8_t marker, Bytes segment) {
    switch (marker) {
      case kBaseline:
      case kExtendedSequential:
        return readFrame(segment);
      case kHuffmanTables:
        return readHuffmanTables(segment);
      case kQuantTables:
        return readQuantTables(segment);
      case kRestartInterval:
        if (segment.size() != 2) return false;
        restartInterval_ = bigEndian16(segment, 0);
        return true;
      case kStartOfScan:
        // One scan holding every component; a second is another kind of
        // file (progressive or components scanned one by one).
        if (!frameSeen_ || scanDone_) return false;
        scanDone_ = true;
        return readScan(segment) && decodeScan();
      case kJfif:
        sawJfif_ =
            sawJfif_ || (segment.size() >= 5 &&
                         std::equal(segment.begin(), segment.begin() + 5, std::begin("JFIF")));
        return true;
      case kAdobe:
        if (segment.size() >= 12 &&
            std::equal(segment.begin(), segment.begin() + 5, std::begin("Adobe"))) {
          adobeTransform_ = segment[11];
        }
        return true;
      default:
        break;
    }
    // Every other frame type (progressive, lossless, hierarchical,
    // arithmetic-coded) and arithmetic conditioning, all from 0xC2 to 0xCF;
    // a line count after the scan, hierarchical progression, and the
    // reserved codes: nothing this decoder reads.
    const bool otherFrame = marker >= 0xC2 && marker <= 0xCF;
    const bool unsupported =
        otherFrame || marker == 0xDC || marker == 0xDE || marker == 0xDF || marker < 0xC0;
    return !unsupported;  // APPn and comments are skipped
  }

  bool readFrame(Bytes segment) {
    if (frameSeen_ || segment.size() < 6) return false;
    frameSeen_ = true;
    const int precision = segment[0];
    height_ = bigEndian16(segment, 1);
    width_ = bigEndian16(segment, 3);
    componentCount_ = segment[5];
    // A height of 0 would come after the scan (DNL): not supported.
    if (precision != 8 || width_ == 0 || height_ == 0 || width_ > kLargestJpegSide ||
        height_ > kLargestJpegSide) {
      return false;
    }
    if ((componentCount_ != 1 && componentCount_ != 3) ||
        segment.size() != 6 + 3 * componentCount_) {
      return false;
    }
    for (std::size_t i = 0; i < componentCount_; ++i) {
      Component& component = components_.at(i);
      component.id = segment[6 + 3 * i];
      component.h = segment[7 + 3 * i] >> 4U;
      component.v = segment[7 + 3 * i] & 0x0FU;
      component.quantTable = segment[8 + 3 * i];
      if (component.h < 1 || component.h > 2 || component.v < 1 || component.v > 2 ||
          component.quantTable > 3) {
        return false;
      }
      for (std::size_t j = 0; j < i; ++j) {
        if (components_.at(j).id == component.id) return false;
      }
    }
    if (componentCount_ == 1) {
      // A lone component is scanned block by block whatever its sampling.
      components_[0].h = 1;
      components_[0].v = 1;
    }
    for (std::size_t i = 0; i < componentCount_; ++i) {
      hMax_ = std::max(hMax_, components_.at(i).h);
      vMax_ = std::max(vMax_, components_.at(i).v);
    }
    const auto width = static_cast<std::size_t>(width_);
    const auto height = static_cast<std::size_t>(height_);
    mcusAcross_ = (width + 8 * hMax_ - 1) / (8 * hMax_);
    mcusDown_ = (height + 8 * vMax_ - 1) / (8 * vMax_);
    for (std::size_t i = 0; i < componentCount_; ++i) {
      Component& component = components_.at(i);
      component.width = (width * component.h + hMax_ - 1) / hMax_;
      component.height = (height * component.v + vMax_ - 1) / vMax_;
      component.stride = mcusAcross_ * component.h * 8;
    }
    return true;
  }

  bool readQuantTables(Bytes segment) {
    while (!segment.empty()) {
      const unsigned precision = segment[0] >> 4U;  // 0: 8 bits, 1: 16 bits
      const unsigned number = segment[0] & 0x0FU;
      if (precision > 1 || number > 3) return false;
      const std::size_t size = 1 + 64 * (precision + 1);
      if (segment.size() < size) return false;
      std::array<std::uint16_t, 64>& table = quantTables_.at(number);
      for (std::size_t k = 0; k < 64; ++k) {
        table.at(k) = precision == 0 ? segment[1 + k] : bigEndian16(segment, 1 + 2 * k);
      }
      quantDefined_.at(number) = true;
      segment = segment.subspan(size);
    }
    return true;
  }

  bool readHuffmanTables(Bytes segment) {
    while (!segment.empty()) {
      if (segment.size() < 17) return false;
      const unsigned tableClass = segment[0] >> 4U;  // 0: DC, 1: AC
      const unsigned number = segment[0] & 0x0FU;
      if (tableClass > 1 || number > 3) return false;
      const Bytes counts = segment.subspan(1, 16);
      std::size_t total = 0;
      for (const std::uint8_t count : counts) total += count;
      if (total > 256 || segment.size() < 17 + total) return false;
      HuffmanTable& table = (tableClass == 0 ? dcTables_ : acTables_).at(number);
      if (!table.build(counts, segment.subspan(17, total))) return false;
      segment = segment.subspan(17 + total);
    }
    return true;
  }

  bool readScan(Bytes segment) {
    if (segment.empty() || segment[0] != componentCount_ ||
        segment.size() != 4 + 2 * componentCount_) {
      return false;
    }
    // Colours other than YCbCr: as the common decoders tell them apart.
    const bool rgbIds = componentCount_ == 3 && components_[0].id == 'R' &&
                        components_[1].id == 'G' && components_[2].id == 'B';
    if (componentCount_ == 3 && !sawJfif_ &&
        (adobeTransform_ == 0 || (adobeTransform_ < 0 && rgbIds))) {
      return false;
    }
    std::array<bool, kMaxComponents> inScan{};
    for (std::size_t i = 0; i < componentCount_; ++i) {
      const std::uint8_t id = segment[1 + 2 * i];
      const unsigned tables = segment[2 + 2 * i];
      std::size_t index = 0;
      while (index < componentCount_ && components_.at(index).id != id) ++index;
      if (index == componentCount_ || inScan.at(index)) return false;
      inScan.at(index) = true;
      scanOrder_.at(i) = index;
      Component& component = components_.at(index);
      component.dcTable = tables >> 4U;
      component.acTable = tables & 0x0FU;
      if (component.dcTable > 3 || component.acTable > 3 ||
          !dcTables_.at(component.dcTable).defined || !acTables_.at(component.acTable).defined ||
          !quantDefined_.at(component.quantTable)) {
        return false;
      }
    }
    // Spectral selection and successive approximation: all of each block
    // at once, as a sequential scan has them.
    const std::size_t at = 1 + 2 * componentCount_;
    return segment[at] == 0 && segment[at + 1] == 63 && segment[at + 2] == 0;
  }

  bool decodeScan() {
    std::size_t blocksPerMcu = 0;
    for (std::size_t i = 0; i < componentCount_; ++i) {
      blocksPerMcu += components_.at(i).h * components_.at(i).v;
    }
    const std::size_t mcus = mcusAcross_ * mcusDown_;
    // Every block takes two bits at least (its DC and one AC code), so a
    // short file cannot make us allocate a large picture.
    if ((data_.size() - position_) * 4 < mcus * blocksPerMcu) return false;
    for (std::size_t i = 0; i < componentCount_; ++i) {
      Component& component = components_.at(i);
      const std::size_t rows = mcusDown_ * component.v * 8;
      component.plane.resize(component.stride * rows);
      component.predictor = 0;
      // The transform's scaling folded in: 1 / (2 sqrt 2) for the first
      // row or column, 1/2 for the others.
      const std::array<std::uint16_t, 64>& quant = quantTables_.at(component.quantTable);
      for (std::size_t k = 0; k < 64; ++k) {
        const unsigned natural = kZigzag.at(k);
        const float across = natural % 8 == 0 ? 0.353553391F : 0.5F;
        const float down = natural / 8 == 0 ? 0.353553391F : 0.5F;
        component.dequant.at(k) = static_cast<float>(quant.at(k)) * across * down;
      }
    }

    BitReader reader(data_, position_);
    unsigned restarts = 0;
    std::size_t mcu = 0;
    for (std::size_t mcuY = 0; mcuY < mcusDown_; ++mcuY) {
      for (std::size_t mcuX = 0; mcuX < mcusAcross_; ++mcuX, ++mcu) {
        if (restartInterval_ != 0 && mcu != 0 && mcu % restartInterval_ == 0) {
          // The interval's last MCU took no made-up bits (checked below):
          // the marker comes next.
          if (!reader.restart(restarts % 8)) return false;
          ++restarts;
          for (std::size_t i = 0; i < componentCount_; ++i) components_.at(i).predictor = 0;
        }
        for (std::size_t i = 0; i < componentCount_; ++i) {
          Component& component = components_.at(scanOrder_.at(i));
          for (std::size_t blockY = 0; blockY < component.v; ++blockY) {
            for (std::size_t blockX = 0; blockX < component.h; ++blockX) {
              const std::size_t x = (mcuX * component.h + blockX) * 8;
              const std::size_t y = (mcuY * component.v + blockY) * 8;
              if (!decodeBlock(reader, component, &component.plane[y * component.stride + x])) {
                return false;
              }
            }
          }
        }
        // Checked at each MCU, so a file cut short stops here, not after
        // decoding the rest of the picture from nothing.
        if (reader.overran()) return false;
      }
    }
    position_ = reader.finish();
    return true;
  }

  bool decodeBlock(BitReader& reader, Component& component, std::uint8_t* out) {
    std::array<float, 64> block{};
    unsigned horizontalUsed = 0;
    unsigned verticalUsed = 0;
    // The coefficient `value` at `k` in file order, dequantised, into the
    // block (transposed, as inverseTransform takes it).
    const auto place = [&](int k, int value) {
      const auto index = static_cast<std::size_t>(k);
      const unsigned natural = kZigzag[index];
      block[natural % 8 * 8 + natural / 8] = static_cast<float>(value) * component.dequant[index];
      horizontalUsed |= 1U << (natural % 8);
      verticalUsed |= 1U << (natural / 8);
    };

    reader.ensure(32);
    // A valid file's DC differences take 11 bits at most; up to 15 still
    // fit a coefficient.
    const int dcSize = reader.decode(dcTables_[component.dcTable]);
    if (dcSize < 0 || dcSize > 15) return false;
    const int difference = dcSize == 0 ? 0 : reader.receiveExtended(dcSize);
    // Kept to 16 bits, as a coefficient is, however the differences add up.
    component.predictor = static_cast<std::int16_t>(component.predictor + difference);
    if (component.predictor != 0) place(0, component.predictor);

    const HuffmanTable& ac = acTables_[component.acTable];
    for (int k = 1; k < 64;) {
      reader.ensure(32);
      const HuffmanTable::Coefficient fast = reader.decodeFastAc(ac);
      if (fast.length != 0) {
        k += fast.zeros;
        if (k > 63) return false;
        place(k++, fast.value);
        continue;
      }
      const int symbol = reader.decode(ac);
      if (symbol < 0) return false;
      const int run = symbol >> 4;
      const int size = symbol & 0x0F;
      if (size == 0) {
        if (run == 0) break;          // the rest are zeros
        if (run != 15) return false;  // no such symbol
        k += 16;                      // sixteen zeros, then more
        if (k > 63) return false;
        continue;
      }
      k += run;
      if (k > 63) return false;
      place(k++, reader.receiveExtended(size));
    }
    inverseTransform(block, horizontalUsed, verticalUsed, out, component.stride);
    return true;
  }

  // Component `component`'s samples for the picture's row `y`, at the
  // picture's width: the plane's own row, or one made in `scratch` (room
  // for twice the plane's width) by the triangle filter. Each output sample
  // is 3/4 of the nearer input and 1/4 of the next one out, the edge rows
  // and columns repeated; the two outputs of an input are rounded with
  // different biases, so the rounding does not lean one way. `sums`: room
  // for the plane's width and two more.
  const std::uint8_t* fullRow(const Component& component, std::size_t y,
                              std::vector<std::uint8_t>& scratch, std::vector<int>& sums) const {
    const bool wide = component.h < hMax_;
    const bool tall = component.v < vMax_;
    const std::size_t width = component.width;
    const std::size_t nearRow = tall ? y / 2 : y;
    const std::uint8_t* nearer = &component.plane[nearRow * component.stride];
    if (!tall && !wide) return nearer;
    // The column sums, weighted 3 to 1 when the rows are doubled, with the
    // edges repeated one place out on either side.
    if (tall) {
      const std::size_t farRow = y % 2 == 0 ? std::max(nearRow, std::size_t{1}) - 1
                                            : std::min(nearRow + 1, component.height - 1);
      const std::uint8_t* farther = &component.plane[farRow * component.stride];
      for (std::size_t x = 0; x < width; ++x) sums[x + 1] = 3 * nearer[x] + farther[x];
    } else {
      std::copy_n(nearer, width, sums.begin() + 1);
    }
    sums[0] = sums[1];
    sums[width + 1] = sums[width];
    std::uint8_t* out = scratch.data();
    if (!wide) {
      const int bias = y % 2 == 0 ? 1 : 2;
      for (std::size_t x = 0; x < width; ++x) {
        out[x] = static_cast<std::uint8_t>((sums[x + 1] + bias) >> 2);
      }
      return out;
    }
    // Summed rows weigh 4 samples each: 16 in all, else 4.
    const int shift = tall ? 4 : 2;
    const int leftBias = tall ? 8 : 1;
    const int rightBias = tall ? 7 : 2;
    for (std::size_t x = 0; x < width; ++x) {
      const int here = 3 * sums[x + 1];
      out[2 * x] = static_cast<std::uint8_t>((here + sums[x] + leftBias) >> shift);
      out[2 * x + 1] = static_cast<std::uint8_t>((here + sums[x + 2] + rightBias) >> shift);
    }
    return out;
  }

  DecodedPicture picture() const {
    DecodedPicture result;
    result.width = width_;
    result.height = height_;
    const auto width = static_cast<std::size_t>(width_);
    const auto height = static_cast<std::size_t>(height_);
    result.pixels.resize(width * height * 4);
    std::uint8_t* out = result.pixels.data();
    if (componentCount_ == 1) {
      const Component& grey = components_[0];
      for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* row = &grey.plane[y * grey.stride];
        for (std::size_t x = 0; x < width; ++x, out += 4) {
          out[0] = out[1] = out[2] = row[x];
          out[3] = 0xFF;
        }
      }
      return result;
    }
    // One row of each component at a time, upsampled as needed: an output
    // of twice a plane's width, and its rows' weighted sums.
    std::array<std::vector<std::uint8_t>, kMaxComponents> scratch;
    std::array<std::vector<int>, kMaxComponents> sums;
    for (std::size_t i = 0; i < kMaxComponents; ++i) {
      scratch.at(i).resize(2 * components_.at(i).stride);
      sums.at(i).resize(components_.at(i).stride + 2);
    }
    for (std::size_t y = 0; y < height; ++y) {
      const std::uint8_t* luma = fullRow(components_[0], y, scratch[0], sums[0]);
      const std::uint8_t* blue = fullRow(components_[1], y, scratch[1], sums[1]);
      const std::uint8_t* red = fullRow(components_[2], y, scratch[2], sums[2]);
      for (std::size_t x = 0; x < width; ++x, out += 4) {
        const int l = luma[x];
        const std::uint8_t cb = blue[x];
        const std::uint8_t cr = red[x];
        out[0] = clampToSample(l + kColourTerms.blueFromCb[cb]);
        out[1] = clampToSample(
            l + ((kColourTerms.greenFromCb[cb] + kColourTerms.greenFromCr[cr]) >> 16));
        out[2] = clampToSample(l + kColourTerms.redFromCr[cr]);
        out[3] = 0xFF;
      }
    }
    return result;
  }

  Bytes data_;
  std::size_t position_ = 0;

  std::array<std::array<std::uint16_t, 64>, 4> quantTables_{};
  std::array<bool, 4> quantDefined_{};
  std::array<HuffmanTable, 4> dcTables_;
  std::array<HuffmanTable, 4> acTables_;
  std::size_t restartInterval_ = 0;  // MCUs; 0 for none
  bool sawJfif_ = false;
  int adobeTransform_ = -1;  // -1 without Adobe's segment

  bool frameSeen_ = false;
  bool scanDone_ = false;
  int width_ = 0;
  int height_ = 0;
  std::size_t componentCount_ = 0;
  std::array<Component, kMaxComponents> components_;
  std::array<std::size_t, kMaxComponents> scanOrder_{};
  std::size_t hMax_ = 1;
  std::size_t vMax_ = 1;
  std::size_t mcusAcross_ = 0;
  std::size_t mcusDown_ = 0;
};

}  // namespace

std::optional<DecodedPicture> decodeJpeg(std::span<const std::uint8_t> bytes) {
  return Decoder(bytes).run();
}

}  // namespace velunara
