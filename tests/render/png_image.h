#pragma once
// A screenshot read back as RGB for pixel checks. The including test file
// includes <stb/stb_image.h> first, with its implementation: stb's header
// cannot be included a second time once that is compiled in.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace sr::test {

struct Image {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  // x from the left, y from the bottom (as screen points are).
  Vec3 at(int x, int y) const {
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(h - 1 - y, 0, h - 1);
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
    return Vec3(rgb[i], rgb[i + 1], rgb[i + 2]) / 255.0f;
  }
  Vec3 at(Vec3 screen) const { return at(static_cast<int>(screen.x), static_cast<int>(screen.y)); }
  // Mean colour of a block of pixels around a point.
  Vec3 around(Vec3 screen, int r = 3) const {
    Vec3 sum(0.0f);
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) sum += at(static_cast<int>(screen.x) + dx, static_cast<int>(screen.y) + dy);
    return sum / static_cast<float>((2 * r + 1) * (2 * r + 1));
  }
};

// An empty image (w = h = 0) when the file cannot be read.
inline Image readPng(const std::string& path) {
  Image img;
  int channels = 0;
  if (stbi_uc* data = stbi_load(path.c_str(), &img.w, &img.h, &channels, 3)) {
    img.rgb.assign(data, data + static_cast<std::size_t>(img.w) * static_cast<std::size_t>(img.h) * 3);
    stbi_image_free(data);
  }
  return img;
}

}  // namespace sr::test
