// The main window's picture: the core describes each frame as a list of
// drawing operations, this file hands them to the GDI+ flat interface in an
// off-screen bitmap that lives as long as the client size, and copies that
// bitmap to the window.
//
// Painting was most of the program's CPU (about 9 of its 13 % of a core under
// Wine in silence, against a bare window with the same timer and wave input).
// So a repaint request does only what the change needs: the new frame is
// compared with the one in the bitmap, and only the rectangles of operations
// that changed are drawn again, each clipped to it, as the core plans it
// (ui/frame_update): from the backdrop, a second bitmap that holds the parts
// that stay while the readings change (housing, bars, panels, tracks), with
// only the readings drawn on it, or where the drawing order forbids that
// cleared and drawn from every operation that reaches into it. A label that
// comes back over the same operations under it is copied in from where it was
// drawn before: text is what GDI+ draws slowest, and the readings' numbers
// repeat.
// Every shortcut gives the pixels that drawing the whole frame would give.
// The window is invalidated where something changed alone. In silence most
// frames equal the last one and cost nothing but the comparison. WM_PAINT
// copies the invalid part from the bitmap.
#include "win32/paint_win.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/frame_update.h"
#include "ui/main_view.h"
#include "win32/label_font_win.h"
#include "win32/main_window_win.h"

namespace kw {
namespace {

namespace gp = Gdiplus;
using namespace Gdiplus::DllExports;

// ---- resources kept for the life of a size

class Brushes {
 public:
  gp::GpSolidFill* get(Argb colour) {
    if (const auto found = brushes_.find(colour); found != brushes_.end()) return found->second;
    gp::GpSolidFill* brush = nullptr;
    if (GdipCreateSolidFill(colour, &brush) != gp::Ok) brush = nullptr;
    brushes_.emplace(colour, brush);
    return brush;
  }
  void clear() {
    for (auto& entry : brushes_)
      if (entry.second) GdipDeleteBrush(entry.second);
    brushes_.clear();
  }

 private:
  std::unordered_map<Argb, gp::GpSolidFill*> brushes_;
};

class Pens {
 public:
  gp::GpPen* get(Argb colour, float width) {
    const auto key = std::make_pair(colour, width);
    if (const auto found = pens_.find(key); found != pens_.end()) return found->second;
    gp::GpPen* pen = nullptr;
    if (GdipCreatePen1(colour, width, gp::UnitWorld, &pen) != gp::Ok) pen = nullptr;
    pens_.emplace(key, pen);
    return pen;
  }
  void clear() {
    for (auto& entry : pens_)
      if (entry.second) GdipDeletePen(entry.second);
    pens_.clear();
  }

 private:
  std::map<std::pair<Argb, float>, gp::GpPen*> pens_;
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

// The pixels of labels as they were drawn, to be copied in again while the
// same label comes back over the same operations under it: drawing text is the
// costliest part of a frame with GDI+, and the readings' numbers come back
// often.
class KeptLabels {
 public:
  struct Entry {
    size_t hash;
    std::vector<DrawOp> ops;  // those under the label, then the label
    PixelRect rect;
    std::vector<UINT32> pixels;  // rect's pixels, rows top down
  };

  // The key of ops[i] over ops[under...].
  static size_t HashOf(const std::vector<DrawOp>& ops, const std::vector<size_t>& under, size_t i) {
    size_t h = drawOpHash(ops[i]);
    for (size_t j : under) h = (h ^ drawOpHash(ops[j])) * 1099511628211ull;
    return h;
  }

