// A recording heard as the program hears its microphone: the same capture
// loop, tick and review, for the analyser and for the program's "Aufnahme
// auswerten", and what both say of a file that could not be read, or only in
// part.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/clock_time.h"
#include "app/host.h"
#include "app/review_history.h"
#include "app/review_summary.h"
#include "recording/audio_input.h"

namespace kw {

// The capture hands over 50 ms blocks and the timer fires every 100 ms: one
// tick after every second block.
constexpr int32_t kBlocksPerTick = kTickMs * kSampleRate / 1000 / kBlockSamples;
constexpr int32_t kFrameSamples = kSampleRate / kFramesPerSecond;

// The capture loop of the program: the recording in 800-sample blocks, each
// fed frame by frame (so that a frame's level can be read as it completes;
// neither analyser's results depend on block boundaries), and a tick after
// every second block. A trailing odd block is fed, but no timer fires after
// it. samplesFed counts along; onTick returns false to end the run early.
template <typename OnFrame, typename OnBlock, typename OnTick>
void feedRecording(AudioInput& input, AppState& state, Host& host, int64_t& samplesFed, OnFrame onFrame,
                   OnBlock onBlock, OnTick onTick) {
  int16_t block[kBlockSamples];
  int64_t blocks = 0;
  for (;;) {
    const int32_t n = readAudio(input, block, kBlockSamples);
    if (n == 0) break;
    for (int32_t at = 0; at < n; at += kFrameSamples) {
      feedAudio(state, block + at, n - at < kFrameSamples ? n - at : kFrameSamples);
      onFrame();
    }
    samplesFed += n;
    ++blocks;
    onBlock();
    if (blocks % kBlocksPerTick != 0) continue;
    tick(state, host);
    if (!onTick()) break;
  }
}

// Text in German quotation marks: „text“.
std::string inQuotes(std::string_view text);
// How a page or the review window calls a recording: its file name without
// the folders, as text that can be shown.
std::string displayName(const std::string& path);
// The subject of a message about the audio input: "Die Datei „…“".
std::string inputName(const std::string& path);
// Why the recording could not be opened, one sentence; empty for Ok.
std::string openErrorText(AudioOpenResult result, const std::string& path, const std::string& format);
// "480044 Bytes"; from a pipe, beyond the count the input reads, "mehr als 1 MB".
std::string bytesAfterEndText(const AudioInput& input);
// What the file holds besides what was analysed: its other sound tracks,
// bytes after the end of a WAV. Lines starting "Hinweis: "; empty when nothing.
std::string unreadText(const AudioInput& input, const std::string& path);
// What is wrong with the recording, as far as it was read, as lines starting
// "Warnung: "; empty when nothing.
std::string damageText(const AudioInput& input, const std::string& path, int64_t samplesFed);
// The same for the review: what the figures rest on, in one line.
std::string damageNote(const AudioInput& input, int64_t samplesFed);
// The local clock's reading at a moment in seconds since 1970 (UTC).
ClockTime localClock(int64_t epochSeconds);
// A container's date tag ("2027-01-02T09:15:00.000000Z") as a moment on the
// local clock; false for a tag that says no time of day.
bool tagClock(const std::string& tag, ClockTime& out);
// When a recording was made: its container's date tag, else its file's
// modification time; not known for standard input.
ClockTime recordingStart(const AudioInput& input, const std::string& path);

// A recording's review.
struct RecordingReview {
  std::string failure;  // why it could not be analysed (one sentence); empty when it was
  int64_t samplesFed = 0;  // 16 kHz samples heard
  std::string unread;   // unreadText
  std::string warnings; // damageText
  std::string damage;   // damageNote; empty = nothing wrong
  std::unique_ptr<ReviewHistory> history;  // null when it could not be analysed
  ReviewSummary summary;  // for the green range of the settings
  ClockTime start;        // when it was recorded
  bool damaged() const { return !warnings.empty(); }
};

// Called after every tick with the input (how far it is read) and the
// samples heard; false ends the run early.
using RecordingTick = std::function<bool(const AppState& state, const AudioInput& input, int64_t samplesFed)>;

// Opens the recording at path and hears it through with these settings;
// host takes the tick's calls (nothing is saved or asked without a
// calibration). Allocates the state and the history once.
void reviewRecording(const std::string& path, const AppSettings& settings, Host& host, RecordingReview& out,
                     const RecordingTick& afterTick = {});

}  // namespace kw
