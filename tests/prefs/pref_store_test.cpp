// One suite for every store kind: the game must not be able to tell them apart.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>

#include "engine/prefs/pref_store.h"
#include "engine/prefs/sqlite_pref_store.h"
#include "tests/prefs/temp_dir.h"

namespace sr {
namespace {

struct MemoryStoreMaker {
  std::unique_ptr<PrefStore> make() { return std::make_unique<MemoryPrefStore>(); }
};

// Each maker has its own temporary directory, so no test sees values stored by another.
struct SqliteStoreMaker {
  test::TempDir dir;
  std::unique_ptr<PrefStore> make() { return std::make_unique<SqlitePrefStore>(dir.path()); }
};

// Runs each test below once per store kind. The member order matters: owned is built from maker,
// and is destroyed before it, so the SQLite store is gone before its directory goes.
template <typename Maker>
class PrefStoreTest : public ::testing::Test {
 protected:
  Maker maker;
  std::unique_ptr<PrefStore> owned = maker.make();
  PrefStore& store = *owned;
};

using StoreMakers = ::testing::Types<MemoryStoreMaker, SqliteStoreMaker>;
class StoreNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    // Anything but the memory maker is called "Sqlite", so a third store kind needs its own branch
    // here.
    return std::is_same_v<T, MemoryStoreMaker> ? "Memory" : "Sqlite";
  }
};
TYPED_TEST_SUITE(PrefStoreTest, StoreMakers, StoreNames);

TYPED_TEST(PrefStoreTest, MissingKeysAnswerTheDefault) {
  // this-> is required because the base class depends on the template parameter; a bare store
  // would not be found.
  PrefStore& s = this->store;
  EXPECT_EQ(s.getInt("TotalCoins"), 0);
  EXPECT_EQ(s.getInt("TotalLevels", 10), 10);
  EXPECT_EQ(s.getFloat("AudioState"), 0.f);
  EXPECT_EQ(s.getFloat("AudioState", 1.f), 1.f);
  EXPECT_EQ(s.getString("SceneToLoad"), "");
  EXPECT_EQ(s.getString("SceneToLoad", "GamePlay"), "GamePlay");
  // Reading with a default must not create the key.
  EXPECT_FALSE(s.hasKey("TotalCoins"));
  EXPECT_EQ(s.kindOf("TotalCoins"), std::nullopt);
}

TYPED_TEST(PrefStoreTest, SetIsVisibleAtOnce) {
  PrefStore& s = this->store;
  s.setInt("TotalCoins", 500);
  EXPECT_EQ(s.getInt("TotalCoins"), 500);
  s.setInt("TotalCoins", s.getInt("TotalCoins") + 500);
  EXPECT_EQ(s.getInt("TotalCoins", 3), 1000);
  s.setFloat("AudioState", 0.6f);
  // Compared exactly: a float has to come back bit for bit the same value, whichever way the store
  // keeps it.
  EXPECT_EQ(s.getFloat("AudioState", 1.f), 0.6f);
  s.setString("SceneToLoad", "MainMenu");
  EXPECT_EQ(s.getString("SceneToLoad", "GamePlay"), "MainMenu");
  EXPECT_EQ(s.kindOf("TotalCoins"), PrefKind::Int);
  EXPECT_EQ(s.kindOf("AudioState"), PrefKind::Float);
  EXPECT_EQ(s.kindOf("SceneToLoad"), PrefKind::Text);
}

// Keys match character by character. Case counts ("Rateus" and "RateUs" are two keys), so does a
// trailing space, and the empty string is a key like any other.
TYPED_TEST(PrefStoreTest, KeysAreExact) {
  PrefStore& s = this->store;
  s.setInt("MainmenuRateusCount", 2);
  s.setInt("GameplayRateUsCount", 5);
  EXPECT_EQ(s.getInt("MainmenuRateUsCount", -1), -1);
  EXPECT_EQ(s.getInt("mainmenurateuscount", -1), -1);
  EXPECT_EQ(s.getInt("MainmenuRateusCount "), 0);
  EXPECT_EQ(s.getInt("MainmenuRateusCount"), 2);
  // Built keys: decimal text of numbers joined to a prefix.
  s.setInt("1Jeep2", 1);
  EXPECT_EQ(s.getInt("1Jeep2"), 1);
  // "1Jeep2" is a prefix of this key but must not answer for it.
  EXPECT_EQ(s.getInt("1Jeep20"), 0);
  s.setString("", "empty key");
  EXPECT_EQ(s.getString(""), "empty key");
}

