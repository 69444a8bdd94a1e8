// Recordings reviewed in the background while the program goes on listening:
// one worker thread hears them through, one after the other, by the same
// review as the analyser's; the window asks how far it is and takes the
// reviews when it is done. A cancelled job leaves nothing behind.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_settings.h"
#include "recording/recording_review.h"
#include "ui/review_html.h"

namespace kw {

// One recording of a job and, once it has been heard, its review.
struct RecordingResult {
  std::string path;
  std::string name;  // how the window calls it: its file name, distinct within the job ("talk.m4a (2)")
  RecordingReview review;
};

// How far a job is, as the window shows it.
struct RecordingProgress {
  std::string name;         // the recording being heard (its RecordingResult's name)
  int32_t index = 0;        // and its place, 0-based
  int32_t count = 0;        // recordings in the job
  double heardSeconds = 0;  // of that recording
  double totalSeconds = -1; // its length as the container states it; -1 = not known (yet)
  bool done = false;        // every recording heard, or the job cancelled; the results can be taken
};

class RecordingJob {
 public:
  RecordingJob() = default;
  ~RecordingJob();  // cancels and waits
  RecordingJob(const RecordingJob&) = delete;
  RecordingJob& operator=(const RecordingJob&) = delete;

  // Starts hearing the recordings with these settings (a copy: the window's
  // may change meanwhile). onThreadStart runs first on the worker (the
  // platform lowers its priority there); onDone last, on the worker, once the
  // results can be taken. False when a job is still running.
  bool start(const std::vector<std::string>& paths, const AppSettings& settings,
             std::function<void()> onThreadStart = {}, std::function<void()> onDone = {});
  bool active() const { return worker_.joinable(); }  // started and not yet taken
  RecordingProgress progress() const;
  // Asks the worker to stop after the tick it is in; the results are then
  // thrown away.
  void cancel() { cancelled_.store(true); }
  bool cancelled() const { return cancelled_.load(); }
  // Once progress().done: waits for the worker and hands over the reviews
  // (none after a cancel); the job can then be started again.
  std::vector<RecordingResult> take();

 private:
  void run(AppSettings settings, std::function<void()> onThreadStart, std::function<void()> onDone);

  std::vector<RecordingResult> results_;
  std::thread worker_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> done_{false};
  std::atomic<int32_t> index_{0};
  std::atomic<int64_t> heardSamples_{0};
  std::atomic<double> totalSeconds_{-1};
};

// Names for the recordings of a job: each its file name, with " (2)", " (3)"
// where names repeat.
std::vector<std::string> recordingNames(const std::vector<std::string>& paths);

// A reviewed recording as a row of the overview (no page of its own).
ReviewOverviewRow overviewRow(const RecordingResult& recording);
// The analyser's order of an overview: by recording date, then by name.
void putInOverviewOrder(std::vector<RecordingResult>& recordings);

}  // namespace kw
