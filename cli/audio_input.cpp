#include "cli/audio_input.h"

#include <fcntl.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "base/number_text.h"

namespace kw {

namespace {

// Mono samples per resampler step: small enough that nothing of an hour of
// audio is held in memory, large enough that the calls cost nothing. At very
// low source rates a step is shortened so that it never resamples to more than
// kMaxStepOutput samples.
constexpr int64_t kStepSamples = 4096;
constexpr int64_t kMaxStepOutput = 65536;
constexpr int kIoBufferBytes = 1 << 16;
// The first bytes of the input are kept for the WAV and W64 length check.
constexpr std::size_t kHeadBytes = 1 << 16;
// A timestamp that claims a gap longer than this in a recording of unknown
// length is taken as a broken timestamp, not as a hole to fill.
constexpr double kMaxGapSeconds = 600.0;

}  // namespace

// Bytes from a descriptor or from memory, handed to the demuxer through its
// custom I/O; positions count from where the input stood at the start.
struct ByteSource {
  int fd = -1;
  const unsigned char* memory = nullptr;
  int64_t memorySize = 0;
  int64_t base = 0;      // the descriptor's offset at the start
  int64_t position = 0;  // relative to base
  bool seekable = false;
  bool readError = false;
  std::string head;      // the first bytes read, up to kHeadBytes

  int read(uint8_t* out, int size) {
    int64_t n = 0;
    if (memory != nullptr) {
      n = std::clamp<int64_t>(memorySize - position, 0, size);
      if (n > 0) std::memcpy(out, memory + position, static_cast<std::size_t>(n));
    } else {
      ssize_t got;
      do {
        got = ::read(fd, out, static_cast<std::size_t>(size));
      } while (got < 0 && errno == EINTR);
      if (got < 0) {
        readError = true;
        return AVERROR(EIO);
      }
      n = got;
    }
    if (n == 0) return AVERROR_EOF;
    // Only a contiguous start is kept: reads there come first, before any seek.
    if (position == static_cast<int64_t>(head.size()) && head.size() < kHeadBytes) {
      head.append(reinterpret_cast<const char*>(out),
                  static_cast<std::size_t>(std::min<int64_t>(n, static_cast<int64_t>(kHeadBytes - head.size()))));
    }
    position += n;
    return static_cast<int>(n);
  }

  int64_t size() const {
    if (memory != nullptr) return memorySize;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return AVERROR(EIO);
    return st.st_size - base;
  }

  int64_t seek(int64_t offset, int whence) {
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return size();
    int64_t from = 0;
    if (whence == SEEK_CUR) from = position;
    if (whence == SEEK_END) {
      from = size();
      if (from < 0) return from;
    }
    // Offsets from a damaged header can be anything: refuse what overflows
    // or lies before the start; past the end reads nothing, as with a file.
    if ((offset > 0 && from > INT64_MAX - offset) || from + offset < 0) return AVERROR(EINVAL);
    const int64_t target = from + offset;
    if (memory == nullptr && ::lseek(fd, static_cast<off_t>(base + target), SEEK_SET) < 0) return AVERROR(errno);
    position = target;
    return position;
  }
};

struct AudioDecoder {
  ByteSource source;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  soxr_t resampler = nullptr;     // null while the source rate is 16000 Hz
  int streamIndex = -1;
  AVRational timeBase{1, 1};
  bool exactLength = false;       // PCM and FLAC: the announced length is the sample count itself

  int rate = 0;  // Hz of the samples now coming in

  // The timeline: timestamps of the frames against the samples they carry.
  int64_t framesAtRate = 0;   // frames seen since the rate was set
  bool originKnown = false;
  int64_t origin = 0;         // timestamp (in samples) where sample 0 at this rate would be
  int64_t sinceOrigin = 0;    // samples (and silence) delivered since then
  int64_t largestFrame = 0;   // samples in the longest frame so far

  std::vector<double> mono;   // the current frame mixed down
  std::size_t monoPos = 0;
  int64_t pendingSilence = 0;  // samples of silence still to deliver before mono
  std::vector<double> zeros;
  std::vector<double> resampled;
  std::vector<int16_t> ready;  // converted samples not yet handed out
  std::size_t readyPos = 0;

