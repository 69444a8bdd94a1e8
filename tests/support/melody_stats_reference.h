// Melody statistics computed the plain way, from scratch with a full sort of
// the collected medians: the yardstick for the order that computeMelodyStats
// carries from tick to tick. Same arguments, result and "no value" encoding
// as computeMelodyStats: 1 on success, else 0 with both fields 0. Allocates
// nothing.
#pragma once

#include "analysis/melody_stats.h"

namespace kw::test {

int computeMelodyStatsBySorting(const PitchTracker& tracker, double seconds, MelodyStats& out);

}  // namespace kw::test
