// placeholder, replaced by the real implementation
#include "analysis/melody_stats.h"
namespace kw {
int computeMelodyStats(const PitchTracker&, double, MelodyStats& out) { out = {}; return 0; }
void updateMelody(MelodyDisplay&, const PitchTracker&, double, double, double, bool) {}
}  // namespace kw
namespace kw {
const char* melodyTitle(MelodyVerdict, LampState) { return "Melodie"; }
double shownSpread(const MelodyDisplay& m) { return m.lastSpread; }
std::string melodyValueText(const MelodyDisplay&) { return "–"; }
double melodyScaleFraction(double) { return 0; }
double dotCurveCentre(const PitchTracker&, double) { return -1; }
void dotCurve(const PitchTracker&, double, DotCurve& out) { out.count = 0; }
}  // namespace kw
