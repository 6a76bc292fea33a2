#pragma once
// Fonts for text labels: a TrueType file, baked on demand into one alpha
// atlas per pixel size. Everything here is CPU-side, so text can be measured
// and laid out headless; the renderer only uploads the atlases.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/enum.h"
#include "engine/core/math.h"

namespace sr {

struct GlyphQuad {
  Vec2 min, max;      // pixels, relative to the layout origin (y up)
  Vec2 uvMin, uvMax;  // atlas coordinates
};

struct FontAtlas {
  int pixelSize = 0;
  int width = 0, height = 0;
  std::vector<std::uint8_t> alpha;             // width * height, rows top to bottom
  float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
  struct Glyph {
    Vec2 offsetMin{0.0f}, offsetMax{0.0f};  // quad relative to the pen, y up
    Vec2 uvMin{0.0f}, uvMax{0.0f};
    float advance = 0;
  };
  std::vector<Glyph> glyphs;  // index = code point - kFirst
  static constexpr int kFirst = 32;
  static constexpr int kLast = 255;  // Latin-1; anything else draws as '?'
  const Glyph& glyph(char32_t c) const;
  float lineHeight() const { return ascent - descent + lineGap; }
};

SR_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter,
        LowerRight);

class Font : public Asset {
 public:
  Font(std::string name, std::vector<std::uint8_t> ttf);

  // Reads a TrueType file; nullptr and an error message when it is missing or not a font.
  static std::shared_ptr<Font> load(const std::filesystem::path& file, std::string name, std::string& error);
  // "DejaVuSans", loaded and registered on first use; nullptr (with one warning) when the file is missing.
  static Font* defaultFont();
  // Registers "DejaVuSans" and "DejaVuSansBold" so scene files can name them; a missing file gives one warning.
  static void registerBuiltins();

  // The atlas for a pixel size (clamped to 4..256), baked on first request.
  const FontAtlas& atlas(int pixelSize);
  // Width in pixels of one line of text.
  float measure(std::string_view utf8, int pixelSize);

 private:
  std::vector<std::uint8_t> ttf_;
  std::mutex mutex_;
  std::map<int, std::unique_ptr<FontAtlas>> atlases_;
};

// Lays text out in a box of the given size (pixels, origin bottom-left),
// wrapping at spaces when wrap is set; lines that do not fit vertically still draw (overflow).
std::vector<GlyphQuad> layoutText(Font& font, std::string_view utf8, int pixelSize, const Vec2& boxSize,
                                  TextAnchor alignment, bool wrap, float lineSpacing = 1.0f);
// Decodes UTF-8; bad bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);

}  // namespace sr
