// How a single-line label is set in its box: every label of the main window
// is one line, drawn at its size when it fits the box's width, else at the
// largest smaller size that fits, down to a floor; only below the floor is it
// cut, with "…". The painter measures with the font it then draws with, so
// what is decided here is what shows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kw {

// Font style, with the values of the graphics library.
enum class FontStyle : int32_t { Regular = 0, Bold = 1 };

// Width in pixels of the layout box of `text` (UTF-8) set in one line in the
// UI font at sizePx and style, as the graphics library measures it: the room
// the library needs to draw the line whole (it holds some space at both ends
// beyond the glyphs).
using TextWidthFn = std::function<float(std::string_view text, float sizePx, FontStyle style)>;

// A label may shrink to this share of its size before it is cut: low enough
// that the longest status text, the calibration's progress with two digits,
// stays whole wherever the width sets the text unit (in the metrics of the UI
// font it needs 0.68 of its size there).
constexpr float kSmallestFitScale = 0.65f;

struct FittedLabel {
  std::string text;  // the whole text, or its longest head that fits, ended by "…"
  float size = 0;    // font size in pixels
};

// The label `text` of font size `size` for a box `width` pixels wide: it fits
// when its layout box does. Without a measuring function the text is taken as
// it is.
FittedLabel fitLabel(std::string text, float size, FontStyle style, float width, const TextWidthFn& measure);

}  // namespace kw
