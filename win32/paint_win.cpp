// WM_PAINT of the main window: the core describes the frame, this file hands
// each operation to the GDI+ flat interface, off screen, then copies the
// bitmap to the window in one step so that nothing flickers.
#include "win32/paint_win.h"

#include <objidl.h>  // PROPID and IStream, which <gdiplus.h> needs but WIN32_LEAN_AND_MEAN leaves out
#include <gdiplus.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win32/main_window_win.h"
#include "ui/main_view.h"

namespace kw {
namespace {

namespace gp = Gdiplus;
using namespace Gdiplus::DllExports;

constexpr const wchar_t* kUiFontName = L"Segoe UI";

// Where "Segoe UI" is missing, every label uses the generic sans-serif family;
// it is looked up once and kept for the rest of the process.
gp::GpFontFamily* g_genericFamily = nullptr;
bool g_genericFamilyFetched = false;

// The UI font family: created by name (then `owned` and released by the
// caller), else the shared generic family; null when neither can be had.
gp::GpFontFamily* AcquireUiFamily(bool* owned) {
  gp::GpFontFamily* family = nullptr;
  if (GdipCreateFontFamilyFromName(kUiFontName, nullptr, &family) == gp::Ok && family) {
    *owned = true;
    return family;
  }
  *owned = false;
  if (!g_genericFamilyFetched) {
    g_genericFamilyFetched = true;
    if (GdipGetGenericFontFamilySansSerif(&g_genericFamily) != gp::Ok) g_genericFamily = nullptr;
  }
  return g_genericFamily;
}

// The UI font at sizePx pixels; null on failure.
gp::GpFont* CreateUiFont(float sizePx, FontStyle style) {
  bool owned = false;
  gp::GpFontFamily* family = AcquireUiFamily(&owned);
  gp::GpFont* font = nullptr;
  if (family) {
    if (GdipCreateFont(family, sizePx, static_cast<INT>(style), gp::UnitPixel, &font) != gp::Ok) font = nullptr;
    if (owned) GdipDeleteFontFamily(family);
  }
  return font;
}

gp::GpSolidFill* CreateBrush(Argb colour) {
  gp::GpSolidFill* brush = nullptr;
  if (GdipCreateSolidFill(colour, &brush) != gp::Ok) return nullptr;
  return brush;
}

void DeleteBrush(gp::GpSolidFill* brush) {
  if (brush) GdipDeleteBrush(brush);
}

// One string in its layout rectangle: word wrap, top line alignment, the last
// fitting line cut with an ellipsis.
void DrawLabel(gp::GpGraphics* g, const wchar_t* text, float sizePx, FontStyle style, Argb colour,
               const RectF& rect, TextAlign align) {
  gp::GpFont* font = CreateUiFont(sizePx, style);
  gp::GpSolidFill* brush = CreateBrush(colour);
  gp::GpStringFormat* format = nullptr;
  if (GdipCreateStringFormat(0, LANG_NEUTRAL, &format) != gp::Ok) format = nullptr;
  if (format) {
    GdipSetStringFormatAlign(format, static_cast<gp::StringAlignment>(align));
    GdipSetStringFormatLineAlign(format, gp::StringAlignmentNear);
    GdipSetStringFormatTrimming(format, gp::StringTrimmingEllipsisCharacter);
  }
  if (font && brush && format) {
    const gp::RectF layout(rect.x, rect.y, rect.w, rect.h);
    GdipDrawString(g, text, -1, font, &layout, format, brush);
  }
  if (format) GdipDeleteStringFormat(format);
  DeleteBrush(brush);
  if (font) GdipDeleteFont(font);
}

// Width of the bounding box GDI+ reports for the text at its natural size; 0
// when the font cannot be had (then nothing of the text is drawn either).
float MeasureLabelWidth(gp::GpGraphics* g, const std::wstring& text, float sizePx, FontStyle style) {
  gp::GpFont* font = CreateUiFont(sizePx, style);
  if (!font) return 0.0f;
  const gp::RectF layout(0, 0, 0, 0);
  gp::RectF box(0, 0, 0, 0);
  float width = 0.0f;
  if (GdipMeasureString(g, text.c_str(), -1, font, &layout, nullptr, &box, nullptr, nullptr) == gp::Ok)
    width = box.Width;
  GdipDeleteFont(font);
  return width;
}

// One lamp: a dark rim, then the glowing disc with its bright spot at the upper
// left, or the dimmed disc.
void DrawLamp(gp::GpGraphics* g, float cx, float cy, float r, Argb colour, bool lit) {
  const LampLook look = lampLook(cx, cy, r, colour, lit);
  gp::GpSolidFill* rim = CreateBrush(kLampRim);
  if (rim) GdipFillEllipse(g, rim, look.rim.x, look.rim.y, look.rim.w, look.rim.h);
  if (look.lit) {
    gp::GpPath* path = nullptr;
    if (GdipCreatePath(gp::FillModeAlternate, &path) != gp::Ok) path = nullptr;
    gp::GpPathGradient* glow = nullptr;
    if (path) {
      GdipAddPathEllipse(path, look.disc.x, look.disc.y, look.disc.w, look.disc.h);
      if (GdipCreatePathGradientFromPath(path, &glow) != gp::Ok) glow = nullptr;
    }
    if (glow) {
      const gp::PointF centre(look.centrePoint.x, look.centrePoint.y);
      GdipSetPathGradientCenterPoint(glow, &centre);
      GdipSetPathGradientCenterColor(glow, look.centreColour);
      gp::ARGB surround = look.fill;
      INT count = 1;
      GdipSetPathGradientSurroundColorsWithCount(glow, &surround, &count);
      GdipFillPath(g, glow, path);
      GdipDeleteBrush(glow);
    }
    if (path) GdipDeletePath(path);
  } else {
    gp::GpSolidFill* disc = CreateBrush(look.fill);
    if (disc) GdipFillEllipse(g, disc, look.disc.x, look.disc.y, look.disc.w, look.disc.h);
    DeleteBrush(disc);
  }
  DeleteBrush(rim);
}

// Solid brush of the frame, kept while consecutive operations share a colour.
struct FrameBrush {
  gp::GpSolidFill* brush = nullptr;
  Argb colour = 0;
  gp::GpSolidFill* get(Argb c) {
    if (brush && colour == c) return brush;
    DeleteBrush(brush);
    brush = CreateBrush(c);
    colour = c;
    return brush;
  }
  ~FrameBrush() { DeleteBrush(brush); }
};

gp::GpPen* CreatePen(Argb colour, float width) {
  gp::GpPen* pen = nullptr;
  if (GdipCreatePen1(colour, width, gp::UnitWorld, &pen) != gp::Ok) return nullptr;
  return pen;
}

void DrawRoundedRect(gp::GpGraphics* g, const DrawOp& op, FrameBrush& fill) {
  gp::GpPath* path = nullptr;
  if (GdipCreatePath(gp::FillModeAlternate, &path) != gp::Ok || !path) return;
  for (const ArcF& arc : roundedRectArcs(op.rect, op.size2))
    GdipAddPathArc(path, arc.box.x, arc.box.y, arc.box.w, arc.box.h, arc.startDeg, arc.sweepDeg);
  GdipClosePathFigure(path);
  if (gp::GpSolidFill* brush = fill.get(op.colour)) GdipFillPath(g, brush, path);
  if (gp::GpPen* pen = CreatePen(op.outline, op.size)) {
    GdipDrawPath(g, pen, path);
    GdipDeletePen(pen);
  }
  GdipDeletePath(path);
}

void DrawOperation(gp::GpGraphics* g, const DrawOp& op, FrameBrush& fill) {
  switch (op.kind) {
    case DrawKind::RoundedRect:
      DrawRoundedRect(g, op, fill);
      break;
    case DrawKind::Lamp:
      DrawLamp(g, op.points[0].x, op.points[0].y, op.size, op.colour, op.lit);
      break;
    case DrawKind::Label:
      DrawLabel(g, Widen(op.text).c_str(), op.size, op.style, op.colour, op.rect, op.align);
      break;
    case DrawKind::FillRect:
      if (gp::GpSolidFill* brush = fill.get(op.colour))
        GdipFillRectangle(g, brush, op.rect.x, op.rect.y, op.rect.w, op.rect.h);
      break;
    case DrawKind::FillTriangle: {
      const gp::PointF pts[3] = {{op.points[0].x, op.points[0].y},
                                 {op.points[1].x, op.points[1].y},
                                 {op.points[2].x, op.points[2].y}};
      if (gp::GpSolidFill* brush = fill.get(op.colour)) GdipFillPolygon(g, brush, pts, 3, gp::FillModeAlternate);
      break;
    }
    case DrawKind::Line:
      if (gp::GpPen* pen = CreatePen(op.colour, op.size)) {
        GdipDrawLine(g, pen, op.points[0].x, op.points[0].y, op.points[1].x, op.points[1].y);
        GdipDeletePen(pen);
      }
      break;
    case DrawKind::FillEllipse:  // filled in runs by FillEllipseRun
      break;
  }
}

// The consecutive ellipses from ops[first] on that share its colour (the dots
// of the curve), filled as one path: every fill costs GDI+ a region of its own,
// and 400 of them were the costliest part of a frame. Winding fill, so that
// overlapping dots stay filled where they overlap; the union of opaque circles
// of one colour is the same picture as the circles one by one. Returns the index
// after the run.
size_t FillEllipseRun(gp::GpGraphics* g, const std::vector<DrawOp>& ops, size_t first, FrameBrush& fill) {
  const Argb colour = ops[first].colour;
  size_t end = first;
  while (end < ops.size() && ops[end].kind == DrawKind::FillEllipse && ops[end].colour == colour) ++end;
  gp::GpPath* path = nullptr;
  if (GdipCreatePath(gp::FillModeWinding, &path) != gp::Ok || !path) return end;
  for (size_t i = first; i < end; ++i) {
    const RectF& box = ops[i].rect;
    GdipAddPathEllipse(path, box.x, box.y, box.w, box.h);
  }
  if (gp::GpSolidFill* brush = fill.get(colour)) GdipFillPath(g, brush, path);
  GdipDeletePath(path);
  return end;
}

// Sets every pixel of the frame bitmap to the opaque colour through its
// locked bits. GDI+ clears an image graphics pixel by pixel through its
// general blending path, under Wine about a quarter of the painting time of a
// frame without speech; the result is the same. False when the bits cannot be
// had.
bool FillBitmap(gp::GpBitmap* bitmap, int W, int H, Argb colour) {
  const gp::GpRect all(0, 0, W, H);
  gp::BitmapData data{};
  if (GdipBitmapLockBits(bitmap, &all, gp::ImageLockModeWrite, PixelFormat32bppRGB, &data) != gp::Ok) return false;
  for (UINT y = 0; y < data.Height; ++y) {
    auto* row = reinterpret_cast<UINT32*>(static_cast<BYTE*>(data.Scan0) + static_cast<INT_PTR>(y) * data.Stride);
    std::fill(row, row + data.Width, static_cast<UINT32>(colour));
  }
  GdipBitmapUnlockBits(bitmap, &data);
  return true;
}

void DrawFrame(gp::GpBitmap* bitmap, gp::GpGraphics* g, int W, int H) {
  GdipSetSmoothingMode(g, gp::SmoothingModeAntiAlias);
  GdipSetTextRenderingHint(g, gp::TextRenderingHintAntiAlias);
  const MainFrame frame = buildMainFrame(g_app, W, H, [g](std::string_view text, float sizePx, FontStyle style) {
    return MeasureLabelWidth(g, Widen(text), sizePx, style);
  });
  if (!FillBitmap(bitmap, W, H, frame.background)) GdipGraphicsClear(g, frame.background);
  FrameBrush fill;
  const std::vector<DrawOp>& ops = frame.ops;
  for (size_t i = 0; i < ops.size();) {
    if (ops[i].kind == DrawKind::FillEllipse) {
      i = FillEllipseRun(g, ops, i, fill);
    } else {
      DrawOperation(g, ops[i], fill);
      ++i;
    }
  }
}

}  // namespace

void PaintMainWindow(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT client{};
  GetClientRect(hwnd, &client);
  const int W = client.right;
  const int H = client.bottom;
  if (W <= 0 || H <= 0) {  // minimised
    EndPaint(hwnd, &ps);
    return;
  }

  // Without an alpha channel: the frame is opaque (cleared to an opaque colour,
  // everything else blended onto it), so the picture is the same, but GDI+ can
  // copy such a bitmap to the window as it stands, where an ARGB one is first
  // converted and alpha-blended pixel by pixel on every frame.
  gp::GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromScan0(W, H, 0, PixelFormat32bppRGB, nullptr, &bitmap) != gp::Ok) bitmap = nullptr;
  if (bitmap) {
    gp::GpGraphics* offscreen = nullptr;
    if (GdipGetImageGraphicsContext(bitmap, &offscreen) != gp::Ok) offscreen = nullptr;
    if (offscreen) DrawFrame(bitmap, offscreen, W, H);

    gp::GpGraphics* screen = nullptr;
    if (GdipCreateFromHDC(hdc, &screen) != gp::Ok) screen = nullptr;
    if (screen) {
      GdipDrawImageRectI(screen, bitmap, 0, 0, W, H);
      GdipDeleteGraphics(screen);
    }
    if (offscreen) GdipDeleteGraphics(offscreen);
    GdipDisposeImage(bitmap);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace kw
