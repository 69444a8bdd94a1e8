// The painter's decisions for the main window, without the platform: where
// each operation puts ink, what of the kept pictures to draw again for a new
// frame, and which labels may be copied in from where they were drawn before.
// The platform carries them out (draws, copies pixels, invalidates) and
// measures the texts these decisions need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/frame_update.h"
#include "ui/main_view.h"

namespace kw {

// The whole pixels an operation may touch, with a pixel of antialiasing
// around it. A label touches its box only as far as its glyphs reach:
// labelGlyphsPx is that reach in pixels from the box's near edge (towards the
// far edge with TextAlign::Far), as the platform measures it; ignored for
// other kinds.
PixelRect inkBounds(const DrawOp& op, float labelGlyphsPx);

// How far a label's glyphs reach into its box, in pixels (0 when its font
// cannot be had).
using GlyphReachFn = std::function<float(const DrawOp& label)>;
// The ink of each operation; glyphReach is asked for labels only.
std::vector<PixelRect> inksOf(const std::vector<DrawOp>& ops, const GlyphReachFn& glyphReach);

// A frame as the painter holds it: its operations with their ink, and the
// backdrop's part of them (inBackdrop), which the painter keeps drawn in a
// layer of its own.
struct PaintedFrame {
  std::vector<DrawOp> ops;
  std::vector<PixelRect> ink;  // ink[i] belongs to ops[i]
  std::vector<DrawOp> backdropOps;
  std::vector<PixelRect> backdropInk;
};
PaintedFrame paintedFrame(std::vector<DrawOp> ops, std::vector<PixelRect> ink);

// What to draw again for a new frame.
struct FrameUpdate {
  std::vector<PixelRect> backdropRegions;  // in the backdrop layer, from its operations, first
  std::vector<PixelRect> regions;          // then in the picture, from all operations
  // The one rectangle around all regions, where the window is invalidated;
  // empty (all zero) when nothing changed.
  PixelRect invalid;
};
// The update from the frame held (null when none is held, or one of another
// size: then all of the W x H client area, in both layers) to the next.
FrameUpdate planFrameUpdate(const PaintedFrame* held, const PaintedFrame& next, int32_t W, int32_t H);

// The pixels of labels as they were drawn, to be copied in again while the
// same label comes back over the same operations under it (opsUnder): drawing
// text is the costliest part of a frame with GDI+, and the readings' numbers
// come back often. The oldest entry goes first when it is full.
class LabelCache {
 public:
  // A label ops[label] over the operations under it, and its key.
  struct Key {
    size_t hash = 0;
    size_t label = 0;
    std::vector<size_t> under;
  };
  static Key keyOf(const std::vector<DrawOp>& ops, const std::vector<PixelRect>& ink, size_t label);

  struct Entry {
    size_t hash;
    std::vector<DrawOp> ops;  // those under the label, then the label
    PixelRect rect;
    std::vector<uint32_t> pixels;  // rect's pixels, rows top down
  };
  // The entry drawn from the very same operations, or null.
  const Entry* find(const std::vector<DrawOp>& ops, const Key& key) const;
  // Keeps the pixels of rect from a picture of `width` pixels per row.
  void keep(const std::vector<DrawOp>& ops, const Key& key, const PixelRect& rect, const uint32_t* picture,
            int32_t width);
  void clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }

  // A few hundred kilobytes at the default size.
  static constexpr size_t kMaxEntries = 96;

 private:
  std::vector<Entry> entries_;
};

// The entry's pixels where they fall into r, into a picture of `width` pixels
// per row.
void copyKept(const LabelCache::Entry& kept, const PixelRect& r, uint32_t* picture, int32_t width);

// How to carry out one step of a region's plan.
struct StepAction {
  enum class Kind {
    Draw,         // the operation, clipped to the region
    FillRun,      // the step's ellipses as one fill
    Copy,         // the kept label's pixels (`kept`) where they fall into the region
    DrawAndKeep,  // the label, then its pixels of `keepRect` into the cache under `key`
  };
  Kind kind = Kind::Draw;
  const LabelCache::Entry* kept = nullptr;
  LabelCache::Key key;
  PixelRect keepRect;
};
// The action for a step of planRegion(ops, ink, r, overBackdrop) in a W x H
// picture. Labels are copied and kept over the backdrop only (the backdrop's
// own layer has none), and kept only where the region holds all of their ink
// in the picture, so that every pixel kept is one drawn now.
StepAction planStep(const LabelCache& cache, const std::vector<DrawOp>& ops, const std::vector<PixelRect>& ink,
                    const DrawStep& step, const PixelRect& r, bool overBackdrop, int32_t W, int32_t H);

}  // namespace kw
