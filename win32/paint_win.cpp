// The main window's picture: the core describes each frame as a list of
// drawing operations, this file hands them to the GDI+ flat interface in an
// off-screen bitmap that lives as long as the client size, and copies that
// bitmap to the window.
//
// Painting was most of the program's CPU (about 9 of its 13 % of a core under
// Wine in silence, against a bare window with the same timer and wave input).
// So a repaint request does only what the change needs: the new frame is
// compared with the one in the bitmap, and only the rectangles of operations
// that changed are drawn again, each cleared and redrawn from every operation
// that reaches into it, in order, clipped to it; the window is invalidated
// there alone. In silence most frames equal the last one and cost nothing
// but the comparison. WM_PAINT copies the invalid part from the bitmap.
#include "win32/paint_win.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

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

// The off-screen picture: a top-down DIB section that GDI+ draws into and
// BitBlt copies from, with the frame it holds.
struct Canvas {
  int W = 0, H = 0;
  HDC dc = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  UINT32* pixels = nullptr;  // W x H, rows top down, no padding
  gp::GpBitmap* bitmap = nullptr;
  gp::GpGraphics* g = nullptr;
  LabelFonts fonts;
  Brushes brushes;
  Pens pens;
  MainFrame frame;
  bool holdsFrame = false;

  void release() {
    fonts.clear();
    brushes.clear();
    pens.clear();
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
    holdsFrame = false;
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
RECT InkBounds(Canvas& c, const DrawOp& op) {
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
      const float reach = std::min(c.fonts.measure(c.g, op.text, op.size, op.style).glyphs + 1, op.rect.w);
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
  return RECT{static_cast<LONG>(std::floor(left - grow)), static_cast<LONG>(std::floor(top - grow)),
              static_cast<LONG>(std::ceil(right + grow)), static_cast<LONG>(std::ceil(bottom + grow))};
}

bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// ---- what changed between two frames

size_t HashOf(const DrawOp& op) {
  // The fields as they are stored; equal operations give equal bytes.
  size_t h = std::hash<std::string>()(op.text);
  const auto mix = [&h](const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  mix(&op.role, sizeof op.role);
  mix(&op.kind, sizeof op.kind);
  mix(&op.colour, sizeof op.colour);
  mix(&op.outline, sizeof op.outline);
  mix(&op.rect, sizeof op.rect);
  mix(op.points.data(), sizeof op.points);
  mix(&op.size, sizeof op.size);
  mix(&op.size2, sizeof op.size2);
  mix(&op.style, sizeof op.style);
  mix(&op.align, sizeof op.align);
  mix(&op.lit, sizeof op.lit);
  return h;
}

// The rectangles to draw again: for each role, the union of the ink of its
// operations that are in one frame and not in the other (as a multiset, so
// that a moved marker or a shifted dot counts at both places), then merged
// where they meet. Clipped to the client area.
std::vector<RECT> ChangedRects(Canvas& c, const std::vector<DrawOp>& before, const std::vector<DrawOp>& after) {
  const int W = c.W, H = c.H;
  std::unordered_multimap<size_t, size_t> unmatched;  // hash -> index in before
  unmatched.reserve(before.size());
  for (size_t i = 0; i < before.size(); ++i) unmatched.emplace(HashOf(before[i]), i);
  std::vector<bool> keptBefore(before.size(), false);

  std::map<DrawRole, RECT> byRole;
  const auto mark = [&byRole, &c](const DrawOp& op) {
    const RECT ink = InkBounds(c, op);
    const auto [it, fresh] = byRole.emplace(op.role, ink);
    if (!fresh) it->second = Union(it->second, ink);
  };
  for (const DrawOp& op : after) {
    bool kept = false;
    const auto [first, last] = unmatched.equal_range(HashOf(op));
    for (auto it = first; it != last; ++it) {
      if (before[it->second] == op) {
        keptBefore[it->second] = true;
        unmatched.erase(it);
        kept = true;
        break;
      }
    }
    if (!kept) mark(op);
  }
  for (size_t i = 0; i < before.size(); ++i)
    if (!keptBefore[i]) mark(before[i]);

  const RECT client{0, 0, W, H};
  std::vector<RECT> rects;
  for (const auto& entry : byRole) {
    RECT r = entry.second;
    r.left = std::max(r.left, client.left);
    r.top = std::max(r.top, client.top);
    r.right = std::min(r.right, client.right);
    r.bottom = std::min(r.bottom, client.bottom);
    if (r.left < r.right && r.top < r.bottom) rects.push_back(r);
  }
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        if (Meets(rects[i], rects[j])) {
          rects[i] = Union(rects[i], rects[j]);
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
      }
    }
  }
  return rects;
}

// ---- drawing the operations

// One lamp: a dark rim, then the glowing disc with its bright spot at the upper
// left, or the dimmed disc.
void DrawLamp(Canvas& c, const DrawOp& op) {
  const LampLook look = lampLook(op.points[0].x, op.points[0].y, op.size, op.colour, op.lit);
  if (gp::GpSolidFill* rim = c.brushes.get(kLampRim))
    GdipFillEllipse(c.g, rim, look.rim.x, look.rim.y, look.rim.w, look.rim.h);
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
      GdipFillPath(c.g, glow, path);
      GdipDeleteBrush(glow);
    }
    if (path) GdipDeletePath(path);
  } else if (gp::GpSolidFill* disc = c.brushes.get(look.fill)) {
    GdipFillEllipse(c.g, disc, look.disc.x, look.disc.y, look.disc.w, look.disc.h);
  }
}

