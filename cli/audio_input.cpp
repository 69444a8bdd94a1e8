#include "cli/audio_input.h"

#include <fcntl.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_state.h"

namespace kw {

namespace {

// Sample frames per libsndfile read: small enough that an hour of audio is
// never held in memory, large enough that the calls cost nothing. At very low
// file rates the read is shortened so that one chunk never resamples to more
// than kMaxChunkOutput samples.
constexpr sf_count_t kChunkFrames = 4096;
constexpr int64_t kMaxChunkOutput = 65536;

// libsndfile reads damaged files as far as it can and reports what it noticed
// only in its log, not through sf_error: a WAV data chunk longer than the
// file, an Ogg stream without its end, lost sync in FLAC, and so on.
bool logShowsDamage(SNDFILE* file) {
  std::string log(16384, '\0');
  sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
  log.resize(std::strlen(log.c_str()));
  for (const char* marker : {"ended unexpectedly", "Corrupted", "hole at", "ERROR"}) {
    if (log.find(marker) != std::string::npos) return true;
  }
  // "data : 96000 (should be 57582)": more data announced than the file holds.
  // Writers that cannot seek back leave 0 or 0xFFFFFFFF there; that is no damage.
  std::size_t at = 0;
  while ((at = log.find("data :", at)) != std::string::npos) {
    const std::size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at += 6;
    const std::size_t should = line.find("(should be ");
    if (should == std::string::npos) continue;
    const unsigned long long announced = std::strtoull(line.c_str() + 6, nullptr, 10);
    const unsigned long long actual = std::strtoull(line.c_str() + should + 11, nullptr, 10);
    if (announced > actual && announced != 0xFFFFFFFFull) return true;
  }
  return false;
}

// A writer that streams a WAV into a pipe cannot go back to fill in the
// length and leaves a placeholder: sox 0x7ffff000 bytes, others 0 or
// 0xFFFFFFFF. From a pipe such a length promises nothing.
bool lengthIsPlaceholder(SNDFILE* file) {
  std::string log(16384, '\0');
  sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
  const std::size_t at = log.find("data :");
  if (at == std::string::npos) return false;
  const unsigned long long announced = std::strtoull(log.c_str() + at + 6, nullptr, 10);
  return announced == 0x7ffff000ull || announced == 0xFFFFFFFFull || announced == 0;
}

void appendPcm(AudioInput& in, const double* samples, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) in.ready.push_back(toPcm16(samples[i]));
}

// Runs `count` mono samples (or the end of input, when samples is null)
// through the resampler and converts everything it gives back.
void resample(AudioInput& in, const double* samples, std::size_t count) {
  soxr_t r = in.resampler.get();
  const double ratio = static_cast<double>(kSampleRate) / in.fileRate;
  const std::size_t room = static_cast<std::size_t>(static_cast<double>(in.chunkFrames) * ratio) + 256;
  if (in.resampled.size() < room) in.resampled.resize(room);
  if (samples == nullptr) {
    // End of input: drain the filter's tail until it is empty.
    for (;;) {
      std::size_t produced = 0;
      if (soxr_process(r, nullptr, 0, nullptr, in.resampled.data(), room, &produced) != nullptr) {
        in.damaged = true;
        return;
      }
      if (produced == 0) return;
      appendPcm(in, in.resampled.data(), produced);
    }
  }
  std::size_t used = 0;
  while (used < count) {
    std::size_t taken = 0;
    std::size_t produced = 0;
    if (soxr_process(r, samples + used, count - used, &taken, in.resampled.data(), room, &produced) != nullptr) {
      in.damaged = true;
      return;
    }
    used += taken;
    appendPcm(in, in.resampled.data(), produced);
    if (taken == 0 && produced == 0) break;  // cannot happen with this much room; never spin
  }
}

// Decodes the next chunk into `ready`. Returns false when nothing is left.
bool refill(AudioInput& in) {
  in.ready.clear();
  in.readyPos = 0;
  while (in.ready.empty()) {
    if (in.flushed) return false;
    if (in.fileAtEnd) {
      if (in.resampler) resample(in, nullptr, 0);
      in.flushed = true;
      continue;
    }
    const sf_count_t got = sf_readf_double(in.file.get(), in.interleaved.data(), in.chunkFrames);
    const sf_count_t frames = got > 0 ? got : 0;
    if (frames < in.chunkFrames) {
      in.fileAtEnd = true;
      // A short read is the normal end unless the library saw an error or the
      // header promised more frames than the file gave.
      if (sf_error(in.file.get()) != SF_ERR_NO_ERROR) in.damaged = true;
      if (in.framesAnnounced >= 0 && in.framesDecoded + frames < in.framesAnnounced) in.damaged = true;
      if (logShowsDamage(in.file.get())) in.damaged = true;
    }
    in.framesDecoded += frames;
    const std::size_t n = static_cast<std::size_t>(frames);
    const int32_t ch = in.channels;
    for (std::size_t i = 0; i < n; ++i) {
      double sum = 0.0;
      for (int32_t c = 0; c < ch; ++c) sum += in.interleaved[i * static_cast<std::size_t>(ch) + static_cast<std::size_t>(c)];
      in.mono[i] = ch == 1 ? sum : sum / ch;
    }
    if (in.resampler) {
      resample(in, in.mono.data(), n);
    } else {
      appendPcm(in, in.mono.data(), n);
    }
  }
  return true;
}

}  // namespace

