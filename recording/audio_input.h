// Audio input of the analyser: any container and codec FFmpeg's libraries
// read, streamed frame by frame, mixed to mono, resampled to 16000 Hz and
// rounded to 16-bit samples, on the recording's own timeline (gaps filled
// with silence of their length).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recording/platform.h"

namespace kw {

enum class AudioOpenResult : int32_t {
  Ok,
  Missing,           // no such file
  Unreadable,        // exists but cannot be opened for reading (rights, a directory, ...)
  Empty,             // zero bytes
  NotAudio,          // no format the decoder knows
  NeedsSeeking,      // a known format that cannot be read from a pipe (e.g. MP4 with its index at the end)
  NoAudioStream,     // a known container without a sound track
  UnsupportedCodec,  // a sound track in a codec that cannot be decoded
  NoSamples,         // an audio file that holds no sample at all
  Damaged,           // the header is fine but not a single sample could be decoded
};

// One file of a kind that can be shared harmfully, under both identities.
bool sameFile(const FileIdentity& a, const FileIdentity& b);

// A stretch of the recording that was missing or could not be decoded and
// was replaced by silence of the same length.
struct AudioGap {
  double atSeconds = 0;  // where it starts, seconds of the recording
  double seconds = 0;    // its length
};

// A sound track of a file that has more than one.
struct AudioTrack {
  int number = 0;        // 1 for the file's first sound track, in the file's order
  double seconds = -1;   // the length the container states; -1 = unknown
  std::string language;  // its language tag ("deu"), empty when it has none
  bool analysed = false; // the one read (the file's default)
};

// Gaps shorter than this are filled without being reported: they move no
// tick's result noticeably.
constexpr double kReportedGapSeconds = 0.1;
// Gaps kept for the message; the rest are only counted.
constexpr std::size_t kListedGaps = 10;
// From a pipe, bytes after the end of a WAV are read and counted up to this
// many: a writer that goes on sending must not keep the run from ending.
constexpr int64_t kCountedBytesAfterEnd = 1 << 20;

struct AudioDecoder;  // the FFmpeg state, private to audio_input.cpp
struct AudioDecoderDeleter {
  void operator()(AudioDecoder* decoder) const;
};

// One open recording. Filled by openAudioFile and startAudio (or
// openAudioInput / openAudioMemory), drained by readAudio.
struct AudioInput {
  int fd = -1;               // the file's descriptor; standard input is not closed
  bool ownsFd = false;
  FileIdentity identity;     // of the open file (standard input's for "-")
  std::unique_ptr<AudioDecoder, AudioDecoderDeleter> decoder;

  // Known once startAudio has succeeded.
  int32_t channels = 0;
  int32_t fileRate = 0;      // Hz, of the first decoded frame
  std::string formatName;    // the container as the decoder names it ("wav", "ogg", ...)
  bool seekable = false;     // false for pipes

  // What the input turned out to be; final once readAudio has returned 0.
  double announcedSeconds = -1;  // the length the container states; -1 = unknown
  double decodedSeconds = 0;     // the recording's time covered so far, gaps included
  bool endedEarly = false;       // shorter than announced
  bool readError = false;        // the file or pipe could not be read to its end
  std::vector<AudioGap> gaps;    // the first kListedGaps reported gaps
  int64_t gapCount = 0;          // all reported gaps
  double gapSeconds = 0;         // their total length
  // Bytes after the end a WAV's header gives it (RIFF and data chunk), not
  // read; from a pipe counted up to kCountedBytesAfterEnd.
  int64_t bytesAfterEnd = 0;
  bool recordingAfterEnd = false;  // they begin as a further WAV file does
  std::vector<AudioTrack> tracks;  // every sound track, when there are several; else empty

  bool damaged() const { return endedEarly || readError || gapCount > 0 || recordingAfterEnd; }

  AudioInput();
  ~AudioInput();
  AudioInput(const AudioInput&) = delete;
  AudioInput& operator=(const AudioInput&) = delete;
};

// The path that stands for standard input.
constexpr const char* kStdinPath = "-";

// Opens the file (kStdinPath: takes standard input) and records its identity,
// reading nothing yet. Ok, Missing, Unreadable or Empty.
AudioOpenResult openAudioFile(AudioInput& input, const std::string& path);

// Reads the header and decodes up to the first samples, so that a file that
// yields no sample at all is refused here, before any output is written.
AudioOpenResult startAudio(AudioInput& input);

// Both of the above.
AudioOpenResult openAudioInput(AudioInput& input, const std::string& path);

// The same for a recording in memory (seekable). The bytes must stay valid and
// unchanged until input is destroyed.
AudioOpenResult openAudioMemory(AudioInput& input, const void* data, std::size_t size);

// The recording's date as its container states it (the "creation_time" or
// "date" tag, of the file or else of its sound track, as written: often
// "2027-01-02T09:15:00.000000Z"); "" when it states none. After startAudio.
std::string recordingDateTag(const AudioInput& input);

// Copies up to maxCount samples (16000 Hz, mono) into out; fewer only at the
// end of the input. Returns the number copied, 0 once the input is exhausted.
int32_t readAudio(AudioInput& input, int16_t* out, int32_t maxCount);

// A sample in full-scale units (a 16-bit sample / 32768) rounded half away
// from zero and clipped to the 16-bit range; NaN gives 0.
int16_t toPcm16(double fullScale);

// Stops FFmpeg's libraries from printing anything (they write notes and
// warnings to standard error by default). Called by the open functions; safe
// to call more than once.
void silenceDecoderLog();

}  // namespace kw
