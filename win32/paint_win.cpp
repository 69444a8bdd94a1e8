// The main window's picture: the core describes each frame as a list of
// drawing operations, this file hands them to the GDI+ flat interface in an
// off-screen bitmap that lives as long as the client size, and copies that
// bitmap to the window.
//
// Painting was most of the program's CPU (about 9 of its 13 % of a core under
// Wine in silence, against a bare window with the same timer and wave input).
// So a repaint request does only what the change needs, as the core plans it
// (ui/paint_plan, ui/frame_update): only the rectangles of operations that
// changed are drawn again, each clipped to it, from the backdrop (a second
// bitmap of the parts that stay while the readings change) or from the
// background, and a label that comes back over the same operations under it
// is copied in from where it was drawn before. This file measures the texts
// the plan needs and carries the plan out.
// Every shortcut gives the pixels that drawing the whole frame would give.
// In silence most frames equal the last one and cost nothing but the
// comparison. WM_PAINT copies the invalid part from the bitmap.
#include "win32/paint_win.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "ui/frame_update.h"
#include "ui/main_view.h"
#include "ui/paint_plan.h"
#include "win32/label_font_win.h"
#include "win32/main_window_win.h"

namespace kw {
namespace {

namespace gp = Gdiplus;
using namespace Gdiplus::DllExports;

// ---- resources kept for the life of a size

// GDI+ objects made once per key and released together.
template <class Key, class Handle>
class HandleCache {
 public:
  // The handle for key, made by make(&handle) (a GDI+ status) the first
  // time; null when that failed.
  template <class Make>
  Handle* get(const Key& key, Make make) {
    if (const auto found = handles_.find(key); found != handles_.end()) return found->second;
    Handle* handle = nullptr;
    if (make(&handle) != gp::Ok) handle = nullptr;
    handles_.emplace(key, handle);
    return handle;
  }
  template <class Release>
  void clear(Release release) {
    for (auto& entry : handles_)
      if (entry.second) release(entry.second);
    handles_.clear();
  }

 private:
  std::map<Key, Handle*> handles_;
};

struct Brushes {
  HandleCache<Argb, gp::GpSolidFill> kept;
  gp::GpSolidFill* get(Argb colour) {
    return kept.get(colour, [colour](gp::GpSolidFill** brush) { return GdipCreateSolidFill(colour, brush); });
  }
  void clear() {
    kept.clear([](gp::GpSolidFill* brush) { GdipDeleteBrush(brush); });
  }
};

struct Pens {
  HandleCache<std::pair<Argb, float>, gp::GpPen> kept;
  gp::GpPen* get(Argb colour, float width) {
    return kept.get(std::make_pair(colour, width),
                    [=](gp::GpPen** pen) { return GdipCreatePen1(colour, width, gp::UnitWorld, pen); });
  }
  void clear() {
    kept.clear([](gp::GpPen* pen) { GdipDeletePen(pen); });
  }
};

// A top-down DIB section that GDI+ draws into and BitBlt copies from.
struct Surface {
  int W = 0, H = 0;
  HDC dc = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  UINT32* pixels = nullptr;  // W x H, rows top down, no padding
  gp::GpBitmap* bitmap = nullptr;
  gp::GpGraphics* g = nullptr;

  void release() {
    if (g) GdipDeleteGraphics(g);
    if (bitmap) GdipDisposeImage(bitmap);
    if (dc) {
      SelectObject(dc, oldBitmap);
      DeleteDC(dc);
    }
    if (dib) DeleteObject(dib);
    g = nullptr;
    bitmap = nullptr;
    dc = nullptr;
    dib = nullptr;
    pixels = nullptr;
    W = H = 0;
  }

  // A new picture of W x H; false when it cannot be had.
  bool create(int width, int height) {
    release();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top down, as GDI+ expects its rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    if (!dib || !bits || !dc) {
      release();
      return false;
    }
    oldBitmap = SelectObject(dc, dib);
    pixels = static_cast<UINT32*>(bits);
    // Without an alpha channel: the frame is opaque (cleared to an opaque
    // colour, everything else blended onto it), the same picture, and copied
    // to the window as it stands.
    if (GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppRGB, static_cast<BYTE*>(bits),
                                  &bitmap) != gp::Ok ||
        GdipGetImageGraphicsContext(bitmap, &g) != gp::Ok) {
      release();
      return false;
    }
    PrepareFrameGraphics(g);
    W = width;
    H = height;
    return true;
  }

  UINT32* row(LONG y) const { return pixels + static_cast<ptrdiff_t>(y) * W; }
};

// The off-screen picture with the frame it holds, the backdrop layer (the
// frame's backdrop operations alone) and the resources of the size.
struct Canvas {
  int W = 0, H = 0;
  Surface picture;
  Surface backdrop;
  LabelFonts fonts;
  Brushes brushes;
  Pens pens;
  LabelCache kept;
  PaintedFrame held;
  bool holdsFrame = false;

  void release() {
    fonts.clear();
    brushes.clear();
    pens.clear();
    kept.clear();
    picture.release();
    backdrop.release();
    W = H = 0;
    holdsFrame = false;
  }

