/*
 * Builds two kinds of HTML page, each as one string: the review of a single recording and the
 * comparison of several. It can also read the first kind back. reviewPage summarises the history
 * once, then puts that summary both into meta elements in the head and into the visible table,
 * with the charts behind it as SVG. readReviewPageData takes those meta elements apart again, so
 * writer and reader share the element names and the key table and have to change together. Text
 * from outside goes through htmlEscape on its way into markup. No state is kept between calls.
 */
#include "ui/review_html.h"

#include <algorithm>
#include <cstdio>

#include "base/number_text.h"
#include "base/utf.h"
#include "ui/review_view.h"

namespace kw {

namespace {

// Chart size of the page, in CSS pixels.
constexpr float kChartWidth = 880;
// The progress charts come as a pair from one box, so both pages ask for twice this height there,
// 500 pixels.
constexpr float kChartHeight = 250;

// The mask drops the top byte, the alpha, which paint writes as an attribute of its own:
// 0x80ff0000 gives "#ff0000". The buffer holds exactly the sign, six digits and the terminator.
std::string hexColour(Argb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(c & 0xffffffu));
  return text;
}

// Coordinates with two decimals, the same text on every platform.
std::string num(double v) { return formatFixed(v, 2); }

// Starts with a space so that it can follow another attribute directly. A colour that is not
// opaque gets a second attribute: alpha 0x80 is 128 / 255, so "fill-opacity" becomes 0.502. The
// attribute name goes in unescaped and has to be a plain literal.
std::string paint(const char* attribute, Argb c) {
  std::string out = std::string(" ") + attribute + "=\"" + hexColour(c) + "\"";
  const unsigned alpha = c >> 24;
  if (alpha != 0xff) out += std::string(" ") + attribute + "-opacity=\"" + formatFixed(alpha / 255.0, 3) + "\"";
  return out;
}

// The hanging baseline makes y the top edge of the text, which is how the chart code computes its
// label positions. With the default baseline the labels would sit about one text height too high.
std::string svgText(const ChartLabel& l) {
  // Centred wins over align: the minute ticks are pushed with Near and centred, and come out as
  // "middle".
  const char* anchor = l.centred ? "middle" : l.align == TextAlign::Far ? "end" : "start";
  return "<text x=\"" + num(l.at.x) + "\" y=\"" + num(l.at.y) + "\" font-size=\"" + num(l.size) +
         "\" text-anchor=\"" + anchor + "\" dominant-baseline=\"hanging\"" + paint("fill", l.colour) + ">" +
         htmlEscape(l.text) + "</text>\n";
}

std::string rect(RectF r, Argb c) {
  return "<rect x=\"" + num(r.x) + "\" y=\"" + num(r.y) + "\" width=\"" + num(r.w) + "\" height=\"" + num(r.h) +
         "\"" + paint("fill", c) + "/>\n";
}

// The viewBox starts at the box's own corner, so a chart laid out away from 0,0 keeps its
// coordinates and still fills its element. The label is inserted unescaped, so it has to be text
// without markup characters.
std::string svgChart(const ReviewChart& c, const char* label) {
  std::string s = "<svg class=\"diagramm\" role=\"img\" aria-label=\"" + std::string(label) +
                  "\" width=\"" + num(c.box.w) + "\" height=\"" +
                  num(c.box.h) + "\" viewBox=\"" + num(c.box.x) + " " + num(c.box.y) + " " + num(c.box.w) + " " +
                  num(c.box.h) + "\">\n";
  // SVG paints in document order, later shapes over earlier ones. The background therefore comes
  // first, then plot, bands and grid, and the curves, dots and labels lie on top.
  s += rect(c.box, kBackground);
  s += rect(c.plot, c.plotColour);
  for (const ChartBand& b : c.bands) s += rect(b.rect, b.colour);
  for (const ChartLine& l : c.grid) {
    s += "<line x1=\"" + num(l.from.x) + "\" y1=\"" + num(l.from.y) + "\" x2=\"" + num(l.to.x) + "\" y2=\"" +
         num(l.to.y) + "\" stroke-width=\"" + num(l.width) + "\"" + paint("stroke", l.colour) + "/>\n";
  }
  for (const ChartPolyline& line : c.lines) {
    s += "<polyline fill=\"none\" stroke-linejoin=\"round\" stroke-width=\"" + num(line.width) + "\"" +
         paint("stroke", line.colour) + " points=\"";
    // Points are written as "x,y x,y"; the space goes before each point but the first, so the list
    // has no stray separator.
    for (std::size_t i = 0; i < line.points.size(); ++i) {
      if (i) s += ' ';
      s += num(line.points[i].x) + "," + num(line.points[i].y);
    }
    s += "\"/>\n";
  }
  for (const ChartDot& d : c.dots) {
    s += "<circle cx=\"" + num(d.centre.x) + "\" cy=\"" + num(d.centre.y) + "\" r=\"" + num(d.radius) + "\"" +
         paint("fill", d.colour) + "/>\n";
  }
  for (const ChartLabel& l : c.labels) s += svgText(l);
  // The marks come last so that neither the curve nor the axis covers them. A chart without marks
  // gets no empty group.
  if (!c.marks.empty()) {
    s += "<g class=\"aeh-laute\">\n";
    for (const ChartBand& m : c.marks) s += rect(m.rect, m.colour);
    s += "</g>\n";
  }
  return s + "</svg>\n";
}

// The page promises to run nothing and fetch nothing; the browser holds it to
// that even if a later change let a name slip through unescaped. Inline SVG
// and the inline style sheet are part of the page, not fetched.
constexpr const char* kContentPolicy =
    "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'";

// Writes everything up to the opened body, which kPageEnd or kWindowPageEnd closes. data goes into
// the head as it is, so it has to be finished markup with its content already escaped. The policy
// element has to stay ahead of the style sheet, since a policy in a meta element applies only to
// what follows it.
std::string pageStart(std::string_view title, const std::string& data = {}) {
  return "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(kContentPolicy) + "\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n" + data +
         "<title>" + htmlEscape(title) + "</title>\n<style>\n"
         "body { background: " + hexColour(kBackground) + "; color: " + hexColour(Palette::NearWhite) +
         "; font-family: \"Segoe UI\", \"Open Sans\", \"Noto Sans\", sans-serif; margin: 24px; }\n"
         "h1 { font-size: 24px; margin: 0 0 4px; }\n"
         ".wann { margin: 0 0 2px; }\n"
         ".datei { color: " + hexColour(Palette::Grey) + "; margin: 0 0 16px; }\n"
         "table { border-collapse: collapse; margin: 0 0 20px; }\n"
         "th { color: " + hexColour(Palette::Grey) + "; font-weight: normal; text-align: left; padding: 3px 24px 3px 0; }\n"
         "td { font-weight: bold; padding: 3px 16px 3px 0; }\n"
         "table.vergleich th, table.vergleich td { border-bottom: 1px solid " + hexColour(kHousingOutline) + "; }\n"
         "table.vergleich thead th { color: " + hexColour(Palette::NearWhite) + "; font-weight: bold; }\n"
         "a { color: " + hexColour(kLevelFill) + "; }\n"
         "svg.diagramm { display: block; margin: 0 0 16px; max-width: 100%; height: auto; }\n"
         ".hinweis { color: " + hexColour(Palette::Grey) + "; font-size: 13px; }\n"
         ".warnung { color: " + hexColour(Palette::Yellow) + "; }\n"
         "span.warnung { display: block; font-weight: normal; font-size: 13px; }\n"
         "</style>\n</head>\n<body>\n";
}

}  // namespace

