/*
 * Tests sprites, fonts, text layout and the Image and Text components against fixed expectations.
 * The sprite tests look results up through Assets by name, the loading test after writing its own
 * small files to a temporary folder. Rows of pixels and layout coordinates both run upward from
 * the bottom, which many of the numbers rely on. The PNG writer is compiled into this file with
 * internal linkage, so its functions cannot clash with another copy in the program.
 */
#include <filesystem>
#include <fstream>

#include "ui_fixture.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace sr::test {

namespace {
// Pixels are four bytes each with alpha last. In a sprite 64 wide, (32, 32) is byte (32 * 64 + 32)
// * 4 + 3 = 8323. There is no range check, so x and y must lie inside the sprite.
std::uint8_t alphaAt(const Sprite& s, int x, int y) {
  return s
      .pixels()[(static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width()) + static_cast<std::size_t>(x)) * 4 +
                3];
}

// A folder that lives as long as the object, so it is removed even when an ASSERT leaves the test
// early. The object's address in the name keeps two that exist at once apart.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    path = std::filesystem::temp_directory_path() /
           ("sr_ui_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code form does not throw on a failed removal, which in a destructor would end the
    // program.
    std::filesystem::remove_all(path, ec);
  }
};
}  // namespace

TEST(UiSprites, BuiltInsAreRegisteredByName) {
  registerUiTestTypes();
  for (const char* name : {"White", "RoundedRect", "RoundedFrame", "Circle", "Arrow", "SteeringWheel"}) {
    Sprite* s = Assets::find<Sprite>(name);
    // ASSERT rather than EXPECT, because the next line dereferences the sprite.
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(s->pixels().size(), static_cast<std::size_t>(s->width() * s->height() * 4)) << name;
  }
  Sprite& circle = *Assets::find<Sprite>("Circle");
  EXPECT_EQ(alphaAt(circle, 32, 32), 255);
  EXPECT_EQ(alphaAt(circle, 0, 0), 0);
  Sprite& wheel = *Assets::find<Sprite>("SteeringWheel");
  EXPECT_EQ(alphaAt(wheel, 64, 64), 255) << "hub";
  // On the diagonal, about 35 pixels from the hub at (64, 64).
  EXPECT_EQ(alphaAt(wheel, 64 + 25, 64 + 25), 0) << "between the spokes";
  EXPECT_GT(Assets::find<Sprite>("RoundedRect")->border.x, 0.0f);
  // The frame is a rim only: what it surrounds shows through, and slicing keeps the rim inside its border.
  Sprite& frame = *Assets::find<Sprite>("RoundedFrame");
  EXPECT_EQ(alphaAt(frame, 32, 32), 0) << "middle";
  // Row 1 lies just above the bottom edge. Together with the check at row 8, this pins the rim as
  // solid near the edge and gone eight pixels in.
  EXPECT_EQ(alphaAt(frame, 32, 1), 255) << "bottom edge";
  EXPECT_EQ(alphaAt(frame, 62, 32), 255) << "right edge";
  EXPECT_EQ(alphaAt(frame, 32, 8), 0) << "inside the rim";
  EXPECT_EQ(alphaAt(frame, 0, 0), 0) << "outside the rounded corner";
  EXPECT_GE(frame.border.x, 6.0f);
}

TEST(UiSprites, PngFilesLoadAndBadOnesAreSkippedWithAWarning) {
  TempDir dir;
  // 2x2: top row red, bottom row blue (PNG rows run top to bottom).
  const std::uint8_t px[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 128};
  // The final 8 is the row stride: 2 pixels of 4 bytes.
  ASSERT_TRUE(stbi_write_png((dir.path / "Badge.png").string().c_str(), 2, 2, 4, px, 8));
  std::filesystem::create_directories(dir.path / "icons");
  std::ofstream(dir.path / "icons" / "Broken.png") << "not a png";
  std::ofstream(dir.path / "notes.txt") << "ignored";
  // A header that claims 8192 x 8192 (256 MB of pixels) in a few bytes: refused before anything is decoded.
  auto be = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  // The 13 is the IHDR data length: two 4-byte sizes and 5 more bytes. The explicit lengths
  // matter, since those 5 bytes contain zeros that would otherwise end the string early.
  std::ofstream(dir.path / "icons" / "Huge.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) + be(13) +
                                                                          "IHDR" + be(8192) + be(8192) +
                                                                          std::string("\x08\x06\0\0\0", 5) + be(0);
  // Has to exist before loadSprites runs, or the warnings counted below would be missed.
  LogCapture log;
  EXPECT_EQ(ui::loadSprites(dir.path), 1);
  Sprite* badge = Assets::find<Sprite>("Badge");
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->width(), 2);
  EXPECT_EQ(badge->pixels()[2], 255) << "bottom row first: blue";
  // Alpha of the second pixel in the bottom row: rows are flipped on loading, but the order within
  // a row is kept.
  EXPECT_EQ(badge->pixels()[7], 128);
  EXPECT_EQ(badge->pixels()[8], 255) << "then the red top row";
  EXPECT_EQ(Assets::find<Sprite>("Broken"), nullptr);
  EXPECT_EQ(Assets::find<Sprite>("Huge"), nullptr);
  int warnings = 0, huge = 0;
  for (const auto& l : log.lines()) {
    warnings += l.level == LogLevel::Warning ? 1 : 0;
    huge += l.text.find("Huge.png is 8192x8192 pixels (at most 4096 on either side)") != std::string::npos ? 1 : 0;
  }
  // One for Broken.png and one for Huge.png, both in a subfolder; notes.txt is passed over
  // silently.
  EXPECT_EQ(warnings, 2);
  EXPECT_EQ(huge, 1);
  EXPECT_EQ(ui::loadSprites(dir.path / "missing"), 0);
  // A 2x2 sprite needs 2 * 2 * 4 = 16 bytes, and this offers 3.
  EXPECT_FALSE(badge->setPixels({1, 2, 3})) << "wrong size is refused";
}

