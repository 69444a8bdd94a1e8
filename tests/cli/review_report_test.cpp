// The analyser's review pages: one recording beside the CSV, several in a
// folder with an overview, analysed at once on several threads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "support/signals.h"
#include "ui/review_html.h"

namespace kw {
namespace {

using test::TempDir;

// Writes the four inputs and returns their paths in a fixed order the tests index into: in[0] is
// a.wav and in[3] its byte-for-byte copy.
std::vector<std::string> recordings(const TempDir& dir) {
  // Three different talks and one the same as the first under another name.
  const std::vector<std::string> paths = {dir.file("a.wav"), dir.file("b.wav"), dir.file("c.wav"),
                                          dir.file("a-kopie.wav")};
  // 12 s of speech, 3 s of silence, 10 s of speech: the gap is the single pause over 2 s that the
  // page test looks for.
  test::writeAudio(paths[0], test::concat({test::speechLike(12.0, 4.5, 140.0, 4.0), test::silence(3.0),
                                           test::speechLike(10.0, 4.5, 140.0, 4.0)}), 16000);
  test::writeAudio(paths[1], test::speechLike(20.0, 6.5, 180.0, 2.0), 16000);
  test::writeAudio(paths[2], test::speechLike(18.0, 3.0, 110.0, 5.0), 16000);
  std::filesystem::copy_file(paths[0], paths[3]);
  return paths;
}

TEST(ReviewReport, OnePageBesideTheUnchangedCsv) {
  TempDir dir;
  const std::vector<std::string> in = recordings(dir);
  // The run without a page supplies the reference CSV, so the comparison below shows that asking
  // for a page changes nothing on standard output.
  const test::RunResult plain = test::analyse({in[0]});
  const test::RunResult withPage = test::analyse({"--rueckblick", dir.file("bericht.html"), in[0]});
  ASSERT_EQ(withPage.code, 0) << withPage.err;
  EXPECT_EQ(withPage.out, plain.out);
  const std::string page = test::readBytes(dir.file("bericht.html"));
  EXPECT_NE(page.find("<p class=\"datei\">a.wav</p>"), std::string::npos);
  // The match stops before the length, so the count of 1 is pinned but not the measured duration.
  EXPECT_NE(page.find("<tr><th>Pausen über 2 s</th><td>1, längste "), std::string::npos) << page.substr(0, 2000);
  // The page is an output like the others: never over the recording.
  const test::RunResult over = test::analyse({"--rueckblick", in[0], in[0]});
  EXPECT_EQ(over.code, 2);
  EXPECT_TRUE(over.out.empty());
  // The copy was made before the first run, so it still holds the original bytes to compare with.
  EXPECT_EQ(test::readBytes(in[0]), test::readBytes(in[3])) << "the recording is untouched";
}

TEST(ReviewReport, SeveralRecordingsGiveThePagesOfSingleRunsAndAnOverviewByTheirDates) {
  TempDir dir;
  const std::vector<std::string> in = recordings(dir);
  // Without a date in the container, a recording is as old as its file.
  const auto now = std::filesystem::file_time_type::clock::now();
  const int hoursAgo[] = {1, 3, 2, 4};
  for (std::size_t i = 0; i < in.size(); ++i) {
    std::filesystem::last_write_time(in[i], now - std::chrono::hours(hoursAgo[i]));
  }
  const std::string folder = dir.file("rueckblick");
  std::vector<std::string> args = {"--rueckblick", folder};
  args.insert(args.end(), in.begin(), in.end());
  const test::RunResult r = test::analyse(args);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.empty()) << "no CSV with several recordings";
  // Each page equals the page of a run on that recording alone: the threads
  // share nothing.
  for (const std::string& path : in) {
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string single = dir.file(name + ".single.html");
    ASSERT_EQ(test::analyse({"--rueckblick", single, path}).code, 0);
    std::string expected = test::readBytes(single);
    EXPECT_EQ(test::readBytes(folder + "/" + name + ".html"), expected) << name;
  }
  const std::string overview = test::readBytes(folder + "/uebersicht.html");
  std::size_t last = 0;
  for (const char* name : {"a-kopie.wav", "b.wav", "c.wav", "a.wav"}) {
    const std::size_t at = overview.find(std::string("\">") + name + "</a>");
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_GT(at, last) << name;
    last = at;
  }
  EXPECT_NE(overview.find("4 Aufnahmen"), std::string::npos);
}

TEST(ReviewReport, SeveralRecordingsRefuseWhatBelongsToOneAndReportTheMissing) {
  TempDir dir;
  const std::vector<std::string> in = recordings(dir);
  const std::string folder = dir.file("r");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{in[0], in[1]},
        {"--rueckblick", folder, "--frames", dir.file("f.csv"), in[0], in[1]},
        {"--rueckblick", folder, "--kalibrieren", "0", in[0], in[1]},
        {"--rueckblick", folder, in[0], "-"}}) {
    const test::RunResult r = test::analyse(args);
    EXPECT_EQ(r.code, 2) << args.size();
    EXPECT_FALSE(std::filesystem::exists(folder));
  }
  // A recording that fails among good ones is listed, with its reason.
  const test::RunResult r = test::analyse({"--rueckblick", folder, in[0], dir.file("fehlt.wav"), in[1]});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("fehlt.wav: Fehler: Die Datei"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(folder + "/a.wav.html"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/b.wav.html"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/fehlt.wav.html"));
  const std::string overview = test::readBytes(folder + "/uebersicht.html");
  EXPECT_NE(overview.find("3 Aufnahmen (1 nicht analysiert)"), std::string::npos);
  EXPECT_NE(overview.find("<tr><th>fehlt.wav</th><td class=\"warnung\" colspan=\"7\">nicht analysiert: Die Datei „" +
                          dir.file("fehlt.wav") + "“ wurde nicht gefunden.</td></tr>"),
            std::string::npos);
}

