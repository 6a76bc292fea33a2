#pragma once
// Sprites: RGBA pictures for images. Made in code (the built-ins below) or
// read from PNG files; the renderer uploads each to a texture on first use
// and again whenever its version changes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/math.h"

namespace sr {

class Sprite : public Asset {
 public:
  // width x height pixels, rows bottom to top, 4 bytes each (RGBA, straight alpha).
  Sprite(std::string name, int width, int height, std::vector<std::uint8_t> rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // Replaces the pixels; the size must match (returns false otherwise).
  bool setPixels(std::vector<std::uint8_t> rgba);
  std::uint64_t version() const { return version_; }
  // Edge widths in pixels (left, bottom, right, top) kept unstretched by sliced images.
  Vec4 border{0.0f};

  // Reads a PNG (or any format stb_image knows); nullptr and an error message on failure.
  static std::shared_ptr<Sprite> load(const std::filesystem::path& file, std::string name, std::string& error);

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t version_ = 1;
};

namespace ui {

// Registers the generated sprites "White", "RoundedRect", "Circle", "Arrow"
// and "SteeringWheel" (once; later calls return the same ones).
void registerBuiltinSprites();
// Registers every .png under dir (recursively) by file name without extension;
// each unreadable file gives one warning and is skipped. Returns how many were added.
int loadSprites(const std::filesystem::path& dir);

}  // namespace ui
}  // namespace sr
