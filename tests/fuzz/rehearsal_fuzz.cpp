// Fuzz target: arbitrary file text read as the rehearsal log and as a review
// page of an earlier run, the two files the program reads back that any
// other program may have written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/rehearsal_log.h"
#include "fuzz_support.h"
#include "ui/review_html.h"

using kw::fuzz::require;

namespace {

bool noneOrShare(double v) { return v == -1 || (v >= 0 && v <= 1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<kw::RehearsalRecord> talks = kw::readRehearsals(text);
  require(talks.size() <= kw::kRehearsalReadTalks);
  for (const kw::RehearsalRecord& r : talks) {
    require(r.start.known());
    for (double v : {r.shareTooSlow, r.shareInRange, r.shareTooFast, r.shareMonotone, r.shareLively,
                     r.shareVeryAnimated}) {
      require(noneOrShare(v));
    }
    // A line read back is written again in the header's own columns and reads once more.
    const std::string again = std::string(kw::kRehearsalHeader) + kw::rehearsalLine(r);
    require(kw::readRehearsals(again).size() == 1);
  }
  kw::ReviewPageData page;
  if (kw::readReviewPageData(text, page)) {
    // What was read makes an overview row whose page is still the program's own.
    kw::ReviewOverviewRow row;
    row.name = page.name;
    row.page = "p.html";
    row.summary = page.summary;
    row.damage = page.damage;
    row.start = page.start;
    const std::string overview = kw::reviewOverviewPage({row}, kw::AppSettings{});
    require(overview.find("<script") == std::string::npos);
  }
  return 0;
}