  bool create(int width, int height) {
    release();
    if (!picture.create(width, height) || !backdrop.create(width, height)) {
      release();
      return false;
    }
    W = width;
    H = height;
    return true;
  }
};

// Created on first use and never destroyed: GDI+ is shut down before static
// destructors would run, and the process ends right after.
Canvas& TheCanvas() {
  static Canvas* canvas = new Canvas;
  return *canvas;
}

// ---- drawing the operations

// One lamp: a dark rim, then the glowing disc with its bright spot at the upper
// left, or the dimmed disc.
void DrawLamp(Canvas& c, gp::GpGraphics* g, const DrawOp& op) {
  const LampLook look = lampLook(op.points[0].x, op.points[0].y, op.size, op.colour, op.lit);
  if (gp::GpSolidFill* rim = c.brushes.get(kLampRim))
    GdipFillEllipse(g, rim, look.rim.x, look.rim.y, look.rim.w, look.rim.h);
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
  } else if (gp::GpSolidFill* disc = c.brushes.get(look.fill)) {
    GdipFillEllipse(g, disc, look.disc.x, look.disc.y, look.disc.w, look.disc.h);
  }
}

void DrawRoundedRect(Canvas& c, gp::GpGraphics* g, const DrawOp& op) {
  gp::GpPath* path = nullptr;
  if (GdipCreatePath(gp::FillModeAlternate, &path) != gp::Ok || !path) return;
  for (const ArcF& arc : roundedRectArcs(op.rect, op.size2))
    GdipAddPathArc(path, arc.box.x, arc.box.y, arc.box.w, arc.box.h, arc.startDeg, arc.sweepDeg);
  GdipClosePathFigure(path);
  if (gp::GpSolidFill* brush = c.brushes.get(op.colour)) GdipFillPath(g, brush, path);
  if (gp::GpPen* pen = c.pens.get(op.outline, op.size)) GdipDrawPath(g, pen, path);
  GdipDeletePath(path);
}

// One label in one line, clipped to its box on top of the clip in force
// (Wine's GDI+ would draw past the box).
void DrawLabel(Canvas& c, gp::GpGraphics* g, const DrawOp& op, const PixelRect& clip) {
  if (op.text.empty()) return;
  gp::GpFont* font = c.fonts.font(op.size, op.style);
  gp::GpSolidFill* brush = c.brushes.get(op.colour);
  gp::GpStringFormat* format = c.fonts.format(op.align);
  if (!font || !brush || !format) return;
  const std::wstring text = Widen(op.text);
  const gp::RectF layout(op.rect.x, op.rect.y, op.rect.w, op.rect.h);
  GdipSetClipRect(g, op.rect.x, op.rect.y, op.rect.w, op.rect.h, gp::CombineModeIntersect);
  GdipDrawString(g, text.c_str(), -1, font, &layout, format, brush);
  GdipSetClipRectI(g, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, gp::CombineModeReplace);
}

void DrawOperation(Canvas& c, gp::GpGraphics* g, const DrawOp& op, const PixelRect& clip) {
  switch (op.kind) {
    case DrawKind::RoundedRect:
      DrawRoundedRect(c, g, op);
      break;
    case DrawKind::Lamp:
      DrawLamp(c, g, op);
      break;
    case DrawKind::Label:
      DrawLabel(c, g, op, clip);
      break;
    case DrawKind::FillRect:
      if (gp::GpSolidFill* brush = c.brushes.get(op.colour))
        GdipFillRectangle(g, brush, op.rect.x, op.rect.y, op.rect.w, op.rect.h);
      break;
    case DrawKind::FillTriangle: {
      const gp::PointF pts[3] = {{op.points[0].x, op.points[0].y},
                                 {op.points[1].x, op.points[1].y},
                                 {op.points[2].x, op.points[2].y}};
      if (gp::GpSolidFill* brush = c.brushes.get(op.colour)) GdipFillPolygon(g, brush, pts, 3, gp::FillModeAlternate);
      break;
    }
    case DrawKind::Line:
      if (gp::GpPen* pen = c.pens.get(op.colour, op.size))
        GdipDrawLine(g, pen, op.points[0].x, op.points[0].y, op.points[1].x, op.points[1].y);
      break;
    case DrawKind::FillEllipse:  // filled in runs by FillEllipseRun
      break;
  }
}

// The ellipses of a run filled as one path: every fill costs GDI+ a region of
// its own, and 400 of them were the costliest part of a frame. Winding fill,
// so that overlapping dots stay filled where they overlap; the union of opaque
// circles of one colour is the same picture as the circles one by one.
void FillEllipseRun(Canvas& c, gp::GpGraphics* g, const std::vector<DrawOp>& ops, size_t first, size_t end) {
  gp::GpPath* path = nullptr;
  if (GdipCreatePath(gp::FillModeWinding, &path) != gp::Ok || !path) return;
  for (size_t i = first; i < end; ++i) {
    const RectF& box = ops[i].rect;
    GdipAddPathEllipse(path, box.x, box.y, box.w, box.h);
  }
  if (gp::GpSolidFill* brush = c.brushes.get(ops[first].colour)) GdipFillPath(g, brush, path);
  GdipDeletePath(path);
}

