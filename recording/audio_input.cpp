#include "recording/audio_input.h"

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
#include <array>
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
// The demuxers of streams without time stamps read in pieces of this size
// ahead of the packets they hand out; a lead of more than this (and a
// packet) is bytes skipped, not bytes waiting.
constexpr int64_t kRawReadBytes = 1024;
// How long bytes after the end of a WAV from a pipe are waited for.
constexpr int kWaitForMoreMs = 200;

uint32_t be32(const unsigned char* b) {
  return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
}

// Whether the first bytes are an AIFF or AIFF-C header whose sizes a writer
// streaming into a pipe left as placeholders: 0, 0xFFFFFFFF, or (sox)
// 0x7F000000 plus the header. Such sizes and the sample count beside them
// promise nothing; the samples go on to the end of the input.
bool aiffPlaceholderSizes(const unsigned char* b, std::size_t n) {
  if (n < 12 || std::memcmp(b, "FORM", 4) != 0 || (std::memcmp(b + 8, "AIFF", 4) != 0 && std::memcmp(b + 8, "AIFC", 4) != 0)) {
    return false;
  }
  const uint32_t size = be32(b + 4);
  return size == 0 || size == 0xFFFFFFFFu || (size & 0xFFFF0000u) == 0x7F000000u;
}

// The demuxer refuses such a header where the file's size or the sound
// chunk's is 0 or 0xFFFFFFFF (ffmpeg writes these): the offsets of those
// sizes, to be read as sox's placeholder instead; -1 where there is none.
std::array<int64_t, 2> aiffSizesToMend(const unsigned char* b, std::size_t n) {
  std::array<int64_t, 2> mend = {-1, -1};
  if (!aiffPlaceholderSizes(b, n)) return mend;
  const auto unusable = [](uint32_t size, uint32_t least) { return size < least || size == 0xFFFFFFFFu; };
  if (unusable(be32(b + 4), 4)) mend[0] = 4;
  std::size_t at = 12;
  while (at + 8 <= n) {
    const uint32_t size = be32(b + at + 4);
    if (std::memcmp(b + at, "SSND", 4) == 0) {
      if (unusable(size, 8)) mend[1] = static_cast<int64_t>(at + 4);
      break;
    }
    if (size > n) break;
    at += 8 + size + (size & 1u);
  }
  return mend;
}

// A metadata tag (ID3v2, APEv2) found in the stream: where it begins,
// relative to the input's start, and its bytes.
struct FoundTag {
  int64_t at = 0;
  int64_t bytes = 0;
};
// Tags remembered; a stream holds a few (one per file put together).
constexpr std::size_t kRememberedTags = 1024;

// Looks for tag headers in text, which begins at offset, at the positions
// from which 32 bytes follow in text; the rest is looked at with the next
// text. Positions inside a tag found (before skipTo) are passed over.
void findTags(std::string_view text, int64_t offset, int64_t& skipTo, std::vector<FoundTag>& tags) {
  const auto byte = [&](std::size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(text[at])); };
  for (std::size_t at = 0; at + 32 <= text.size(); ++at) {
    const int64_t where = offset + static_cast<int64_t>(at);
    if (where < skipTo || (text[at] != 'I' && text[at] != 'A')) continue;
    int64_t bytes = 0;
    if (text.compare(at, 3, "ID3") == 0) {
      // Version 2 to 4, flags' low bits clear, a syncsafe size: chance
      // patterns in coded sound do not pass.
      const uint32_t version = byte(at + 3);
      const uint32_t flags = byte(at + 5);
      bool syncsafe = true;
      for (std::size_t k = 6; k < 10; ++k) syncsafe = syncsafe && byte(at + k) < 0x80;
      if (version < 2 || version > 4 || byte(at + 4) == 0xFF || (flags & 0x0F) != 0 || !syncsafe) continue;
      bytes = 10 + (byte(at + 6) << 21 | byte(at + 7) << 14 | byte(at + 8) << 7 | byte(at + 9)) +
              ((flags & 0x10) != 0 ? 10 : 0);
      skipTo = where + bytes;
    } else if (text.compare(at, 8, "APETAGEX") == 0) {
      const uint32_t size = byte(at + 12) | byte(at + 13) << 8 | byte(at + 14) << 16 | byte(at + 15) << 24;
      const uint32_t flags = byte(at + 20) | byte(at + 21) << 8 | byte(at + 22) << 16 | byte(at + 23) << 24;
      const bool header = (flags & (1u << 29)) != 0;
      // From a header the tag lies ahead (its footer comes again); from a
      // footer it lies behind, a header before it already counted.
      bytes = header ? 32 + static_cast<int64_t>(size) : ((flags & (1u << 31)) != 0 ? 0 : static_cast<int64_t>(size));
      skipTo = header ? where + bytes : where + 32;
    } else {
      continue;
    }
    if (bytes > 0 && tags.size() < kRememberedTags) tags.push_back({where, bytes});
  }
}

