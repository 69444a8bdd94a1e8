#include "ui/review_html.h"

#include <gtest/gtest.h>

#include <memory>
#include <cstring>
#include <string>

#include "base/number_text.h"
#include "ui/review_view.h"

namespace kw {
namespace {

std::unique_ptr<ReviewHistory> talk() {
  auto h = std::make_unique<ReviewHistory>();
  clearReviewHistory(*h);
  for (int i = 0; i < 120; ++i) {
    const bool speaking = i % 20 < 16;
    h->seconds[h->count++] = {speaking ? 4.0f + 0.02f * static_cast<float>(i % 20) : -1.0f, speaking ? 2.5f : -1.0f,
                              130.0f, static_cast<uint8_t>(speaking ? LampState::Good : LampState::Pause),
                              static_cast<uint8_t>(speaking ? MelodyVerdict::Lively : MelodyVerdict::NoVerdict),
                              static_cast<uint8_t>(speaking ? 90 : 0)};
  }
  h->frames.heard = h->count * kFramesPerSecond;
  return h;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

ReviewOverviewRow row(const std::string& name, const std::string& page, const ReviewSummary& s,
                      const std::string& damage, const std::string& failure, const ClockTime& start = {}) {
  ReviewOverviewRow r;
  r.name = name;
  r.page = page;
  r.summary = s;
  r.damage = damage;
  r.failure = failure;
  r.start = start;
  return r;
}

TEST(ReviewPage, SelfContainedWithTheWindowsFiguresAndBothCharts) {
  const auto h = talk();
  AppSettings settings;
  const std::string page = reviewPage(*h, settings, "Probe <1> & \"Vortrag\".m4a");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"de\">", 0), 0u);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("Probe &lt;1&gt; &amp; &quot;Vortrag&quot;.m4a"), std::string::npos);
  EXPECT_EQ(page.find("<1>"), std::string::npos) << "the name is escaped everywhere";
  // Nothing to load and nothing to run.
  for (const char* outside : {"http:", "https:", "//", "<script", "src=", "url(", "@import", "<link"}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
  // The figures are the window's, row for row.
  const ReviewSummary s = summarizeReview(*h, settings.Untergrenze, settings.Obergrenze);
  for (const ReviewFigure& f : reviewFigures(s, settings)) {
    EXPECT_NE(page.find("<tr><th>" + htmlEscape(f.label) + "</th><td>" + htmlEscape(f.value) + "</td></tr>"),
              std::string::npos)
        << f.label;
  }
  EXPECT_EQ(count(page, "<svg "), 2u);
  EXPECT_EQ(count(page, "</svg>"), 2u);
  // One tempo line per speaking stretch and one melody line per stretch.
  const ReviewChart tempo = tempoChart(*h, settings, RectF{0, 0, 880, 250});
  const ReviewChart melody = melodyChart(*h, settings, RectF{0, 0, 880, 250});
  EXPECT_EQ(count(page, "<polyline "), tempo.lines.size() + melody.lines.size());
  EXPECT_EQ(tempo.lines.size(), 6u);
}

TEST(ReviewPage, OverviewComparesTheRecordingsInTheirOrder) {
  const auto h = talk();
  AppSettings settings;
  const ReviewSummary s = summarizeReview(*h, settings.Untergrenze, settings.Obergrenze);
  ReviewSummary empty;
  const std::string page = reviewOverviewPage(
      {row("b.m4a", "b.m4a.html", s, "", ""), row("a.wav", "a.wav.html", empty, "", ""), row("c.ogg", "c.ogg.html", s, "", "")},
      settings);
  const std::size_t b = page.find("<a href=\"./b.m4a.html\">b.m4a</a>");
  const std::size_t a = page.find("<a href=\"./a.wav.html\">a.wav</a>");
  const std::size_t c = page.find("<a href=\"./c.ogg.html\">c.ogg</a>");
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(b, a);
  EXPECT_LT(a, c);
  EXPECT_NE(page.find("<td>" + decimalComma(s.medianRate) + " Silben/s</td><td>" + percentText(s.shareInRange)),
            std::string::npos);
  EXPECT_NE(page.find("3 Aufnahmen, Ziel"), std::string::npos);
  EXPECT_EQ(page.find("http:"), std::string::npos);
}

// A page name went into href as it was: "javascript:…" ran script when
// clicked, "https:…" led away, and "#", "?" or "%" in a name led to a page
// that does not exist. Every link is relative and percent-encoded.
TEST(ReviewPage, OverviewLinksAreRelativeAndPercentEncoded) {
  const std::pair<const char*, const char*> cases[] = {
      {"javascript:alert(document.domain).html", "./javascript%3Aalert%28document.domain%29.html"},
      {"https:evil.example?x.wav.html", "./https%3Aevil.example%3Fx.wav.html"},
      {"//evil.example/x.html", "./%2F%2Fevil.example%2Fx.html"},
      {"take#1.wav.html", "./take%231.wav.html"},
      {"50%.wav.html", "./50%25.wav.html"},
      {"a&b\"c'.html", "./a%26b%22c%27.html"},
      {"Rückblick ü.m4a.html", "./R%C3%BCckblick%20%C3%BC.m4a.html"},
      {"plain-name_1.0~.html", "./plain-name_1.0~.html"},
  };
  const auto h = talk();
  AppSettings settings;
  const ReviewSummary s = summarizeReview(*h, settings.Untergrenze, settings.Obergrenze);
  for (const auto& [name, href] : cases) {
    EXPECT_EQ(pageLink(name), href);
    const std::string page = reviewOverviewPage({row("x", name, s, "", "")}, settings);
    EXPECT_NE(page.find(std::string("<a href=\"") + href + "\">x</a>"), std::string::npos) << name;
  }
}

// A line break, a control character or a byte that is no UTF-8 (a Latin-1
// name) reached the page as it was.
TEST(ReviewPage, NamesAreShownAsValidTextWithoutControlCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"Zeile\nzwei.wav", "Zeile\uFFFDzwei.wav"},
      {"M\xe4rz.wav", "M\uFFFDrz.wav"},
      {"tab\there\x7f", "tab\uFFFDhere\uFFFD"},
      {"nel\xc2\x85.wav", "nel\uFFFD.wav"},
      {"null\xc0\x80.wav", "null\uFFFD.wav"},
      {"Grüße – Probe.wav", "Grüße – Probe.wav"},
  };
  for (const auto& [raw, shown] : cases) EXPECT_EQ(shownText(raw), shown) << raw;
  const auto h = talk();
  const std::string page = reviewPage(*h, AppSettings{}, "a\nssh-ed25519 AAAA\n.wav");
  EXPECT_EQ(page.find("a\nssh"), std::string::npos);
  EXPECT_NE(page.find("<p class=\"datei\">a\uFFFDssh-ed25519 AAAA\uFFFD.wav</p>"), std::string::npos);
}