// The hrefs of a page, percent-decoded.
std::vector<std::string> linkTargets(const std::string& page) {
  std::vector<std::string> out;
  for (std::size_t at = page.find("<a href=\""); at != std::string::npos; at = page.find("<a href=\"", at + 1)) {
    const std::size_t from = at + 9;
    const std::string href = page.substr(from, page.find('"', from) - from);
    std::string decoded;
    for (std::size_t i = 0; i < href.size(); ++i) {
      if (href[i] == '%' && i + 2 < href.size()) {
        decoded += static_cast<char>(std::stoi(href.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        decoded += href[i];
      }
    }
    out.push_back(decoded);
  }
  return out;
}

// A recording's name went into href as it was ("javascript:…" ran script,
// "#", "?" or ":" led to pages that do not exist), and a name with a line
// break or a Latin-1 byte made a page name of the same bytes.
TEST(ReviewReport, EveryLinkOfTheOverviewOpensThePageOfItsRow) {
  TempDir dir;
  std::vector<std::string> names = {"javascript:alert(document.domain).wav", "https:evil.example?x.wav",
                                    "take#1.wav", "Probe:2.wav", "a\nssh-ed25519 AAAA x\n.wav", "M\xe4rz.wav",
                                    "50%.wav", "uebersicht"};
  // A name of 254 bytes, as long as a file name may be, is cut for its page
  // between two characters.
  std::string longest;
  for (int i = 0; i < 125; ++i) longest += "ü";
  names.push_back(longest + ".wav");
  const std::string folder = dir.file("r");
  std::vector<std::string> args = {"--rueckblick", folder};
  for (const std::string& name : names) {
    test::writeAudio(dir.file(name), test::speechLike(3.0, 4.0), 16000);
    args.push_back(dir.file(name));
  }
  const test::RunResult r = test::analyse(args);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string overview = test::readBytes(folder + "/uebersicht.html");
  EXPECT_EQ(overview.find("ssh-ed25519 AAAA x\n"), std::string::npos);
  const std::vector<std::string> targets = linkTargets(overview);
  ASSERT_EQ(targets.size(), names.size());
  std::set<std::string> pages;
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    ASSERT_EQ(target.rfind("./", 0), 0u);
    const std::string pageName = target.substr(2);
    EXPECT_EQ(shownText(pageName), pageName) << "valid UTF-8 without control characters";
    const std::string page = test::readBytes(folder + "/" + pageName);
    ASSERT_FALSE(page.empty());
    // The row links to the page of its own recording.
    const std::size_t row = overview.find("\">", overview.find(pageLink(pageName)));
    const std::string rowName = overview.substr(row + 2, overview.find("</a>", row) - row - 2);
    EXPECT_NE(page.find("<p class=\"datei\">" + rowName + "</p>"), std::string::npos) << rowName;
    pages.insert(pageName);
  }
  EXPECT_EQ(pages.size(), names.size());
  // Nothing in the folder but the pages and the overview.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, names.size() + 1);
}

// Two recordings called talk.wav from different folders gave two rows both
// called "talk.wav".
TEST(ReviewReport, RecordingsOfOneNameAreToldApartByTheirFolders) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("x/a"));
  std::filesystem::create_directories(dir.file("y/a"));
  std::filesystem::create_directories(dir.file("b"));
  for (const char* path : {"x/a/talk.wav", "y/a/talk.wav", "b/talk.wav", "solo.wav"}) {
    test::writeAudio(dir.file(path), test::speechLike(3.0, 4.0), 16000);
  }
  const std::string folder = dir.file("r");
  const test::RunResult r =
      test::analyse({"--rueckblick", folder, dir.file("x/a/talk.wav"), dir.file("y/a/talk.wav"), dir.file("b/talk.wav"),
                     dir.file("solo.wav"), dir.file("b/../b/talk.wav")});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string overview = test::readBytes(folder + "/uebersicht.html");
  const std::pair<const char*, const char*> rows[] = {{"x/a/talk.wav", "x_a_talk.wav.html"},
                                                      {"y/a/talk.wav", "y_a_talk.wav.html"},
                                                      {"b/talk.wav", "b_talk.wav.html"},
                                                      {"solo.wav", "solo.wav.html"},
                                                      {"b/talk.wav (2)", "b_talk.wav (2).html"}};
  for (const auto& [name, page] : rows) {
    EXPECT_NE(overview.find("<a href=\"" + pageLink(page) + "\">" + name + "</a>"), std::string::npos) << name;
    EXPECT_NE(test::readBytes(folder + "/" + page).find(std::string("<p class=\"datei\">") + name + "</p>"),
              std::string::npos)
        << page;
  }
}