// The first read gathers at least this much (or all there is), so that a
// header can be looked at as a whole before the demuxer sees it.
constexpr std::size_t kFirstReadBytes = 512;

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

  std::array<int64_t, 2> mendAt = {-1, -1};  // offsets of size fields read as 0x7F000000; -1 = none
  int64_t watchAt = -1;  // the first bytes from here on are kept in watched
  std::string watched;
  // Metadata tags in the stream: a demuxer skips them, or glues them to a
  // frame that is then dropped; either way they are no lost sound.
  bool lookForTags = true;    // until the stream is known to need none
  std::vector<FoundTag> tags;
  std::size_t tagsUsed = 0;   // of them, set against lost bytes already
  int64_t scannedTo = 0;      // bytes looked through for tags, from the start
  int64_t tagSkipTo = 0;      // inside a tag found up to here
  std::string tagCarry;       // the bytes before scannedTo not yet looked at

  int read(uint8_t* out, int size) {
    int64_t n = 0;
    if (memory != nullptr) {
      n = std::clamp<int64_t>(memorySize - position, 0, size);
      if (n > 0) std::memcpy(out, memory + position, static_cast<std::size_t>(n));
    } else {
      // A pipe hands over what it has; the first bytes are gathered.
      const int64_t want = position == 0 ? std::min<int64_t>(size, kFirstReadBytes) : 1;
      while (n < want) {
        const ssize_t got = ::read(fd, out + n, static_cast<std::size_t>(size - n));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
          readError = true;
          return AVERROR(EIO);
        }
        if (got == 0) break;
        n += got;
      }
    }
    if (n == 0) return AVERROR_EOF;
    const int64_t want4 = watchAt + static_cast<int64_t>(watched.size());
    if (watchAt >= 0 && watched.size() < 4 && want4 >= position && want4 < position + n) {
      const int64_t take = std::min<int64_t>(4 - static_cast<int64_t>(watched.size()), position + n - want4);
      watched.append(reinterpret_cast<const char*>(out + (want4 - position)), static_cast<std::size_t>(take));
    }
    // Only forward: after a seek the bytes are looked at once they pass
    // where the looking stopped.
    if (lookForTags && position <= scannedTo && scannedTo < position + n) {
      const auto from = static_cast<std::size_t>(scannedTo - position);
      std::string text = tagCarry;
      text.append(reinterpret_cast<const char*>(out) + from, static_cast<std::size_t>(n) - from);
      findTags(text, scannedTo - static_cast<int64_t>(tagCarry.size()), tagSkipTo, tags);
      tagCarry = text.substr(text.size() - std::min<std::size_t>(text.size(), 31));
      scannedTo = position + n;
    }
    if (position == 0) mendAt = aiffSizesToMend(out, static_cast<std::size_t>(n));
    for (const int64_t at : mendAt) {
      if (at < position || at + 4 > position + n) continue;
      const unsigned char placeholder[4] = {0x7F, 0, 0, 0};
      std::memcpy(out + (at - position), placeholder, 4);
    }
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

