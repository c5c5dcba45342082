#pragma once
// Identifiers of the resources in velunara.rc, shared with the code that
// loads them. Plain macros: the resource compiler reads this file too.

#define VELUNARA_ICON 1  // the game's icon: the executable's first icon
// The title picture's frames, JPEG files (RT_RCDATA): the frame at index i
// of kTitleFrameWidths (title_frames.h) is VELUNARA_TITLE_FRAMES + i.
#define VELUNARA_TITLE_FRAMES 16
