/*
 * Caches the GDI+ objects and text widths that labels need, making each on first use. A
 * measurement is looked up by text, size and style; on a miss it takes the font, which in turn
 * needs the family, lays the text out under two string formats and stores the result. Fonts and
 * widths are dropped together, while the family and the formats last until destruction.
 */
#include "win32/label_font_win.h"

#include <cstring>

#include "base/utf.h"

namespace kw {

namespace gp = Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

constexpr const wchar_t* kUiFontName = L"Segoe UI";

// Sizes come from float arithmetic on the text unit; the bits tell them apart.
uint64_t FontKey(float sizePx, FontStyle style) {
  // The size bits sit above a low byte that holds the style: 12.0f is 0x41400000, so with style
  // value 1 the key is 0x4140000001.
  uint32_t bits = 0;
  std::memcpy(&bits, &sizePx, sizeof bits);
  return (static_cast<uint64_t>(bits) << 8) | static_cast<uint64_t>(style);
}

// The fitting of a label tries up to a dozen sizes; what a size no longer
// uses is dropped when this many pile up.
constexpr size_t kMaxFonts = 96;
constexpr size_t kMaxWidths = 1024;

}  // namespace

void PrepareFrameGraphics(gp::GpGraphics* g) {
  GdipSetSmoothingMode(g, gp::SmoothingModeAntiAlias);
  GdipSetTextRenderingHint(g, gp::TextRenderingHintAntiAlias);
}

LabelFonts::~LabelFonts() {
  clear();
  for (gp::GpStringFormat*& format : formats_) {
    if (format) GdipDeleteStringFormat(format);
    format = nullptr;
  }
  if (typographic_) GdipDeleteStringFormat(typographic_);
  // The generic sans-serif fallback is not owned, so it is left alone here.
  if (family_ && familyOwned_) GdipDeleteFontFamily(family_);
}

gp::GpFontFamily* LabelFonts::family() {
  if (!familyFetched_) {
    // Set before the lookup, so that a failure is remembered too and the family is searched for
    // once.
    familyFetched_ = true;
    if (GdipCreateFontFamilyFromName(kUiFontName, nullptr, &family_) == gp::Ok && family_) {
      familyOwned_ = true;
    } else if (GdipGetGenericFontFamilySansSerif(&family_) != gp::Ok) {
      family_ = nullptr;
    }
  }
  return family_;
}

gp::GpFont* LabelFonts::font(float sizePx, FontStyle style) {
  const uint64_t key = FontKey(sizePx, style);
  if (const auto found = fonts_.find(key); found != fonts_.end()) return found->second;
  // A miss on a full cache deletes every font, so a pointer returned earlier must not be kept
  // across another font() or measure() call.
  if (fonts_.size() >= kMaxFonts) clear();
  gp::GpFont* created = nullptr;
  gp::GpFontFamily* uiFamily = family();
  if (!uiFamily ||
      GdipCreateFont(uiFamily, sizePx, static_cast<INT>(style), gp::UnitPixel, &created) != gp::Ok) {
    created = nullptr;
  }
  // Null is stored as well, so a size that failed is not tried again until clear().
  fonts_.emplace(key, created);
  return created;
}

gp::GpStringFormat* LabelFonts::format(TextAlign align) {
  gp::GpStringFormat*& format = formats_[align == TextAlign::Far ? 1 : 0];
  if (!format) {
    if (GdipCreateStringFormat(gp::StringFormatFlagsNoWrap, LANG_NEUTRAL, &format) != gp::Ok) return format = nullptr;
    GdipSetStringFormatAlign(format, static_cast<gp::StringAlignment>(align));
    GdipSetStringFormatLineAlign(format, gp::StringAlignmentNear);
    GdipSetStringFormatTrimming(format, gp::StringTrimmingNone);
  }
  return format;
}

LabelFonts::Extent LabelFonts::measure(gp::GpGraphics* g, std::string_view text, float sizePx, FontStyle style) {
  std::string key(text);
  const uint64_t fontKey = FontKey(sizePx, style);
  // The suffix is always eight bytes, so different pairs of text and font cannot give the same
  // key.
  key.append(reinterpret_cast<const char*>(&fontKey), sizeof fontKey);
  if (const auto found = widths_.find(key); found != widths_.end()) return found->second;
  if (widths_.size() >= kMaxWidths) widths_.clear();
  if (!typographic_) {
    gp::GpStringFormat* generic = nullptr;
    if (GdipStringFormatGetGenericTypographic(&generic) == gp::Ok && generic) {
      // The generic format is shared within GDI+, so the no-wrap flag goes on a private copy.
      if (GdipCloneStringFormat(generic, &typographic_) != gp::Ok) typographic_ = nullptr;
      INT flags = 0;
      if (typographic_ && GdipGetStringFormatFlags(typographic_, &flags) == gp::Ok)
        GdipSetStringFormatFlags(typographic_, flags | gp::StringFormatFlagsNoWrap);
    }
  }
  Extent extent;
  gp::GpFont* uiFont = font(sizePx, style);
  gp::GpStringFormat* oneLine = format(TextAlign::Near);
  if (uiFont) {
    const std::u16string wide = utf8ToUtf16(text);
    const auto* chars = reinterpret_cast<const WCHAR*>(wide.c_str());
    const gp::RectF layout(0, 0, 0, 0);
    gp::RectF box(0, 0, 0, 0), tight(0, 0, 0, 0);
    if (GdipMeasureString(g, chars, -1, uiFont, &layout, oneLine, &box, nullptr, nullptr) == gp::Ok) {
      extent.box = box.Width;
      extent.glyphs = box.Width;
      if (typographic_ &&
          GdipMeasureString(g, chars, -1, uiFont, &layout, typographic_, &tight, nullptr, nullptr) == gp::Ok &&
          tight.Width <= box.Width) {
        // With a box of 50 and a tight width of 44, the padding is 3 at each end and the glyphs
        // reach 47.
        extent.glyphs = (box.Width + tight.Width) / 2;
      }
    }
  }
  widths_.emplace(std::move(key), extent);
  return extent;
}

void LabelFonts::clear() {
  for (auto& entry : fonts_)
    if (entry.second) GdipDeleteFont(entry.second);
  fonts_.clear();
  widths_.clear();
}

}  // namespace kw