// One frame of an AMR packet: where it lies, and whether it carries speech.
struct AmrFrame {
  int offset = 0;
  int size = 0;
  bool speech = true;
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
  int64_t wavEnd = -1;            // where a WAV ends by its header; -1 = not a WAV or unknown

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

  // Streams without time stamps of their own (MP3, ADTS AAC, AC-3): the
  // library numbers their frames, so bytes it skips at damage are time it
  // never sees. Their time is kept from the bytes instead: what did not
  // become sound is converted with the stream's byte rate.
  bool untimed = false;
  int64_t dataStart = 0;        // where the demuxer began to read frames
  int64_t packetBytes = 0;      // handed out since, in packets
  int64_t leastLead = INT64_MAX;  // the least the demuxer was ahead of them since the last skip
  int64_t largestPacket = 0;
  int pendingSize = -1;         // the packet last sent while its frames come; -1 = none
  bool pendingExempt = false;   // it carries samples to drop, so may yield none
  int64_t pendingSamples = 0;   // samples it yielded so far
  int64_t soundBytes = 0;       // of the packets that yielded sound
  double soundSeconds = 0;      // and the sound they yielded
  double fallbackByteRate = 0;  // bytes per second the header states, until the packets tell
  int64_t lostBytes = 0;        // not yet filled with silence

  // AMR with discontinuous transmission: in pauses a packet holds silence
  // descriptor or no-data frames, which the decoder refuses. Packets are
  // taken apart frame by frame; those frames become silence of their length.
  bool amr = false;
  bool amrWide = false;           // AMR-WB
  AVPacket* held = nullptr;       // the packet being taken apart
  AVPacket* piece = nullptr;      // one speech frame of it, for the decoder
  std::vector<AmrFrame> amrFrames;
  std::size_t nextAmrFrame = 0;
  int lastReadError = 0;      // the demuxer's last error, 0 = none
  bool demuxerDone = false;  // the decoder has been told the input ended
  bool finished = false;     // and the resampler's tail has been drained

