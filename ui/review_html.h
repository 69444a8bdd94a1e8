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
#include "ui/progress_chart.h"

namespace kw {

// The page of one recording; `name` is how the page calls it (its file name;
// empty: no name line), `damage` what was wrong with the recording (empty
// when nothing), `start` when the talk began (its date and time stand in the
// heading with the duration; not known: the duration alone). The page
// carries its name, start, bounds and summary in machine-readable form as
// well (meta elements in its head), for an overview made later.
//
// A page saved from the program's window has no file name to state (name
// empty), may carry the progress charts of the rehearsal log (extras'
// talks, oldest first; none: no charts) and says it was made by the program.
struct ReviewPageExtras {
  std::vector<ProgressTalk> progress;
  bool fromWindow = false;
};
std::string reviewPage(const ReviewHistory& history, const AppSettings& settings, std::string_view name,
                       std::string_view damage = {}, const ClockTime& start = {},
                       const ReviewPageExtras& extras = {});

// What an overview needs of a page, read back from the page's text.
struct ReviewPageData {
  std::string name;
  std::string damage;
  ClockTime start;
  double lowerBound = 0, upperBound = 0;  // the green range the shares were taken for
  ReviewSummary summary;
};
// False for a text that is no such page of this program (another program's,
// an older one's, a damaged or cut one): nothing is guessed.
bool readReviewPageData(std::string_view pageText, ReviewPageData& out);

// The file name offered for saving the review of a talk that began at start:
// "Rückblick 2027-01-02 20-15.html" ("Rückblick.html" when not known).
std::string reviewFileName(const ClockTime& start);

// One line of the overview: a recording, its page (a file name beside the
// overview) and its summary; or, with a failure, a recording that was not
// analysed and why (no page then).
struct ReviewOverviewRow {
  std::string name;
  std::string page;
  ReviewSummary summary;
  std::string damage;   // what was wrong with an analysed recording; empty = nothing
  std::string failure;  // why it was not analysed; empty = it was
  ClockTime start;      // when it was recorded; not known = "–"
  // The green range its shares were taken for; another than the overview's
  // is named in its row.
  double lowerBound = -1, upperBound = -1;
};
// The overview's values that not every recording has: its median rate
// ("4,4 Silben/s"), its share in range ("62 %") and its hesitation sounds per
// minute ("1,2"), each kOverviewNone when it has none.
constexpr const char* kOverviewNone = "–";
std::string overviewRateText(const ReviewSummary& summary);
std::string overviewInRangeText(const ReviewSummary& summary);
std::string overviewHesitationText(const ReviewSummary& summary);

// The page that compares several recordings, in the order given, with the
// progress charts over those analysed.
std::string reviewOverviewPage(const std::vector<ReviewOverviewRow>& rows, const AppSettings& settings);

// Names in the order a reader expects: runs of digits compared as numbers
// ("Aufnahme 2" before "Aufnahme 10"), everything else byte by byte.
bool naturalLess(const std::string& a, const std::string& b);
// The overview's order: by recording date (those without one last), then by name.
bool recordedBefore(const ReviewOverviewRow& a, const ReviewOverviewRow& b);

// Text for HTML: shownText, then & < > " ' as character references.
std::string htmlEscape(std::string_view text);

// Text as it can be shown: valid UTF-8, with malformed bytes and control
// characters (a line break in a file name, say) replaced by U+FFFD.
std::string shownText(std::string_view text);

// A link to a page in the same folder: "./" and the name percent-encoded
// (all but letters, digits and - . _ ~), so that no name can become a scheme
// ("javascript:"), a fragment or a query, and every name reaches its file.
std::string pageLink(std::string_view pageName);

}  // namespace kw
