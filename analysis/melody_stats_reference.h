// Melody statistics computed the plain way, with a full sort of the collected
// medians: the yardstick for the selection in computeMelodyStats (tests and
// benchmarks only; the program never calls it). Same arguments, result and
// "no value" encoding as computeMelodyStats: 1 on success, else 0 with both
// fields 0. Allocates nothing.
#pragma once

#include "analysis/melody_stats.h"

namespace kw {

int computeMelodyStatsBySorting(const PitchTracker& tracker, double seconds, MelodyStats& out);

}  // namespace kw
