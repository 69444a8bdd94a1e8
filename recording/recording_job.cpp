/*
 * Hears a list of recordings one after another on a single worker thread and hands over their
 * reviews at the end. start() fills results_ with paths and names before the thread exists, run()
 * then writes only the reviews, and progress() reads names and atomics, so no lock is needed. The
 * reviews themselves are reached through take(), which joins the worker first. The order is
 * start(), progress() as often as wanted, then take() before the next start().
 */
#include "recording/recording_job.h"

#include <algorithm>
#include <map>
#include <utility>


namespace kw {

namespace {

// The program's tick as the background hears it: the capture always runs,
// nothing is saved, and no box is ever shown (without a calibration nothing
// asks; a question would get the cautious answer).
class SilentHost final : public Host {
 public:
  void saveSettings(const AppSettings&) override {}
  bool openCapture(int32_t) override { return true; }
  void closeCapture() override {}
  Answer ask(const Prompt&) override { return Answer::No; }
};

}  // namespace

std::vector<std::string> recordingNames(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  std::map<std::string, int> seen;
  for (const std::string& path : paths) {
    const std::string base = displayName(path);
    // The count is kept per shown name, not per path: "a/talk.m4a" and "b/talk.m4a" give
    // "talk.m4a" and "talk.m4a (2)".
    const int n = ++seen[base];
    names.push_back(n == 1 ? base : base + " (" + std::to_string(n) + ")");
  }
  return names;
}

RecordingJob::~RecordingJob() {
  // Cancelling first keeps the join short; destroying a std::thread that is still joinable would
  // end the program.
  cancel();
  if (worker_.joinable()) worker_.join();
}

bool RecordingJob::start(const std::vector<std::string>& paths, const AppSettings& settings,
                         std::function<void()> onThreadStart, std::function<void()> onDone) {
  // A finished worker stays joinable until it is joined, so this also refuses a new job while the
  // last one's results wait for take().
  if (worker_.joinable() || paths.empty()) return false;
  results_.clear();
  const std::vector<std::string> names = recordingNames(paths);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    results_.push_back(RecordingResult{paths[i], names[i], {}});
  }
  cancelled_.store(false);
  done_.store(false);
  index_.store(0);
  heardSamples_.store(0);
  totalSeconds_.store(-1);
  worker_ = std::thread(&RecordingJob::run, this, settings, std::move(onThreadStart), std::move(onDone));
  return true;
}

void RecordingJob::run(AppSettings settings, std::function<void()> onThreadStart, std::function<void()> onDone) {
  if (onThreadStart) onThreadStart();
  SilentHost host;
  for (std::size_t i = 0; i < results_.size() && !cancelled_.load(); ++i) {
    index_.store(static_cast<int32_t>(i));
    heardSamples_.store(0);
    totalSeconds_.store(-1);
    reviewRecording(results_[i].path, settings, host, results_[i].review,
                    [this](const AppState&, const AudioInput& input, int64_t samplesFed) {
                      heardSamples_.store(samplesFed, std::memory_order_relaxed);
                      totalSeconds_.store(input.announcedSeconds, std::memory_order_relaxed);
                      // False ends the feeding after this tick, and the loop condition then keeps
                      // the next recording from starting.
                      return !cancelled_.load(std::memory_order_relaxed);
                    });
    // The review's heading names the recording's own date.
    if (results_[i].review.history) results_[i].review.history->start = results_[i].review.start;
  }
  // Set before onDone, so that a callback asking progress() already sees the job as done. It runs
  // on this thread and must not call take(), which would join itself.
  done_.store(true);
  if (onDone) onDone();
}

RecordingProgress RecordingJob::progress() const {
  RecordingProgress p;
  p.index = index_.load();
  // With no results, before a start or after take(), the count is 0 and the name stays empty.
  p.count = static_cast<int32_t>(results_.size());
  // Names are set before the worker starts and never written by it.
  if (p.index < p.count) p.name = results_[static_cast<std::size_t>(p.index)].name;
  // At 16 kHz, 480000 samples are 30 s.
  p.heardSeconds = static_cast<double>(heardSamples_.load()) / kSampleRate;
  p.totalSeconds = totalSeconds_.load();
  p.done = done_.load();
  return p;
}

ReviewOverviewRow overviewRow(const RecordingResult& recording) {
  ReviewOverviewRow row;
  row.name = recording.name;
  row.summary = recording.review.summary;
  row.damage = recording.review.damage;
  row.failure = recording.review.failure;
  row.start = recording.review.start;
  return row;
}

void putInOverviewOrder(std::vector<RecordingResult>& recordings) {
  std::stable_sort(recordings.begin(), recordings.end(), [](const RecordingResult& a, const RecordingResult& b) {
    return recordedBefore(overviewRow(a), overviewRow(b));
  });
}

std::vector<RecordingResult> RecordingJob::take() {
  if (worker_.joinable()) worker_.join();
  std::vector<RecordingResult> results = std::move(results_);
  // A moved-from vector has no guaranteed content; clearing makes progress() count 0.
  results_.clear();
  // After a cancel the last review may cover only part of its recording, so all are dropped.
  if (cancelled_.load()) results.clear();
  return results;
}

}  // namespace kw
