#include "utf.h"

#include <optional>

namespace velunara {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// Decodes one well-formed UTF-8 sequence at `pos` and moves past it. On a
// malformed sequence gives nothing and moves past its first byte only.
std::optional<char32_t> decodeUtf8(std::string_view bytes, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(bytes[pos++]);
  if (lead < 0x80U) return lead;

  std::size_t length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0U) == 0xC0U) {
    length = 2, code = lead & 0x1FU, minimum = 0x80;
  } else if ((lead & 0xF0U) == 0xE0U) {
    length = 3, code = lead & 0x0FU, minimum = 0x800;
  } else if ((lead & 0xF8U) == 0xF0U) {
    length = 4, code = lead & 0x07U, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() - (pos - 1) < length) return std::nullopt;
  for (std::size_t i = 0; i + 1 < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[pos + i]);
    if (!isContinuation(next)) return std::nullopt;
    code = (code << 6U) | (next & 0x3FU);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  pos += length - 1;
  return code;
}

void appendUtf8(std::string& out, char32_t code) {
  auto put = [&out](char32_t byte) { out += static_cast<char>(byte); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0U | (code >> 6U));
    put(0x80U | (code & 0x3FU));
  } else if (code < 0x10000) {
    put(0xE0U | (code >> 12U));
    put(0x80U | ((code >> 6U) & 0x3FU));
    put(0x80U | (code & 0x3FU));
  } else {
    put(0xF0U | (code >> 18U));
    put(0x80U | ((code >> 12U) & 0x3FU));
    put(0x80U | ((code >> 6U) & 0x3FU));
    put(0x80U | (code & 0x3FU));
  }
}

void appendUtf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
  } else {
    code -= 0x10000;
    out += static_cast<char16_t>(0xD800U + (code >> 10U));
    out += static_cast<char16_t>(0xDC00U + (code & 0x3FFU));
  }
}

// Decodes UTF-8 one code point at a time, a replacement character for each
// invalid sequence, and hands each to `append`.
template <typename Out, typename Append>
Out convertUtf8(std::string_view text, Append append) {
  Out out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    append(out, decodeUtf8(text, pos).value_or(kReplacement));
  }
  return out;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    if (!decodeUtf8(bytes, pos)) return false;
  }
  return true;
}

std::string toValidUtf8(std::string_view bytes) {
  return convertUtf8<std::string>(bytes, appendUtf8);
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10U) + (text[++i] - 0xDC00U);
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = kReplacement;
    }
    appendUtf8(out, code);
  }
  return out;
}

std::u16string utf8ToUtf16(std::string_view text) {
  return convertUtf8<std::u16string>(text, appendUtf16);
}

std::u32string utf8ToUtf32(std::string_view text) {
  return convertUtf8<std::u32string>(text, [](std::u32string& out, char32_t code) { out += code; });
}

std::string utf32ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t code : text) {
    const bool character = code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    appendUtf8(out, character ? code : kReplacement);
  }
  return out;
}

}  // namespace velunara