  int64_t packets = 0;        // of the sound track, read so far
  int lastReadError = 0;      // the demuxer's last error, 0 = none
  bool demuxerDone = false;  // the decoder has been told the input ended
  bool finished = false;     // and the resampler's tail has been drained

  ~AudioDecoder() {
    if (resampler) soxr_delete(resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
  }
};

void AudioDecoderDeleter::operator()(AudioDecoder* decoder) const { delete decoder; }

AudioInput::AudioInput() = default;
AudioInput::~AudioInput() {
  decoder.reset();
  if (ownsFd && fd >= 0) ::close(fd);
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.kind != FileKind::Other && a.kind == b.kind && a.device == b.device &&
         a.inode == b.inode;
}

int16_t toPcm16(double fullScale) {
  double s = fullScale * 32768.0;
  if (s != s) return 0;  // NaN
  // Clipped first, then rounded half away from zero as std::round would, but
  // without its library call and without branches that audio cannot predict:
  // at this size the truncated part and the rest are exact.
  s = s < -32768.0 ? -32768.0 : (s > 32767.0 ? 32767.0 : s);
  const int whole = static_cast<int>(s);
  const double rest = s - whole;
  return static_cast<int16_t>(whole + (rest >= 0.5) - (rest <= -0.5));
}

void silenceDecoderLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_level(AV_LOG_QUIET);
    av_log_set_callback([](void*, int, const char*, va_list) {});
  });
}

