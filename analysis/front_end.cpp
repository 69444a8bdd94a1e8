/*
 * Designs second-order filter sections, converts a window length to whole frames and tracks the
 * noise floor behind the voice gate. The three public designs share one coefficient routine and
 * return a section by value. The floor lives with the caller, who passes it back in for each
 * frame.
 */
#include "analysis/front_end.h"

namespace kw {

namespace {

constexpr double kFloorFall = 0.2;     // of the gap, per frame
constexpr double kFloorRise = 0.0005;  // of the gap, per frame
constexpr double kLowestFloorDb = -90.0;
constexpr double kGateAboveFloorDb = 12.0;

enum class Response { BandPass, HighPass, LowPass };

Biquad cookbook(Response response, double hz, double twoQ, int32_t sampleRate) {
  const double w0 = 2.0 * kPi * hz / sampleRate;
  const double k = std::cos(w0);
  const double alpha = std::sin(w0) / twoQ;
  const double a0 = 1.0 + alpha;
  // Zeroing also clears the delay state, so a new section starts from silence.
  Biquad f{};
  switch (response) {
    case Response::BandPass:
      f.b0 = alpha / a0;
      f.b1 = 0.0;
      f.b2 = -alpha / a0;
      break;
    case Response::HighPass:
      f.b0 = (1.0 + k) / 2.0 / a0;
      f.b1 = -(1.0 + k) / a0;
      f.b2 = f.b0;
      break;
    case Response::LowPass:
      f.b0 = (1.0 - k) / 2.0 / a0;
      f.b1 = (1.0 - k) / a0;
      f.b2 = f.b0;
      break;
  }
  // The poles are common to all three responses; only the numerator differs above.
  f.a1 = -2.0 * k / a0;
  f.a2 = (1.0 - alpha) / a0;
  return f;
}

}  // namespace

int32_t framesInWindow(double seconds) {
  // The limit is applied in double first, so that no window can overflow the
  // conversion.
  const double frames = seconds * kFramesPerSecond;
  // Negated so that NaN also returns here instead of reaching the integer cast.
  if (!(frames > 0.0)) return 0;
  if (frames >= kMaxWindowFrames) return kMaxWindowFrames;
  return static_cast<int32_t>(frames);
}

Biquad bandPassBiquad(double centreHz, double twoQ, int32_t sampleRate) {
  return cookbook(Response::BandPass, centreHz, twoQ, sampleRate);
}

Biquad highPassBiquad(double cornerHz, double twoQ, int32_t sampleRate) {
  return cookbook(Response::HighPass, cornerHz, twoQ, sampleRate);
}

Biquad lowPassBiquad(double cornerHz, double twoQ, int32_t sampleRate) {
  return cookbook(Response::LowPass, cornerHz, twoQ, sampleRate);
}

double followNoiseFloor(double& floorDb, double levelDb) {
  // From a floor of -70, a level of -80 gives -72 and a gate of -60; a level of -50 gives only
  // -69.99.
  floorDb += (levelDb - floorDb) * (floorDb > levelDb ? kFloorFall : kFloorRise);
  // Without this, digital silence at -120 dB would drag the floor far down, and the slow rise
  // would take long to recover.
  if (floorDb < kLowestFloorDb) floorDb = kLowestFloorDb;
  return floorDb + kGateAboveFloorDb;
}

}  // namespace kw
