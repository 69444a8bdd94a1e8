// The analyser's review pages: one recording beside the CSV, several in a
// folder with an overview, analysed at once on several threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "support/signals.h"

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

TEST(ReviewReport, SeveralRecordingsGiveThePagesOfSingleRunsAndAnOverviewInTheirOrder) {
  TempDir dir;
  const std::vector<std::string> in = recordings(dir);
  const std::string folder = dir.file("rueckblick");
  std::vector<std::string> args = {"--rueckblick", folder};
  args.insert(args.end(), in.begin(), in.end());
  const test::RunResult r = test::analyse(args);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.empty()) << "no CSV with several recordings";
  // Each page equals the page of a run on that recording alone: the threads
  // share nothing.
  for (const std::string& path : in) {
    // The page name keeps the extension: a.wav becomes a.wav.html in the folder, while the single
    // run writes a.wav.single.html outside it.
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string single = dir.file(name + ".single.html");
    ASSERT_EQ(test::analyse({"--rueckblick", single, path}).code, 0);
    std::string expected = test::readBytes(single);
    // a.wav and a-kopie.wav hold the same audio, but a page names its file, so swapped pages would
    // still show up here.
    EXPECT_EQ(test::readBytes(folder + "/" + name + ".html"), expected) << name;
  }
  const std::string overview = test::readBytes(folder + "/uebersicht.html");
  std::size_t last = 0;
  // This is argument order, not alphabetical order: sorted by bytes, a-kopie.wav would come before
  // a.wav.
  for (const char* name : {"a.wav", "b.wav", "c.wav", "a-kopie.wav"}) {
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
  // Refused in turn: two recordings without a page folder, with a frames file, with a calibration
  // value, and with "-" among the inputs. A failure prints only the argument count: 2 is the first
  // case, 4 the last, 6 either of the middle two.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{in[0], in[1]},
        {"--rueckblick", folder, "--frames", dir.file("f.csv"), in[0], in[1]},
        {"--rueckblick", folder, "--kalibrieren", "0", in[0], in[1]},
        {"--rueckblick", folder, in[0], "-"}}) {
    const test::RunResult r = test::analyse(args);
    EXPECT_EQ(r.code, 2) << args.size();
    // Refusal has to come before any output. The cases share this folder name, so one that created
    // it would also fail those after it.
    EXPECT_FALSE(std::filesystem::exists(folder));
  }
  // The missing file stands between two good ones, so b.wav's page shows that the work goes on
  // past the error, although the exit code is still 2.
  const test::RunResult r = test::analyse({"--rueckblick", folder, in[0], dir.file("fehlt.wav"), in[1]});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("fehlt.wav: Fehler: Die Datei"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(folder + "/a.wav.html"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/b.wav.html"));
  const std::string overview = test::readBytes(folder + "/uebersicht.html");
  // Three recordings were named, but the overview counts only the two that could be analysed.
  EXPECT_NE(overview.find("2 Aufnahmen"), std::string::npos);
}

}  // namespace
}  // namespace kw