namespace {

int readCallback(void* opaque, uint8_t* out, int size) { return static_cast<ByteSource*>(opaque)->read(out, size); }
int64_t seekCallback(void* opaque, int64_t offset, int whence) {
  return static_cast<ByteSource*>(opaque)->seek(offset, whence);
}

// Playlists and concatenation lists name further files or URLs: the analyser
// reads the one input it was given and nothing else.
int refuseNestedInput(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

uint32_t le32(const std::string& b, std::size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint64_t le64(const std::string& b, std::size_t at) { return le32(b, at) | static_cast<uint64_t>(le32(b, at + 4)) << 32; }

// The byte length of the sample data a WAV (RIFF, RF64, BW64) or W64 header
// announces, from the first bytes of the file; -1 when it is not there or is
// a placeholder. The demuxer keeps this to itself once the file is shorter
// than announced. A writer streaming into a pipe cannot go back to fill in
// the length and leaves 0, 0xFFFFFFFF or (sox) 0x7ffff000: such a length
// promises nothing.
int64_t announcedDataBytes(const std::string& head) {
  if (head.size() >= 12 && head.compare(8, 4, "WAVE") == 0 &&
      (head.compare(0, 4, "RIFF") == 0 || head.compare(0, 4, "RF64") == 0 || head.compare(0, 4, "BW64") == 0)) {
    const bool wide = head.compare(0, 4, "RIFF") != 0;
    uint64_t wideData = 0;
    std::size_t at = 12;
    while (at + 8 <= head.size()) {
      const uint32_t size = le32(head, at + 4);
      if (head.compare(at, 4, "ds64") == 0 && at + 24 <= head.size()) wideData = le64(head, at + 16);
      if (head.compare(at, 4, "data") == 0) {
        const uint64_t bytes = wide && size == 0xFFFFFFFFu ? wideData : size;
        if (bytes == 0 || bytes == 0xFFFFFFFFu || bytes == 0x7ffff000u || bytes >= (uint64_t{1} << 62)) return -1;
        return static_cast<int64_t>(bytes);
      }
      at += 8 + static_cast<std::size_t>(size) + (size & 1u);
    }
    return -1;
  }
  static const char kRiffGuid[16] = {'r', 'i', 'f', 'f', '\x2e', '\x91', '\xcf', '\x11',
                                     '\xa5', '\xd6', '\x28', '\xdb', '\x04', '\xc1', '\x00', '\x00'};
  static const char kDataGuid[16] = {'d', 'a', 't', 'a', '\xf3', '\xac', '\xd3', '\x11',
                                     '\x8c', '\xd1', '\x00', '\xc0', '\x4f', '\x8e', '\xdb', '\x8a'};
  if (head.size() >= 40 && head.compare(0, 16, kRiffGuid, 16) == 0) {
    std::size_t at = 40;
    while (at + 24 <= head.size()) {
      const uint64_t size = le64(head, at + 16);  // includes the 24 bytes of GUID and size
      if (size < 24 || size >= (uint64_t{1} << 62)) return -1;
      if (head.compare(at, 16, kDataGuid, 16) == 0) return static_cast<int64_t>(size - 24);
      at += static_cast<std::size_t>((size + 7) & ~uint64_t{7});
      if (at < 40) return -1;
    }
  }
  return -1;
}

int64_t stepLimit(int rate) {
  const int64_t lowRate = kMaxStepOutput * rate / kSampleRate;
  return std::clamp<int64_t>(lowRate, 1, kStepSamples);
}

void appendPcm(AudioDecoder& d, const double* samples, std::size_t count) {
  const std::size_t at = d.ready.size();
  d.ready.resize(at + count);
  int16_t* out = d.ready.data() + at;
  for (std::size_t i = 0; i < count; ++i) out[i] = toPcm16(samples[i]);
}

// Runs count mono samples (or the end of input, when samples is null) through
// the resampler and converts everything it gives back. Returns false on a
// resampler error.
bool resample(AudioDecoder& d, const double* samples, std::size_t count) {
  const double ratio = static_cast<double>(kSampleRate) / d.rate;
  const auto room = static_cast<std::size_t>(static_cast<double>(stepLimit(d.rate)) * ratio) + 256;
  if (d.resampled.size() < room) d.resampled.resize(room);
  if (samples == nullptr) {
    // End of this rate: drain the filter's tail until it is empty.
    for (;;) {
      std::size_t produced = 0;
      if (soxr_process(d.resampler, nullptr, 0, nullptr, d.resampled.data(), room, &produced) != nullptr) return false;
      if (produced == 0) return true;
      appendPcm(d, d.resampled.data(), produced);
    }
  }
  std::size_t used = 0;
  while (used < count) {
    std::size_t taken = 0;
    std::size_t produced = 0;
    if (soxr_process(d.resampler, samples + used, count - used, &taken, d.resampled.data(), room, &produced) !=
        nullptr) {
      return false;
    }
    used += taken;
    appendPcm(d, d.resampled.data(), produced);
    if (taken == 0 && produced == 0) break;  // cannot happen with this much room; never spin
  }
  return true;
}

void deliver(AudioDecoder& d, const double* samples, std::size_t count) {
  if (d.resampler == nullptr) {
    appendPcm(d, samples, count);
  } else if (!resample(d, samples, count)) {
    d.finished = true;  // cannot happen with a working resampler; end rather than spin
  }
}

void drainResampler(AudioDecoder& d) {
  if (d.resampler == nullptr) return;
  resample(d, nullptr, 0);
  soxr_delete(d.resampler);
  d.resampler = nullptr;
}

// Sets up the resampler for a new source rate, after the old one's tail.
bool startRate(AudioDecoder& d, int rate) {
  drainResampler(d);
  d.rate = rate;
  d.framesAtRate = 0;
  d.originKnown = false;
  d.sinceOrigin = 0;
  if (rate == kSampleRate) return true;
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  d.resampler = soxr_create(rate, kSampleRate, 1, &error, &io, &quality, &runtime);
  if (d.resampler == nullptr || error != nullptr) {
    if (d.resampler) soxr_delete(d.resampler);
    d.resampler = nullptr;
    return false;
  }
  return true;
}

// One sample of a decoder's output format in full-scale units (a 16-bit
// sample / 32768). Integer formats scale by a power of two, so 16-bit input
// comes through sample for sample.
template <typename T>
double fullScale(T v);
template <>
double fullScale(uint8_t v) {
  return (static_cast<int>(v) - 128) * (1.0 / 128);
}
template <>
double fullScale(int16_t v) {
  return v * (1.0 / 32768);
}
template <>
double fullScale(int32_t v) {
  return v * (1.0 / 2147483648.0);
}
template <>
double fullScale(int64_t v) {
  return static_cast<double>(v) * (1.0 / 9223372036854775808.0);
}
template <>
double fullScale(float v) {
  return v;
}
template <>
double fullScale(double v) {
  return v;
}

// The channels of the frame's samples averaged into out, every channel
// weighing the same; planar: one array per channel, else interleaved. Summed
// channel by channel in order, which is the same sum as sample by sample.
template <typename T>
void mixDown(const AVFrame& f, bool planar, double* out) {
  const auto channels = static_cast<std::size_t>(f.ch_layout.nb_channels);
  const auto n = static_cast<std::size_t>(f.nb_samples);
  const std::size_t step = planar ? 1 : channels;
  for (std::size_t c = 0; c < channels; ++c) {
    const T* in = reinterpret_cast<const T*>(f.extended_data[planar ? c : 0]) + (planar ? 0 : c);
    if (c == 0) {
      for (std::size_t i = 0; i < n; ++i) out[i] = fullScale(in[i * step]);
    } else {
      for (std::size_t i = 0; i < n; ++i) out[i] += fullScale(in[i * step]);
    }
  }
  if (channels == 1) return;
  const auto divisor = static_cast<double>(channels);
  if ((channels & (channels - 1)) == 0) {
    // Dividing by a power of two is multiplying by its exact reciprocal: the
    // same bits, without a division per sample (stereo is the common case).
    const double reciprocal = 1.0 / divisor;
    for (std::size_t i = 0; i < n; ++i) out[i] *= reciprocal;
    return;
  }
  for (std::size_t i = 0; i < n; ++i) out[i] /= divisor;
}

// The frame's samples mixed to mono, in full-scale units. False for a sample
// format no decoder should give.
bool toMono(const AVFrame& f, double* out) {
  const auto format = static_cast<AVSampleFormat>(f.format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
      mixDown<uint8_t>(f, planar, out);
      return true;
    case AV_SAMPLE_FMT_S16:
      mixDown<int16_t>(f, planar, out);
      return true;
    case AV_SAMPLE_FMT_S32:
      mixDown<int32_t>(f, planar, out);
      return true;
    case AV_SAMPLE_FMT_S64:
      mixDown<int64_t>(f, planar, out);
      return true;
    case AV_SAMPLE_FMT_FLT:
      mixDown<float>(f, planar, out);
      return true;
    case AV_SAMPLE_FMT_DBL:
      mixDown<double>(f, planar, out);
      return true;
    default:
      return false;
  }
}

void reportGap(AudioInput& in, double at, double seconds) {
  if (seconds < kReportedGapSeconds) return;
  if (in.gaps.size() < kListedGaps) in.gaps.push_back({at, seconds});
  ++in.gapCount;
  in.gapSeconds += seconds;
}

// Compares the frame's timestamp with the samples delivered so far. Missing
// time (a hole in the stream, packets that could not be decoded) is filled
// with silence, so that every later time is the recording's. Timestamps that
// go backwards, or claim a hole that cannot be, start a new count instead.
void followTimeline(AudioInput& in, AudioDecoder& d, const AVFrame& f) {
  ++d.framesAtRate;
  d.largestFrame = std::max<int64_t>(d.largestFrame, f.nb_samples);
  const int64_t ts = f.best_effort_timestamp;
  if (ts == AV_NOPTS_VALUE) return;
  const int64_t at = av_rescale_q(ts, d.timeBase, AVRational{1, d.rate});
  // The first frame's timestamp is not its samples' position: decoders drop
  // the encoder's lead-in from it without moving the stamp.
  if (d.framesAtRate == 1) return;
  if (!d.originKnown) {
    d.origin = at - d.sinceOrigin;
    d.originKnown = true;
    return;
  }
  const int64_t off = at - (d.origin + d.sinceOrigin);
  // Codecs with overlapping blocks (Vorbis) stamp frames up to half a block
  // early or late; a timestamp tick or a few milliseconds are rounding.
  const int64_t tick = av_rescale_q(2, d.timeBase, AVRational{1, d.rate});
  const int64_t tolerance = std::max({d.largestFrame * 3 / 4, tick, int64_t{d.rate / 100}});
  if (off >= -tolerance && off <= tolerance) return;
  const double gapSeconds = static_cast<double>(off) / d.rate;
  const double limit = in.announcedSeconds >= 0 ? in.announcedSeconds + 1.0 - in.decodedSeconds : kMaxGapSeconds;
  if (off < 0 || gapSeconds > limit) {
    d.origin = at - d.sinceOrigin;
    return;
  }
  reportGap(in, in.decodedSeconds, gapSeconds);
  d.pendingSilence += off;
  d.sinceOrigin += off;
  in.decodedSeconds += gapSeconds;
}

// Hands the next decoded frame to d.frame. Returns false at the end.
bool decodeFrame(AudioDecoder& d) {
  int64_t lastErrorAt = -1;
  for (;;) {
    const int received = avcodec_receive_frame(d.codec, d.frame);
    if (received >= 0) {
      if (d.frame->nb_samples > 0 && d.frame->sample_rate > 0 && d.frame->ch_layout.nb_channels > 0) return true;
      av_frame_unref(d.frame);
      continue;
    }
    if (received == AVERROR_EOF) return false;
    if (received != AVERROR(EAGAIN)) continue;  // a frame that could not be decoded: its time shows as a gap
    if (d.demuxerDone) return false;
    const int read = av_read_frame(d.format, d.packet);
    if (read < 0) {
      d.lastReadError = read;
      // Some demuxers stop at damage and resync when asked again; stop when
      // the input is at its end or an error leaves the position where it was.
      const int64_t position = avio_tell(d.io);
      if (read == AVERROR_EOF || avio_feof(d.io) || d.source.readError || position == lastErrorAt) {
        d.demuxerDone = true;
        avcodec_send_packet(d.codec, nullptr);
      }
      lastErrorAt = position;
      continue;
    }
    if (d.packet->stream_index == d.streamIndex) {
      ++d.packets;
      avcodec_send_packet(d.codec, d.packet);
    }
    av_packet_unref(d.packet);
  }
}

// Decodes the next frame into d.mono. Returns false when nothing is left.
bool nextFrame(AudioInput& in, AudioDecoder& d) {
  while (decodeFrame(d)) {
    const AVFrame& f = *d.frame;
    bool usable = true;
    if (f.sample_rate != d.rate) usable = startRate(d, f.sample_rate);
    if (usable && (in.fileRate == 0)) {
      in.fileRate = f.sample_rate;
      in.channels = f.ch_layout.nb_channels;
    }
    d.mono.resize(static_cast<std::size_t>(f.nb_samples));
    if (!usable || !toMono(f, d.mono.data())) {
      d.mono.clear();
      av_frame_unref(d.frame);
      continue;
    }
    followTimeline(in, d, f);
    d.monoPos = 0;
    d.sinceOrigin += f.nb_samples;
    in.decodedSeconds += static_cast<double>(f.nb_samples) / d.rate;
    av_frame_unref(d.frame);
    return true;
  }
  return false;
}

void finish(AudioInput& in, AudioDecoder& d) {
  drainResampler(d);
  d.finished = true;
  in.readError = d.source.readError;
  if (in.announcedSeconds < 0) return;
  if (d.rate == 0) {  // not a single frame
    in.endedEarly = in.announcedSeconds > 0;
    return;
  }
  // Lossy codecs drop their lead-in and padding: a few frames more or less
  // than the container's count are no damage.
  const double tolerance =
      d.exactLength ? 0.5 / d.rate : std::max(0.2, 4.0 * static_cast<double>(d.largestFrame) / d.rate);
  in.endedEarly = in.decodedSeconds < in.announcedSeconds - tolerance;
}

// Fills d.ready with the next converted samples. Returns false when nothing is left.
bool refill(AudioInput& in, AudioDecoder& d) {
  d.ready.clear();
  d.readyPos = 0;
  while (d.ready.empty() && !d.finished) {
    const auto step = static_cast<std::size_t>(stepLimit(d.rate));
    if (d.pendingSilence > 0) {
      const std::size_t n = std::min(step, static_cast<std::size_t>(d.pendingSilence));
      if (d.zeros.size() < n) d.zeros.assign(n, 0.0);
      deliver(d, d.zeros.data(), n);
      d.pendingSilence -= static_cast<int64_t>(n);
    } else if (d.monoPos < d.mono.size()) {
      const std::size_t n = std::min(step, d.mono.size() - d.monoPos);
      deliver(d, d.mono.data() + d.monoPos, n);
      d.monoPos += n;
    } else if (!nextFrame(in, d)) {
      finish(in, d);
    }
  }
  return !d.ready.empty();
}

// "1:05:03.250000000", the form of a Matroska track's DURATION tag, in
// seconds; -1 for any other text.
double durationTagSeconds(std::string_view text) {
  double parts[2] = {};
  for (double& part : parts) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || !readNumberText(text.substr(0, colon), false, part)) return -1;
    text.remove_prefix(colon + 1);
  }
  double seconds = 0;
  if (!readNumberText(text, false, seconds) || parts[0] < 0 || parts[1] < 0 || seconds < 0) return -1;
  return parts[0] * 3600 + parts[1] * 60 + seconds;
}

// The length of the sound track st as the container states it, in seconds;
// -1 when it states none. streamDuration and fileDuration are the lengths
// the header gave the track and the file before the library estimated any
// from bit rates: an estimate must never make an intact file look cut.
// Matroska and WebM keep a track's length in a tag and the whole file's in
// their header; CAF counts sample frames.
double statedSeconds(const AVFormatContext& format, const AVStream& st, int64_t streamDuration,
                     int64_t fileDuration) {
  if (streamDuration != AV_NOPTS_VALUE && streamDuration > 0) {
    return static_cast<double>(streamDuration) * av_q2d(st.time_base);
  }
  if (const AVDictionaryEntry* tag = av_dict_get(st.metadata, "DURATION", nullptr, 0)) {
    const double seconds = durationTagSeconds(tag->value);
    if (seconds > 0) return seconds;
  }
  // The file's length is the track's only where nothing else plays beside it
  // (a picture track may end later); a cover picture plays no time.
  bool alone = true;
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVStream& other = *format.streams[i];
    const bool still = other.codecpar->codec_type == AVMEDIA_TYPE_ATTACHMENT ||
                       (other.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    alone = alone && (&other == &st || still);
  }
  if (alone && fileDuration != AV_NOPTS_VALUE && fileDuration > 0) {
    return static_cast<double>(fileDuration) / AV_TIME_BASE;
  }
  const int rate = st.codecpar->sample_rate;
  if (std::strcmp(format.iformat->name, "caf") == 0 && st.nb_frames > 0 && rate > 0) {
    return static_cast<double>(st.nb_frames) / rate;
  }
  return -1;
}

AudioOpenResult startDecoder(AudioInput& in) {
  silenceDecoderLog();
  AudioDecoder& d = *in.decoder;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) return AudioOpenResult::Unreadable;
  d.io = avio_alloc_context(buffer, kIoBufferBytes, 0, &d.source, readCallback, nullptr,
                            d.source.seekable ? seekCallback : nullptr);
  if (d.io == nullptr) {
    av_free(buffer);
    return AudioOpenResult::Unreadable;
  }
  d.format = avformat_alloc_context();
  if (d.format == nullptr) return AudioOpenResult::Unreadable;
  d.format->pb = d.io;
  d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  d.format->io_open = refuseNestedInput;