  ~AudioDecoder() {
    if (resampler) soxr_delete(resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    av_packet_free(&held);
    av_packet_free(&piece);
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

// Sound inside an ID3v2 tag whose stated size is too large: the demuxer
// skips the whole stated size, and with it the first frames of the
// recording. The tag's own frames are walked from the first bytes of the
// file; where they end before the stated size and what follows is not the
// zero padding a tag ends with, the sound begins. Returns the bytes from
// there to dataStart (where the demuxer began), 0 for a sound tag or one
// that cannot be walked within head.
int64_t bytesHiddenInTag(const std::string& head, int64_t dataStart) {
  if (head.size() < 10 || head.compare(0, 3, "ID3") != 0) return 0;
  const auto byte = [&](std::size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(head[at])); };
  const uint32_t version = byte(3);
  const uint32_t flags = byte(5);
  // Unsynchronised tags hide their frame sizes; their frames are not walked.
  if (version < 2 || version > 4 || (flags & 0x80u) != 0) return 0;
  const auto syncsafe = [&](std::size_t at) {
    return byte(at) << 21 | byte(at + 1) << 14 | byte(at + 2) << 7 | byte(at + 3);
  };
  const std::size_t tagEnd = 10 + static_cast<std::size_t>(syncsafe(6));
  std::size_t at = 10;
  if (version >= 3 && (flags & 0x40u) != 0) {  // an extended header
    if (head.size() < 14) return 0;
    at += version == 4 ? syncsafe(10) : (byte(10) << 24 | byte(11) << 16 | byte(12) << 8 | byte(13)) + 4;
  }
  const std::size_t idBytes = version == 2 ? 3 : 4;
  const std::size_t headerBytes = version == 2 ? 6 : 10;
  while (at + headerBytes <= std::min(tagEnd, head.size())) {
    bool frameId = true;
    for (std::size_t k = 0; k < idBytes; ++k) {
      const char c = head[at + k];
      frameId = frameId && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    }
    if (!frameId) break;
    const std::size_t size = version == 2   ? (byte(at + 3) << 16 | byte(at + 4) << 8 | byte(at + 5))
                             : version == 4 ? syncsafe(at + 4)
                                            : (byte(at + 4) << 24 | byte(at + 5) << 16 | byte(at + 6) << 8 | byte(at + 7));
    at += headerBytes + size;
  }
  if (at >= tagEnd || at >= head.size()) return 0;
  // The padding is zeros; the first byte that is not begins the sound.
  while (at < head.size() && at < tagEnd && head[at] == '\0') ++at;
  if (at >= head.size() || at >= tagEnd) return 0;
  return std::max<int64_t>(0, dataStart - static_cast<int64_t>(at));
}

// Where a RIFF WAV ends by its header: after the RIFF chunk or after its
// data chunk, whichever is later (writers that miscount the first still
// have the samples read to the second); -1 for placeholder sizes, RF64 and
// headers not within head.
int64_t wavEndOffset(const std::string& head) {
  if (head.size() < 12 || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "WAVE") != 0) return -1;
  const uint32_t riffSize = le32(head, 4);
  std::size_t at = 12;
  while (at + 8 <= head.size()) {
    const uint32_t size = le32(head, at + 4);
    if (head.compare(at, 4, "data") == 0) {
      if (size == 0 || size == 0xFFFFFFFFu || size == 0x7ffff000u) return -1;
      const int64_t dataEnd = static_cast<int64_t>(at) + 8 + size + (size & 1u);
      return std::max<int64_t>(dataEnd, int64_t{8} + riffSize + (riffSize & 1u));
    }
    at += 8 + static_cast<std::size_t>(size) + (size & 1u);
  }
  return -1;
}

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

// Lost bytes of an untimed stream less the tags the demuxer has passed by
// now (up to its position): those bytes held no sound.
int64_t lessTags(AudioDecoder& d, int64_t bytes) {
  ByteSource& src = d.source;
  const int64_t reached = avio_tell(d.io);
  while (bytes > 0 && src.tagsUsed < src.tags.size() && src.tags[src.tagsUsed].at < reached) {
    FoundTag& tag = src.tags[src.tagsUsed];
    // A tag can come in pieces, each one lost packet.
    const int64_t take = tag.at < d.dataStart ? 0 : std::min(bytes, tag.bytes);
    bytes -= take;
    tag.bytes -= take;
    if (tag.at < d.dataStart || tag.bytes == 0) ++src.tagsUsed;
  }
  return bytes;
}

// The packet last sent to the decoder has yielded all it will: counted as
// sound, or, when it yielded none (the decoder drops a frame with bytes it
// cannot read glued to it), as lost bytes.
void settlePacket(AudioDecoder& d) {
  if (d.pendingSize < 0) return;
  if (d.pendingSamples > 0 && d.rate > 0) {
    d.soundBytes += d.pendingSize;
    d.soundSeconds += static_cast<double>(d.pendingSamples) / d.rate;
  } else if (d.pendingSamples == 0 && !d.pendingExempt) {
    d.lostBytes += lessTags(d, d.pendingSize);
  }
  d.pendingSize = -1;
}

// A packet of an untimed stream has been read: bytes the demuxer went past
// without handing them out (it resynchronised) are lost bytes.
void countSkippedBytes(AudioDecoder& d) {
  const int64_t lead = avio_tell(d.io) - d.dataStart - d.packetBytes;
  if (lead < d.leastLead) {
    d.leastLead = lead;
  } else if (lead - d.leastLead > kRawReadBytes + d.largestPacket) {
    d.lostBytes += lessTags(d, lead - d.leastLead);
    d.leastLead = lead;
  }
}

void countPacketBytes(AudioDecoder& d, const AVPacket& packet) {
  d.packetBytes += packet.size;
  d.largestPacket = std::max<int64_t>(d.largestPacket, packet.size);
  countSkippedBytes(d);
  d.pendingSize = packet.size;
  d.pendingSamples = 0;
  d.pendingExempt = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, nullptr) != nullptr;
}

