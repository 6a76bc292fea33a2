// The game binary draws a scene and writes a screenshot; chosen pixels show
// the box, the tinted sky, the fog, a half-filled bar and a label.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "../render/display.h"

namespace {

struct Pixel {
  int r, g, b;
};

// The game runs once for the whole suite and the tests read the one decoded picture.
// SetUpTestSuite is static, so the shared state sits in function-local statics returned by
// reference, which lets it be assigned.
class Screenshot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why = sr::test::ensureDisplay();
    // With no display the game is never launched; the stored reason makes SetUp skip the tests
    // instead of failing them.
    if (!why.empty()) {
      skipReason() = why;
      return;
    }
    // The process id keeps test processes running at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("sr-shot-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    file() = (dir / "shot.png").string();
    std::string cmd = std::string(SR_BINARY) + " --content " + SR_SOURCE_DIR + "/tests/app/screenshot_content" +
                      " --scene Check --mute --screenshot " + file() + " --after 0.5 --data-dir " +
                      (dir / "data").string() + " > " + (dir / "log.txt").string() + " 2>&1";
    logFile() = (dir / "log.txt").string();
    int rc = std::system(cmd.c_str());
    ASSERT_EQ(rc, 0) << "the game did not write its screenshot; see " << (dir / "log.txt");
    int channels = 0;
    // The 3 forces RGB whatever the file holds, which at() relies on for its stride.
    image() = stbi_load(file().c_str(), &width(), &height(), &channels, 3);
    ASSERT_NE(image(), nullptr);
  }
  void SetUp() override {
    if (!skipReason().empty()) GTEST_SKIP() << "no display: " << skipReason();
    // A failed launch or decode leaves the image null, so the tests stop here before at() reads
    // through it.
    ASSERT_NE(image(), nullptr);
  }
  static std::string& skipReason() {
    static std::string s;
    return s;
  }
  static std::string& file() {
    static std::string s;
    return s;
  }
  static std::string& logFile() {
    static std::string s;
    return s;
  }
  static unsigned char*& image() {
    static unsigned char* p = nullptr;
    return p;
  }
  static int& width() {
    static int w = 0;
    return w;
  }
  static int& height() {
    static int h = 0;
    return h;
  }
  // (x, y) from the top-left, as the picture is stored.
  static Pixel at(int x, int y) {
    // Rows are width * 3 bytes: (640, 360) at width 1280 starts at byte (460800 + 640) * 3 =
    // 1384320.
    const unsigned char* p = image() + (static_cast<std::size_t>(y) * width() + x) * 3;
    return {p[0], p[1], p[2]};
  }
};

TEST_F(Screenshot, RunLogsItsStartUpAndMedianFrameTime) {
  std::ifstream in(logFile());
  std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("first frame "), std::string::npos) << log;
  EXPECT_NE(log.find("median frame time "), std::string::npos) << log;
}

TEST_F(Screenshot, WindowSizeAndBoxColour) {
  EXPECT_EQ(width(), 1280);
  EXPECT_EQ(height(), 720);
  Pixel box = at(640, 360);
  EXPECT_GT(box.r, 180);
  EXPECT_LT(box.g, 80);
  EXPECT_LT(box.b, 80);
}

TEST_F(Screenshot, SkyIsTintedBlue) {
  Pixel sky = at(1100, 200);
  EXPECT_GT(sky.b, sky.r + 30) << sky.r << "," << sky.g << "," << sky.b;
}

TEST_F(Screenshot, FogWashesOutTheFarBox) {
  // A pure green box 200 m away in fog density 0.02 is mostly fog colour.
  Pixel far = at(840, 360);
  // Pure green has no red or blue of its own, so high values here must come from the fog.
  EXPECT_GT(far.r, 150) << far.r << "," << far.g << "," << far.b;
  EXPECT_GT(far.b, 150);
  EXPECT_LT(std::abs(far.g - far.r), 60) << "not the box's own green";
}

TEST_F(Screenshot, BarIsHalfFilled) {
  // The bar spans x 40..440, y from the bottom 40..80: filled up to x 240.
  int y = 720 - 60;
  // Row 660 from the top is 60 up from the bottom, the bar's middle. x 140 and 340 are the centres
  // of its two halves.
  Pixel filled = at(140, y), empty = at(340, y);
  EXPECT_GT(filled.r, 200);
  EXPECT_GT(filled.g, 170);
  EXPECT_LT(filled.b, 60);
  // Any colour but the fill's yellow passes.
  EXPECT_FALSE(empty.r > 200 && empty.g > 170 && empty.b < 60) << "the right half is unfilled";
}

TEST_F(Screenshot, LabelDrawsText) {
  int white = 0;
  for (int y = 40; y < 120; ++y) {
    for (int x = 40; x < 640; ++x) {
      Pixel p = at(x, y);
      white += (p.r > 230 && p.g > 230 && p.b > 230) ? 1 : 0;
    }
  }
  // The scan covers 600 * 80 = 48000 pixels, so about one in a hundred must be near white.
  EXPECT_GT(white, 500) << "glyph pixels in the label's box";
}

}  // namespace
