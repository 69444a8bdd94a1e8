/*
 * Lets only the first failure of a run through; a successful save rearms it.
 */
#include "app/save_notice.h"

namespace kw {

bool shouldTellSave(SaveNotice& notice, SaveProblem outcome) {
  if (outcome == SaveProblem::None) {
    notice.told = false;
    return false;
  }
  if (notice.told) return false;
  notice.told = true;
  return true;
}

}  // namespace kw