// Lost bytes of an untimed stream as silence before the frame that follows
// them: with a constant bit rate their time is exact, otherwise the
// stream's average so far.
int64_t lostSamples(const AudioDecoder& d) {
  const double byteRate = d.soundSeconds > 0 ? static_cast<double>(d.soundBytes) / d.soundSeconds : d.fallbackByteRate;
  if (byteRate <= 0 || d.lostBytes <= 0) return 0;
  return static_cast<int64_t>(std::llround(static_cast<double>(d.lostBytes) / byteRate * d.rate));
}

void fillLostBytes(AudioInput& in, AudioDecoder& d) {
  if (d.lostBytes == 0) return;
  const int64_t samples = lostSamples(d);
  d.lostBytes = 0;
  if (samples <= 0) return;
  const double seconds = static_cast<double>(samples) / d.rate;
  reportGap(in, in.decodedSeconds, seconds);
  d.pendingSilence += samples;
  d.sinceOrigin += samples;
  in.decodedSeconds += seconds;
}

// Compares the frame's timestamp with the samples delivered so far. Missing
// time (a hole in the stream, packets that could not be decoded) is filled
// with silence, so that every later time is the recording's. Timestamps that
// go backwards, or claim a hole that cannot be, start a new count instead.
void followTimeline(AudioInput& in, AudioDecoder& d, const AVFrame& f) {
  ++d.framesAtRate;
  d.largestFrame = std::max<int64_t>(d.largestFrame, f.nb_samples);
  if (d.untimed) {  // the library's stamps only count the frames it saw
    fillLostBytes(in, d);
    return;
  }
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

// Frame sizes in bytes, with the header byte, by frame type (the header's
// bits 3 to 6), as the AMR storage format (RFC 4867) lays them out.
constexpr int kAmrNbFrameBytes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 1, 1, 1, 1, 1, 1, 1};
constexpr int kAmrWbFrameBytes[16] = {18, 24, 33, 37, 41, 47, 51, 59, 61, 6, 1, 1, 1, 1, 1, 1};

// Whether an AMR frame type carries speech. Silence descriptors (comfort
// noise of a pause), reserved types and "no data" stand for a frame of
// silence; AMR-WB's "speech lost" (14) is damage and left to the decoder.
bool amrSpeech(bool wide, int type) { return wide ? type <= 8 || type == 14 : type <= 7; }

// Takes the packet in d.held apart into its frames.
void splitAmrPacket(AudioDecoder& d) {
  d.amrFrames.clear();
  d.nextAmrFrame = 0;
  const int* bytes = d.amrWide ? kAmrWbFrameBytes : kAmrNbFrameBytes;
  int at = 0;
  while (at < d.held->size) {
    const int type = (d.held->data[at] >> 3) & 0x0F;
    const int size = bytes[type];
    if (at + size > d.held->size) {  // cut short: the decoder judges the rest
      d.amrFrames.push_back({at, d.held->size - at, true});
      break;
    }
    d.amrFrames.push_back({at, size, amrSpeech(d.amrWide, type)});
    at += size;
  }
}

// Hands the next frame of the held AMR packet on: a speech frame to the
// decoder (false), a silent one as a frame of zeros in d.frame (true).
bool nextAmrFrame(AudioDecoder& d) {
  const int frameSamples = d.amrWide ? 320 : 160;
  const int rate = d.amrWide ? 16000 : 8000;
  const AmrFrame f = d.amrFrames[d.nextAmrFrame];
  const int64_t before = static_cast<int64_t>(d.nextAmrFrame) * frameSamples;
  ++d.nextAmrFrame;
  const int64_t pts = d.held->pts == AV_NOPTS_VALUE
                          ? AV_NOPTS_VALUE
                          : d.held->pts + av_rescale_q(before, AVRational{1, rate}, d.timeBase);
  if (f.speech) {
    if (av_packet_ref(d.piece, d.held) < 0) return false;
    d.piece->data += f.offset;
    d.piece->size = f.size;
    d.piece->pts = pts;
    d.piece->dts = pts;
    d.piece->duration = av_rescale_q(frameSamples, AVRational{1, rate}, d.timeBase);
    avcodec_send_packet(d.codec, d.piece);
    av_packet_unref(d.piece);
    return false;
  }
  av_frame_unref(d.frame);
  d.frame->format = AV_SAMPLE_FMT_S16;
  d.frame->sample_rate = rate;
  av_channel_layout_default(&d.frame->ch_layout, 1);
  d.frame->nb_samples = frameSamples;
  if (av_frame_get_buffer(d.frame, 0) < 0) return false;
  av_samples_set_silence(d.frame->extended_data, 0, frameSamples, 1, AV_SAMPLE_FMT_S16);
  d.frame->pts = pts;
  d.frame->best_effort_timestamp = pts;
  return true;
}