void DrawRoundedRect(Canvas& c, const DrawOp& op) {
  gp::GpPath* path = nullptr;
  if (GdipCreatePath(gp::FillModeAlternate, &path) != gp::Ok || !path) return;
  for (const ArcF& arc : roundedRectArcs(op.rect, op.size2))
    GdipAddPathArc(path, arc.box.x, arc.box.y, arc.box.w, arc.box.h, arc.startDeg, arc.sweepDeg);
  GdipClosePathFigure(path);
  if (gp::GpSolidFill* brush = c.brushes.get(op.colour)) GdipFillPath(c.g, brush, path);
  if (gp::GpPen* pen = c.pens.get(op.outline, op.size)) GdipDrawPath(c.g, pen, path);
  GdipDeletePath(path);
}

// One label in one line, clipped to its box on top of the clip in force
// (Wine's GDI+ would draw past the box).
void DrawLabel(Canvas& c, const DrawOp& op, const RECT& clip) {
  if (op.text.empty()) return;
  gp::GpFont* font = c.fonts.font(op.size, op.style);
  gp::GpSolidFill* brush = c.brushes.get(op.colour);
  gp::GpStringFormat* format = c.fonts.format(op.align);
  if (!font || !brush || !format) return;
  const std::wstring text = Widen(op.text);
  const gp::RectF layout(op.rect.x, op.rect.y, op.rect.w, op.rect.h);
  GdipSetClipRect(c.g, op.rect.x, op.rect.y, op.rect.w, op.rect.h, gp::CombineModeIntersect);
  GdipDrawString(c.g, text.c_str(), -1, font, &layout, format, brush);
  GdipSetClipRectI(c.g, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, gp::CombineModeReplace);
}

void DrawOperation(Canvas& c, const DrawOp& op, const RECT& clip) {
  switch (op.kind) {
    case DrawKind::RoundedRect:
      DrawRoundedRect(c, op);
      break;
    case DrawKind::Lamp:
      DrawLamp(c, op);
      break;
    case DrawKind::Label:
      DrawLabel(c, op, clip);
      break;
    case DrawKind::FillRect:
      if (gp::GpSolidFill* brush = c.brushes.get(op.colour))
        GdipFillRectangle(c.g, brush, op.rect.x, op.rect.y, op.rect.w, op.rect.h);
      break;
    case DrawKind::FillTriangle: {
      const gp::PointF pts[3] = {{op.points[0].x, op.points[0].y},
                                 {op.points[1].x, op.points[1].y},
                                 {op.points[2].x, op.points[2].y}};
      if (gp::GpSolidFill* brush = c.brushes.get(op.colour)) GdipFillPolygon(c.g, brush, pts, 3, gp::FillModeAlternate);
      break;
    }
    case DrawKind::Line:
      if (gp::GpPen* pen = c.pens.get(op.colour, op.size))
        GdipDrawLine(c.g, pen, op.points[0].x, op.points[0].y, op.points[1].x, op.points[1].y);
      break;
    case DrawKind::FillEllipse:  // filled in runs by FillEllipseRun
      break;
  }
}

// The end of the run of consecutive ellipses from ops[first] on that share its
// colour (the dots of the curve), and the run's ink.
size_t EllipseRunEnd(Canvas& c, const std::vector<DrawOp>& ops, size_t first, RECT* ink) {
  *ink = InkBounds(c, ops[first]);
  size_t end = first + 1;
  while (end < ops.size() && ops[end].kind == DrawKind::FillEllipse && ops[end].colour == ops[first].colour) {
    *ink = Union(*ink, InkBounds(c, ops[end]));
    ++end;
  }
  return end;
}