// Sets the pixels of the rectangle to the opaque colour in the bitmap's
// memory. GDI+ clears an image graphics pixel by pixel through its general
// blending path, under Wine about a quarter of the painting time of a frame
// without speech; the result is the same.
void FillPixels(Surface& s, const PixelRect& r, Argb colour) {
  for (LONG y = r.top; y < r.bottom; ++y) std::fill(s.row(y) + r.left, s.row(y) + r.right, static_cast<UINT32>(colour));
}

// The pixels of the rectangle copied from one surface of the size to another.
void CopyPixels(const Surface& from, Surface& to, const PixelRect& r) {
  for (LONG y = r.top; y < r.bottom; ++y) std::copy(from.row(y) + r.left, from.row(y) + r.right, to.row(y) + r.left);
}

// The rectangle r of the surface drawn again from the operations as the core
// plans it: started from the backdrop or cleared, then every step that
// reaches into it, in order, clipped to it.
void DrawRegion(Canvas& c, Surface& s, Argb background, const std::vector<DrawOp>& ops,
                const std::vector<PixelRect>& ink, const PixelRect& r, bool overBackdrop) {
  const RegionPlan plan = planRegion(ops, ink, r, overBackdrop);
  GdipSetClipRectI(s.g, r.left, r.top, r.right - r.left, r.bottom - r.top, gp::CombineModeReplace);
  GdipFlush(s.g, gp::FlushIntentionSync);
  if (plan.fromBackdrop) {
    CopyPixels(c.backdrop, s, r);
  } else {
    FillPixels(s, r, background);
  }
  for (const DrawStep& step : plan.steps) {
    const StepAction action = planStep(c.kept, ops, ink, step, r, overBackdrop, s.W, s.H);
    switch (action.kind) {
      case StepAction::Kind::FillRun:
        FillEllipseRun(c, s.g, ops, step.first, step.end);
        break;
      case StepAction::Kind::Draw:
        DrawOperation(c, s.g, ops[step.first], r);
        break;
      case StepAction::Kind::Copy:
        GdipFlush(s.g, gp::FlushIntentionSync);
        copyKept(*action.kept, r, s.pixels, s.W);
        break;
      case StepAction::Kind::DrawAndKeep:
        DrawOperation(c, s.g, ops[step.first], r);
        GdipFlush(s.g, gp::FlushIntentionSync);
        c.kept.keep(ops, action.key, action.keepRect, s.pixels, s.W);
        break;
    }
  }
  GdipResetClip(s.g);
}

// Brings the bitmap up to the display state for a client area of W x H;
// returns the rectangle of the window to invalidate (empty when nothing
// changed or the bitmap cannot be had).
PixelRect UpdateCanvas(int W, int H) {
  Canvas& c = TheCanvas();
  const bool fresh = !c.holdsFrame || c.W != W || c.H != H;
  if ((c.W != W || c.H != H) && !c.create(W, H)) return {};
  MainFrame frame = buildMainFrame(g_app, W, H, [&c](std::string_view text, float sizePx, FontStyle style) {
    return c.fonts.measure(c.picture.g, text, sizePx, style).box;
  });
  std::vector<PixelRect> ink = inksOf(frame.ops, [&c](const DrawOp& label) {
    return c.fonts.measure(c.picture.g, label.text, label.size, label.style).glyphs;
  });
  PaintedFrame next = paintedFrame(std::move(frame.ops), std::move(ink));
  const FrameUpdate update = planFrameUpdate(fresh ? nullptr : &c.held, next, W, H);
  for (const PixelRect& r : update.backdropRegions)
    DrawRegion(c, c.backdrop, frame.background, next.backdropOps, next.backdropInk, r, false);
  for (const PixelRect& r : update.regions) DrawRegion(c, c.picture, frame.background, next.ops, next.ink, r, true);
  c.held = std::move(next);
  c.holdsFrame = true;
  return update.invalid;
}

bool ClientSize(HWND hwnd, int* W, int* H) {
  RECT client{};
  GetClientRect(hwnd, &client);
  *W = client.right;
  *H = client.bottom;
  return *W > 0 && *H > 0;  // not minimised
}

}  // namespace

void RefreshMainWindow(HWND hwnd) {
  int W = 0, H = 0;
  if (!ClientSize(hwnd, &W, &H)) return;
  const PixelRect invalid = UpdateCanvas(W, H);
  if (invalid == PixelRect{}) return;
  const RECT rect{invalid.left, invalid.top, invalid.right, invalid.bottom};
  InvalidateRect(hwnd, &rect, FALSE);
}

void PaintMainWindow(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  int W = 0, H = 0;
  Canvas& c = TheCanvas();
  if (ClientSize(hwnd, &W, &H) && ((c.W == W && c.H == H && c.holdsFrame) || !(UpdateCanvas(W, H) == PixelRect{}))) {
    GdipFlush(c.picture.g, gp::FlushIntentionSync);
    GdiFlush();
    const RECT& r = ps.rcPaint;
    BitBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, c.picture.dc, r.left, r.top, SRCCOPY);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace kw