  const AVInputFormat* probed = nullptr;
  const int score = av_probe_input_buffer2(d.io, &probed, "", nullptr, 0, 0);
  if (d.source.readError) return AudioOpenResult::Unreadable;
  if (score < 0 || probed == nullptr) return AudioOpenResult::NotAudio;
  // A format recognised with certainty that still fails to open is damaged.
  const bool certain = score >= AVPROBE_SCORE_RETRY;
  in.formatName = probed->name;
  if (avformat_open_input(&d.format, "", probed, nullptr) < 0) {  // frees the context
    return certain ? AudioOpenResult::Damaged : AudioOpenResult::NotAudio;
  }
  // The lengths the header states, before the library estimates any.
  std::vector<int64_t> announced;
  for (unsigned i = 0; i < d.format->nb_streams; ++i) announced.push_back(d.format->streams[i]->duration);
  const int64_t announcedFile = d.format->duration;
  avformat_find_stream_info(d.format, nullptr);

  const AVCodec* decoderCodec = nullptr;
  const int best = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoderCodec, 0);
  if (best == AVERROR_DECODER_NOT_FOUND) return AudioOpenResult::UnsupportedCodec;
  if (best < 0) return AudioOpenResult::NoAudioStream;
  d.streamIndex = best;
  for (unsigned i = 0; i < d.format->nb_streams; ++i) {
    if (static_cast<int>(i) != best) d.format->streams[i]->discard = AVDISCARD_ALL;
  }
  const AVStream* st = d.format->streams[best];
  d.timeBase = st->time_base;
  const AVCodecID id = st->codecpar->codec_id;
  d.exactLength = av_get_exact_bits_per_sample(id) > 0 || id == AV_CODEC_ID_FLAC;
  d.codec = avcodec_alloc_context3(decoderCodec);
  if (d.codec == nullptr || avcodec_parameters_to_context(d.codec, st->codecpar) < 0) {
    return AudioOpenResult::UnsupportedCodec;
  }
  d.codec->thread_count = 1;
  d.codec->pkt_timebase = st->time_base;
  if (avcodec_open2(d.codec, decoderCodec, nullptr) < 0) return AudioOpenResult::UnsupportedCodec;
  d.packet = av_packet_alloc();
  d.frame = av_frame_alloc();
  if (d.packet == nullptr || d.frame == nullptr) return AudioOpenResult::Unreadable;

  const std::string name = probed->name;
  const bool pcm = av_get_exact_bits_per_sample(id) > 0;
  if ((name == "wav" || name == "w64") && pcm) {
    const int64_t bytes = announcedDataBytes(d.source.head);
    const int blockAlign = st->codecpar->block_align;
    const int rate = st->codecpar->sample_rate;
    if (bytes >= 0 && blockAlign > 0 && rate > 0) in.announcedSeconds = static_cast<double>(bytes / blockAlign) / rate;
  } else if (static_cast<std::size_t>(best) < announced.size()) {
    in.announcedSeconds = statedSeconds(*d.format, *st, announced[best], announcedFile);
  }

  if (!refill(in, d)) {
    // From a pipe, a header that opened but not a single packet behind it:
    // the samples are elsewhere in the file (MP4 with its index at the end).
    if (!d.source.seekable && certain && d.packets == 0 && d.lastReadError < 0 && d.lastReadError != AVERROR_EOF) {
      return AudioOpenResult::NeedsSeeking;
    }
    return in.damaged() ? AudioOpenResult::Damaged : AudioOpenResult::NoSamples;
  }
  return AudioOpenResult::Ok;
}

}  // namespace