// Every page tells the browser to run no script and fetch nothing, before
// anything else of the page is read.
TEST(ReviewPage, EveryPageForbidsScriptAndFetching) {
  const auto h = talk();
  AppSettings settings;
  const ReviewSummary s = summarizeReview(*h, settings.Untergrenze, settings.Obergrenze);
  const std::string policy =
      "<meta charset=\"utf-8\">\n<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n";
  for (const std::string& page :
       {reviewPage(*h, settings, "a.wav"), reviewOverviewPage({row("a.wav", "a.wav.html", s, "", "")}, settings)}) {
    const std::size_t at = page.find(policy);
    ASSERT_NE(at, std::string::npos) << page.substr(0, 300);
    EXPECT_LT(at, page.find("<title>"));
  }
}

// A recording that failed is listed with its reason and no link; a damaged
// one says so in its row and on its page.
TEST(ReviewPage, FailedAndDamagedRecordingsSaySo) {
  const auto h = talk();
  AppSettings settings;
  const ReviewSummary s = summarizeReview(*h, settings.Untergrenze, settings.Obergrenze);
  const std::string cut = "Die Aufnahme endet vorzeitig; analysiert wurden 31,25 s von 81,57 s.";
  const std::string page = reviewOverviewPage({row("a.wav", "a.wav.html", s, "", ""),
                                               row("fehlt.wav", "", {}, "", "Die Datei „fehlt.wav“ wurde nicht gefunden."),
                                               row("kurz.wav", "kurz.wav.html", s, cut, "")},
                                              settings);
  EXPECT_NE(page.find("3 Aufnahmen (1 nicht analysiert), Ziel"), std::string::npos);
  EXPECT_NE(page.find("<tr><th>fehlt.wav</th><td class=\"warnung\" colspan=\"7\">nicht analysiert: Die Datei "
                      "„fehlt.wav“ wurde nicht gefunden.</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<a href=\"./kurz.wav.html\">kurz.wav</a><span class=\"warnung\">" + cut + "</span>"),
            std::string::npos);
  EXPECT_EQ(count(page, "<a href="), 2u);
  const std::string single = reviewPage(*h, settings, "kurz.wav", cut);
  EXPECT_NE(single.find("<p class=\"datei\">kurz.wav</p>\n<p class=\"warnung\">" + cut + "</p>"),
            std::string::npos);
  EXPECT_EQ(reviewPage(*h, settings, "a.wav").find("class=\"warnung\""), std::string::npos);
}

// The heading says which talk it is: its date, start and length; the
// overview gives each recording's date and the progress charts.
TEST(ReviewPage, HeadingAndOverviewNameTheTalksDates) {
  const auto h = talk();
  AppSettings settings;
  const ClockTime start{2027, 1, 2, 9, 5, 30};
  const std::string page = reviewPage(*h, settings, "a.wav", "", start);
  EXPECT_NE(page.find("<h1>Rückblick</h1>\n<p class=\"wann\">Samstag, 2. Januar 2027, 9:05 Uhr · 2:00 min</p>\n"
                      "<p class=\"datei\">a.wav</p>"),
            std::string::npos);
  EXPECT_NE(reviewPage(*h, settings, "a.wav").find("<p class=\"wann\">2:00 min</p>"), std::string::npos);
  const ReviewSummary s = summarizeReview(*h, settings.Untergrenze, settings.Obergrenze);
  const std::string overview =
      reviewOverviewPage({row("a.wav", "a.wav.html", s, "", "", start), row("b.wav", "b.wav.html", s, "", "")}, settings);
  EXPECT_NE(overview.find("</a></th><td>2.1.2027, 9:05</td>"), std::string::npos);
  EXPECT_NE(overview.find("b.wav</a></th><td>–</td>"), std::string::npos);
  EXPECT_NE(overview.find("aria-label=\"Tempo je Aufnahme\""), std::string::npos);
  EXPECT_EQ(count(overview, "<circle "), 2u + 2u + 2u) << "a dot per talk for the rate, the share in range, the lively share";
}

