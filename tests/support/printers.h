// Readable values of the program's enums in the tests' failure messages.
#pragma once

#include <ostream>

#include "analysis/melody_stats.h"
#include "analysis/tempo.h"

namespace kw {

inline std::ostream& operator<<(std::ostream& os, LampState s) { return os << "LampState " << static_cast<int>(s); }
inline std::ostream& operator<<(std::ostream& os, MelodyVerdict v) {
  return os << "MelodyVerdict " << static_cast<int>(v);
}

}  // namespace kw
