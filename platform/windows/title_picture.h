#pragma once
// The title picture built into the executable, decoded once with WIC into a
// bitmap that the picture control stretches.

#include <windows.h>

#include "windows/scoped_win.h"

namespace velunara {

class TitlePicture {
 public:
  // Decodes the JPEG resource; on failure the picture stays empty and
  // draws nothing. COM must be initialised.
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
