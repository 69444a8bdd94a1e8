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

// A line of text set in the UI font, in pixels, as the graphics library
// measures it. The library's layout box of a line holds some room at both
// ends beyond the glyphs; a label is drawn with its box's near edge at its
// rectangle's edge, and fits when its glyphs do.
struct TextExtent {
  float box = 0;     // the layout box
  float glyphs = 0;  // from the box's near edge to the glyphs' far end
};
using TextMeasureFn = std::function<TextExtent(std::string_view text, float sizePx, FontStyle style)>;

// A label may shrink to this share of its size before it is cut: low enough
// that the longest status text, the calibration's progress with two digits,
// stays whole wherever the width sets the text unit (in the metrics of the UI
// font it needs 0.69 of its size there).
constexpr float kSmallestFitScale = 0.65f;

struct FittedLabel {
  std::string text;  // the whole text, or its longest head that fits, ended by "…"
  float size = 0;    // font size in pixels
};

// The label `text` of font size `size` for a box `width` pixels wide: it fits
// when its glyphs reach no further than that. Without a measuring function the
// text is taken as it is.
FittedLabel fitLabel(std::string text, float size, FontStyle style, float width, const TextMeasureFn& measure);

}  // namespace kw
