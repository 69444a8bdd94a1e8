// placeholder, replaced by the real implementation
#include "analysis/pitch_tracker.h"
namespace kw {
void PitchTracker::init(int32_t) {}
void PitchTracker::process(const int16_t*, int32_t) {}
float PitchTracker::valueAt(int32_t) const { return NoPitch; }
}  // namespace kw