// The ellipses of a run filled as one path: every fill costs GDI+ a region of
// its own, and 400 of them were the costliest part of a frame. Winding fill,
// so that overlapping dots stay filled where they overlap; the union of opaque
// circles of one colour is the same picture as the circles one by one.
void FillEllipseRun(Canvas& c, const std::vector<DrawOp>& ops, size_t first, size_t end) {
  gp::GpPath* path = nullptr;
  if (GdipCreatePath(gp::FillModeWinding, &path) != gp::Ok || !path) return;
  for (size_t i = first; i < end; ++i) {
    const RectF& box = ops[i].rect;
    GdipAddPathEllipse(path, box.x, box.y, box.w, box.h);
  }
  if (gp::GpSolidFill* brush = c.brushes.get(ops[first].colour)) GdipFillPath(c.g, brush, path);
  GdipDeletePath(path);
}

// Sets the pixels of the rectangle to the opaque colour in the bitmap's
// memory. GDI+ clears an image graphics pixel by pixel through its general
// blending path, under Wine about a quarter of the painting time of a frame
// without speech; the result is the same.
void FillPixels(Canvas& c, const RECT& r, Argb colour) {
  GdipFlush(c.g, gp::FlushIntentionSync);
  for (LONG y = r.top; y < r.bottom; ++y) {
    UINT32* row = c.pixels + static_cast<ptrdiff_t>(y) * c.W;
    std::fill(row + r.left, row + r.right, static_cast<UINT32>(colour));
  }
}

// The rectangle drawn again from the frame: cleared, then every operation that
// reaches into it, in order, clipped to it.
void DrawRegion(Canvas& c, const MainFrame& frame, const RECT& r) {
  GdipSetClipRectI(c.g, r.left, r.top, r.right - r.left, r.bottom - r.top, gp::CombineModeReplace);
  FillPixels(c, r, frame.background);
  const std::vector<DrawOp>& ops = frame.ops;
  for (size_t i = 0; i < ops.size();) {
    if (ops[i].kind == DrawKind::FillEllipse) {
      RECT ink;
      const size_t end = EllipseRunEnd(c, ops, i, &ink);
      if (Meets(ink, r)) FillEllipseRun(c, ops, i, end);
      i = end;
    } else {
      if (Meets(InkBounds(c, ops[i]), r)) DrawOperation(c, ops[i], r);
      ++i;
    }
  }
  GdipResetClip(c.g);
}

// Brings the bitmap up to the display state for a client area of W x H;
// returns the rectangles that changed (all of it after a new size).
std::vector<RECT> UpdateCanvas(int W, int H) {
  Canvas& c = TheCanvas();
  const bool fresh = !c.holdsFrame || c.W != W || c.H != H;
  if ((c.W != W || c.H != H) && !c.create(W, H)) return {};
  MainFrame frame = buildMainFrame(g_app, W, H, [&c](std::string_view text, float sizePx, FontStyle style) {
    return c.fonts.measure(c.g, text, sizePx, style).box;
  });
  std::vector<RECT> changed;
  if (fresh) {
    changed.push_back(RECT{0, 0, W, H});
  } else {
    changed = ChangedRects(c, c.frame.ops, frame.ops);
  }
  for (const RECT& r : changed) DrawRegion(c, frame, r);
  c.frame = std::move(frame);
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
  const std::vector<RECT> changed = UpdateCanvas(W, H);
  if (changed.empty()) return;
  // One rectangle around them: every invalidation and every copy is a round
  // trip to the window system, which costs more than copying the pixels
  // between the changed rectangles along.
  RECT all = changed.front();
  for (const RECT& r : changed) all = Union(all, r);
  InvalidateRect(hwnd, &all, FALSE);
}

void PaintMainWindow(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  int W = 0, H = 0;
  Canvas& c = TheCanvas();
  if (ClientSize(hwnd, &W, &H) && ((c.W == W && c.H == H && c.holdsFrame) || !UpdateCanvas(W, H).empty())) {
    GdipFlush(c.g, gp::FlushIntentionSync);
    GdiFlush();
    const RECT& r = ps.rcPaint;
    BitBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, c.dc, r.left, r.top, SRCCOPY);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace kw
