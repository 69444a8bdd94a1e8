// The program icon is a small traffic light: its lamps must stand in the
// window's order, so that the icon on the task bar reads like the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ui/main_view.h"

namespace kw {
namespace {

uint32_t le(const std::string& b, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b.at(at + static_cast<std::size_t>(i)));
  return v;
}

struct Image {
  int size = 0;
  std::vector<uint32_t> argb;  // rows top to bottom
  uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y * size + x)]; }
};

// The 64-pixel image of the icon file: a 32-bit bitmap, stored bottom up.
Image iconImage64(const std::string& file) {
  Image image;
  const uint32_t count = le(file, 4, 2);
  for (uint32_t k = 0; k < count; ++k) {
    const std::size_t entry = 6 + 16 * k;
    if (le(file, entry, 1) != 64) continue;
    const std::size_t offset = le(file, entry + 12, 4);
    EXPECT_EQ(le(file, offset, 4), 40u) << "not a bitmap";
    EXPECT_EQ(le(file, offset + 14, 2), 32u) << "not 32 bits per pixel";
    image.size = 64;
    image.argb.resize(64 * 64);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        image.argb[static_cast<std::size_t>(y * 64 + x)] = le(file, offset + 40 + 4 * ((63 - y) * 64 + x), 4);
      }
    }
  }
  return image;
}

std::string hex(Argb c) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(c));
  return text;
}

int distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {16, 8, 0}) d += std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
  return d;
}

TEST(ProgramIcon, LampsStandInTheWindowsOrder) {
  std::ifstream in(KW_SOURCE_DIR "/res/kadenzwacht.ico", std::ios::binary);
  ASSERT_TRUE(in) << "no " KW_SOURCE_DIR "/res/kadenzwacht.ico";
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Image icon = iconImage64(file);
  ASSERT_EQ(icon.size, 64) << "no 64-pixel image in the icon";

  // The window's lamps, top to bottom.
  auto state = std::make_unique<AppState>();
  initAppState(*state);
  const MainFrame frame = buildMainFrame(*state, 400, 300, nullptr);
  std::vector<const DrawOp*> lamps;
  for (const DrawOp& op : frame.ops) {
    if (op.role == DrawRole::Lamp) lamps.push_back(&op);
  }
  ASSERT_EQ(lamps.size(), 3u);
  std::sort(lamps.begin(), lamps.end(), [](const DrawOp* a, const DrawOp* b) { return a->points[0].y < b->points[0].y; });

  // Down a column through the icon's lamps (beside their highlights): the
  // window's lamp colour each opaque pixel is near, runs merged.
  std::vector<Argb> seen;
  for (int y = 0; y < icon.size; ++y) {
    const uint32_t px = icon.at(36, y);
    if ((px >> 24) < 200) continue;
    const DrawOp* nearest = *std::min_element(lamps.begin(), lamps.end(), [&](const DrawOp* a, const DrawOp* b) {
      return distance(px, a->colour) < distance(px, b->colour);
    });
    // The artwork's shades differ a little from the window's; the dark ring
    // and the housing lie far from all three.
    if (distance(px, nearest->colour) < 150 && (seen.empty() || seen.back() != nearest->colour)) {
      seen.push_back(nearest->colour);
    }
  }
  ASSERT_EQ(seen.size(), 3u) << "the icon's column does not cross three lamps";
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(hex(seen[static_cast<std::size_t>(k)]), hex(lamps[static_cast<std::size_t>(k)]->colour))
        << "lamp " << k << " from the top";
  }
}

}  // namespace
}  // namespace kw