void SndfileCloser::operator()(sf_private_tag* file) const { sf_close(file); }
void SoxrDeleter::operator()(soxr* resampler) const { soxr_delete(resampler); }

int16_t toPcm16(double fullScale) {
  if (std::isnan(fullScale)) return 0;
  const double s = std::round(fullScale * 32768.0);
  if (s >= 32767.0) return 32767;
  if (s <= -32768.0) return -32768;
  return static_cast<int16_t>(s);
}

namespace {

// Everything after libsndfile has accepted the header: the checks, the
// buffers, the resampler and the first chunk.
AudioOpenResult setUp(AudioInput& in, SNDFILE* file, const SF_INFO& info, bool streamed) {
  in.file.reset(file);
  if (info.channels < 1 || info.samplerate < 1) return AudioOpenResult::NotAudio;
  in.channels = info.channels;
  in.fileRate = info.samplerate;
  // Some decoders cannot know the length in advance and announce the maximum.
  in.framesAnnounced = info.frames >= 0 && info.frames < SF_COUNT_MAX ? info.frames : -1;
  if (streamed && lengthIsPlaceholder(file)) in.framesAnnounced = -1;
  const int64_t lowRateFrames = kMaxChunkOutput * info.samplerate / kSampleRate;
  in.chunkFrames = lowRateFrames < 1 ? 1 : (lowRateFrames < kChunkFrames ? lowRateFrames : kChunkFrames);
  in.interleaved.assign(static_cast<std::size_t>(in.chunkFrames) * static_cast<std::size_t>(info.channels), 0.0);
  in.mono.assign(static_cast<std::size_t>(in.chunkFrames), 0.0);
  // Integer formats come normalised to +-1 with 32768 as full scale, so a
  // 16-bit file at 16000 Hz comes back sample for sample; float files are not
  // rescaled either way.
  sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
  if (info.samplerate != kSampleRate) {
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_t r = soxr_create(info.samplerate, kSampleRate, 1, &error, &io, &quality, &runtime);
    if (r == nullptr || error != nullptr) {
      if (r) soxr_delete(r);
      return AudioOpenResult::NotAudio;
    }
    in.resampler.reset(r);
  }
  if (!refill(in)) return in.damaged ? AudioOpenResult::Damaged : AudioOpenResult::NoSamples;
  return AudioOpenResult::Ok;
}

sf_count_t memoryLength(void* user) { return static_cast<MemorySource*>(user)->size; }

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
  MemorySource& m = *static_cast<MemorySource*>(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = m.position;
  if (whence == SEEK_END) base = m.size;
  // Offsets from a damaged header can be anything. As with a file, a position
  // past the end is allowed and reads nothing there; one before the start or
  // beyond the counter's range is refused.
  if (offset > 0 && base > SF_COUNT_MAX - offset) return -1;
  const sf_count_t target = base + offset;
  if (target < 0) return -1;
  m.position = target;
  return m.position;
}

sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
  MemorySource& m = *static_cast<MemorySource*>(user);
  if (count <= 0 || m.position >= m.size) return 0;
  const sf_count_t n = count < m.size - m.position ? count : m.size - m.position;
  if (n > 0) std::memcpy(out, m.data + m.position, static_cast<std::size_t>(n));
  m.position += n;
  return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memoryTell(void* user) { return static_cast<MemorySource*>(user)->position; }

}  // namespace

AudioOpenResult openAudioInput(AudioInput& in, const std::string& path) {
  const bool fromStdin = path == kStdinPath;
  struct stat st {};
  int fd = STDIN_FILENO;
  if (!fromStdin) {
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? AudioOpenResult::Missing
                                                                                      : AudioOpenResult::Unreadable;
    if (S_ISDIR(st.st_mode)) return AudioOpenResult::Unreadable;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return AudioOpenResult::Unreadable;
  }
  // Checked on the opened descriptor: a regular file of zero bytes is empty;
  // pipes and devices report 0 too and are left to the decoder.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    if (!fromStdin) ::close(fd);
    return AudioOpenResult::Unreadable;
  }
  if (S_ISREG(st.st_mode) && st.st_size == 0) {
    if (!fromStdin) ::close(fd);
    return AudioOpenResult::Empty;
  }
  SF_INFO info{};
  // Standard input stays open for the process; a file's descriptor belongs to
  // libsndfile from here on.
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, fromStdin ? SF_FALSE : SF_TRUE);
  if (file == nullptr) {
    if (!fromStdin) ::close(fd);
    return AudioOpenResult::NotAudio;
  }
  return setUp(in, file, info, !S_ISREG(st.st_mode));
}

AudioOpenResult openAudioMemory(AudioInput& in, const void* data, std::size_t size) {
  if (size == 0) return AudioOpenResult::Empty;
  in.memory = std::make_unique<MemorySource>();
  in.memory->data = static_cast<const unsigned char*>(data);
  in.memory->size = static_cast<int64_t>(size);
  SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, in.memory.get());
  if (file == nullptr) return AudioOpenResult::NotAudio;
  return setUp(in, file, info, false);
}

int32_t readAudio(AudioInput& in, int16_t* out, int32_t maxCount) {
  int32_t copied = 0;
  while (copied < maxCount) {
    if (in.readyPos == in.ready.size() && !refill(in)) break;
    while (copied < maxCount && in.readyPos < in.ready.size()) out[copied++] = in.ready[in.readyPos++];
  }
  return copied;
}

}  // namespace kw
