// placeholder, replaced by the real implementation
#include "analysis/tempo.h"
namespace kw {
bool isRateState(LampState s) { return s == TooSlow || s == Good || s == TooFast; }
LampState nextTempoState(LampState, double, double, double) { return Good; }
const char* statusText(LampState) { return ""; }
double shownRate(const TempoDisplay& t) { return t.currentRate; }
int wordsPerMinute(double) { return 0; }
std::string rateText(double) { return {}; }
std::string targetLine(double, double, double) { return {}; }
}  // namespace kw
