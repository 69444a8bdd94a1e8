// The program icon is a small traffic light: its lamps must stand in the
// window's order, so that the icon on the task bar reads like the window; the
// installer's welcome and finish picture shows the same light.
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

// A picture read as opaque 0xAARRGGBB pixels, rows top to bottom.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
  uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y * width + x)]; }
};

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "no " << path;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A 24-bit uncompressed BMP, stored bottom up with rows padded to 4 bytes.
Picture bmpPicture(const std::string& file) {
  Picture p;
  if (file.size() < 54 || file.compare(0, 2, "BM") != 0) return p;
  EXPECT_EQ(le(file, 28, 2), 24u) << "not 24 bits per pixel";
  EXPECT_EQ(le(file, 30, 4), 0u) << "compressed";
  const std::size_t offset = le(file, 10, 4);
  p.width = static_cast<int>(le(file, 18, 4));
  p.height = static_cast<int>(le(file, 22, 4));
  const std::size_t stride = (static_cast<std::size_t>(p.width) * 3 + 3) / 4 * 4;
  p.argb.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const std::size_t at = offset + static_cast<std::size_t>(p.height - 1 - y) * stride + 3 * static_cast<std::size_t>(x);
      p.argb[static_cast<std::size_t>(y * p.width + x)] = 0xff000000u | le(file, at, 3);
    }
  }
  return p;
}

// The window's lamps, top to bottom.
std::vector<Argb> windowLampColours() {
  auto state = std::make_unique<AppState>();
  initAppState(*state);
  const MainFrame frame = buildMainFrame(*state, 400, 300, nullptr);
  std::vector<const DrawOp*> lamps;
  for (const DrawOp& op : frame.ops) {
    if (op.role == DrawRole::Lamp) lamps.push_back(&op);
  }
  std::sort(lamps.begin(), lamps.end(), [](const DrawOp* a, const DrawOp* b) { return a->points[0].y < b->points[0].y; });
  std::vector<Argb> colours;
  for (const DrawOp* lamp : lamps) colours.push_back(lamp->colour);
  return colours;
}

// Down a column through the picture's lamps (beside their highlights): the
// window's lamp colour each opaque pixel is near, runs merged, as hex.
template <typename PixelAt>
std::vector<std::string> lampsDownColumn(int height, PixelAt pixelAt, const std::vector<Argb>& lamps) {
  std::vector<std::string> seen;
  Argb last = 0;
  for (int y = 0; y < height; ++y) {
    const uint32_t px = pixelAt(y);
    if ((px >> 24) < 200) continue;
    const Argb nearest = *std::min_element(lamps.begin(), lamps.end(), [&](Argb a, Argb b) {
      return distance(px, a) < distance(px, b);
    });
    // The artwork's shades differ a little from the window's; the dark ring
    // and the housing lie far from all three.
    if (distance(px, nearest) < 150 && (seen.empty() || last != nearest)) {
      seen.push_back(hex(nearest));
      last = nearest;
    }
  }
  return seen;
}

std::vector<std::string> hexes(const std::vector<Argb>& colours) {
  std::vector<std::string> out;
  for (Argb c : colours) out.push_back(hex(c));
  return out;
}

TEST(ProgramIcon, LampsStandInTheWindowsOrder) {
  const Image icon = iconImage64(readFile(KW_SOURCE_DIR "/res/kadenzwacht.ico"));
  ASSERT_EQ(icon.size, 64) << "no 64-pixel image in the icon";
  const std::vector<Argb> lamps = windowLampColours();
  ASSERT_EQ(lamps.size(), 3u);
  EXPECT_EQ(lampsDownColumn(icon.size, [&](int y) { return icon.at(36, y); }, lamps), hexes(lamps));
}

// The picture on the installer's first and last page, drawn from the icon:
// the same light, in the same order.
TEST(InstallerPicture, LampsStandInTheWindowsOrder) {
  const Picture wizard = bmpPicture(readFile(KW_SOURCE_DIR "/installer/wizard.bmp"));
  ASSERT_EQ(wizard.width, 164);
  ASSERT_EQ(wizard.height, 314);
  const std::vector<Argb> lamps = windowLampColours();
  ASSERT_EQ(lamps.size(), 3u);
  // The light stands centred at the top; x = 76 runs beside the highlights.
  EXPECT_EQ(lampsDownColumn(wizard.height, [&](int y) { return wizard.at(76, y); }, lamps), hexes(lamps));
}

}  // namespace
}  // namespace kw