// A recording without a measured rate has no tempo to show.
std::string overviewRateText(const ReviewSummary& s) {
  return s.secondsWithRate > 0 ? decimalComma(s.medianRate) + " Silben/s" : std::string(kOverviewNone);
}
// The placeholder has to be exactly kOverviewNone, because buildRecordingsView compares with it to
// decide whether to leave the value out.
std::string overviewInRangeText(const ReviewSummary& s) {
  return s.secondsWithRate > 0 ? percentText(s.shareInRange) : std::string(kOverviewNone);
}
// A negative rate means there is none. Zero is a real result and is shown as a number.
std::string overviewHesitationText(const ReviewSummary& s) {
  return s.hesitationsPerMinute >= 0 ? decimalComma(s.hesitationsPerMinute) : std::string(kOverviewNone);
}

namespace {

// "2.1.2027, 20:15" for the overview; "–" when not known.
std::string shortStartText(const ClockTime& t) {
  if (!t.known()) return "–";
  // Only the minute is padded, so five past nine reads 9:05.
  return std::to_string(t.day) + "." + std::to_string(t.month) + "." + std::to_string(t.year) + ", " +
         std::to_string(t.hour) + ":" + (t.minute < 10 ? "0" : "") + std::to_string(t.minute);
}

// The overview table's columns after the recording's name, left to right.
struct OverviewColumn {
  // A plain function pointer is enough here because the lambdas in the table capture nothing.
  const char* header;
  std::string (*value)(const ReviewOverviewRow&);
};
// Header cells, body cells and the colspan of a failed row are all taken from this table, so a new
// column needs just one new entry.
const OverviewColumn kOverviewColumns[] = {
    {"Aufgenommen", [](const ReviewOverviewRow& r) { return shortStartText(r.start); }},
    {"Zugehört", [](const ReviewOverviewRow& r) { return durationText(r.summary.listenedSeconds); }},
    {"Sprechzeit", [](const ReviewOverviewRow& r) { return percentText(r.summary.speakingShare); }},
    {"Tempo (Median)", [](const ReviewOverviewRow& r) { return overviewRateText(r.summary); }},
    {"Im Bereich", [](const ReviewOverviewRow& r) { return overviewInRangeText(r.summary); }},
    {"Pausen über 2 s", [](const ReviewOverviewRow& r) { return std::to_string(r.summary.pauseCount); }},
    {"Äh-Laute pro Minute", [](const ReviewOverviewRow& r) { return overviewHesitationText(r.summary); }},
};

// The machine-readable part of a page: "kadenzwacht-rueckblick" holds
// "v=1;start=…;lo=…;hi=…" and the summary as key=value pairs, every number
// written so that it reads back exactly; the name and the damage note stand
// in meta elements of their own, as attribute text.
constexpr const char* kDataMeta = "kadenzwacht-rueckblick";
// A file name may contain ';' or '=', which would break the key=value list apart; in an element of
// its own it needs no further quoting.
constexpr const char* kNameMeta = "kadenzwacht-aufnahme";
constexpr const char* kDamageMeta = "kadenzwacht-hinweis";
// Compared as text when reading: a page with another version is refused as a whole, not read in
// part.
constexpr const char* kDataVersion = "1";

// Each entry sets one of the two member pointers. Both the writer and the reader test number first
// and otherwise use count, so an entry with neither would dereference a null member pointer.
struct SummaryKey {
  const char* key;
  double ReviewSummary::*number;    // or
  int64_t ReviewSummary::*count;
  // Pages written before the figure existed lack it: it stays "none" (-1).
  bool optional = false;
};
// The order matters only for writing, since the reader looks entries up by key. A new entry
// without the optional flag makes pages saved before it unreadable; with the flag they still load
// and the field keeps its initial value.
const SummaryKey kSummaryKeys[] = {
    {"listened", &ReviewSummary::listenedSeconds, nullptr},
    {"speaking", &ReviewSummary::speakingSeconds, nullptr},
    {"speakingShare", &ReviewSummary::speakingShare, nullptr},
    {"pauses", nullptr, &ReviewSummary::pauseCount},
    {"longestPause", &ReviewSummary::longestPauseSeconds, nullptr},
    {"medianRate", &ReviewSummary::medianRate, nullptr},
    {"rateP10", &ReviewSummary::rateP10, nullptr},
    {"rateP90", &ReviewSummary::rateP90, nullptr},
    {"tooSlow", &ReviewSummary::shareTooSlow, nullptr},
    {"inRange", &ReviewSummary::shareInRange, nullptr},
    {"tooFast", &ReviewSummary::shareTooFast, nullptr},
    {"monotone", &ReviewSummary::shareMonotone, nullptr},
    {"lively", &ReviewSummary::shareLively, nullptr},
    {"veryAnimated", &ReviewSummary::shareVeryAnimated, nullptr},
    {"spread", &ReviewSummary::medianSpread, nullptr},
    {"pitchHz", &ReviewSummary::medianVoicePitchHz, nullptr},
    {"secondsWithRate", nullptr, &ReviewSummary::secondsWithRate},
    {"secondsWithVerdict", nullptr, &ReviewSummary::secondsWithVerdict},
    {"hesitations", nullptr, &ReviewSummary::hesitationCount, true},
    {"hesitationsPerMinute", &ReviewSummary::hesitationsPerMinute, nullptr, true},
};

// metaContent searches for exactly this spelling, including the order of the attributes and the
// spaces. Escaping turns quotes in the content into references, so the first quote after it really
// ends the attribute.
std::string metaElement(const char* name, std::string_view content) {
  return "<meta name=\"" + std::string(name) + "\" content=\"" + htmlEscape(content) + "\">\n";
}

// The result looks like "v=1;start=2027-01-02T20:15:00;lo=…;hi=…;listened=…" followed by the rest
// of the summary. The bounds are stored with the shares because the shares mean nothing without
// the range they were taken for.
std::string pageData(std::string_view name, std::string_view damage, const ClockTime& start,
                     const AppSettings& settings, const ReviewSummary& summary) {
  std::string data = std::string("v=") + kDataVersion + ";start=" + isoDateTime(start) +
                     ";lo=" + formatG17(settings.Untergrenze) + ";hi=" + formatG17(settings.Obergrenze);
  for (const SummaryKey& k : kSummaryKeys) {
    data += std::string(";") + k.key + "=" +
            (k.number ? formatG17(summary.*(k.number)) : std::to_string(summary.*(k.count)));
  }
  // All three elements are written even when name or damage is empty, because the reader refuses a
  // page that lacks one of them.
  return metaElement(kDataMeta, data) + metaElement(kNameMeta, name) + metaElement(kDamageMeta, damage);
}

// The content of the meta element of that name in the page's head, as it
// stands in the text (still escaped); false when there is none.
bool metaContent(std::string_view head, const char* name, std::string_view& content) {
  // A plain text search, not an HTML parser: it finds just the form metaElement writes and takes
  // the first match. The content returned is a view into head, so it lives no longer than the
  // page's text.
  const std::string opening = "<meta name=\"" + std::string(name) + "\" content=\"";
  const std::size_t at = head.find(opening);
  if (at == std::string_view::npos) return false;
  const std::size_t from = at + opening.size();
  const std::size_t end = head.find("\">", from);
  if (end == std::string_view::npos) return false;
  content = head.substr(from, end - from);
  return true;
}

// The five character references htmlEscape writes, back to their characters.
std::string unescapeAttribute(std::string_view text) {
  static const std::pair<const char*, char> kReferences[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  // The scan goes on behind each replaced reference and does not look at its result again.
  // "&amp;lt;" therefore becomes "&lt;" and not "<", which is what was escaped.
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [reference, c] : kReferences) {
      const std::string_view r(reference);
      // substr shortens itself at the end of the text, so a cut reference such as "&am" simply
      // compares unequal and is copied as it stands.
      if (text.substr(i, r.size()) == r) {
        out += c;
        i += r.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

const char* const kPageEnd =
    "<p class=\"hinweis\">Erstellt mit kadenzwacht-analyse. Die Seite enthält nur Zahlen, keinen Ton.</p>\n"
    "</body>\n</html>\n";
const char* const kWindowPageEnd =
    "<p class=\"hinweis\">Erstellt mit Kadenzwacht. Die Seite enthält nur Zahlen, keinen Ton.</p>\n"
    "</body>\n</html>\n";

}  // namespace

// Works on UTF-16 units so that one comparison covers a whole control character. Surrogates lie
// far above the tested ranges, so characters outside the basic plane stay whole.
std::string shownText(std::string_view text) {
  std::u16string units = utf8ToUtf16(text);
  for (char16_t& u : units) {
    // The ranges are the controls below the space, which include tab and line break, then DEL and
    // the controls from 0x80 to 0x9f.
    if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) u = 0xfffd;
  }
  return utf16ToUtf8(units);
}

// Encodes byte by byte, so a letter outside ASCII becomes several escapes: "ü" is C3 BC in UTF-8
// and turns into "%C3%BC".
std::string pageLink(std::string_view pageName) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "./";
  for (char c : pageName) {
    // char may be signed; without the cast a byte above 0x7f would be negative and b >> 4 would
    // index outside kHex.
    const auto b = static_cast<unsigned char>(c);
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                       b == '.' || b == '_' || b == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

// Fits element text and quoted attributes alike. Going over bytes is enough, since the bytes of a
// multi-byte UTF-8 character are all 0x80 or above and match none of the cases. Text has to pass
// through once only: a second pass would turn "&amp;" into "&amp;amp;".
std::string htmlEscape(std::string_view raw) {
  const std::string text = shownText(raw);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string reviewPage(const ReviewHistory& history, const AppSettings& settings, std::string_view name,
                       std::string_view damage, const ClockTime& start, const ReviewPageExtras& extras) {
  // One summary feeds the meta elements, the heading and the table, so the numbers read back later
  // agree with those shown.
  const ReviewSummary summary = summarizeReview(history, settings.Untergrenze, settings.Obergrenze);
  const std::string title = name.empty() ? std::string("Rückblick") : "Rückblick – " + std::string(name);
  // The data belongs in the head because readReviewPageData stops looking at "</head>".
  std::string page = pageStart(title, pageData(name, damage, start, settings, summary));
  page += "<h1>Rückblick</h1>\n<p class=\"wann\">" + htmlEscape(talkHeadingText(start, summary.listenedSeconds)) +
          "</p>\n";
  if (!name.empty()) page += "<p class=\"datei\">" + htmlEscape(name) + "</p>\n";
  if (!damage.empty()) page += "<p class=\"warnung\">" + htmlEscape(damage) + "</p>\n";
  page += "<table class=\"zahlen\">\n";
  for (const ReviewFigure& f : reviewFigures(summary, settings)) {
    page += "<tr><th>" + htmlEscape(f.label) + "</th><td>" + htmlEscape(f.value) + "</td></tr>\n";
  }
  page += "</table>\n";
  // Both charts use the same box at 0,0; they do not overlap because each becomes an svg element
  // with its own coordinate system.
  page += svgChart(tempoChart(history, settings, RectF{0, 0, kChartWidth, kChartHeight}), "Tempo über die Zeit");
  page += svgChart(melodyChart(history, settings, RectF{0, 0, kChartWidth, kChartHeight}), "Melodie über die Zeit");
  // Without talks the section's heading is left out too, so no empty section appears.
  if (!extras.progress.empty()) {
    const ProgressCharts charts = progressCharts(extras.progress, settings, RectF{0, 0, kChartWidth, 2 * kChartHeight});
    page += "<h2>Verlauf</h2>\n";
    page += svgChart(charts.tempo, "Tempo je Vortrag");
    page += svgChart(charts.shares, "Anteil im Bereich und lebendige Melodie je Vortrag");
  }
  return page + (extras.fromWindow ? kWindowPageEnd : kPageEnd);
}

// Everything is collected in a local value and moved to out at the very end, so a caller's data
// stays untouched when the result is false.
bool readReviewPageData(std::string_view text, ReviewPageData& out) {
  // Cutting here keeps a lookalike in the body from being found. A name cannot end the head early,
  // since its "<" was escaped.
  const std::size_t headEnd = text.find("</head>");
  if (headEnd == std::string_view::npos) return false;
  const std::string_view head = text.substr(0, headEnd);
  std::string_view data, name, damage;
  if (!metaContent(head, kDataMeta, data) || !metaContent(head, kNameMeta, name) ||
      !metaContent(head, kDamageMeta, damage)) {
    return false;
  }
  // Every key once, each a number (the start a time or empty), the version
  // this one; the summary's keys all present.
  ReviewPageData d;
  d.name = unescapeAttribute(name);
  d.damage = unescapeAttribute(damage);
  // One flag per entry of kSummaryKeys, at the same index, to tell a missing key from one whose
  // value is zero.
  bool seen[std::size(kSummaryKeys)] = {};
  bool version = false, bounds[2] = {false, false};
  // The last pair ends at data.size(), which puts from one past it and ends the loop: "v=1;lo=2"
  // has 8 characters, its pairs end at 3 and 8, and from goes 0, 4, 9. Empty data or a trailing
  // ';' still yields one empty pair, which fails for want of a '='.
  for (std::size_t from = 0; from <= data.size();) {
    std::size_t end = data.find(';', from);
    if (end == std::string_view::npos) end = data.size();
    const std::string_view pair = data.substr(from, end - from);
    // Moved on before the pair is examined, because several branches below leave with continue.
    from = end + 1;
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view key = pair.substr(0, eq), value = pair.substr(eq + 1);
    if (key == "v") {
      if (value != kDataVersion) return false;
      version = true;
      continue;
    }
    if (key == "start") {
      // An empty value is allowed and leaves the start as it was constructed, not known.
      if (!value.empty() && !readIsoDateTime(value, d.start)) return false;
      continue;
    }
    double number = 0;
    // This applies to a key the table does not know as well: it needs a readable number, but is
    // then ignored.
    if (!readNumberText(value, false, number)) return false;
    if (key == "lo" || key == "hi") {
      (key == "lo" ? d.lowerBound : d.upperBound) = number;
      bounds[key == "lo" ? 0 : 1] = true;
      continue;
    }
    for (std::size_t i = 0; i < std::size(kSummaryKeys); ++i) {
      const SummaryKey& k = kSummaryKeys[i];
      if (key != k.key) continue;
      if (k.number) {
        d.summary.*(k.number) = number;
      } else {
        d.summary.*(k.count) = static_cast<int64_t>(number);
      }
      seen[i] = true;
    }
  }
  bool complete = true;
  // An absent optional key is accepted, and its field keeps the value ReviewSummary starts with.
  for (std::size_t i = 0; i < std::size(kSummaryKeys); ++i) complete = complete && (seen[i] || kSummaryKeys[i].optional);
  if (!version || !bounds[0] || !bounds[1] || !complete) return false;
  out = std::move(d);
  return true;
}

std::string reviewFileName(const ClockTime& t) {
  if (!t.known()) return "Rückblick.html";
  const std::string iso = isoDateTime(t);  // 2027-01-02T20:15:00
  // The pieces are cut by position: the date is characters 0 to 9, the hour 11 and 12, the minute
  // 14 and 15. A hyphen joins hour and minute because Windows allows no colon in a file name.
  return "Rückblick " + iso.substr(0, 10) + " " + iso.substr(11, 2) + "-" + iso.substr(14, 2) + ".html";
}

std::string reviewOverviewPage(const std::vector<ReviewOverviewRow>& rows, const AppSettings& settings) {
  // Counted in a pass of its own because the heading names the number before the first row is
  // written.
  std::size_t failed = 0;
  for (const ReviewOverviewRow& r : rows) failed += r.failure.empty() ? 0 : 1;
  std::string page = pageStart("Rückblick – Vergleich");
  page += "<h1>Rückblick – Vergleich</h1>\n<p class=\"datei\">" + std::to_string(rows.size()) +
          (rows.size() == 1 ? " Aufnahme" : " Aufnahmen") +
          (failed == 0 ? std::string() : " (" + std::to_string(failed) + " nicht analysiert)") + ", Ziel " +
          decimalComma(settings.Untergrenze) + " – " + decimalComma(settings.Obergrenze) + " Silben/s</p>\n";
  page += "<table class=\"vergleich\">\n<thead><tr><th>Aufnahme</th>";
  for (const OverviewColumn& column : kOverviewColumns) page += "<th>" + htmlEscape(column.header) + "</th>";
  page += "</tr></thead>\n<tbody>\n";
  std::vector<ProgressTalk> talks;
  for (const ReviewOverviewRow& r : rows) {
    if (!r.failure.empty()) {
      page += "<tr><th>" + htmlEscape(r.name) + "</th><td class=\"warnung\" colspan=\"" +
              std::to_string(std::size(kOverviewColumns)) + "\">nicht analysiert: " + htmlEscape(r.failure) +
              "</td></tr>\n";
      // A failed recording has no summary to plot, so it takes no place in the charts either.
      continue;
    }
    talks.push_back(progressTalk(r.summary, r.start));
    std::string notes = r.damage;
    // Shares taken for another green range than the one the overview names.
    const bool otherBounds = r.lowerBound >= 0 && r.upperBound >= 0 &&
                             (r.lowerBound != settings.Untergrenze || r.upperBound != settings.Obergrenze);
    if (otherBounds) {
      // Follows a damage note in the same span, with a space between them if there is one.
      notes += (notes.empty() ? "" : " ") + std::string("Anteile für das Ziel ") + decimalComma(r.lowerBound) +
               " – " + decimalComma(r.upperBound) + " Silben/s.";
    }
    const std::string note = notes.empty() ? "" : "<span class=\"warnung\">" + htmlEscape(notes) + "</span>";
    // The two encodings serve different layers: pageLink makes the name a valid URL, then
    // htmlEscape makes that URL valid in an attribute. In the other order the references' "&" and
    // ";" would be percent-encoded.
    page += "<tr><th><a href=\"" + htmlEscape(pageLink(r.page)) + "\">" + htmlEscape(r.name) + "</a>" + note +
            "</th>";
    for (const OverviewColumn& column : kOverviewColumns) page += "<td>" + htmlEscape(column.value(r)) + "</td>";
    page += "</tr>\n";
  }
  page += "</tbody>\n</table>\n";
  // When no recording could be analysed, the page ends after the table.
  if (!talks.empty()) {
    const ProgressCharts charts = progressCharts(talks, settings, RectF{0, 0, kChartWidth, 2 * kChartHeight}, true);
    page += svgChart(charts.tempo, "Tempo je Aufnahme");
    page += svgChart(charts.shares, "Anteil im Bereich und lebendige Melodie je Aufnahme");
  }
  return page + kPageEnd;
}

// Walks both names in step and compares digit runs as text, not as integers, so a run of any
// length cannot overflow. Equal names give false, as std::sort requires of its comparison.
bool naturalLess(const std::string& a, const std::string& b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // Two positions are needed because equal numbers can differ in length: after "007" and "7" the
  // names go on at different offsets.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      std::size_t ie = i, je = j;
      while (ie < a.size() && digit(a[ie])) ++ie;
      while (je < b.size() && digit(b[je])) ++je;
      std::string_view x(a.data() + i, ie - i), y(b.data() + j, je - j);
      while (x.size() > 1 && x[0] == '0') x.remove_prefix(1);
      while (y.size() > 1 && y[0] == '0') y.remove_prefix(1);
      // With leading zeros gone, the longer run is the larger number: "2" comes before "10"
      // because 1 digit is fewer than 2. Runs of equal length compare correctly character by
      // character.
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
      i = ie;
      j = je;
      continue;
    }
    // As unsigned bytes, UTF-8 letters such as "ä" sort after ASCII whether or not char is signed.
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  // Compares what is left, not the whole lengths, since skipped zeros shift the positions. "a01"
  // and "a1b" are both 3 long, but 0 and 1 characters remain, so "a01" comes first.
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;  // alike but for leading zeros: still one order
}

bool recordedBefore(const ReviewOverviewRow& a, const ReviewOverviewRow& b) {
  if (clockBefore(a.start, b.start)) return true;
  // Asked the other way round to tell a later recording from a tie; only a tie goes on to the
  // names.
  if (clockBefore(b.start, a.start)) return false;
  if (a.name != b.name) return naturalLess(a.name, b.name);
  // Recordings of the same name from different places still get a fixed order through their page
  // names.
  return naturalLess(a.page, b.page);
}

}  // namespace kw
