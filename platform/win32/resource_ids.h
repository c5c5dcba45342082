#pragma once
// Identifiers of the resources in velunara.rc, shared with the code that
// loads them. Plain macros: the resource compiler reads this file too.

#define VELUNARA_ICON 1           // the game's icon: the executable's first icon
#define VELUNARA_TITLE_PICTURE 2  // the title picture, a bitmap (RT_BITMAP)
