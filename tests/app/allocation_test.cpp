// Counts every heap allocation of the test program by replacing all forms of
// the global operator new and delete, and checks that the audio path and the
// tick allocate nothing. The replacements pass everything through to the C
// heap, so the other tests in this program are unaffected.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "support/scripted_host.h"
#include "analysis/melody_stats.h"
#include "analysis/pitch_tracker.h"
#include "analysis/syllable_detector.h"
#include "app/app_state.h"
#include "support/signals.h"

namespace {

// Constant-initialised atomics, so operator new can use them even when a static object allocates
// before main or another thread allocates during a test.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
std::atomic<long> gDeallocations{0};

// A request for zero bytes becomes one byte: malloc(0) may return null, which orThrow would turn
// into a bad_alloc although memory is left.
void* allocate(std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment, so round up: 100 bytes at
  // alignment 64 give (100 + 63) / 64 * 64 = 128, and 0 bytes give 64.
  const std::size_t rounded = (std::max<std::size_t>(size, 1) + a - 1) / a * a;
#ifdef _WIN32
  return _aligned_malloc(rounded, a);
#else
  return std::aligned_alloc(a, rounded);
#endif
}

void release(void* p) {
  // Deleting null is legal and frees nothing, so it is not counted.
  if (p && gCounting.load(std::memory_order_relaxed)) gDeallocations.fetch_add(1, std::memory_order_relaxed);
  std::free(p);
}

// Kept apart from release() because memory from _aligned_malloc must go back through
// _aligned_free, never through free.
void releaseAligned(void* p) {
  if (p && gCounting.load(std::memory_order_relaxed)) gDeallocations.fetch_add(1, std::memory_order_relaxed);
#ifdef _WIN32
  _aligned_free(p);
#else
  std::free(p);
#endif
}

// Only the throwing forms of operator new pass through here; the nothrow forms hand the null to
// their caller.
void* orThrow(void* p) {
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t n) { return orThrow(allocate(n)); }
void* operator new[](std::size_t n) { return orThrow(allocate(n)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return orThrow(allocateAligned(n, a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return orThrow(allocateAligned(n, a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned(n, a); }

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { releaseAligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseAligned(p); }

namespace kw {
namespace {

using test::Samples;

// Counts the allocations between its construction and stop().
class HeapWatch {
 public:
  // The counters are global, so watches must not overlap: a second one would reset the first one's
  // counts. Both are cleared before counting is switched on.
  HeapWatch() {
    gAllocations = 0;
    gDeallocations = 0;
    gCounting = true;
  }
  // Switches counting off even when a test leaves its scope without calling stop().
  ~HeapWatch() { gCounting = false; }
  void stop() { gCounting = false; }
  long allocations() const { return gAllocations; }
  long deallocations() const { return gDeallocations; }
};


// Speech in phrases, then a long pause: every branch of the tick runs.
Samples sampleSpeech() {
  return test::concat({test::speechLike(6.0, 4.5, 140.0, 4.0), test::silence(3.0)});
}

// Guards the zero counts expected below: if the replaced operators were not in use, those tests
// would pass without measuring anything.
TEST(Allocation, TheWatchSeesAnAllocation) {
  HeapWatch watch;
  std::string* volatile s = new std::string(100, 'x');  // volatile: the pair may not be elided
  delete s;
  watch.stop();
  EXPECT_GE(watch.allocations(), 1);
  EXPECT_GE(watch.deallocations(), 1);
}

TEST(Allocation, AnalysersAllocateNothing) {
  static SyllableDetector detector;
  static PitchTracker tracker;
  // Built before the watch starts, so the memory for the samples is not counted.
  const Samples audio = sampleSpeech();
  MelodyStats stats{};
  MelodyDisplay melody;
  int melodyOk = 0;
  double rate10 = 0, rate55 = 0, speech = 0, since = 0;

  // Both init() calls come after this line, so they too must leave the heap alone.
  HeapWatch watch;
  detector.init(kSampleRate);
  tracker.init(kSampleRate);
  for (std::size_t i = 0; i < audio.size(); i += kBlockSamples) {
    // The last block may be shorter than kBlockSamples.
    const int32_t n = static_cast<int32_t>(std::min<std::size_t>(kBlockSamples, audio.size() - i));
    detector.process(audio.data() + i, n);
    tracker.process(audio.data() + i, n);
    // If the block size or the audio changed so that block 120 was never reached, rate10 and
    // melodyOk would stay 0 and the checks at the end would fail.
    if (i / kBlockSamples == 120) {  // 6 s: at the end of the speech
      rate10 = detector.articulationRate(10.0, &speech, &since);
      melodyOk = computeMelodyStats(tracker, 15.0, stats);
      updateMelody(melody, tracker, 10.0, 2.0, 5.0, true);
    }
  }
  // The window is longer than the 9 s of audio, so this query takes in the whole recording, pause
  // included.
  rate55 = detector.articulationRate(55.0);
  updateMelody(melody, tracker, 55.0, 2.0, 5.0, false);
  // Stop before the expectations, since gtest may allocate while it reports.
  watch.stop();

  EXPECT_EQ(watch.allocations(), 0);
  // A release of memory obtained before the watch began would show up only in this count.
  EXPECT_EQ(watch.deallocations(), 0);
  // The calls did real work.
  EXPECT_GT(rate10, 2.0);
  EXPECT_GT(speech, 4.0);
  EXPECT_GT(rate55, 2.0);
  EXPECT_EQ(melodyOk, 1);
  EXPECT_GT(stats.spread, 0.0);
}

TEST(Allocation, TickAllocatesNothing) {
  static AppState state;
  static ReviewHistory review;  // the review keeps its seconds in the tick too
  test::ScriptedHost host;
  host.recordMessages = false;
  state.review = &review;
  initAppState(state);
  // Set-up and the start of capture stay outside the watch; only feedAudio() and tick() are
  // measured.
  startCapture(state, host);
  const Samples audio = sampleSpeech();
  // The states seen are gathered in plain flags and checked after the loop, so that the
  // bookkeeping itself does not touch the heap.
  bool sawRate = false, sawPause = false, sawWaiting = false;

  HeapWatch watch;
  for (std::size_t i = 0; i < audio.size(); i += kBlockSamples) {
    const int32_t n = static_cast<int32_t>(std::min<std::size_t>(kBlockSamples, audio.size() - i));
    feedAudio(state, audio.data() + i, n);
    // One tick after every second block: 120 blocks make 6 s, so a tick comes every 100 ms of
    // audio.
    if ((i / kBlockSamples) % 2 == 1) {
      tick(state, host);
      sawRate |= isRateState(state.tempo.lampState);
      sawPause |= state.tempo.lampState == LampState::Pause;
      sawWaiting |= state.tempo.lampState == LampState::WaitingForSpeech;
    }
  }
  watch.stop();

  EXPECT_EQ(watch.allocations(), 0);
  EXPECT_EQ(watch.deallocations(), 0);
  // A zero count proves little unless the run passed through these states, so each must have been
  // seen in at least one tick.
  EXPECT_TRUE(sawWaiting);
  EXPECT_TRUE(sawRate);
  EXPECT_TRUE(sawPause);
  EXPECT_FALSE(state.calibration.calibrating);
  EXPECT_GT(review.count, 5) << "the review kept its seconds";
}

}  // namespace
}  // namespace kw
