#include "ui/review_html.h"

#include <cstdio>

#include "base/number_text.h"
#include "base/utf.h"
#include "ui/review_view.h"

namespace kw {

namespace {

// Chart size of the page, in CSS pixels.
constexpr float kChartWidth = 880;
constexpr float kChartHeight = 250;

std::string hexColour(Argb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(c & 0xffffffu));
  return text;
}

// Coordinates with two decimals, the same text on every platform.
std::string num(double v) { return formatFixed(v, 2); }

std::string paint(const char* attribute, Argb c) {
  std::string out = std::string(" ") + attribute + "=\"" + hexColour(c) + "\"";
  const unsigned alpha = c >> 24;
  if (alpha != 0xff) out += std::string(" ") + attribute + "-opacity=\"" + formatFixed(alpha / 255.0, 3) + "\"";
  return out;
}

std::string svgText(const ChartLabel& l) {
  const char* anchor = l.centred ? "middle" : l.align == TextAlign::Far ? "end" : "start";
  return "<text x=\"" + num(l.at.x) + "\" y=\"" + num(l.at.y) + "\" font-size=\"" + num(l.size) +
         "\" text-anchor=\"" + anchor + "\" dominant-baseline=\"hanging\"" + paint("fill", l.colour) + ">" +
         htmlEscape(l.text) + "</text>\n";
}

std::string rect(RectF r, Argb c) {
  return "<rect x=\"" + num(r.x) + "\" y=\"" + num(r.y) + "\" width=\"" + num(r.w) + "\" height=\"" + num(r.h) +
         "\"" + paint("fill", c) + "/>\n";
}

std::string svgChart(const ReviewChart& c, const char* label) {
  std::string s = "<svg class=\"diagramm\" role=\"img\" aria-label=\"" + std::string(label) +
                  "\" width=\"" + num(c.box.w) + "\" height=\"" +
                  num(c.box.h) + "\" viewBox=\"" + num(c.box.x) + " " + num(c.box.y) + " " + num(c.box.w) + " " +
                  num(c.box.h) + "\">\n";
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
    for (std::size_t i = 0; i < line.points.size(); ++i) {
      if (i) s += ' ';
      s += num(line.points[i].x) + "," + num(line.points[i].y);
    }
    s += "\"/>\n";
  }
  for (const ChartLabel& l : c.labels) s += svgText(l);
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

std::string pageStart(std::string_view title) {
  return "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(kContentPolicy) + "\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>" + htmlEscape(title) + "</title>\n<style>\n"
         "body { background: " + hexColour(kBackground) + "; color: " + hexColour(Palette::NearWhite) +
         "; font-family: \"Segoe UI\", \"Open Sans\", \"Noto Sans\", sans-serif; margin: 24px; }\n"
         "h1 { font-size: 24px; margin: 0 0 4px; }\n"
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

// The overview table's columns after the recording's name, left to right.
struct OverviewColumn {
  const char* header;
  std::string (*value)(const ReviewSummary&);
};
const OverviewColumn kOverviewColumns[] = {
    {"Zugehört", [](const ReviewSummary& s) { return durationText(s.listenedSeconds); }},
    {"Sprechzeit", [](const ReviewSummary& s) { return percentText(s.speakingShare); }},
    // A recording without a measured rate has no tempo to show.
    {"Tempo (Median)",
     [](const ReviewSummary& s) {
       return s.secondsWithRate > 0 ? decimalComma(s.medianRate) + " Silben/s" : std::string("–");
     }},
    {"Im Bereich",
     [](const ReviewSummary& s) { return s.secondsWithRate > 0 ? percentText(s.shareInRange) : std::string("–"); }},
    {"Pausen über 2 s", [](const ReviewSummary& s) { return std::to_string(s.pauseCount); }},
    {"Äh-Laute pro Minute",
     [](const ReviewSummary& s) {
       return s.hesitationsPerMinute >= 0 ? decimalComma(s.hesitationsPerMinute) : std::string("–");
     }},
};

const char* const kPageEnd =
    "<p class=\"hinweis\">Erstellt mit kadenzwacht-analyse. Die Seite enthält nur Zahlen, keinen Ton.</p>\n"
    "</body>\n</html>\n";

}  // namespace

std::string shownText(std::string_view text) {
  std::u16string units = utf8ToUtf16(text);
  for (char16_t& u : units) {
    if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) u = 0xfffd;
  }
  return utf16ToUtf8(units);
}

