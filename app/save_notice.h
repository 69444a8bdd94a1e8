// A failed save of the settings file is told to the user, once: the program
// keeps running with the values in memory either way.
#pragma once

#include <cstdint>

namespace kw {

// What became of a save, as far as the user can act on it.
enum class SaveProblem : int32_t {
  None,          // saved
  FolderMissing, // the folder is gone and cannot be made again
  AccessDenied,  // the folder or the file is write-protected
  DiskFull,
  InUse,         // another program holds the file
  Other,
};

struct SaveNotice {
  bool told = false;  // a failure was told and no save has worked since
};

// Whether this save's outcome is to be told: the first failure after the start
// or after a save that worked. The failures after it are not, so that a folder
// that stays write-protected gives one box, not one for every change.
bool shouldTellSave(SaveNotice& notice, SaveProblem outcome);

}  // namespace kw
