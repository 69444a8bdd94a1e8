/*
 * Runs RecordingJob on small WAV files made in a temporary directory and checks what it hands
 * back. Each job test follows the same order: start with a list of paths and settings, poll
 * progress until it is done, then take the results. The results are compared with the command-line
 * analyser's page, with expected German messages and with sample counts worked out from the
 * generated lengths. A last test checks the display names alone, without a job.
 */
#include "recording/recording_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "cli/cli_fixture.h"
#include "support/signals.h"
#include "ui/review_html.h"

namespace kw {
namespace {

using test::TempDir;

// Waits (up to 60 s) until the job is done.
bool finished(const RecordingJob& job) {
  // 6000 polls of 10 ms each; a job that hangs makes the caller's assertion fail instead of
  // blocking the test run.
  for (int i = 0; i < 6000; ++i) {
    if (job.progress().done) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(RecordingJob, ReviewsEachRecordingAsTheAnalyserDoesAndTellsWhatItCouldNotRead) {
  TempDir dir;
  test::writeAudio(dir.file("probe.wav"), test::speechLike(20.0, 4.0), 16000);
  const std::string bytes = test::readBytes(dir.file("probe.wav"));
  // 44 header bytes plus 6 × 16000 samples of 2 bytes, 192044 in all; the header is left
  // unchanged.
  test::writeBytes(dir.file("cut.wav"), bytes.substr(0, 44 + 16000 * 2 * 6));  // 6 s of the 20 announced
  const std::string missing = dir.file("fehlt.m4a");
  AppSettings settings;
  RecordingJob job;
  ASSERT_TRUE(job.start({dir.file("probe.wav"), missing, dir.file("cut.wav")}, settings));
  EXPECT_FALSE(job.start({dir.file("probe.wav")}, settings)) << "one job at a time";
  ASSERT_TRUE(finished(job));
  const std::vector<RecordingResult> results = job.take();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_FALSE(job.active());

  // The whole recording, and the page the analyser writes for it.
  const RecordingResult& probe = results[0];
  EXPECT_EQ(probe.name, "probe.wav");
  ASSERT_TRUE(probe.review.history);
  EXPECT_TRUE(probe.review.failure.empty());
  EXPECT_EQ(probe.review.samplesFed, 20 * 16000);
  EXPECT_TRUE(probe.review.damage.empty());
  EXPECT_EQ(probe.review.history->start.known(), probe.review.start.known());
  const test::RunResult analyser = test::analyse({"--rueckblick", dir.file("seite.html"), dir.file("probe.wav")});
  ASSERT_EQ(analyser.code, 0) << analyser.err;
  // Compared byte for byte, so the default settings here must match those the analyser uses when
  // given no options.
  EXPECT_EQ(reviewPage(*probe.review.history, settings, probe.name, probe.review.damage, probe.review.start),
            test::readBytes(dir.file("seite.html")));

  // An unreadable path keeps its place in the results, and the file after it is still reviewed.
  EXPECT_FALSE(results[1].review.history);
  EXPECT_EQ(results[1].review.failure, "Die Datei „" + missing + "“ wurde nicht gefunden.");

  const RecordingReview& cut = results[2].review;
  ASSERT_TRUE(cut.history);
  EXPECT_TRUE(cut.damaged());
  EXPECT_EQ(cut.damage, "Die Aufnahme endet vorzeitig; analysiert wurden 6,00 s von 20,00 s.");
  EXPECT_NEAR(cut.summary.listenedSeconds, 6.0, 0.01);
}

TEST(RecordingJob, CancelledItHandsOverNothingAndCanStartAgain) {
  TempDir dir;
  // Long enough that the cancel comes while it is heard.
  test::writeAudio(dir.file("lang.wav"), test::speechLike(600.0, 4.0), 16000);
  RecordingJob job;
  ASSERT_TRUE(job.start({dir.file("lang.wav")}, AppSettings{}));
  while (job.progress().heardSeconds <= 0) std::this_thread::yield();
  // Audio has already been heard here, so the cancel below interrupts a running analysis.
  const RecordingProgress under = job.progress();
  EXPECT_EQ(under.count, 1);
  EXPECT_NEAR(under.totalSeconds, 600.0, 0.01);
  job.cancel();
  ASSERT_TRUE(finished(job));
  EXPECT_LT(job.progress().heardSeconds, 600.0);
  EXPECT_TRUE(job.take().empty());
  // Must be counted before kurz.wav is written to the same directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(dir.file("lang.wav")).parent_path()),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing beside the recording";

  test::writeAudio(dir.file("kurz.wav"), test::speechLike(3.0, 4.0), 16000);
  ASSERT_TRUE(job.start({dir.file("kurz.wav")}, AppSettings{}));
  ASSERT_TRUE(finished(job));
  const std::vector<RecordingResult> again = job.take();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].review.samplesFed, 3 * 16000);
}

TEST(RecordingJob, NamesAreFileNamesToldApartByANumber) {
  // The number counts equal file names only: the fourth path is the third probe.m4a, hence (3).
  EXPECT_EQ(recordingNames({"/a/probe.m4a", "/b/probe.m4a", "/c/memo.wav", "/d/probe.m4a"}),
            (std::vector<std::string>{"probe.m4a", "probe.m4a (2)", "memo.wav", "probe.m4a (3)"}));
}

}  // namespace
}  // namespace kw
