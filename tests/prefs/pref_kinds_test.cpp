// The kind rules on their own: what a read of each kind answers for every
// kind of stored value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "engine/prefs/pref_value.h"

namespace sr {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct IntRead {
  const char* name;
  // Empty stands for a key that was never stored; the loop passes it on as a null pointer.
  std::optional<PrefValue> stored;
  std::int32_t expected;
};

TEST(PrefKinds, IntReads) {
  const std::int32_t fallback = 7;
  // The fallback 7 is expected only for a missing value, NaN and text; other floats truncate
  // toward zero or clamp. Floats just below 2^31 are 128 apart, so 2147483520 is the last one that
  // fits. The next is 2^31 itself, one more than kMax, and casting it unclamped would be undefined
  // behaviour.
  const IntRead cases[] = {
      {"missing", std::nullopt, 7},
      {"int", PrefValue(42), 42},
      {"negative int", PrefValue(-5), -5},
      {"int max", PrefValue(kMax), kMax},
      {"int min", PrefValue(kMin), kMin},
      {"float truncates down", PrefValue(2.9f), 2},
      {"negative float truncates toward zero", PrefValue(-2.9f), -2},
      {"small float", PrefValue(0.6f), 0},
      {"negative zero", PrefValue(-0.0f), 0},
      {"largest float below 2^31", PrefValue(2147483520.f), 2147483520},
      {"2^31 clamps", PrefValue(2147483648.f), kMax},
      {"-2^31 fits", PrefValue(-2147483648.f), kMin},
      {"huge clamps", PrefValue(1e30f), kMax},
      {"huge negative clamps", PrefValue(-1e30f), kMin},
      {"infinity clamps", PrefValue(kInf), kMax},
      {"negative infinity clamps", PrefValue(-kInf), kMin},
      {"NaN answers the default", PrefValue(kNaN), 7},
      {"numeric text is still text", PrefValue(std::string("12")), 7},
      {"empty text", PrefValue(std::string()), 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readPrefInt(c.stored ? &*c.stored : nullptr, fallback), c.expected) << c.name;
  }
}

struct FloatRead {
  const char* name;
  std::optional<PrefValue> stored;
  float expected;
};

TEST(PrefKinds, FloatReads) {
  const float fallback = 0.25f;
  // A float holds 24 significant bits, so 16777217 (2^24 + 1) has no exact float and rounds to the
  // even neighbour 16777216. Infinity passes through unclamped, unlike in an int read.
  const FloatRead cases[] = {
      {"missing", std::nullopt, 0.25f},
      {"float", PrefValue(0.6f), 0.6f},
      {"infinity", PrefValue(kInf), kInf},
      {"int", PrefValue(3), 3.f},
      {"int zero", PrefValue(0), 0.f},
      {"int rounds like a cast", PrefValue(16777217), 16777216.f},
      {"int min", PrefValue(kMin), -2147483648.f},
      {"numeric text is still text", PrefValue(std::string("1.5")), 0.25f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readPrefFloat(c.stored ? &*c.stored : nullptr, fallback), c.expected) << c.name;
  }
  // NaN is not equal even to itself, so it cannot be a row in the table above. An int read of the
  // same value answers the default instead.
  PrefValue nan(kNaN);
  EXPECT_TRUE(std::isnan(readPrefFloat(&nan, fallback))) << "a stored NaN is the stored float";
}

struct TextRead {
  const char* name;
  std::optional<PrefValue> stored;
  const char* expected;
};

TEST(PrefKinds, TextReads) {
  // Numbers are not formatted as text: a stored 5 answers "dflt", not "5". Stored empty text is a
  // real value and hides the default.
  const TextRead cases[] = {
      {"missing", std::nullopt, "dflt"},
      {"text", PrefValue(std::string("GamePlay")), "GamePlay"},
      {"stored empty text is not missing", PrefValue(std::string()), ""},
      {"int", PrefValue(5), "dflt"},
      {"float", PrefValue(1.f), "dflt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readPrefText(c.stored ? &*c.stored : nullptr, "dflt"), c.expected) << c.name;
  }
}

TEST(PrefKinds, KindFollowsTheAlternative) {
  // The three values look alike and differ only in their C++ type, which alone decides the kind.
  EXPECT_EQ(prefKindOf(PrefValue(1)), PrefKind::Int);
  EXPECT_EQ(prefKindOf(PrefValue(1.f)), PrefKind::Float);
  EXPECT_EQ(prefKindOf(PrefValue(std::string("1"))), PrefKind::Text);
  EXPECT_STREQ(prefKindName(PrefKind::Float), "float");
}

}  // namespace
}  // namespace sr
