// placeholder, replaced by the real implementation
#include "analysis/melody_stats.h"
namespace kw {
int computeMelodyStats(const PitchTracker&, double, MelodyStats& out) { out = {}; return 0; }
void updateMelody(MelodyDisplay&, const PitchTracker&, double, double, double, bool) {}
}  // namespace kw
