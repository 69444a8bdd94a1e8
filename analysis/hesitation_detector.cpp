#include "analysis/hesitation_detector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "analysis/front_end.h"

namespace kw {

namespace {

constexpr double kPreEmphasis = 0.97;
// A steady stretch: every frame's envelope lies within this cepstral distance
// of the stretch's mean envelope, its pitch moves by less than a semitone from
// frame to frame (falling) or 0.6 (rising) and stays within 5 semitones in all.
constexpr double kMaxEnvelopeDistance = 0.6;
constexpr double kMaxPitchFall = 1.0;   // semitones per frame
constexpr double kMaxPitchRise = 0.6;   // semitones per frame
constexpr double kMaxPitchRange = 5.0;  // semitones
constexpr int32_t kMaxHoles = 3;        // frames a stretch may skip (a creak, a pitch drop-out)
// Shorter steady stretches say nothing of the speaker's vowels. Counted from
// 40 ms on, a fast speaker's short vowels are in the median, and it follows
// the rate of speech: from 80 ms on, most of them were left out and a slow
// speaker's median hardly differed from a fast one's.
constexpr int32_t kMinRunFrames = 4;
constexpr int32_t kMinFrames = 15;      // 150 ms: shorter is never judged
constexpr int32_t kMaxFrames = 200;     // 2 s: longer is a held tone, not a hesitation
constexpr int32_t kRunsForMedian = 10;  // until then the speaker's vowels count as 120 ms
constexpr double kDefaultRunFrames = 12.0;
constexpr double kDefaultLongRunFrames = 20.0;  // the same for the speaker's long vowels
constexpr double kSpeechLevelFallDb = 0.02;  // per frame: 2 dB/s
constexpr double kNoiseSmoothing = 0.1;
constexpr double kRoomLevelRiseDb = 0.05;  // per frame
constexpr int32_t kQuietRing = 64;
constexpr int32_t kMaxChainGap = 8;           // frames from the end of one part to the start of the next
constexpr int32_t kMaxChainUnvoiced = 3;      // frames between the parts
constexpr double kMaxChainPitchStep = 2.0;    // semitones between the parts
constexpr int32_t kSameSoundGap = 20;         // frames: what begins sooner after a sound, without a pause, is its rest
constexpr double kNasalDropDb = 3.0;          // the second part's level under the first's, at least
constexpr double kFarBelowSpeechDb = 15.0;
constexpr double kMostBelowSpeechDb = 25.0;

// Weights of the judgement: a logistic model fitted on tuning material
// (synthetic German speech, slow and fast, with inserted hesitations from
// softer than the words to louder, and fluent speech), on features
// standardised by the means and deviations it saw.
struct Weight {
  double mean, deviation, weight;
};
// The mean envelope (c1..c4) is left out of the judgement: it tells vowels
// apart, but also microphones and voices, and a judgement fitted on a few
// voices would learn those. So is the pitch's slope, which the pitch range
// already holds. Length is weighed three ways: in seconds, against the
// speaker's usual vowel and against their long ones (the 80th percentile): a
// slow speaker holds stressed and phrase-final vowels long, and a stretch
// must outlast those too. The bias holds a margin of 0.5 over the fitted one: fewer
// false alarms in fluent speech for a little less recall.
constexpr double kBias = -2.614 - 0.5;
// A sound of two parts clears a higher bar: a word's vowel that closes into
// its nasal at the end of a phrase ("Damen", "Herren") looks like "ähm".
constexpr double kTwoPartMargin = 0.5;
constexpr Weight kWeights[] = {
    {0.2700, 0.1317, 0.786},    // seconds
    {3.3526, 2.1492, 1.351},    // relative length
    {0.2919, 0.3341, 0.843},    // quiet before
    {0.2618, 0.3571, 0.365},    // quiet after
    {0.0000, 1.0000, 0.000},    // c1
    {0.0000, 1.0000, 0.000},    // c2
    {0.0000, 1.0000, 0.000},    // c3
    {0.0000, 1.0000, 0.000},    // c4
    {3.2837, 2.1927, -0.667},   // level spread
    {5.7914, 3.5807, 1.204},    // level below speech
    {1.6368, 1.2746, -0.975},   // pitch range
    {0.0000, 1.0000, 0.000},    // pitch slope
    {-0.1867, 1.9876, 0.252},   // pitch below the speaker's
    {0.1460, 1.1397, -0.385},   // level far below speech
    {2.1046, 1.4368, 1.296},    // length against the speaker's long stretches
    {1.2901, 0.4538, -0.929},   // parts
};

// Gaussian lag window of 60 Hz: smooths the model's spectrum a little, so
// that the envelope follows the formants, not single harmonics.
const struct LagWindow {
  double w[kLpcOrder + 1];
} kLagWindow = [] {
  LagWindow t{};
  for (int32_t k = 0; k <= kLpcOrder; ++k) {
    const double x = 2.0 * kPi * 60.0 * k / 8000.0;
    t.w[k] = std::exp(-0.5 * x * x);
  }
  return t;
}();

inline float pitchOf(const PitchTracker& t, int64_t frame) {
  return frame < t.hopCount && frame >= t.hopCount - (kPitchHistoryHops - 10) ? t.hop(frame) : NoPitch;
}

// Autocorrelation, lags 0..order, of the frame's window taken down to 8 kHz
// (pairs averaged: the envelope of a vowel lies below 4 kHz), pre-emphasised
// and Hamming-windowed.
constexpr int32_t kEnvelopeSamples = kHesitationWindowSamples / 2;
void autocorrelation(const float* x, double* r) {
  static const auto hamming = [] {
    struct Table {
      float w[kEnvelopeSamples];
    } table{};
    for (int32_t j = 0; j < kEnvelopeSamples; ++j) {
      table.w[j] = static_cast<float>(0.54 - 0.46 * std::cos(2.0 * kPi * j / (kEnvelopeSamples - 1)));
    }
    return table;
  }();
  float half[kEnvelopeSamples];
  for (int32_t j = 0; j < kEnvelopeSamples; ++j) half[j] = 0.5f * (x[2 * j] + x[2 * j + 1]);
  float y[kEnvelopeSamples];
  y[0] = 0.0f;
  for (int32_t j = 1; j < kEnvelopeSamples; ++j) {
    y[j] = (half[j] - static_cast<float>(kPreEmphasis) * half[j - 1]) * hamming.w[j];
  }
  // Eight running sums a lag, added up in a fixed order at the end: the same
  // bits on every platform, and no chain of dependent additions.
  for (int32_t k = 0; k <= kLpcOrder; ++k) {
    const int32_t n = kEnvelopeSamples - k;
    double lane[8] = {};
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
      for (int32_t m = 0; m < 8; ++m) lane[m] += static_cast<double>(y[k + i + m]) * y[i + m];
    }
    for (; i < n; ++i) lane[i % 8] += static_cast<double>(y[k + i]) * y[i];
    r[k] = ((lane[0] + lane[1]) + (lane[2] + lane[3])) + ((lane[4] + lane[5]) + (lane[6] + lane[7]));
  }
}

// Levinson-Durbin on r, then the cepstrum of the all-pole model, c1..c12.
// False when the frame has no usable envelope (no energy, unstable model).
bool lpcCepstrum(const double* r, double* c) {
  if (!(r[0] > 1e-9)) return false;
  double a[kLpcOrder + 1] = {1.0};
  double previous[kLpcOrder + 1];
  double error = r[0];
  for (int32_t i = 1; i <= kLpcOrder; ++i) {
    double acc = r[i];
    for (int32_t j = 1; j < i; ++j) acc += a[j] * r[i - j];
    const double k = -acc / error;
    if (!(std::fabs(k) < 1.0)) return false;
    std::memcpy(previous, a, sizeof(a));
    for (int32_t j = 1; j < i; ++j) a[j] = previous[j] + k * previous[i - j];
    a[i] = k;
    error *= 1.0 - k * k;
  }
  // Predictor alpha_n = -a_n; c_n = alpha_n + sum_{k<n} (k/n) c_k alpha_{n-k}.
  for (int32_t n = 1; n <= kLpcOrder; ++n) {
    double v = -a[n];
    for (int32_t k = 1; k < n; ++k) v += (static_cast<double>(k) / n) * c[k - 1] * -a[n - k];
    c[n - 1] = v;
  }
  return true;
}

// The share-th quantile of the speaker's recent steady stretches, frames.
double runFrames(const HesitationDetector& d, double share, double otherwise) {
  const int32_t n = std::min(d.recentRunCount, kRecentRuns);
  if (n < kRunsForMedian) return otherwise;
  int32_t sorted[kRecentRuns];
  std::copy(d.recentRuns, d.recentRuns + n, sorted);
  const int32_t k = static_cast<int32_t>(share * n);
  std::nth_element(sorted, sorted + k, sorted + n);
  return sorted[k];
}

void closeSegment(HesitationDetector& d) {
  HesitationDetector::Segment& s = d.segment;
  const int32_t frames = static_cast<int32_t>(s.end - s.start + 1);
  const double speakersRun = runFrames(d, 0.5, kDefaultRunFrames);  // of the stretches before this one
  const double speakersLongRun = runFrames(d, 0.8, kDefaultLongRunFrames);
  if (frames >= kMinRunFrames) {
    d.recentRuns[d.recentRunCount % kRecentRuns] = frames;
    ++d.recentRunCount;
  }
  // The rest of a sound counted already is not judged again. Closing into a
  // nasal lowers the level; a vowel that only drifts on does not, and is
  // judged alone.
  const bool rest = s.counted;
  const bool chained = s.chained && !rest && s.levelSum / s.count <= s.first.levelMean - kNasalDropDb;
  HesitationDetector::Pending p;
  if (chained) {
    p = s.first;
    p.parts = 2;
    p.end = s.end;
    p.lastPitch = s.lastPitch;
    p.minPitch = std::min(p.minPitch, s.minPitch);
    p.maxPitch = std::max(p.maxPitch, s.maxPitch);
    p.pitchSum += s.pitchSum;
    p.count += s.count;
  } else {
    p.start = s.start;
    p.end = s.end;
    p.parts = 1;
    for (int32_t k = 0; k < 4; ++k) p.cepMean[k] = s.cepSum[k] / s.count;
    p.levelMean = s.levelSum / s.count;
    p.levelSpread = std::sqrt(std::max(0.0, s.levelSquares / s.count - p.levelMean * p.levelMean));
    p.quietBefore = s.quietBefore;
    p.firstPitch = s.firstPitch;
    p.lastPitch = s.lastPitch;
    p.minPitch = s.minPitch;
    p.maxPitch = s.maxPitch;
    p.pitchSum = s.pitchSum;
    p.count = s.count;
  }
  s.start = -1;
  s.chained = s.counted = false;
  const int64_t length = p.end - p.start + 1;
  if (rest || (!chained && frames < kMinFrames) || length > kMaxFrames || d.pendingCount == kMaxPending) return;
  p.relativeLength = length / speakersRun;
  p.longLength = length / speakersLongRun;
  d.pending[d.pendingCount++] = p;
}

double quietShare(const HesitationDetector& d, int64_t from, int64_t to) {  // frames [from, to)
  int32_t quiet = 0, n = 0;
  for (int64_t f = std::max<int64_t>(from, 0); f < to; ++f, ++n) quiet += d.quiet[f % kQuietRing];
  return n > 0 ? static_cast<double>(quiet) / n : 1.0;
}

// True when the stretch is counted as a hesitation.
bool judge(HesitationDetector& d, const HesitationDetector::Pending& p) {
  HesitationFeatures x{};
  const int64_t frames = p.end - p.start + 1;
  x.seconds = secondsOf(frames);
  x.relativeLength = p.relativeLength;
  x.quietBefore = p.quietBefore;
  // At the end of a recording fewer frames follow; the end is quiet.
  x.quietAfter = quietShare(d, p.end + 1, std::min(p.end + 1 + kContextFrames, d.frameCount));
  for (int32_t k = 0; k < 4; ++k) x.cepstrum[k] = p.cepMean[k];
  x.levelSpreadDb = p.levelSpread;
  x.levelBelowSpeechDb = d.speechLevelDb - p.levelMean;
  x.pitchRange = p.maxPitch - p.minPitch;
  x.pitchSlope = (p.lastPitch - p.firstPitch) / secondsOf(frames);
  x.pitchBelowSpeaker = d.speakerPitch - p.pitchSum / p.count;
  x.levelFarBelowDb = std::max(0.0, x.levelBelowSpeechDb - kFarBelowSpeechDb);
  x.longLength = p.longLength;
  x.parts = p.parts;
  const double values[] = {x.seconds,       x.relativeLength,     x.quietBefore, x.quietAfter,
                           x.cepstrum[0],   x.cepstrum[1],        x.cepstrum[2], x.cepstrum[3],
                           x.levelSpreadDb, x.levelBelowSpeechDb, x.pitchRange,  x.pitchSlope,
                           x.pitchBelowSpeaker, x.levelFarBelowDb, x.longLength, x.parts};
  static_assert(std::size(values) == std::size(kWeights));
  double score = p.parts == 2 ? kBias - kTwoPartMargin : kBias;
  for (std::size_t i = 0; i < std::size(kWeights); ++i) {
    score += kWeights[i].weight * (values[i] - kWeights[i].mean) / kWeights[i].deviation;
  }
  // A hesitation is spoken near the speaker's own level; far below it lie
  // the tails of words, breath and the room, which the weights, fitted where
  // few such stretches occur, do not hold off.
  if (x.levelBelowSpeechDb > kMostBelowSpeechDb) score = std::min(score, 0.0);
  x.score = score;
  if (d.onJudged) d.onJudged(d.judgedContext, x, p.start, p.end + 1);
  if (!(score > 0.0)) return false;
  d.events[d.eventCount % kHesitationRing] = {p.start, p.end + 1};
  ++d.eventCount;
  return true;
}

// Whether a stretch that begins at frame `start` goes on with the sound that
// ended at frame `end`: soon after it, with no pause between (its vowel split
// in two by a creak or a turn of the mouth, or closing into its [m]).
bool continues(const HesitationDetector& d, int64_t end, int64_t start) {
  if (start <= end || start - end > kSameSoundGap) return false;
  for (int64_t f = end + 1; f < start; ++f) {
    if (d.quiet[f % kQuietRing]) return false;
  }
  return true;
}

// Judges the stretches whose frames after them are known up to frame `known`
// (exclusive). What goes on with a sound just counted is not counted again.
void judgeReady(HesitationDetector& d, int64_t known) {
  HesitationDetector::Segment& s = d.segment;
  int32_t kept = 0;
  int64_t countedStart = -1;  // of a sound counted in this pass
  for (int32_t i = 0; i < d.pendingCount; ++i) {
    HesitationDetector::Pending& q = d.pending[i];
    if (countedStart >= 0 && (q.start == countedStart || continues(d, d.lastCountedEnd, q.start))) continue;
    if (q.end + kContextFrames >= known) {
      d.pending[kept++] = q;
    } else if (judge(d, q)) {
      countedStart = q.start;
      d.lastCountedEnd = q.end;
      if (s.start >= 0 && ((s.chained && s.first.start == q.start) || continues(d, q.end, s.start))) s.counted = true;
    }
  }
  d.pendingCount = kept;
}

// Called with the frame's samples at the end of the window.
void completeFrame(HesitationDetector& d, const float* window, const PitchTracker& pitch) {
  const int64_t f = d.frameCount;
  const float* w = d.window + d.windowFill - d.hopSize;
  double energy = 0.0;
  for (int32_t j = 0; j < d.hopSize; ++j) energy += static_cast<double>(w[j]) * w[j];
  const double level = levelDbOf(energy / d.hopSize);
  // The noise floor of the syllables' gate creeps up slowly (tens of
  // seconds) so that a voice lifts it little; a room that is noisy from the
  // start would pass it all that while, and in a noisy room its 12 dB
  // margin hides a hesitation spoken softer than the words. A minimum that
  // rises by 5 dB/s finds the room within a pause or two, and a sound 6 dB
  // above it is taken.
  d.roomLevelDb = std::min(level, d.roomLevelDb + kRoomLevelRiseDb);
  const bool roomOnly = level < d.roomLevelDb + 3.0;
  const bool quiet = level < kQuietestVoiceDb || level < d.roomLevelDb + 6.0;
  const bool full = d.windowFill >= kHesitationWindowSamples;
  d.quiet[f % kQuietRing] = quiet ? 1 : 0;

  const float p = pitchOf(pitch, f);
  const bool voiced = p > kUnvoicedBelow && !quiet && full;

  double c[kLpcOrder];
  bool steady = false;
  d.quietRun = roomOnly ? d.quietRun + 1 : 0;
  d.voiced[f % kQuietRing] = voiced ? 1 : 0;
  // The room's noise is learnt well away from speech, where no tail of a
  // word lies under the gate.
  if (roomOnly && full && d.quietRun >= 5 && f % 2 == 0) {
    double r[kLpcOrder + 1];
    autocorrelation(window, r);
    for (int32_t k = 0; k <= kLpcOrder; ++k) {
      d.noiseAc[k] = d.noiseAcKnown ? d.noiseAc[k] + kNoiseSmoothing * (r[k] - d.noiseAc[k]) : r[k];
    }
    d.noiseAcKnown = true;
  } else if (voiced) {
    double r[kLpcOrder + 1];
    autocorrelation(window, r);
    // Take the room's noise out of the envelope, never more than half the
    // frame's own energy; where that leaves no valid model (the noise was
    // not what lies under this frame), the frame is taken as it is.
    bool modelled = false;
    for (const double most : {0.9, 0.5}) {
      if (!d.noiseAcKnown || modelled) break;
      double clean[kLpcOrder + 1];
      const double scale = std::min(1.0, most * r[0] / std::max(d.noiseAc[0], 1e-12));
      for (int32_t k = 0; k <= kLpcOrder; ++k) clean[k] = (r[k] - scale * d.noiseAc[k]) * kLagWindow.w[k];
      // A floor 30 dB under the frame keeps a low, narrow sound (a nasal
      // "hm") from an ill-conditioned model once the noise is gone.
      clean[0] += 3e-2 * r[0];
      modelled = lpcCepstrum(clean, c);
    }
    steady = modelled || lpcCepstrum(r, c);
    d.speechLevelDb = std::max(level, d.speechLevelDb - kSpeechLevelFallDb);
    d.speakerPitch = d.speakerPitch == NoPitch ? p : d.speakerPitch + 0.002 * (p - d.speakerPitch);
  }

  HesitationDetector::Segment& s = d.segment;
  bool taken = false;
  if (s.start >= 0) {
    if (steady) {
      double distance = 0.0;
      for (int32_t k = 0; k < kLpcOrder; ++k) {
        const double e = c[k] - s.cepSum[k] / s.count;
        distance += e * e;
      }
      const double step = p - s.lastPitch;
      const double range = std::max(s.maxPitch, p) - std::min(s.minPitch, p);
      if (std::sqrt(distance) < kMaxEnvelopeDistance && step > -kMaxPitchFall && step < kMaxPitchRise &&
          range < kMaxPitchRange) {
        for (int32_t k = 0; k < kLpcOrder; ++k) s.cepSum[k] += c[k];
        s.levelSum += level;
        s.levelSquares += level * level;
        ++s.count;
        s.end = f;
        s.holes = 0;
        s.lastPitch = p;
        s.pitchSum += p;
        s.minPitch = std::min(s.minPitch, p);
        s.maxPitch = std::max(s.maxPitch, p);
        taken = true;
      }
    }
    if (!taken && ++s.holes > kMaxHoles) closeSegment(d);
  }
  if (!taken && s.start < 0 && steady) {
    // A stretch that follows the last one closely, without a pause, voiced
    // but for a click and at the pitch it ended on, may be the same sound
    // going on in another shape: the vowel of "ähm" closing into its [m] (a
    // consonant between two vowels is unvoiced for longer). The first part is judged alone as ever; if it is
    // not counted, the two are judged as one when the second ends.
    s.chained = false;
    if (d.pendingCount > 0) {
      const HesitationDetector::Pending& q = d.pending[d.pendingCount - 1];
      int32_t unvoiced = 0;
      for (int64_t g = q.end + 1; g < f; ++g) unvoiced += d.voiced[g % kQuietRing] ? 0 : 1;
      if (q.parts == 1 && f - q.end <= kMaxChainGap && unvoiced <= kMaxChainUnvoiced &&
          quietShare(d, q.end + 1, f) == 0.0 && std::fabs(p - q.lastPitch) < kMaxChainPitchStep) {
        s.first = q;
        s.chained = true;
      }
    }
    s.counted = continues(d, d.lastCountedEnd, f);
    s.start = s.end = f;
    s.holes = 0;
    s.count = 1;
    std::copy(c, c + kLpcOrder, s.cepSum);
    s.levelSum = level;
    s.levelSquares = level * level;
    s.firstPitch = s.lastPitch = s.minPitch = s.maxPitch = p;
    s.pitchSum = p;
    // The quiet before it is known now and gone from the ring by the time a
    // long stretch is judged.
    s.quietBefore = quietShare(d, f - kContextFrames, f);
  }

  d.frameCount = f + 1;
  judgeReady(d, d.frameCount);
}

}  // namespace

void HesitationDetector::init(int32_t sampleRateHz) {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  sampleRate = sampleRateHz;
  hopSize = sampleRateHz / kFramesPerSecond;
  speechLevelDb = kInitialLevelDb;
  speakerPitch = NoPitch;
  roomLevelDb = 0.0;
  segment.start = -1;
  lastCountedEnd = -kQuietRing;
}

void HesitationDetector::finish() {
  if (segment.start >= 0) closeSegment(*this);
  judgeReady(*this, INT64_MAX);
}

void HesitationDetector::process(const int16_t* samples, int32_t count, const PitchTracker& pitch) {
  for (int32_t i = 0; i < count; ++i) {
    window[windowFill++] = samples[i] / 32768.0f;
    if (++frameFill < hopSize) continue;
    completeFrame(*this, window + windowFill - std::min(windowFill, kHesitationWindowSamples), pitch);
    frameFill = 0;
    // Keep what the next frame's window needs from before it.
    const int32_t keep = std::min(windowFill, kHesitationWindowSamples - hopSize);
    std::memmove(window, window + windowFill - keep, sizeof(float) * keep);
    windowFill = keep;
  }
}

}  // namespace kw
