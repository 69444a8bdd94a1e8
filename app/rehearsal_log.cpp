#include "app/rehearsal_log.h"

#include <deque>

#include "base/number_text.h"

namespace kw {

const char* const kRehearsalHeader =
    "start,listenedMinutes,speakingMinutes,medianRate,rateP10,rateP90,lowerBound,upperBound,shareTooSlow,"
    "shareInRange,shareTooFast,shareMonotone,shareLively,shareVeryAnimated,medianSpread,medianVoicePitchHz,"
    "hesitationRate\n";

namespace {

// Each number column: its name, where it lives in a record, how many
// decimals it is written with (enough for its unit: a hundredth of a
// minute, of a syllable/s, of a semitone; a tenth of a percent) and the
// largest value it can hold (a share is at most 1).
struct NumberColumn {
  const char* name;
  double RehearsalRecord::*field;
  int decimals;
  double most = 1e9;
};
const NumberColumn kNumberColumns[] = {
    {"listenedMinutes", &RehearsalRecord::listenedMinutes, 2},
    {"speakingMinutes", &RehearsalRecord::speakingMinutes, 2},
    {"medianRate", &RehearsalRecord::medianRate, 2},
    {"rateP10", &RehearsalRecord::rateP10, 2},
    {"rateP90", &RehearsalRecord::rateP90, 2},
    {"lowerBound", &RehearsalRecord::lowerBound, 2},
    {"upperBound", &RehearsalRecord::upperBound, 2},
    {"shareTooSlow", &RehearsalRecord::shareTooSlow, 3, 1.0},
    {"shareInRange", &RehearsalRecord::shareInRange, 3, 1.0},
    {"shareTooFast", &RehearsalRecord::shareTooFast, 3, 1.0},
    {"shareMonotone", &RehearsalRecord::shareMonotone, 3, 1.0},
    {"shareLively", &RehearsalRecord::shareLively, 3, 1.0},
    {"shareVeryAnimated", &RehearsalRecord::shareVeryAnimated, 3, 1.0},
    {"medianSpread", &RehearsalRecord::medianSpread, 2},
    {"medianVoicePitchHz", &RehearsalRecord::medianVoicePitchHz, 1},
    {"hesitationRate", &RehearsalRecord::hesitationRate, 2},
};
constexpr const char* kStartColumn = "start";

std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> out;
  for (std::size_t from = 0;;) {
    const std::size_t comma = line.find(',', from);
    out.push_back(line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
    if (comma == std::string_view::npos) return out;
    from = comma + 1;
  }
}

std::string_view withoutLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

const NumberColumn* numberColumn(std::string_view name) {
  for (const NumberColumn& c : kNumberColumns) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// A field of a number column: empty for "not measured", else a plain
// decimal number from 0 (no column can be below) to the column's most.
bool readField(std::string_view text, const NumberColumn& column, double& value) {
  if (text.empty()) {
    value = -1;
    return true;
  }
  double v = 0;
  if (!readNumberText(text, false, v) || v < 0 || v > column.most) return false;
  value = v;
  return true;
}

}  // namespace

bool keepsRehearsal(const ReviewSummary& s) { return s.speakingSeconds >= kRehearsalMinSpeakingSeconds; }

RehearsalRecord rehearsalRecord(const ReviewSummary& s, const ClockTime& start, double lo, double hi) {
  RehearsalRecord r;
  r.start = start;
  r.listenedMinutes = s.listenedSeconds / 60.0;
  r.speakingMinutes = s.speakingSeconds / 60.0;
  r.lowerBound = lo;
  r.upperBound = hi;
  if (s.secondsWithRate > 0) {
    r.medianRate = s.medianRate;
    r.rateP10 = s.rateP10;
    r.rateP90 = s.rateP90;
    r.shareTooSlow = s.shareTooSlow;
    r.shareInRange = s.shareInRange;
    r.shareTooFast = s.shareTooFast;
  }
  if (s.secondsWithVerdict > 0) {
    r.shareMonotone = s.shareMonotone;
    r.shareLively = s.shareLively;
    r.shareVeryAnimated = s.shareVeryAnimated;
    if (s.medianSpread >= 0) r.medianSpread = s.medianSpread;
    if (s.medianVoicePitchHz > 0) r.medianVoicePitchHz = s.medianVoicePitchHz;
  }
  r.hesitationRate = s.hesitationsPerMinute;  // -1 where they were not counted
  return r;
}

std::string rehearsalLine(const RehearsalRecord& record, std::string_view header) {
  std::string line;
  bool first = true;
  for (std::string_view name : splitFields(withoutLineEnd(header))) {
    if (!first) line += ',';
    first = false;
    if (name == kStartColumn) {
      line += isoDateTime(record.start);
    } else if (const NumberColumn* c = numberColumn(name)) {
      const double v = record.*(c->field);
      if (v >= 0) line += formatFixed(v, c->decimals);
    }
  }
  return line + '\n';
}

std::vector<RehearsalRecord> readRehearsals(std::string_view text) {
  std::deque<RehearsalRecord> kept;
  std::vector<const NumberColumn*> columns;  // per field of the header; null for start and unknown names
  std::size_t startField = 0, fieldCount = 0;
  bool haveHeader = false;
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // an editor's byte-order mark
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find('\n', from);
    // A last line without its line end was cut while it was written.
    if (end == std::string_view::npos) break;
    const std::string_view line = withoutLineEnd(text.substr(from, end - from));
    from = end + 1;
    const std::vector<std::string_view> fields = splitFields(line);
    if (!haveHeader) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        columns.push_back(numberColumn(fields[i]));
        if (fields[i] == kStartColumn) {
          startField = i;
          haveHeader = true;
        }
      }
      if (!haveHeader) return {};
      fieldCount = fields.size();
      continue;
    }
    if (fields.size() != fieldCount) continue;
    RehearsalRecord r;
    bool good = readIsoDateTime(fields[startField], r.start);
    for (std::size_t i = 0; good && i < fields.size(); ++i) {
      if (columns[i]) good = readField(fields[i], *columns[i], r.*(columns[i]->field));
    }
    if (!good) continue;
    kept.push_back(r);
    if (kept.size() > kRehearsalReadTalks) kept.pop_front();
  }
  return std::vector<RehearsalRecord>(kept.begin(), kept.end());
}

}  // namespace kw
