/*
 * Finds each title frame as an RCDATA resource of the executable, decodes it at most once per
 * width into frames_, and keeps one copy scaled to the last drawn size in sized_. Each draw picks
 * the frame for the target size through titleFrameFor, rescales only when that size changes, and
 * copies the 32-bit rows to the device context.
 */
#include "win32/title_picture.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "title_frames.h"
#include "win32/resource_ids.h"

namespace velunara {

namespace {

// The built-in JPEG file of the frame at `index` in kTitleFrameWidths.
std::span<const std::uint8_t> frameFile(std::size_t index) {
  HMODULE const module = ::GetModuleHandleW(nullptr);
  // Resource ids run on from VELUNARA_TITLE_FRAMES, one for each entry of kTitleFrameWidths, in
  // the same order.
  HRSRC const found = ::FindResourceW(
      module, MAKEINTRESOURCEW(VELUNARA_TITLE_FRAMES + static_cast<int>(index)), RT_RCDATA);
  HGLOBAL const loaded = found != nullptr ? ::LoadResource(module, found) : nullptr;
  const void* const bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  // An empty span means no built-in file was found.
  if (bytes == nullptr) return {};
  return {static_cast<const std::uint8_t*>(bytes), ::SizeofResource(module, found)};
}

}  // namespace

const DecodedPicture* TitlePicture::frame(int width) const {
  const auto known = std::ranges::find(kTitleFrameWidths, width);
  if (known == kTitleFrameWidths.end()) return nullptr;
  // A failed decode is cached too, as an empty optional, so it is not tried again at every paint.
  auto [place, added] = frames_.try_emplace(width);
  if (added) {
    place->second =
        decodeJpeg(frameFile(static_cast<std::size_t>(known - kTitleFrameWidths.begin())));
  }
  return place->second ? &*place->second : nullptr;
}

void TitlePicture::draw(HDC dc, const RECT& target) const {
  const int width = target.right - target.left;
  const int height = target.bottom - target.top;
  if (width <= 0 || height <= 0) return;
  if (sized_.width != width || sized_.height != height) {
    const DecodedPicture* const source = frame(titleFrameFor(width, height));
    if (source == nullptr) return;
    sized_ = scaled(*source, width, height);
  }
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // top-down, as the rows are
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  ::SetDIBitsToDevice(dc, target.left, target.top, static_cast<DWORD>(width),
                      static_cast<DWORD>(height), 0, 0, 0, static_cast<UINT>(height),
                      sized_.pixels.data(), &format, DIB_RGB_COLORS);
}

}  // namespace velunara