std::string pageLink(std::string_view pageName) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "./";
  for (char c : pageName) {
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
                       std::string_view damage) {
  const ReviewSummary summary = summarizeReview(history, settings.Untergrenze, settings.Obergrenze);
  std::string page = pageStart("Rückblick – " + std::string(name));
  page += "<h1>Rückblick</h1>\n<p class=\"datei\">" + htmlEscape(name) + "</p>\n";
  if (!damage.empty()) page += "<p class=\"warnung\">" + htmlEscape(damage) + "</p>\n";
  page += "<table class=\"zahlen\">\n";
  for (const ReviewFigure& f : reviewFigures(summary, settings)) {
    page += "<tr><th>" + htmlEscape(f.label) + "</th><td>" + htmlEscape(f.value) + "</td></tr>\n";
  }
  page += "</table>\n";
  page += svgChart(tempoChart(history, settings, RectF{0, 0, kChartWidth, kChartHeight}), "Tempo über die Zeit");
  page += svgChart(melodyChart(history, settings, RectF{0, 0, kChartWidth, kChartHeight}), "Melodie über die Zeit");
  return page + kPageEnd;
}

std::string reviewOverviewPage(const std::vector<ReviewOverviewRow>& rows, const AppSettings& settings) {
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
  for (const ReviewOverviewRow& r : rows) {
    if (!r.failure.empty()) {
      page += "<tr><th>" + htmlEscape(r.name) + "</th><td class=\"warnung\" colspan=\"" +
              std::to_string(std::size(kOverviewColumns)) + "\">nicht analysiert: " + htmlEscape(r.failure) +
              "</td></tr>\n";
      continue;
    }
    const std::string damage = r.damage.empty() ? "" : "<span class=\"warnung\">" + htmlEscape(r.damage) + "</span>";
    page += "<tr><th><a href=\"" + htmlEscape(pageLink(r.page)) + "\">" + htmlEscape(r.name) + "</a>" + damage +
            "</th>";
    for (const OverviewColumn& column : kOverviewColumns) page += "<td>" + htmlEscape(column.value(r.summary)) + "</td>";
    page += "</tr>\n";
  }
  page += "</tbody>\n</table>\n";
  // Per recording, in the given order: the median rate as a bar on the
  // 0..8 scale over the green range, and the share in range as a bar.
  const float rowH = 30, labelW = 260, barW = 300, gap = 40;
  const float height = rowH * static_cast<float>(rows.size()) + 40;
  const float width = labelW + 2 * barW + gap + 20;
  std::string svg = "<svg class=\"diagramm\" role=\"img\" aria-label=\"Tempo und Anteil im Bereich je Aufnahme\" "
                    "width=\"" + num(width) + "\" height=\"" + num(height) +
                    "\" viewBox=\"0 0 " + num(width) + " " + num(height) + "\">\n";
  svg += rect(RectF{0, 0, width, height}, kBackground);
  auto label = [&](const std::string& text, float x, float y, Argb c, const char* anchor) {
    svg += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-size=\"13.00\" text-anchor=\"" + anchor +
           "\" dominant-baseline=\"hanging\"" + paint("fill", c) + ">" + htmlEscape(text) + "</text>\n";
  };
  label("Tempo (Median), 0 – 8 Silben/s", labelW, 4, Palette::Grey, "start");
  label("Im Bereich", labelW + barW + gap, 4, Palette::Grey, "start");
  const float scale = barW / 8.0f;
  // Bounds beyond the scale's end (up to 12 are allowed) keep the band on its bar.
  const float bandTo = std::min(static_cast<float>(settings.Obergrenze), 8.0f);
  const float bandFrom = std::min(static_cast<float>(settings.Untergrenze), bandTo);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ReviewSummary& s = rows[i].summary;
    const float y = 26 + rowH * static_cast<float>(i);
    label(rows[i].name, labelW - 10, y + 4, Palette::NearWhite, "end");
    if (!rows[i].failure.empty()) {
      label("nicht analysiert", labelW, y + 4, Palette::Grey, "start");
      continue;
    }
    svg += rect(RectF{labelW, y, barW, rowH - 10}, kDotPanel);
    svg += rect(RectF{labelW + bandFrom * scale, y, (bandTo - bandFrom) * scale, rowH - 10},
                withAlpha(Palette::Green, kRangeBandAlpha));
    if (s.secondsWithRate > 0) {
      const Argb c = rateColour(s.medianRate, settings.Untergrenze, settings.Obergrenze);
      const float x = labelW + std::min(static_cast<float>(s.medianRate), 8.0f) * scale;
      svg += rect(RectF{x - 2, y - 2, 4, rowH - 6}, c);
      svg += rect(RectF{labelW + barW + gap, y, barW * static_cast<float>(s.shareInRange), rowH - 10}, Palette::Green);
    }
    svg += rect(RectF{labelW + barW + gap, y + rowH - 12, barW, 2}, kHousingOutline);
  }
  page += svg + "</svg>\n";
  return page + kPageEnd;
}

}  // namespace kw
