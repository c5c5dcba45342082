#pragma once
// The two windows as data: captions, client sizes and control tables in
// twips, written once here and turned into pixels by each window backend.
// Both windows have a fixed single border with a caption and a close box
// and offer no minimize or maximize; the backends apply that to every form.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velunara {

// 1/1440 of an inch; 15 twips make one pixel at the standard 96 dpi.
inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kStandardDpi = 96;

struct TwipRect {
  int left;
  int top;
  int width;
  int height;
};

struct PixelRect {
  int x;
  int y;
  int width;
  int height;
  bool operator==(const PixelRect&) const = default;
};

// The resolutions the windows are laid out at: from half the standard to
// five times it, the most Windows scales to. A desktop's setting beyond
// them (a typo, an infinite scale) would give windows a few pixels wide or
// wider than any screen.
inline constexpr int kLeastDpi = kStandardDpi / 2;
inline constexpr int kMostDpi = kStandardDpi * 5;

// `resolution` in whole dots per inch within those bounds; the standard 96
// where none is set (0 or less, or no number at all).
int usableDpi(double resolution);

// Rounds to the nearest pixel, halves away from zero: 6195 twips are 413
// pixels at 96 dpi and 620 at 144 dpi.
int twipsToPixels(int twips, int dpi);
PixelRect toPixels(const TwipRect& rect, int dpi);

enum class ControlKind {
  Picture,     // the built-in title picture, stretched to the rectangle
  PushButton,  // a button with a caption
  Browser,     // the embedded HTML browser
};

// Every control of both windows, so a backend can tell a form which one
// was clicked without comparing names.
enum class ControlId {
  TitlePicture,
  StartGame,
  Manual,
  About,
  Quit,
  ManualBrowser,
};

struct ControlLayout {
  ControlId id;
  // The designer's name ("cmdRun"), kept as data: GTK's widget name, and what
  // tests and probes find a control by.
  std::string_view name;
  ControlKind kind;
  std::string_view caption;     // "" when the control shows none
  TwipRect rect;                // from the client area's top-left corner
  std::optional<int> tabIndex;  // empty when the control takes no focus
  // What screen readers call a control that shows no caption; "" for one
  // they name by its caption or its content.
  std::string_view accessibleName = {};
};

struct FormLayout {
  std::string_view name;  // the designer's name ("frmLaun"), kept as data
  std::string_view caption;
  int clientWidth;  // twips
  int clientHeight;
  bool hasIcon;  // the game's icon, or no icon of its own
  std::span<const ControlLayout> controls;
};

// The launcher window and the manual window.
const FormLayout& launcherLayout();
const FormLayout& manualLayout();

// The layout's controls in the order Tab visits them: those with a tab
// index by it, then the rest in the layout's order.
[[nodiscard]] std::vector<const ControlLayout*> controlsInTabOrder(const FormLayout& layout);

}  // namespace velunara
