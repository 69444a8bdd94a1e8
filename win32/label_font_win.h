// The main window's labels in GDI+: the UI font at each size, the one-line
// string formats and the measuring that the core fits each label with. The
// painter draws with exactly these fonts and formats, so that what was
// measured is what shows. Kept for the life of a client size.
#pragma once

#include <windows.h>
#include <objidl.h>  // PROPID and IStream, which <gdiplus.h> needs but WIN32_LEAN_AND_MEAN leaves out
#include <gdiplus.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ui/main_view.h"

namespace kw {

// Antialiased shapes and text, as every frame is drawn; measuring depends on
// the text rendering hint, so measuring graphics get the same.
void PrepareFrameGraphics(Gdiplus::GpGraphics* g);

class LabelFonts {
 public:
  LabelFonts() = default;
  LabelFonts(const LabelFonts&) = delete;
  LabelFonts& operator=(const LabelFonts&) = delete;
  ~LabelFonts();

  // The UI font at sizePx pixels: "Segoe UI", else the generic sans-serif
  // family; null when neither can be had (then no label is drawn).
  Gdiplus::GpFont* font(float sizePx, FontStyle style);
  // One line, top line alignment, no wrapping and no trimming of its own: the
  // core has made the text fit, and the painter clips to the box.
  Gdiplus::GpStringFormat* format(TextAlign align);
  // The text as GDI+ lays it out in one line: the width of its layout box
  // (what the core fits), and how far into the box its glyphs reach (GDI+
  // pads the box by the same room at both ends, which its typographic format
  // leaves out). Zero when the font cannot be had (then nothing of the text
  // is drawn either). Remembered per text, size and style.
  struct Extent {
    float box = 0;
    float glyphs = 0;
  };
  Extent measure(Gdiplus::GpGraphics* g, std::string_view text, float sizePx, FontStyle style);
  // Releases every font and forgets the widths (a new size).
  void clear();

 private:
  Gdiplus::GpFontFamily* family();

  Gdiplus::GpFontFamily* family_ = nullptr;
  bool familyFetched_ = false;
  bool familyOwned_ = false;
  std::unordered_map<uint64_t, Gdiplus::GpFont*> fonts_;
  Gdiplus::GpStringFormat* formats_[2] = {nullptr, nullptr};
  Gdiplus::GpStringFormat* typographic_ = nullptr;
  std::unordered_map<std::string, Extent> widths_;
};

}  // namespace kw