// A run whose recordings all failed replaced a good overview with an empty
// "0 Aufnahmen" page.
TEST(ReviewReport, NothingAnalysedLeavesTheFolderAsItWas) {
  TempDir dir;
  const std::string folder = dir.file("r");
  std::filesystem::create_directories(folder);
  test::writeBytes(folder + "/uebersicht.html", "die gute Übersicht");
  const test::RunResult r = test::analyse({"--rueckblick", folder, dir.file("tippfehler1.wav"), dir.file("tippfehler2.wav")});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("Fehler: Keine der Aufnahmen ließ sich analysieren; in den Ordner „" + folder +
                       "“ wurde nichts geschrieben.\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(test::readBytes(folder + "/uebersicht.html"), "die gute Übersicht");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 1u);
  // A folder that was not there is not left behind, nor the ones above it.
  const test::RunResult fresh = test::analyse({"--rueckblick", dir.file("neu/tief"), dir.file("fehlt.wav"),
                                               dir.file("fehlt-auch.wav")});
  EXPECT_EQ(fresh.code, 2);
  EXPECT_FALSE(std::filesystem::exists(dir.file("neu")));
}

// A cut recording (exit 1) got a page that said nothing of the damage.
TEST(ReviewReport, ACutRecordingSaysSoOnItsPageAndInItsRow) {
  TempDir dir;
  const std::vector<std::string> in = recordings(dir);
  const std::string bytes = test::readBytes(in[1]);
  test::writeBytes(dir.file("kurz.wav"), bytes.substr(0, 44 + 32000 * 6));  // 6 s of the 20 s announced
  const std::string note = "Die Aufnahme endet vorzeitig; analysiert wurden 6,00 s von 20,00 s.";
  const std::string folder = dir.file("r");
  const test::RunResult r = test::analyse({"--rueckblick", folder, in[0], dir.file("kurz.wav")});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(test::readBytes(folder + "/kurz.wav.html").find("<p class=\"warnung\">" + note + "</p>"),
            std::string::npos);
  EXPECT_EQ(test::readBytes(folder + "/a.wav.html").find("class=\"warnung\""), std::string::npos);
  EXPECT_NE(test::readBytes(folder + "/uebersicht.html").find("kurz.wav</a><span class=\"warnung\">" + note + "</span>"),
            std::string::npos);
  const test::RunResult single = test::analyse({"--rueckblick", dir.file("kurz.html"), dir.file("kurz.wav")});
  EXPECT_EQ(single.code, 1);
  EXPECT_NE(test::readBytes(dir.file("kurz.html")).find("<p class=\"warnung\">" + note + "</p>"), std::string::npos);
}

// A folder received from someone else, with uebersicht.html a link to
// ~/.ssh/authorized_keys, had that file replaced; a FIFO of a page's name
// hung the run. Pages replace a link itself; what is neither a file nor a
// link is refused before anything is read.
TEST(ReviewReport, PagesReplaceLinksNeverTheirTargetsAndRefuseWhatIsNoFile) {
  TempDir dir;
  const std::vector<std::string> in = recordings(dir);
  const std::string folder = dir.file("r");
  std::filesystem::create_directories(folder);
  const std::string keys = dir.file("authorized_keys");
  test::writeBytes(keys, "ssh-ed25519 AAAA meiner\n");
  ::chmod(keys.c_str(), 0600);
  std::filesystem::create_symlink(keys, folder + "/uebersicht.html");
  std::filesystem::create_symlink(keys, folder + "/a.wav.html");
  std::filesystem::create_symlink(dir.file("nirgends"), folder + "/b.wav.html");
  const test::RunResult r = test::analyse({"--rueckblick", folder, in[0], in[1]});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(test::readBytes(keys), "ssh-ed25519 AAAA meiner\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("nirgends")));
  for (const char* page : {"uebersicht.html", "a.wav.html", "b.wav.html"}) {
    const auto status = std::filesystem::symlink_status(folder + "/" + page);
    EXPECT_EQ(status.type(), std::filesystem::file_type::regular) << page;
    EXPECT_EQ(test::readBytes(folder + "/" + page).rfind("<!DOCTYPE html>", 0), 0u) << page;
  }
  const std::string page = folder + "/c.wav.html";
  ASSERT_EQ(::mkfifo(page.c_str(), 0600), 0);
  const std::string before = test::readBytes(folder + "/uebersicht.html");
  const test::RunResult fifo = test::analyse({"--rueckblick", folder, in[0], in[2]});
  EXPECT_EQ(fifo.code, 2);
  EXPECT_NE(fifo.err.find("Fehler: Die Seite „" + page + "“ kann nicht geschrieben werden: dort liegt keine "
                          "gewöhnliche Datei"),
            std::string::npos)
      << fifo.err;
  EXPECT_EQ(test::readBytes(folder + "/uebersicht.html"), before);
}

// "Zugehört" left out the last second and cut the rest: 7,13 s showed 0:06.
TEST(ReviewReport, ListenedTimeIsTheRecordingsLengthToTheSecond) {
  TempDir dir;
  test::writeAudio(dir.file("t.wav"), test::speechLike(7.13, 4.0), 16000);
  ASSERT_EQ(test::analyse({"--rueckblick", dir.file("t.html"), dir.file("t.wav")}).code, 0);
  EXPECT_NE(test::readBytes(dir.file("t.html")).find("<tr><th>Zugehört</th><td>0:07 min</td></tr>"),
            std::string::npos);
}

// Where a pattern is in a text; npos stays npos.
std::size_t at(const std::string& text, const std::string& what) { return text.find(what); }

// The overview's rows, as the names of their links in page order.
std::vector<std::string> rowNames(const std::string& overview) {
  std::vector<std::string> out;
  for (std::size_t a = overview.find("<tr><th><a href="); a != std::string::npos;
       a = overview.find("<tr><th><a href=", a + 1)) {
    const std::size_t from = overview.find("\">", a) + 2;
    out.push_back(overview.substr(from, overview.find("</a>", from) - from));
  }
  return out;
}

// Five phone memos, given in the order a shell's * gives them, with dates
// out of that order: the overview lists them by date (two of one minute by
// name, "2" before "10"), each with its date. A sixth added later joins
// them, and one analysed again keeps its one row.
TEST(ReviewReport, MemosByDateAndALaterOneJoinsTheOverview) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  TempDir dir;
  const std::string wav = dir.file("sprache.wav");
  test::writeAudio(wav, test::speechLike(6.0, 4.5, 140.0, 4.0), 16000);
  const std::pair<const char*, const char*> memos[] = {
      {"Neue Aufnahme 1.m4a", "2026-12-04T18:00:00Z"},
      {"Neue Aufnahme 10.m4a", "2026-12-01T09:15:00Z"},
      {"Neue Aufnahme 2.m4a", "2026-12-01T09:15:00Z"},
      {"Neue Aufnahme 3.m4a", "2026-11-30T07:05:00Z"},
      {"Neue Aufnahme 9.m4a", "2026-12-02T20:45:00Z"},
  };
  std::vector<std::string> args = {"--rueckblick", dir.file("probe")};
  for (const auto& [name, date] : memos) {
    test::encode(wav, dir.file(name), std::string("-c:a aac -metadata creation_time=") + date);
    args.push_back(dir.file(name));
  }
  const test::RunResult r = test::analyse(args);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string overview = test::readBytes(dir.file("probe/uebersicht.html"));
  EXPECT_EQ(rowNames(overview), (std::vector<std::string>{"Neue Aufnahme 3.m4a", "Neue Aufnahme 2.m4a",
                                                           "Neue Aufnahme 10.m4a", "Neue Aufnahme 9.m4a",
                                                           "Neue Aufnahme 1.m4a"}));
  EXPECT_NE(at(overview, "Neue Aufnahme 3.m4a</a></th><td>30.11.2026, 7:05</td>"), std::string::npos);
  EXPECT_NE(at(test::readBytes(dir.file("probe/Neue Aufnahme 9.m4a.html")),
               "<p class=\"wann\">Mittwoch, 2. Dezember 2026, 20:45 Uhr · 0:06 min</p>"),
            std::string::npos);

  // Today's memo, alone, into the same folder (a name without ".html" is a
  // folder); a WAV's date tag with its zone is read in local time. A page of
  // another program and a cut page are left alone and named.
  const std::string fremd = "<!DOCTYPE html><html><head><title>Notizen</title></head><body></body></html>\n";
  test::writeBytes(dir.file("probe/notizen.html"), fremd);
  const std::string page9 = test::readBytes(dir.file("probe/Neue Aufnahme 9.m4a.html"));
  const std::string cut = page9.substr(0, page9.find("listened="));
  test::writeBytes(dir.file("probe/kaputt.html"), cut);
  test::encode(wav, dir.file("Neue Aufnahme 11.wav"), "-metadata date=2026-12-05T10:30:00+01:00");
  const test::RunResult later = test::analyse({"--rueckblick", dir.file("probe"), dir.file("Neue Aufnahme 11.wav")});
  ASSERT_EQ(later.code, 0) << later.err;
  EXPECT_TRUE(later.out.empty()) << "no CSV into a folder";
  EXPECT_NE(at(later.err, "Hinweis: „" + dir.file("probe/notizen.html") + "“ ist keine Rückblick-Seite"),
            std::string::npos) << later.err;
  EXPECT_NE(at(later.err, "„" + dir.file("probe/kaputt.html") + "“"), std::string::npos);
  EXPECT_EQ(test::readBytes(dir.file("probe/notizen.html")), fremd);
  EXPECT_EQ(test::readBytes(dir.file("probe/kaputt.html")), cut);
  const std::string six = test::readBytes(dir.file("probe/uebersicht.html"));
  const std::vector<std::string> sixRows = rowNames(six);
  ASSERT_EQ(sixRows.size(), 6u) << six;
  EXPECT_EQ(sixRows.back(), "Neue Aufnahme 11.wav");
  EXPECT_NE(at(six, "Neue Aufnahme 11.wav</a></th><td>5.12.2026, 9:30</td>"), std::string::npos);
  EXPECT_NE(at(six, "6 Aufnahmen"), std::string::npos);
  // The overview of the later run is the overview of one run over all six.
  std::vector<std::string> all(args.begin() + 2, args.end());
  all.push_back(dir.file("Neue Aufnahme 11.wav"));
  all.insert(all.begin(), {"--rueckblick", dir.file("alle")});
  ASSERT_EQ(test::analyse(all).code, 0);
  EXPECT_EQ(six, test::readBytes(dir.file("alle/uebersicht.html")));

  // Analysed again, a memo replaces its page and keeps its one row.
  ASSERT_EQ(test::analyse({"--rueckblick", dir.file("probe"), dir.file("Neue Aufnahme 1.m4a")}).code, 0);
  EXPECT_EQ(rowNames(test::readBytes(dir.file("probe/uebersicht.html"))), sixRows);
}

// 15 000 CSV lines on a terminal hid where the page went: a terminal gets
// one line naming it, a pipe or file still the CSV. A folder run names the
// folder and its pages.
TEST(ReviewReport, ATerminalIsToldWhereThePagesWentAPipeGetsTheCsv) {
  TempDir dir;
  const std::string wav = dir.file("vortrag.wav");
  test::writeAudio(wav, test::speechLike(4.0, 4.5), 16000);
  const std::string exe = KW_ANALYSE_EXE;
  const std::string page = dir.file("seite.html");
  const std::string onTerminal = "script -qec " + test::quoted(exe + " --rueckblick " + page + " " + wav) + " /dev/null";
  ASSERT_EQ(test::runShell(onTerminal, dir), 0) << test::readBytes(dir.file("stderr"));
  const std::string said = test::readBytes(dir.file("stdout"));
  EXPECT_EQ(said, "Rückblick geschrieben: „" + page + "“\r\n");
  EXPECT_NE(at(test::readBytes(page), "<h1>Rückblick</h1>"), std::string::npos);

  ASSERT_EQ(test::runShell(exe + " --rueckblick " + page + " " + wav + " | cat", dir), 0);
  const std::vector<std::string> piped = test::lines(test::readBytes(dir.file("stdout")));
  ASSERT_GT(piped.size(), 30u);
  EXPECT_EQ(piped[0], kCsvHeader);

  const std::string folder = dir.file("Einzel");
  ASSERT_EQ(test::runShell("script -qec " + test::quoted(exe + " --rueckblick " + folder + " " + wav) + " /dev/null", dir), 0);
  EXPECT_EQ(test::readBytes(dir.file("stdout")),
            "Rückblick im Ordner „" + folder + "“: uebersicht.html, vortrag.wav.html\r\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/vortrag.wav.html"));
}

// A folder of one recording takes only what a folder run takes.
TEST(ReviewReport, AFolderOfOneRecordingRefusesWhatBelongsToASinglePage) {
  TempDir dir;
  const std::string wav = dir.file("vortrag.wav");
  test::writeAudio(wav, test::speechLike(2.0, 4.5), 16000);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--rueckblick", dir.file("r"), "--frames", dir.file("f.csv"), wav},
        {"--rueckblick", dir.file("r"), "--kalibrieren", "0", wav},
        {"--rueckblick", dir.file("r"), "-"}}) {
    const test::RunResult r = test::analyse(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(at(r.err, "NAME.html"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("r")));
  }
  // ".htm" and capitals are pages too.
  ASSERT_EQ(test::analyse({"--rueckblick", dir.file("SEITE.HTM"), wav}).code, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("SEITE.HTM")));
}

}  // namespace
}  // namespace kw
