#include "win32/title_picture.h"

#include "win32/resource_ids.h"

namespace velunara {

TitlePicture::TitlePicture() {
  // A DIB section, so the pixels stay exactly as stored whatever the screen.
  bitmap_.reset(static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr),
                                                  MAKEINTRESOURCEW(VELUNARA_TITLE_PICTURE),
                                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  BITMAP info{};
  if (empty() || ::GetObjectW(bitmap_.get(), sizeof info, &info) == 0) {
    bitmap_.reset(nullptr);
    return;
  }
  size_ = {info.bmWidth, info.bmHeight};
}

void TitlePicture::draw(HDC dc, const RECT& target) const {
  if (empty()) return;
  const ScopedMemoryDc source(dc);
  const ScopedSelectObject selected(source.get(), bitmap_.get());
  // HALFTONE averages the source pixels: smooth at any scale.
  ::SetStretchBltMode(dc, HALFTONE);
  ::SetBrushOrgEx(dc, 0, 0, nullptr);
  ::StretchBlt(dc, target.left, target.top, target.right - target.left, target.bottom - target.top,
               source.get(), 0, 0, size_.cx, size_.cy, SRCCOPY);
}

}  // namespace velunara