AudioOpenResult openAudioFile(AudioInput& in, const std::string& path) {
  const bool fromStdin = path == kStdinPath;
  struct stat st {};
  int fd = STDIN_FILENO;
  if (!fromStdin) {
    if (::stat(path.c_str(), &st) != 0) {
      return errno == ENOENT || errno == ENOTDIR ? AudioOpenResult::Missing : AudioOpenResult::Unreadable;
    }
    if (S_ISDIR(st.st_mode)) return AudioOpenResult::Unreadable;
    fd = openForReading(path);
    if (fd < 0) return AudioOpenResult::Unreadable;
    in.ownsFd = true;
  }
  in.fd = fd;
  // Checked on the opened descriptor: a regular file of zero bytes is empty;
  // pipes and devices report 0 too and are left to the decoder.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) return AudioOpenResult::Unreadable;
  in.identity = identityOfDescriptor(fd);
  in.decoder.reset(new AudioDecoder);
  ByteSource& source = in.decoder->source;
  source.fd = fd;
  if (S_ISREG(st.st_mode)) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    source.seekable = at >= 0;
    source.base = at >= 0 ? at : 0;
    if (st.st_size - source.base <= 0) return AudioOpenResult::Empty;
  }
  in.seekable = source.seekable;
  return AudioOpenResult::Ok;
}

