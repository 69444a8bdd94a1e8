#include "ui/text_fit.h"

#include <vector>

namespace kw {

namespace {

// Halvings of the span between the floor and the full size: the size found
// lies within 0.35 / 2^12 of its size below the largest that fits.
constexpr int kSizeSteps = 12;
constexpr std::string_view kEllipsis = "…";

// Byte offsets where the code points of a UTF-8 text start, and its length.
std::vector<size_t> codePointStarts(std::string_view text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xc0u) != 0x80u) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

// The first `end` bytes without the blanks they end in, and "…".
std::string cutText(std::string_view text, size_t end) {
  while (end > 0 && text[end - 1] == ' ') --end;
  std::string cut(text.substr(0, end));
  cut += kEllipsis;
  return cut;
}

}  // namespace

FittedLabel fitLabel(std::string text, float size, FontStyle style, float width, const TextWidthFn& measure) {
  FittedLabel fitted{std::move(text), size};
  if (!measure) return fitted;
  const auto fits = [&](std::string_view t, float s) { return measure(t, s, style) <= width; };
  if (fits(fitted.text, size)) return fitted;

  const float floor = kSmallestFitScale * size;
  if (fits(fitted.text, floor)) {
    float lo = floor, hi = size;  // lo fits, hi does not
    for (int i = 0; i < kSizeSteps; ++i) {
      const float mid = 0.5f * (lo + hi);
      if (fits(fitted.text, mid)) lo = mid; else hi = mid;
    }
    fitted.size = lo;
    return fitted;
  }

  // At the floor: the longest head of whole code points that fits with "…".
  fitted.size = floor;
  const std::vector<size_t> starts = codePointStarts(fitted.text);
  size_t lo = 0, hi = starts.size() - 1;  // heads of lo code points fit (or none does), of hi not
  if (!fits(kEllipsis, floor)) {
    fitted.text.clear();
    return fitted;
  }
  while (hi - lo > 1) {
    const size_t mid = (lo + hi) / 2;
    if (fits(cutText(fitted.text, starts[mid]), floor)) lo = mid; else hi = mid;
  }
  fitted.text = cutText(fitted.text, starts[lo]);
  return fitted;
}

}  // namespace kw
