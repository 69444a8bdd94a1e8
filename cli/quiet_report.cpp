/*
 * Condenses the cue given at each tick into stretches counted in samples, which report prints in
 * seconds.
 */
#include "cli/quiet_report.h"

#include <ostream>
#include <string>

#include "app/app_state.h"
#include "base/number_text.h"

namespace kw {

namespace {

std::string secondsText(int64_t samples) { return decimalComma(static_cast<double>(samples) / kSampleRate); }

}  // namespace

// Only the last stretch can be running, and only a change of the cue has an effect: on at 800, on
// at 1600, off at 2400 leaves the one stretch 800 to 2400.
void QuietStretches::afterTick(bool veryQuiet, int64_t samplesFed) {
  const bool running = !stretches_.empty() && stretches_.back().to < 0;
  if (veryQuiet && !running) stretches_.push_back({samplesFed, -1});
  if (!veryQuiet && running) stretches_.back().to = samplesFed;
}

void QuietStretches::report(int64_t samplesFed, std::ostream& err) const {
  for (const Stretch& s : stretches_) {
    err << "Aufnahme sehr leise von " << secondsText(s.from) << " s bis " << secondsText(s.to < 0 ? samplesFed : s.to)
        << " s: Tempo unsicher\n";
  }
}

}  // namespace kw