AudioOpenResult startAudio(AudioInput& in) {
  if (!in.decoder) return AudioOpenResult::Unreadable;
  return startDecoder(in);
}

AudioOpenResult openAudioInput(AudioInput& in, const std::string& path) {
  const AudioOpenResult opened = openAudioFile(in, path);
  return opened == AudioOpenResult::Ok ? startAudio(in) : opened;
}

AudioOpenResult openAudioMemory(AudioInput& in, const void* data, std::size_t size) {
  if (size == 0) return AudioOpenResult::Empty;
  in.decoder.reset(new AudioDecoder);
  ByteSource& source = in.decoder->source;
  source.memory = static_cast<const unsigned char*>(data);
  source.memorySize = static_cast<int64_t>(size);
  source.seekable = true;
  in.seekable = true;
  return startDecoder(in);
}

int32_t readAudio(AudioInput& in, int16_t* out, int32_t maxCount) {
  if (!in.decoder || !in.decoder->codec) return 0;
  AudioDecoder& d = *in.decoder;
  int32_t copied = 0;
  while (copied < maxCount) {
    if (d.readyPos == d.ready.size() && !refill(in, d)) break;
    while (copied < maxCount && d.readyPos < d.ready.size()) out[copied++] = d.ready[d.readyPos++];
  }
  return copied;
}

}  // namespace kw