TEST(ReviewPage, SavedFileNameFromTheStart) {
  EXPECT_EQ(reviewFileName(ClockTime{2027, 1, 2, 9, 5, 30}), "Rückblick 2027-01-02 09-05.html");
  EXPECT_EQ(reviewFileName(ClockTime{}), "Rückblick.html");
}

// An overview made later reads its rows back from the pages: every number
// exactly, the name and note whatever they hold; another program's page, a
// cut one or one with a changed number is not taken for one.
TEST(ReviewPage, PageDataReadsBackExactlyAndRefusesOtherPages) {
  const auto h = talk();
  AppSettings settings;
  settings.Untergrenze = 3.7;
  const std::string name = "Probe \"1\" <&> ' ; v=2.wav";
  const std::string damage = "Die Aufnahme endet vorzeitig; analysiert wurden 31,25 s von 81,57 s.";
  const ClockTime start{2026, 12, 30, 18, 0, 1};
  const std::string page = reviewPage(*h, settings, name, damage, start);
  ReviewPageData d;
  ASSERT_TRUE(readReviewPageData(page, d));
  const ReviewSummary s = summarizeReview(*h, settings.Untergrenze, settings.Obergrenze);
  EXPECT_EQ(d.name, name);
  EXPECT_EQ(d.damage, damage);
  EXPECT_EQ(isoDateTime(d.start), "2026-12-30T18:00:01");
  EXPECT_EQ(d.lowerBound, 3.7);
  EXPECT_EQ(d.upperBound, settings.Obergrenze);
  // The overview of read-back rows is the overview of the fresh ones.
  ReviewOverviewRow back = row(d.name, "p.html", d.summary, d.damage, "", d.start);
  EXPECT_EQ(reviewOverviewPage({back}, settings), reviewOverviewPage({row(name, "p.html", s, damage, "", start)}, settings));

  const std::size_t dataAt = page.find("listened=");
  const std::string cases[] = {
      "<!DOCTYPE html><html><head><title>Rückblick</title></head><body></body></html>",
      page.substr(0, dataAt),                                             // cut inside the data
      page.substr(0, dataAt) + "listened=zwei" + page.substr(page.find(';', dataAt)),
      std::string(page).replace(page.find("v=1;"), 4, "v=9;"),          // a later version's page
      std::string(page).replace(page.find("pitchHz="), 7, "listened"),   // one number twice, another missing
      reviewOverviewPage({back}, settings),                              // the overview itself
      "",
  };
  for (const std::string& text : cases) {
    ReviewPageData other;
    EXPECT_FALSE(readReviewPageData(text, other)) << text.substr(0, 200);
  }
}

// A page saved from the window: no file name line, the title alone, the
// history's charts when talks are given, and the program named as its maker.
TEST(ReviewPage, SavedFromTheWindowItCarriesTheHistoryAndNamesTheProgram) {
  const auto h = talk();
  AppSettings settings;
  const ClockTime start{2027, 1, 2, 9, 5, 30};
  ReviewPageExtras extras;
  extras.fromWindow = true;
  const std::string plain = reviewPage(*h, settings, "", "", start, extras);
  EXPECT_NE(plain.find("<title>Rückblick</title>"), std::string::npos);
  EXPECT_EQ(plain.find("class=\"datei\""), std::string::npos);
  EXPECT_EQ(plain.find("<h2>Verlauf</h2>"), std::string::npos);
  EXPECT_NE(plain.find("Erstellt mit Kadenzwacht."), std::string::npos);
  EXPECT_EQ(count(plain, "<svg"), 2u);
  extras.progress = {{ClockTime{2027, 1, 1, 9, 0, 0}, 4.1, 0.6, 0.5}, {start, 4.3, 0.7, 0.4}};
  const std::string withHistory = reviewPage(*h, settings, "", "", start, extras);
  EXPECT_NE(withHistory.find("<h2>Verlauf</h2>"), std::string::npos);
  EXPECT_EQ(count(withHistory, "<svg"), 4u);
  EXPECT_EQ(count(withHistory, "<circle"), 6u);
  ReviewPageData data;
  ASSERT_TRUE(readReviewPageData(withHistory, data));
  EXPECT_EQ(isoDateTime(data.start), "2027-01-02T09:05:30");
  EXPECT_NE(reviewPage(*h, settings, "a.wav").find("Erstellt mit kadenzwacht-analyse."), std::string::npos);
}

}  // namespace
}  // namespace kw