  const Entry* find(const std::vector<DrawOp>& ops, const std::vector<size_t>& under, size_t i, size_t hash) const {
    for (const Entry& e : entries_) {
      if (e.hash != hash || e.ops.size() != under.size() + 1 || !(e.ops.back() == ops[i])) continue;
      bool same = true;
      for (size_t k = 0; k < under.size() && same; ++k) same = e.ops[k] == ops[under[k]];
      if (same) return &e;
    }
    return nullptr;
  }
  void keep(const std::vector<DrawOp>& ops, const std::vector<size_t>& under, size_t i, size_t hash,
            const PixelRect& rect, const Surface& from) {
    if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin());
    Entry e{hash, {}, rect, {}};
    for (size_t j : under) e.ops.push_back(ops[j]);
    e.ops.push_back(ops[i]);
    const LONG w = rect.right - rect.left;
    e.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(rect.bottom - rect.top));
    for (LONG y = rect.top; y < rect.bottom; ++y)
      std::copy_n(from.row(y) + rect.left, w, e.pixels.data() + static_cast<ptrdiff_t>(y - rect.top) * w);
    entries_.push_back(std::move(e));
  }
  void clear() { entries_.clear(); }

 private:
  // A few hundred kilobytes at the default size; the oldest goes first.
  static constexpr size_t kMaxEntries = 96;
  std::vector<Entry> entries_;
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
  KeptLabels kept;
  MainFrame frame;
  std::vector<PixelRect> ink;  // of frame.ops
  std::vector<DrawOp> backdropOps;
  std::vector<PixelRect> backdropInk;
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

// ---- where an operation puts ink

// The pixels an operation may touch, with a pixel of antialiasing around it.
// A label touches its box only as far as its glyphs reach (measured with the
// core's fit, so the width is remembered).
PixelRect InkBounds(Canvas& c, const DrawOp& op) {
  float left = op.rect.x, top = op.rect.y, right = op.rect.x + op.rect.w, bottom = op.rect.y + op.rect.h;
  float grow = 1;
  switch (op.kind) {
    case DrawKind::RoundedRect:
      grow += op.size / 2;
      break;
    case DrawKind::Lamp: {
      const float rim = 1.08f * op.size;
      left = op.points[0].x - rim;
      right = op.points[0].x + rim;
      top = op.points[0].y - rim;
      bottom = op.points[0].y + rim;
      break;
    }
    case DrawKind::FillTriangle:
    case DrawKind::Line:
      left = right = op.points[0].x;
      top = bottom = op.points[0].y;
      for (int i = 1; i < (op.kind == DrawKind::Line ? 2 : 3); ++i) {
        left = std::min(left, op.points[i].x);
        right = std::max(right, op.points[i].x);
        top = std::min(top, op.points[i].y);
        bottom = std::max(bottom, op.points[i].y);
      }
      if (op.kind == DrawKind::Line) grow += op.size / 2;
      break;
    case DrawKind::Label: {  // clipped to its box
      const float reach = std::min(c.fonts.measure(c.picture.g, op.text, op.size, op.style).glyphs + 1, op.rect.w);
      if (op.align == TextAlign::Far) {
        left = right - reach;
      } else {
        right = left + reach;
      }
      break;
    }
    case DrawKind::FillRect:
    case DrawKind::FillEllipse:
      break;
  }
  return PixelRect{static_cast<int32_t>(std::floor(left - grow)), static_cast<int32_t>(std::floor(top - grow)),
                   static_cast<int32_t>(std::ceil(right + grow)), static_cast<int32_t>(std::ceil(bottom + grow))};
}

std::vector<PixelRect> InksOf(Canvas& c, const std::vector<DrawOp>& ops) {
  std::vector<PixelRect> ink;
  ink.reserve(ops.size());
  for (const DrawOp& op : ops) ink.push_back(InkBounds(c, op));
  return ink;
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

// A kept label's pixels where they fall into r.
void CopyKept(const KeptLabels::Entry& kept, Surface& to, const PixelRect& r) {
  const PixelRect part = intersect(kept.rect, r);
  const LONG w = kept.rect.right - kept.rect.left;
  for (LONG y = part.top; y < part.bottom; ++y) {
    const UINT32* from = kept.pixels.data() + static_cast<ptrdiff_t>(y - kept.rect.top) * w - kept.rect.left;
    std::copy(from + part.left, from + part.right, to.row(y) + part.left);
  }
}

// The rectangle r of the surface drawn again from the operations as the core
// plans it: started from the backdrop or cleared, then every step that
// reaches into it, in order, clipped to it. A label is copied in from an
// earlier frame where it was drawn whole over the same operations.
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
  const PixelRect client{0, 0, s.W, s.H};
  for (const DrawStep& step : plan.steps) {
    const DrawOp& op = ops[step.first];
    if (op.kind == DrawKind::FillEllipse) {
      FillEllipseRun(c, s.g, ops, step.first, step.end);
      continue;
    }
    if (!step.reusable || !overBackdrop) {  // the backdrop has no labels
      DrawOperation(c, s.g, op, r);
      continue;
    }
    const std::vector<size_t> under = opsUnder(ink, step.first);
    const size_t hash = KeptLabels::HashOf(ops, under, step.first);
    if (const KeptLabels::Entry* kept = c.kept.find(ops, under, step.first, hash)) {
      GdipFlush(s.g, gp::FlushIntentionSync);
      CopyKept(*kept, s, r);
      continue;
    }
    DrawOperation(c, s.g, op, r);
    // Kept where it was drawn whole, over everything under it.
    const PixelRect whole = intersect(ink[step.first], client);
    if (contains(r, whole) && whole.left < whole.right && whole.top < whole.bottom) {
      GdipFlush(s.g, gp::FlushIntentionSync);
      c.kept.keep(ops, under, step.first, hash, whole, s);
    }
  }
  GdipResetClip(s.g);
}

// Brings the bitmap up to the display state for a client area of W x H;
// returns the rectangles that changed (all of it after a new size).
std::vector<PixelRect> UpdateCanvas(int W, int H) {
  Canvas& c = TheCanvas();
  const bool fresh = !c.holdsFrame || c.W != W || c.H != H;
  if ((c.W != W || c.H != H) && !c.create(W, H)) return {};
  MainFrame frame = buildMainFrame(g_app, W, H, [&c](std::string_view text, float sizePx, FontStyle style) {
    return c.fonts.measure(c.picture.g, text, sizePx, style).box;
  });
  std::vector<PixelRect> ink = InksOf(c, frame.ops);
  std::vector<DrawOp> backdropOps;
  std::vector<PixelRect> backdropInk;
  for (size_t i = 0; i < frame.ops.size(); ++i) {
    if (!inBackdrop(frame.ops[i].role)) continue;
    backdropOps.push_back(frame.ops[i]);
    backdropInk.push_back(ink[i]);
  }
  const PixelRect client{0, 0, W, H};
  std::vector<PixelRect> backdropChanged, changed;
  if (fresh) {
    backdropChanged.push_back(client);
    changed.push_back(client);
  } else {
    backdropChanged = changedRects(c.backdropOps, c.backdropInk, backdropOps, backdropInk, W, H);
    changed = changedRects(c.frame.ops, c.ink, frame.ops, ink, W, H);
  }
  for (const PixelRect& r : backdropChanged)
    DrawRegion(c, c.backdrop, frame.background, backdropOps, backdropInk, r, false);
  for (const PixelRect& r : changed) DrawRegion(c, c.picture, frame.background, frame.ops, ink, r, true);
  c.frame = std::move(frame);
  c.ink = std::move(ink);
  c.backdropOps = std::move(backdropOps);
  c.backdropInk = std::move(backdropInk);
  c.holdsFrame = true;
  return changed;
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
  const std::vector<PixelRect> changed = UpdateCanvas(W, H);
  if (changed.empty()) return;
  // One rectangle around them: every invalidation and every copy is a round
  // trip to the window system, which costs more than copying the pixels
  // between the changed rectangles along.
  PixelRect all = changed.front();
  for (const PixelRect& r : changed) all = unite(all, r);
  const RECT rect{all.left, all.top, all.right, all.bottom};
  InvalidateRect(hwnd, &rect, FALSE);
}

void PaintMainWindow(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  int W = 0, H = 0;
  Canvas& c = TheCanvas();
  if (ClientSize(hwnd, &W, &H) && ((c.W == W && c.H == H && c.holdsFrame) || !UpdateCanvas(W, H).empty())) {
    GdipFlush(c.picture.g, gp::FlushIntentionSync);
    GdiFlush();
    const RECT& r = ps.rcPaint;
    BitBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, c.picture.dc, r.left, r.top, SRCCOPY);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace kw
