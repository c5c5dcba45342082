#pragma once
// The title picture built into the executable as a bitmap, which the picture
// control stretches. A bitmap rather than a JPEG: loading it needs no image
// codec, so start-up loads neither WIC nor COM.

#include <windows.h>

#include "win32/scoped_win.h"

namespace velunara {

class TitlePicture {
 public:
  // Loads the bitmap resource; on failure the picture stays empty and draws
  // nothing.
  TitlePicture();

  // Stretches the picture to `target`, each axis on its own.
  void draw(HDC dc, const RECT& target) const;

  [[nodiscard]] bool empty() const { return bitmap_.get() == nullptr; }
  [[nodiscard]] SIZE size() const { return size_; }

 private:
  ScopedGdiObject<HBITMAP> bitmap_;
  SIZE size_{};
};

}  // namespace velunara