TEST(UiFonts, DecodesUtf8AndMarksBadBytes) {
  struct Case {
    std::string in;
    std::u32string want;
  };
  // Each bad byte gives one U+FFFD: a euro sign cut after two bytes gives two, and a lead byte
  // followed by "(" gives one and keeps the bracket. The literal with \xff is split because the
  // hex escape would otherwise take in the b.
  const Case cases[] = {
      {"Go", U"Go"},
      {"caf\xc3\xa9", U"caf\u00e9"},
      {"\xe2\x82\xac", U"\u20ac"},
      {"a\xff"
       "b",
       U"a\ufffdb"},
      {"\xe2\x82", U"\ufffd\ufffd"},
      {"\xc3(", U"\ufffd("},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.want);
}

TEST(UiFonts, TextLaysOutAlignedAndWrapped) {
  Font* font = Font::defaultFont();
  if (!font) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
  EXPECT_GT(font->measure("WWWW", 20), font->measure("iiii", 20));
  // Widths simply add up, with no kerning between this pair.
  EXPECT_NEAR(font->measure("ab", 20), font->measure("a", 20) + font->measure("b", 20), 1e-3);

  // Starts from the first quad, so the list must not be empty.
  auto bounds = [](const std::vector<GlyphQuad>& q) {
    UiRect r{q.front().min, q.front().max};
    for (const auto& g : q) {
      r.min = glm::min(r.min, g.min);
      r.max = glm::max(r.max, g.max);
    }
    return r;
  };
  Vec2 box(300, 100);
  // Upper means near y = 100 and lower near 0. The margins are loose because the quads follow
  // glyph shapes, which do not fill the line exactly.
  auto left = bounds(layoutText(*font, "Level 1", 20, box, TextAnchor::UpperLeft, true));
  auto centre = bounds(layoutText(*font, "Level 1", 20, box, TextAnchor::MiddleCenter, true));
  auto right = bounds(layoutText(*font, "Level 1", 20, box, TextAnchor::LowerRight, true));
  EXPECT_LT(left.min.x, 3.0f);
  EXPECT_GT(left.max.y, 90.0f);
  EXPECT_NEAR(centre.center().x, 150.0f, 3.0f);
  EXPECT_NEAR(centre.center().y, 50.0f, 6.0f);
  EXPECT_GT(right.max.x, 295.0f);
  EXPECT_LT(right.min.y, 8.0f);

  auto oneLine = layoutText(*font, "hello world", 20, {1000, 100}, TextAnchor::UpperLeft, true);
  auto wrapped = layoutText(*font, "hello world", 20, {70, 100}, TextAnchor::UpperLeft, true);
  // Eleven characters, but the space makes no quad.
  ASSERT_EQ(oneLine.size(), 10u);
  ASSERT_EQ(wrapped.size(), 10u);
  // Glyphs of one line sit within a few pixels of each other; a new line is a line height lower.
  EXPECT_NEAR(oneLine.front().min.y, oneLine.back().min.y, 3.0f);
  EXPECT_LT(wrapped.back().max.y, wrapped.front().min.y) << "world goes below hello";
  // "hello" takes quads 0 to 4, so index 5 is the w that opens the second line.
  EXPECT_LT(wrapped[5].min.x, 3.0f) << "and starts at the left edge";
  auto unwrapped = layoutText(*font, "hello world", 20, {70, 100}, TextAnchor::UpperLeft, false);
  EXPECT_NEAR(unwrapped.front().min.y, unwrapped.back().min.y, 3.0f);
  // A newline breaks the line even with wrapping off, and makes no quad of its own.
  auto lines = layoutText(*font, "a\nb", 20, {70, 100}, TextAnchor::UpperLeft, false);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LT(lines[1].max.y, lines[0].min.y);
}

TEST(UiFonts, MissingOrBadFontFilesAreErrorsNotCrashes) {
  std::string error;
  EXPECT_FALSE(Font::load("/nonexistent/font.ttf", "X", error));
  EXPECT_EQ(error, "/nonexistent/font.ttf does not exist");
  TempDir dir;
  std::ofstream(dir.path / "junk.ttf") << "this is not a font at all";
  // The file exists this time, so the failure has to come from its contents.
  EXPECT_FALSE(Font::load(dir.path / "junk.ttf", "X", error));
  EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
}

TEST(UiGraphics, FillAmountIsClampedAndReadByName) {
  registerUiTestTypes();
  World world;
  auto* img = world.createObject("Bar")->addComponent<Image>();
  struct Case {
    float set, want;
  };
  // One value within range, one above and one below: 1.7 is held to 1 and -0.2 to 0.
  for (Case c : {Case{0.4f, 0.4f}, Case{1.7f, 1.0f}, Case{-0.2f, 0.0f}}) {
    img->setFillAmount(c.set);
    EXPECT_FLOAT_EQ(img->fillAmount(), c.want);
  }
  // 0.5 is exact in both float and double, so the comparison as double holds even if the value
  // passes through a float.
  writePath(*img, "fillAmount", Value(0.5));
  EXPECT_DOUBLE_EQ(readPath(*img, "fillAmount").number(), 0.5);
  auto* label = world.createObject("Label")->addComponent<Text>();
  writePath(*label, "text", Value("Coins 500"));
  EXPECT_EQ(readPath(*label, "text").text(), "Coins 500");
  // No font was set on the label, so it falls back to the default one.
  EXPECT_EQ(label->resolvedFont(), Font::defaultFont());
}

}  // namespace sr::test
