// The analyser's warning about stretches of a recording that were too quiet
// for a trustworthy rate: where the window would have shown "Pegel – sehr
// leise".
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace kw {

class QuietStretches {
 public:
  // After every tick: whether the cue was on, at that point of the recording.
  void afterTick(bool veryQuiet, int64_t samplesFed);
  // "Aufnahme sehr leise von 12,3 s bis 40,1 s: Tempo unsicher", one line per
  // stretch; one still running ends with the recording.
  void report(int64_t samplesFed, std::ostream& err) const;

 private:
  struct Stretch {
    int64_t from, to;  // samples; to < 0 while it runs
  };
  std::vector<Stretch> stretches_;
};

}  // namespace kw
