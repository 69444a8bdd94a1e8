// placeholder, replaced by the real implementation
#include "analysis/syllable_detector.h"
namespace kw {
void SyllableDetector::init(int32_t) {}
void SyllableDetector::process(const int16_t*, int32_t) {}
double SyllableDetector::articulationRate(double, double*, double*) const { return -1; }
}  // namespace kw
