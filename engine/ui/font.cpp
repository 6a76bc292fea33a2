/*
 * Turns TrueType bytes into glyph atlases and places text with them, without touching the GPU. A
 * font keeps the raw file bytes, and each pixel size is rasterised from them when first asked for,
 * then kept for the font's life. Measuring and layout both go through atlas() and then glyph(), so
 * they agree on advances and on the '?' substitute. Layout decodes the text, breaks it into lines,
 * then emits a quad for each visible glyph. A font that cannot be baked leaves an atlas without
 * glyphs, which measures as zero and lays out as nothing.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/file_text.h"
#include "engine/core/log.h"

// Internal linkage: no clash with any other copy of the rasteriser.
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
#define STBTT_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace sr {

namespace {
constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Both ends are included: 255 - 32 + 1 = 224 glyphs.
constexpr int kGlyphCount = FontAtlas::kLast - FontAtlas::kFirst + 1;
}  // namespace

// Has an answer for any input: an atlas without glyphs gives a zero glyph, and a code point
// outside the range becomes '?' (63, so index 31).
const FontAtlas::Glyph& FontAtlas::glyph(char32_t c) const {
  static const Glyph none{};
  if (glyphs.empty()) return none;
  if (c < static_cast<char32_t>(kFirst) || c > static_cast<char32_t>(kLast)) c = U'?';
  return glyphs[static_cast<std::size_t>(c) - kFirst];
}

namespace {
// Font files of whole scripts run to tens of megabytes; more is the wrong file.
constexpr std::size_t kMaxFontBytes = 64 * kMiB;
}  // namespace

Font::Font(std::string name, std::vector<std::uint8_t> ttf) : Asset(std::move(name)), ttf_(std::move(ttf)) {}

std::shared_ptr<Font> Font::load(const std::filesystem::path& file, std::string name, std::string& error) {
  std::string bytes;
  if (std::string why = readWholeFile(file, bytes, kMaxFontBytes); !why.empty()) {
    error = file.string() + " " + why;
    return nullptr;
  }
  std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  stbtt_fontinfo info;
  // The size test runs first because the calls after it read the header and are not told the
  // length. A negative offset means there is no font at index 0.
  if (data.size() < 12 || stbtt_GetFontOffsetForIndex(data.data(), 0) < 0 ||
      !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    error = file.string() + " is not a TrueType font";
    return nullptr;
  }
  return std::make_shared<Font>(std::move(name), std::move(data));
}

Font* Font::defaultFont() {
  if (Font* f = Assets::find<Font>("DejaVuSans")) return f;
  // Only the warning is limited to once. The load is tried again on each call, so a file that
  // appears later is picked up.
  static bool warned = false;
  std::string error;
  if (auto f = load(kDefaultFontPath, "DejaVuSans", error)) return Assets::add(f).get();
  if (!warned) Log::warning("no default font: " + error + "; text labels will not draw");
  warned = true;
  return nullptr;
}

void Font::registerBuiltins() {
  defaultFont();
  if (Assets::find<Font>("DejaVuSansBold")) return;
  std::string error;
  if (auto f = load(kBoldFontPath, "DejaVuSansBold", error)) Assets::add(f);
  else Log::warning("no bold font: " + error);
}

const FontAtlas& Font::atlas(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 4, 256);
  // Held for the whole bake, so two threads asking for the same new size bake it once and neither
  // sees it half filled.
  std::lock_guard lock(mutex_);
  auto& slot = atlases_[pixelSize];
  if (slot) return *slot;
  // The slot is filled before anything can fail, so a failed bake is remembered and later calls
  // get the same empty atlas.
  slot = std::make_unique<FontAtlas>();
  FontAtlas& a = *slot;
  a.pixelSize = pixelSize;
  stbtt_fontinfo info;
  int offset = stbtt_GetFontOffsetForIndex(ttf_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&info, ttf_.data(), offset)) return a;
  float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  // Font units become pixels through scale, which maps ascent minus descent to pixelSize: with
  // 1900, -500 and size 24 it is 0.01, giving 19 and -5.
  a.ascent = static_cast<float>(ascent) * scale;
  a.descent = static_cast<float>(descent) * scale;
  a.lineGap = static_cast<float>(lineGap) * scale;

  // Small sizes are oversampled so they stay crisp under bilinear filtering.
  unsigned over = pixelSize < 40 ? 2u : 1u;
  std::vector<stbtt_packedchar> chars(kGlyphCount);
  // Tries the smallest square first and doubles it until all glyphs fit. If even 4096 is too
  // small, alpha stays empty and so do the glyphs.
  for (int side = 256; side <= 4096; side *= 2) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    stbtt_pack_context ctx;
    // The padding of 1 keeps bilinear filtering from picking up a neighbouring glyph.
    if (!stbtt_PackBegin(&ctx, px.data(), side, side, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&ctx, over, over);
    int ok = stbtt_PackFontRange(&ctx, ttf_.data(), 0, static_cast<float>(pixelSize), FontAtlas::kFirst, kGlyphCount,
                                 chars.data());
    stbtt_PackEnd(&ctx);
    if (!ok) continue;
    a.width = a.height = side;
    a.alpha = std::move(px);
    break;
  }
  if (a.alpha.empty()) return a;
  a.glyphs.resize(kGlyphCount);
  float w = static_cast<float>(a.width), h = static_cast<float>(a.height);
  for (int i = 0; i < kGlyphCount; ++i) {
    const stbtt_packedchar& c = chars[static_cast<std::size_t>(i)];
    FontAtlas::Glyph& g = a.glyphs[static_cast<std::size_t>(i)];
    // The packer counts y downwards from the baseline, so the ends are negated and swapped: yoff
    // -10 and yoff2 2 become a quad from -2 to 10.
    g.offsetMin = {c.xoff, -c.yoff2};
    g.offsetMax = {c.xoff2, -c.yoff};
    // The atlas rows run top to bottom, so a glyph's bottom edge is its larger row.
    g.uvMin = {static_cast<float>(c.x0) / w, static_cast<float>(c.y1) / h};
    g.uvMax = {static_cast<float>(c.x1) / w, static_cast<float>(c.y0) / h};
    g.advance = c.xadvance;
  }
  return a;
}

// Sums advances without kerning, as layoutText does. A newline is no break here: it lies below the
// atlas range and counts as a '?'.
float Font::measure(std::string_view utf8, int pixelSize) {
  const FontAtlas& a = atlas(pixelSize);
  float width = 0;
  for (char32_t c : decodeUtf8(utf8)) width += a.glyph(c).advance;
  return width;
}

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    // The lead byte gives the length and the top bits, and each following byte adds six more: C3
    // A9 is 3, then 3 * 64 + 41 = 233.
    char32_t cp = b;
    if ((b & 0xE0) == 0xC0) {
      extra = 1;
      cp = b & 0x1Fu;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      cp = b & 0x0Fu;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      cp = b & 0x07u;
    } else if (b >= 0x80) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // A sequence cut off by the end of the string fails here, before anything past the end is
    // read.
    bool ok = i + extra < s.size();
    for (std::size_t k = 1; ok && k <= extra; ++k) {
      auto cont = static_cast<unsigned char>(s[i + k]);
      if ((cont & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (cont & 0x3Fu);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Only the lead byte is skipped, so a good character after it survives: C3 41 gives U+FFFD,
      // then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::vector<GlyphQuad> layoutText(Font& font, std::string_view utf8, int pixelSize, const Vec2& boxSize,
                                  TextAnchor alignment, bool wrap, float lineSpacing) {
  std::vector<GlyphQuad> quads;
  const FontAtlas& a = font.atlas(pixelSize);
  if (a.glyphs.empty()) return quads;
  std::u32string text = decodeUtf8(utf8);

  // Break into lines: at newlines, and (when wrapping) at the last space that still fits.
  std::vector<std::u32string> lines;
  std::u32string line;
  float lineWidth = 0;
  // Index in line of its latest space; it must be reset whenever line starts anew.
  std::size_t lastSpace = std::u32string::npos;
  for (char32_t c : text) {
    if (c == U'\n') {
      lines.push_back(line);
      line.clear();
      lineWidth = 0;
      lastSpace = std::u32string::npos;
      continue;
    }
    if (c == U'\r') continue;
    float adv = a.glyph(c).advance;
    // Spaces may hang past the edge, and an empty line takes its first character however narrow
    // the box. With advances of 10 and a box of 50, "ab cde" overflows at 'e' and becomes "ab" and
    // "cde".
    if (wrap && lineWidth + adv > boxSize.x && !line.empty() && c != U' ') {
      if (lastSpace != std::u32string::npos) {
        std::u32string rest = line.substr(lastSpace + 1);
        line.resize(lastSpace);
        lines.push_back(line);
        line = rest;
      } else {
        lines.push_back(line);
        line.clear();
      }
      lineWidth = 0;
      // The word carried over already has a width, so counting cannot restart at zero.
      for (char32_t r : line) lineWidth += a.glyph(r).advance;
      lastSpace = std::u32string::npos;
    }
    if (c == U' ') lastSpace = line.size();
    line.push_back(c);
    lineWidth += adv;
  }
  // The last line has no newline to push it; empty text gives one empty line.
  lines.push_back(line);

  float lh = a.lineHeight() * lineSpacing;
  // The last line adds only its ascent and descent: three lines with lh 20, ascent 15 and descent
  // -4 make 59.
  float total = lh * static_cast<float>(lines.size() - 1) + (a.ascent - a.descent);
  // Relies on the order of TextAnchor: MiddleRight is 5, so row 1 and column 2.
  int row = static_cast<int>(alignment) / 3, col = static_cast<int>(alignment) % 3;
  // Heights count up from the box's bottom: for a box of 100 and a total of 59, top is 100, 79.5
  // or 59.
  float top = row == 0 ? boxSize.y : row == 1 ? (boxSize.y + total) * 0.5f : total;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    float width = 0;
    for (char32_t c : lines[i]) width += a.glyph(c).advance;
    float x = col == 0 ? 0.0f : col == 1 ? (boxSize.x - width) * 0.5f : boxSize.x - width;
    float baseline = top - a.ascent - lh * static_cast<float>(i);
    // Whole pixels keep glyphs sharp.
    x = std::round(x);
    baseline = std::round(baseline);
    for (char32_t c : lines[i]) {
      const FontAtlas::Glyph& g = a.glyph(c);
      // Blank glyphs draw nothing but still move the pen. The tab is named because it would
      // otherwise show as '?'.
      if (c != U' ' && c != U'\t' && g.offsetMax.x > g.offsetMin.x && g.offsetMax.y > g.offsetMin.y) {
        quads.push_back({Vec2(x, baseline) + g.offsetMin, Vec2(x, baseline) + g.offsetMax, g.uvMin, g.uvMax});
      }
      x += g.advance;
    }
  }
  return quads;
}

}  // namespace sr
