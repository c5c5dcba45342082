/*
 * Holds both windows' layouts as constant tables in twips and turns twips into pixels at a bounded
 * resolution. A backend takes a form's table from launcherLayout or manualLayout, bounds the
 * screen's resolution with usableDpi, converts each rectangle with toPixels and orders the focus
 * with controlsInTabOrder.
 */
#include "form_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "on_screen_texts.h"

namespace velunara {

namespace {

// clang-format off
// Places and sizes in twips from the client area's top-left corner.
constexpr std::array kLauncherControls{
    //            id                       name         kind                      caption                    left  top   width height  tab  accessible name
    ControlLayout{ControlId::TitlePicture, "Image1",    ControlKind::Picture,    "",                        {120,  120,  5880, 4440}, {}, texts::kGameName},
    ControlLayout{ControlId::StartGame,    "cmdRun",    ControlKind::PushButton, texts::kStartGameCaption, {120,  4800, 1815, 495},  0},
    ControlLayout{ControlId::Manual,       "cmdManual", ControlKind::PushButton, texts::kManualCaption,    {2160, 4800, 1815, 495},  1},
    ControlLayout{ControlId::About,        "cmdAbout",  ControlKind::PushButton, texts::kAboutCaption,     {4200, 4800, 1815, 495},  2},
    ControlLayout{ControlId::Quit,         "cmdQuit",   ControlKind::PushButton, texts::kQuitCaption,      {120,  5520, 5895, 495},  3},
};

constexpr std::array kManualControls{
    ControlLayout{ControlId::ManualBrowser, "webManual", ControlKind::Browser,   "",           {120,  120, 11175, 7815}, 0},
};

//                                name         caption                 width  height  icon
constexpr FormLayout kLauncherForm{"frmLaun",   texts::kGameName,       6195,  6105,   true,  kLauncherControls};
constexpr FormLayout kManualForm  {"frmManual", texts::kManualCaption,  11430, 8100,   false, kManualControls};
// clang-format on

}  // namespace

int usableDpi(double resolution) {
  // NaN fails every comparison, so the negated test sends it, zero and negatives alike to 96; then
  // 1000 clamps to 480, and 120.4 rounds to 120.
  if (!(resolution > 0)) return kStandardDpi;  // NaN included
  return static_cast<int>(std::lround(std::clamp<double>(resolution, kLeastDpi, kMostDpi)));
}

int twipsToPixels(int twips, int dpi) {
  // Widened first so a large twip count times up to 480 dpi cannot overflow int.
  const long long scaled = static_cast<long long>(twips) * dpi;
  // Rounds the magnitude, so halves go away from zero on either sign: 6195 × 144 = 892080, plus
  // 720, over 1440 gives 620.
  const long long rounded = (std::llabs(scaled) + kTwipsPerInch / 2) / kTwipsPerInch;
  return static_cast<int>(scaled < 0 ? -rounded : rounded);
}

PixelRect toPixels(const TwipRect& rect, int dpi) {
  return {twipsToPixels(rect.left, dpi), twipsToPixels(rect.top, dpi),
          twipsToPixels(rect.width, dpi), twipsToPixels(rect.height, dpi)};
}

const FormLayout& launcherLayout() { return kLauncherForm; }
const FormLayout& manualLayout() { return kManualForm; }

std::vector<const ControlLayout*> controlsInTabOrder(const FormLayout& layout) {
  std::vector<const ControlLayout*> order;
  order.reserve(layout.controls.size());
  for (const ControlLayout& control : layout.controls) order.push_back(&control);
  // A stable sort with untabbed controls keyed to INT_MAX keeps them last in layout order: for the
  // launcher, cmdRun, cmdManual, cmdAbout, cmdQuit, then Image1.
  std::ranges::stable_sort(order, {}, [](const ControlLayout* control) {
    return control->tabIndex.value_or(std::numeric_limits<int>::max());
  });
  return order;
}

}  // namespace velunara