// Hands the next decoded frame to d.frame. Returns false at the end.
bool decodeFrame(AudioDecoder& d) {
  int64_t lastErrorAt = -1;
  for (;;) {
    const int received = avcodec_receive_frame(d.codec, d.frame);
    if (received >= 0) {
      if (d.frame->nb_samples > 0 && d.frame->sample_rate > 0 && d.frame->ch_layout.nb_channels > 0) {
        d.pendingSamples += d.frame->nb_samples;
        return true;
      }
      av_frame_unref(d.frame);
      continue;
    }
    if (received == AVERROR_EOF) return false;
    if (received != AVERROR(EAGAIN)) continue;  // a frame that could not be decoded: its time shows as a gap
    if (d.amr && d.nextAmrFrame < d.amrFrames.size()) {
      if (nextAmrFrame(d)) return true;
      continue;
    }
    if (d.demuxerDone) return false;
    if (d.untimed) settlePacket(d);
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
      if (d.untimed) countPacketBytes(d, *d.packet);
      if (d.amr) {
        av_packet_unref(d.held);
        av_packet_move_ref(d.held, d.packet);
        splitAmrPacket(d);
        continue;
      }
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
  // Sound lost at the very end of an untimed stream has no frame after it to
  // be placed before; a stretch worth naming still gets its time. Less is a
  // last frame dropped with what ends the file (an ID3v1 tag).
  if (d.untimed && d.rate > 0) {
    settlePacket(d);
    countSkippedBytes(d);  // the demuxer went on to the end without a packet
    if (static_cast<double>(lostSamples(d)) / d.rate >= kReportedGapSeconds) {
      fillLostBytes(in, d);
      d.mono.clear();
      d.monoPos = 0;
      return true;
    }
    d.lostBytes = 0;
  }
  return false;
}

// Looks past the end of a WAV: a second recording appended to the first
// (cat a.wav b.wav) or other bytes its header does not cover.
void countBytesAfterEnd(AudioInput& in, AudioDecoder& d) {
  ByteSource& src = d.source;
  if (d.wavEnd < 0 || src.readError) return;
  char first[4] = {};
  std::size_t firstCount = 0;
  if (src.seekable) {
    const int64_t size = src.size();
    in.bytesAfterEnd = std::max<int64_t>(0, size - d.wavEnd);
    if (in.bytesAfterEnd > 0 && src.seek(d.wavEnd, SEEK_SET) >= 0) {
      const int got = src.read(reinterpret_cast<uint8_t*>(first), 4);
      firstCount = got > 0 ? static_cast<std::size_t>(got) : 0;
    }
  } else {
    // The demuxer stopped at the end; what is left in the pipe is read here,
    // as far as it comes at once: a writer that keeps the pipe open after a
    // complete recording must not hold the run.
    uint8_t buffer[1 << 14];
    while (src.position - d.wavEnd < kCountedBytesAfterEnd) {
      if (!waitForInput(src.fd, kWaitForMoreMs) || src.read(buffer, sizeof buffer) <= 0) break;
    }
    in.bytesAfterEnd = std::max<int64_t>(0, src.position - d.wavEnd);
    const auto end = static_cast<std::size_t>(d.wavEnd);
    const std::string& seen = end + 4 <= src.head.size() ? src.head.substr(end, 4) : src.watched;
    firstCount = std::min<std::size_t>(4, seen.size());
    std::memcpy(first, seen.data(), firstCount);
  }
  in.recordingAfterEnd = firstCount == 4 && std::memcmp(first, "RIFF", 4) == 0;
}

void finish(AudioInput& in, AudioDecoder& d) {
  drainResampler(d);
  d.finished = true;
  countBytesAfterEnd(in, d);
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
  d.dataStart = avio_tell(d.io);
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
    const AVStream& other = *d.format->streams[i];
    if (other.codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    AudioTrack track;
    track.number = static_cast<int>(in.tracks.size()) + 1;
    // Streams found only while probing stated nothing in the header.
    track.seconds = statedSeconds(*d.format, other, i < announced.size() ? announced[i] : AV_NOPTS_VALUE, announcedFile);
    if (const AVDictionaryEntry* tag = av_dict_get(other.metadata, "language", nullptr, 0)) {
      if (std::strcmp(tag->value, "und") != 0) track.language = tag->value;
    }
    track.analysed = static_cast<int>(i) == best;
    in.tracks.push_back(track);
  }
  if (in.tracks.size() < 2) in.tracks.clear();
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
  d.amr = id == AV_CODEC_ID_AMR_NB || id == AV_CODEC_ID_AMR_WB;
  d.amrWide = id == AV_CODEC_ID_AMR_WB;
  if (d.amr) {
    d.held = av_packet_alloc();
    d.piece = av_packet_alloc();
    if (d.held == nullptr || d.piece == nullptr) return AudioOpenResult::Unreadable;
  }

  const std::string name = probed->name;
  d.untimed = name == "mp3" || name == "aac" || name == "ac3" || name == "eac3";
  d.source.lookForTags = d.untimed;
  if (d.untimed) {
    d.fallbackByteRate = static_cast<double>(st->codecpar->bit_rate) / 8;
    d.lostBytes = bytesHiddenInTag(d.source.head, d.dataStart);
  }
  const bool pcm = av_get_exact_bits_per_sample(id) > 0;
  if ((name == "wav" || name == "w64") && pcm) {
    const int64_t bytes = announcedDataBytes(d.source.head);
    const int blockAlign = st->codecpar->block_align;
    const int rate = st->codecpar->sample_rate;
    if (bytes >= 0 && blockAlign > 0 && rate > 0) in.announcedSeconds = static_cast<double>(bytes / blockAlign) / rate;
    if (name == "wav") d.wavEnd = wavEndOffset(d.source.head);
    d.source.watchAt = d.wavEnd;
  } else if (name == "aiff" &&
             aiffPlaceholderSizes(reinterpret_cast<const unsigned char*>(d.source.head.data()), d.source.head.size())) {
    in.announcedSeconds = -1;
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

std::string recordingDateTag(const AudioInput& in) {
  const AudioDecoder* d = in.decoder.get();
  if (d == nullptr || d->format == nullptr) return {};
  const AVDictionary* places[] = {d->format->metadata,
                                  d->streamIndex >= 0 ? d->format->streams[d->streamIndex]->metadata : nullptr};
  for (const AVDictionary* metadata : places) {
    for (const char* key : {"creation_time", "date"}) {
      const AVDictionaryEntry* tag = av_dict_get(metadata, key, nullptr, 0);
      if (tag != nullptr && tag->value != nullptr && tag->value[0] != '\0') return tag->value;
    }
  }
  return {};
}

AudioOpenResult openAudioFile(AudioInput& in, const std::string& path) {
  const bool fromStdin = path == kStdinPath;
  struct stat st {};
  int fd = STDIN_FILENO;
  if (!fromStdin) {
    const PathFacts facts = factsOfPath(path);
    if (!facts.found) {
      return facts.error == ENOENT || facts.error == ENOTDIR ? AudioOpenResult::Missing : AudioOpenResult::Unreadable;
    }
    if (facts.folder) return AudioOpenResult::Unreadable;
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
