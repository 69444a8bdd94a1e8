// The review as a self-contained German HTML page: the figures as a table and
// the charts as inline SVG from the same model the window draws, inline CSS,
// no script and nothing loaded from elsewhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/app_settings.h"
#include "app/review_history.h"
#include "app/review_summary.h"

namespace kw {

// The page of one recording; `name` is how the page calls it (its file name).
std::string reviewPage(const ReviewHistory& history, const AppSettings& settings, std::string_view name);

// One line of the overview: a recording, its page (a file name beside the
// overview) and its summary.
struct ReviewOverviewRow {
  std::string name;
  std::string page;
  ReviewSummary summary;
};
// The page that compares several recordings, in the order given.
std::string reviewOverviewPage(const std::vector<ReviewOverviewRow>& rows, const AppSettings& settings);

// Text for HTML: & < > " ' as character references.
std::string htmlEscape(std::string_view text);

}  // namespace kw
