// A moment on the local clock, to the second: when a talk began.
#pragma once

#include <cstdint>

namespace kw {

struct ClockTime {
  int32_t year = 0;    // 0 = not known
  int32_t month = 0;   // 1..12
  int32_t day = 0;     // 1..31
  int32_t hour = 0;    // 0..23
  int32_t minute = 0;  // 0..59
  int32_t second = 0;  // 0..59
  bool known() const { return year > 0; }
};

}  // namespace kw
