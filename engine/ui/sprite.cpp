#include "engine/ui/sprite.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/file_text.h"
#include "engine/core/log.h"

// The decoder is compiled here with internal linkage, so no other library's
// copy of it can clash at link time.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace sr {
namespace {
// Well within the int the decoder takes its size in.
constexpr std::size_t kMaxImageBytes = 256 * kMiB;
// A side no screen needs: 4096 x 4096 is already 64 MB of pixels.
constexpr int kMaxSide = 4096;
}  // namespace

Sprite::Sprite(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
    : Asset(std::move(name)), width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(std::move(rgba)) {
  // Missing bytes become 255 and extra ones are dropped, so an empty buffer gives an opaque white
  // sprite. Negative sizes already count as 0.
  pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 255);
}

// Takes only a full replacement; any other size leaves the pixels and the version as they were.
bool Sprite::setPixels(std::vector<std::uint8_t> rgba) {
  if (rgba.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4) return false;
  pixels_ = std::move(rgba);
  ++version_;
  return true;
}

std::shared_ptr<Sprite> Sprite::load(const std::filesystem::path& file, std::string name, std::string& error) {
  std::string bytes;
  if (std::string why = readWholeFile(file, bytes, kMaxImageBytes); !why.empty()) {
    error = file.string() + " " + why;
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  const auto* encoded = reinterpret_cast<const stbi_uc*>(bytes.data());
  // The size the header claims is checked before a pixel is decoded: a few bytes can claim gigabytes.
  if (stbi_info_from_memory(encoded, static_cast<int>(bytes.size()), &w, &h, &channels) &&
      (w > kMaxSide || h > kMaxSide)) {
    error = file.string() + " is " + std::to_string(w) + "x" + std::to_string(h) + " pixels (at most " +
            std::to_string(kMaxSide) + " on either side)";
    return nullptr;
  }
  stbi_uc* data = stbi_load_from_memory(encoded, static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) {
    error = file.string() + " is not a readable PNG (" + stbi_failure_reason() + ")";
    return nullptr;
  }
  // Rows bottom to top, as textures and the layout count them.
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  std::size_t row = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    std::copy_n(data + static_cast<std::size_t>(h - 1 - y) * row, row, px.data() + static_cast<std::size_t>(y) * row);
  }
  stbi_image_free(data);
  return std::make_shared<Sprite>(std::move(name), w, h, std::move(px));
}

namespace ui {
namespace {

// White shape with antialiased edges: 4x4 samples per pixel of inside(u, v), u and v in 0..1.
std::shared_ptr<Sprite> shape(const std::string& name, int size, const std::function<bool(float, float)>& inside) {
  // Only alpha is written below, so edge pixels stay white and fade without a dark fringe.
  std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 255);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          // Samples sit at the centres of the cells: for x = 0 they lie at 0.125, 0.375, 0.625 and
          // 0.875 of a pixel.
          float u = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f) / static_cast<float>(size);
          float v = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f) / static_cast<float>(size);
          if (inside(u, v)) ++hits;
        }
      }
      // The + 3 picks the alpha byte. All 16 hits give 255, and 8 give 127, as the fraction is cut
      // off.
      px[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4 + 3] =
          static_cast<std::uint8_t>(hits * 255 / 16);
    }
  }
  return std::make_shared<Sprite>(name, size, size, std::move(px));
}

float dist(float u, float v, float cu, float cv) { return std::hypot(u - cu, v - cv); }

// Distance from p to the segment a-b.
float segmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  // The clamp makes points beyond an end measure to that end, which rounds the tips. The points a
  // and b must differ, since the squared length divides.
  float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return glm::length(p - (a + ab * t));
}

}  // namespace

void registerBuiltinSprites() {
  static bool done = false;
  if (done && Assets::find<Sprite>("White")) return;
  done = true;
  Assets::add(std::make_shared<Sprite>("White", 4, 4, std::vector<std::uint8_t>(64, 255)));

  auto rounded = shape("RoundedRect", 64, [](float u, float v) {
    const float r = 0.25f;
    float cu = std::clamp(u, r, 1.0f - r), cv = std::clamp(v, r, 1.0f - r);
    return dist(u, v, cu, cv) <= r;
  });
  rounded->border = Vec4(16.0f);
  Assets::add(rounded);

  // The same outline with its middle left clear: a frame round something drawn underneath
  // (a camera view), six pixels of rim whatever the size when sliced.
  auto frame = shape("RoundedFrame", 64, [](float u, float v) {
    const float r = 0.25f, rim = 6.0f / 64.0f, inner = r - rim;
    // Distance out from the square the corner circles are centred on.
    float d = dist(u, v, std::clamp(u, r, 1.0f - r), std::clamp(v, r, 1.0f - r));
    return d <= r && d > inner;
  });
  frame->border = Vec4(16.0f);
  Assets::add(frame);

  Assets::add(shape("Circle", 64, [](float u, float v) { return dist(u, v, 0.5f, 0.5f) <= 0.5f; }));

  // Points up: a head over a shaft.
  Assets::add(shape("Arrow", 64, [](float u, float v) {
    if (v >= 0.5f) return std::abs(u - 0.5f) <= (1.0f - v) * 0.9f + 0.0f && v <= 0.95f;
    return std::abs(u - 0.5f) <= 0.14f && v >= 0.05f;
  }));

  Assets::add(shape("SteeringWheel", 128, [](float u, float v) {
    float d = dist(u, v, 0.5f, 0.5f);
    if (d <= 0.49f && d >= 0.39f) return true;  // rim
    if (d <= 0.1f) return true;                 // hub
    Vec2 p(u, v), c(0.5f, 0.5f);
    // Spokes to the left, right and bottom of the rim.
    return segmentDistance(p, c, {0.1f, 0.5f}) <= 0.045f || segmentDistance(p, c, {0.9f, 0.5f}) <= 0.045f ||
           segmentDistance(p, c, {0.5f, 0.1f}) <= 0.045f;
  }));
}

// Searches subfolders too and names each sprite by its file name without folder or extension. A
// missing directory counts as 0 sprites, with no warning.
int loadSprites(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return 0;
  int added = 0;
  // With an error code the walk does not throw: a failure ends the loop, and sprites already added
  // stay counted.
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string ext = it->path().extension().string();
    // Lower case first, so ".PNG" is taken as well.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext != ".png") continue;
    std::string error;
    if (auto s = Sprite::load(it->path(), it->path().stem().string(), error)) {
      Assets::add(s);
      ++added;
    } else {
      Log::warning("sprite skipped: " + error);
    }
  }
  return added;
}

}  // namespace ui
}  // namespace sr
