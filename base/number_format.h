// Number texts of the analyser's output beyond the core's: the same text on
// every platform, and never a locale's decimal separator.
#pragma once

#include <string>

namespace kw {

// "%.9g" of a float widened to double: nine significant digits are enough to
// read back every float exactly (-99 for a hop without pitch).
std::string formatG9(float value);

// The shortest text that reads back as the same double ("3.4", not
// "3.3999999999999999"), for numbers in messages.
std::string formatShortest(double value);

// The same with a decimal comma, for the German messages ("4,3").
std::string germanShortest(double value);

// Seconds for the messages: fixed decimals with a decimal comma ("19,70").
std::string germanSeconds(double seconds, int decimals = 2);

}  // namespace kw
