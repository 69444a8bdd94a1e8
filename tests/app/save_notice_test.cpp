/*
 * Checks that in a run of failed saves just the first is told, whatever the later problems are,
 * and that a successful save makes the next failure heard again.
 */
#include "app/save_notice.h"

#include <gtest/gtest.h>

#include <vector>

namespace kw {
namespace {

TEST(SaveNotice, TheFirstFailureIsToldThenSilenceUntilASaveWorks) {
  using P = SaveProblem;
  struct Step {
    P outcome;
    bool told;
  };
  const std::vector<Step> steps = {
      {P::None, false},          {P::AccessDenied, true}, {P::AccessDenied, false}, {P::FolderMissing, false},
      {P::None, false},          {P::None, false},        {P::DiskFull, true},      {P::Other, false},
  };
  // One notice serves all steps, as it carries what was already told from save to save.
  SaveNotice notice;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(shouldTellSave(notice, steps[i].outcome), steps[i].told) << "save " << i;
  }
}

}  // namespace
}  // namespace kw
