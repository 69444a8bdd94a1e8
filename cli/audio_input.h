// Audio file input of the analyser: any format libsndfile reads, streamed in
// chunks, mixed to mono, resampled to 16000 Hz and rounded to 16-bit samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;
struct soxr;

namespace kw {

enum class AudioOpenResult : int32_t {
  Ok,
  Missing,     // no such file
  Unreadable,  // exists but cannot be opened for reading (rights, a directory, ...)
  Empty,       // zero bytes
  NotAudio,    // no format libsndfile knows, or a header it refuses
  NoSamples,   // an audio file that holds no sample at all
  Damaged,     // the header is fine but not a single sample could be decoded
};

struct SndfileCloser {
  void operator()(sf_private_tag* file) const;
};
struct SoxrDeleter {
  void operator()(soxr* resampler) const;
};

// Bytes of a recording held in memory, read by libsndfile through its
// virtual I/O; the position is the decoder's.
struct MemorySource {
  const unsigned char* data = nullptr;
  int64_t size = 0;
  int64_t position = 0;
};

// One open recording. Filled by openAudioInput or openAudioMemory, drained by
// readAudio.
struct AudioInput {
  std::unique_ptr<MemorySource> memory;  // only for openAudioMemory; outlives the file below
  std::unique_ptr<sf_private_tag, SndfileCloser> file;
  std::unique_ptr<soxr, SoxrDeleter> resampler;  // null when the file already has 16000 Hz
  int32_t channels = 0;
  int32_t fileRate = 0;            // Hz
  int64_t chunkFrames = 0;         // sample frames per read
  int64_t framesAnnounced = -1;    // sample frames the header announces; -1 = unknown
  int64_t framesDecoded = 0;       // sample frames read from the file so far
  bool fileAtEnd = false;          // libsndfile has nothing more
  bool flushed = false;            // the resampler's tail has been drained
  bool damaged = false;            // reading stopped early or reported an error
  std::vector<double> interleaved; // one chunk as read
  std::vector<double> mono;        // the chunk mixed down
  std::vector<double> resampled;   // the resampler's output of one step
  std::vector<int16_t> ready;      // converted samples not yet handed out
  std::size_t readyPos = 0;
};

// The path that stands for standard input.
constexpr const char* kStdinPath = "-";

// Opens and checks the file and decodes its first chunk, so that a file that
// yields no sample at all is refused here, before any output is written.
// kStdinPath reads standard input (a pipe too, for formats that need no
// seeking, such as WAV); Missing cannot happen then.
AudioOpenResult openAudioInput(AudioInput& input, const std::string& path);

// The same for a recording in memory. The bytes must stay valid and unchanged
// until input is destroyed.
AudioOpenResult openAudioMemory(AudioInput& input, const void* data, std::size_t size);

// Copies up to maxCount samples (16000 Hz, mono) into out; fewer only at the
// end of the input. Returns the number copied, 0 once the input is exhausted.
int32_t readAudio(AudioInput& input, int16_t* out, int32_t maxCount);

// A sample in full-scale units (a 16-bit sample / 32768) rounded half away
// from zero and clipped to the 16-bit range; NaN gives 0.
int16_t toPcm16(double fullScale);

}  // namespace kw