// Two sets on one key and what each getter must answer afterwards. The getters are called with the
// defaults -1, -1.f and "d", so those values in a row mean that the stored kind cannot be read
// that way.
struct Replace {
  const char* name;
  std::function<void(PrefStore&, std::string_view)> first;
  std::function<void(PrefStore&, std::string_view)> second;
  PrefKind kind;
  std::int32_t asInt;
  float asFloat;
  const char* asText;
};

TYPED_TEST(PrefStoreTest, SetReplacesAnyEarlierKind) {
  const Replace cases[] = {
      {"int then float", [](PrefStore& s, std::string_view k) { s.setInt(k, 1); },
       [](PrefStore& s, std::string_view k) { s.setFloat(k, 0.4f); }, PrefKind::Float, 0, 0.4f, "d"},
      {"float then int", [](PrefStore& s, std::string_view k) { s.setFloat(k, 0.8f); },
       [](PrefStore& s, std::string_view k) { s.setInt(k, 1); }, PrefKind::Int, 1, 1.f, "d"},
      {"int then text", [](PrefStore& s, std::string_view k) { s.setInt(k, 9); },
       [](PrefStore& s, std::string_view k) { s.setString(k, "9"); }, PrefKind::Text, -1, -1.f, "9"},
      {"text then float", [](PrefStore& s, std::string_view k) { s.setString(k, "x"); },
       [](PrefStore& s, std::string_view k) { s.setFloat(k, -2.5f); }, PrefKind::Float, -2, -2.5f, "d"},
      {"text then empty text", [](PrefStore& s, std::string_view k) { s.setString(k, "x"); },
       [](PrefStore& s, std::string_view k) { s.setString(k, ""); }, PrefKind::Text, -1, -1.f, ""},
      {"float then text", [](PrefStore& s, std::string_view k) { s.setFloat(k, 3.f); },
       [](PrefStore& s, std::string_view k) { s.setString(k, "GamePlay"); }, PrefKind::Text, -1, -1.f, "GamePlay"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrefStore& s = this->store;
    // The case's name serves as the key, so no case meets a value left by another.
    c.first(s, c.name);
    c.second(s, c.name);
    EXPECT_EQ(s.kindOf(c.name), c.kind);
    EXPECT_EQ(s.getInt(c.name, -1), c.asInt);
    EXPECT_EQ(s.getFloat(c.name, -1.f), c.asFloat);
    EXPECT_EQ(s.getString(c.name, "d"), c.asText);
  }
}

// Two writers use one key with different kinds. The int reading of 0.8 is 0, so code that reads
// the key as an int sees 1 only at full volume.
TYPED_TEST(PrefStoreTest, AudioStateSharedByToggleAndVolumeBar) {
  PrefStore& s = this->store;
  s.setInt("AudioState", 0);
  EXPECT_EQ(s.getFloat("AudioState", 1.f), 0.f);
  s.setInt("AudioState", 1);
  EXPECT_EQ(s.getFloat("AudioState", 1.f), 1.f);
  s.setFloat("AudioState", 0.8f);
  EXPECT_EQ(s.getFloat("AudioState", 1.f), 0.8f);
  EXPECT_EQ(s.getInt("AudioState"), 0);
  s.setFloat("AudioState", 1.f);
  EXPECT_EQ(s.getInt("AudioState"), 1);
}

TYPED_TEST(PrefStoreTest, NonFiniteFloatsAndOddTextKeepTheirValue) {
  PrefStore& s = this->store;
  s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
  s.setFloat("inf", -std::numeric_limits<float>::infinity());
  s.setFloat("tiny", std::numeric_limits<float>::denorm_min());
  // The length is given because the text holds a zero byte, where a plain literal would end. The
  // six bytes are a, zero, b, space and the two bytes of one UTF-8 letter.
  s.setString("text", std::string("a\0b \xc3\xa9", 6));
  // NaN never equals itself, hence isnan. It has no int value either, so getInt() below answers
  // its default.
  EXPECT_TRUE(std::isnan(s.getFloat("nan")));
  EXPECT_EQ(s.getInt("nan", 4), 4);
  EXPECT_EQ(s.getFloat("inf"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(s.getFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(s.getString("text"), std::string("a\0b \xc3\xa9", 6));
}

TYPED_TEST(PrefStoreTest, BatchesShowAtOnceAndAnExceptionPutsTheirValuesBack) {
  PrefStore& s = this->store;
  s.setInt("TotalCoins", 1500);
  {
    PrefBatch purchase(s);
    // Reads inside a batch see the batch's own sets: 1500 - 1000 leaves 500 before the batch has
    // ended.
    s.setInt("TotalCoins", s.getInt("TotalCoins") - 1000);
    s.setInt("1Jeep1", 1);
    EXPECT_EQ(s.getInt("TotalCoins"), 500);
  }
  EXPECT_EQ(s.getInt("TotalCoins"), 500);
  EXPECT_EQ(s.getInt("1Jeep1"), 1);

  // An event that throws half-way stores none of it.
  try {
    PrefBatch purchase(s);
    s.setInt("TotalCoins", 0);
    s.setString("1Jeep1", "replaced");
    s.setInt("2Jeep2", 1);
    // Leaving the block by exception makes the batch undo its sets. Each of the three needs
    // something different put back: an old value (500), an old kind (Int, not text) and the
    // absence of a key.
    throw std::runtime_error("the event failed half-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(s.getInt("TotalCoins"), 500);
  EXPECT_EQ(s.kindOf("1Jeep1"), PrefKind::Int);
  EXPECT_FALSE(s.hasKey("2Jeep2"));

  // A nested batch that fails takes back its own sets only.
  {
    PrefBatch outer(s);
    s.setInt("TotalCoins", 1000);
    // The exception is caught inside the outer batch's block, so only inner is unwound and outer
    // carries on.
    try {
      PrefBatch inner(s);
      s.setInt("TotalCoins", 1);
      s.setInt("UnlockedLevelsCount", 4);
      throw 1;
    } catch (int) {
    }
    // Back to the 1000 set by outer, not to the 500 from before both batches.
    EXPECT_EQ(s.getInt("TotalCoins"), 1000);
    EXPECT_FALSE(s.hasKey("UnlockedLevelsCount"));
    // Set after the inner failure, to show that the outer batch still takes and keeps new values.
    s.setFloat("BestTime0_1", 30.5f);
  }
  EXPECT_EQ(s.getInt("TotalCoins"), 1000);
  EXPECT_EQ(s.getFloat("BestTime0_1"), 30.5f);
  EXPECT_FALSE(s.hasKey("UnlockedLevelsCount"));
  EXPECT_TRUE(s.saveState().saved);
}

// Scopes nest like a stack: ending b brings back outer, and only ending a brings back the
// fallback. Addresses are compared because two empty stores would look the same by content.
TEST(Prefs, CurrentFallsBackToMemoryAndScopesRestore) {
  PrefStore& fallback = Prefs::current();
  MemoryPrefStore outer, inner;
  {
    Prefs::Scope a(outer);
    EXPECT_EQ(&Prefs::current(), &outer);
    {
      Prefs::Scope b(inner);
      Prefs::current().setInt("x", 2);
    }
    EXPECT_EQ(&Prefs::current(), &outer);
  }
  EXPECT_EQ(&Prefs::current(), &fallback);
  // The set went to the innermost scope's store alone, and the value stays there after the scope
  // has ended.
  EXPECT_EQ(inner.getInt("x"), 2);
  EXPECT_FALSE(outer.hasKey("x"));
}

}  // namespace
}  // namespace sr
