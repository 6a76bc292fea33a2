// Stored keys and the single-instance bases.
#include <gtest/gtest.h>

#include "game/core/GameConstants.h"
#include "game/core/coins.h"
#include "game/core/prefs_keys.h"
#include "game/core/singletons.h"
#include "game_fixture.h"

namespace sr::test {
namespace {

using namespace sr::game;

// Each default here comes from the key object itself, since the store starts empty. The size check
// at the end guards against a getter that saves its default on first read, which would make a
// fresh install look like one with saved settings.
TEST(PrefsKeys, FreshInstallReadsTheDefaults) {
  MemoryPrefStore store;
  // Declared after the store, so it is destroyed first and the scope never outlives the store it
  // refers to.
  Prefs::Scope scope(store);
  struct Case {
    IntKey key;
    std::int32_t expected;
  };
  // Quality (2) and sound (1) are the two integer keys whose default is not zero, so a key that
  // lost its default would show up there.
  const Case cases[] = {
      {keys::EnvironmentType, 0}, {keys::SelectedLevel, 0},  {keys::UnlockedLevelsCount, 0},
      {keys::TotalCoins, 0},      {keys::CarControls, 0},    {keys::QualitySetting, 2},
      {keys::Sound, 1},           {keys::SelectedSeason, 0}, {keys::MainmenuRateusCount, 0},
      {keys::AppOpen, 0},         {keys::FreeMode, 0},       {keys::SelectedVehicle, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key.get(), c.expected) << c.key.name;
  EXPECT_EQ(keys::SceneToLoad.get(), "GamePlay");
  EXPECT_FLOAT_EQ(keys::AudioStateLevel.get(), 1.0f);
  EXPECT_EQ(store.size(), 0u) << "reading never writes";
}

// The names follow no common suffix rule: set 1 appends "New", while set 2 uses "New2" for the
// level but puts "Terrain" inside the other two. They are therefore spelled out as literals;
// building them from a pattern would read different keys and miss stored progress.
TEST(PrefsKeys, EnvironmentSetsAndTheirIrregularNames) {
  struct Case {
    int e;
    const char *level, *unlock, *total;
  };
  const Case cases[] = {
      {0, "SelectedLevel", "UnlockedLevelsCount", "TotalLevels"},
      {1, "SelectedLevelNew", "UnlockedLevelsCountNew", "TotalLevelsNew"},
      {2, "SelectedLevelNew2", "UnlockedLevelsTerrainCountNew", "TotalTerrainLevelsNew"},
  };
  for (const Case& c : cases) {
    auto set = environmentKeys(c.e);
    // The lookup can come back empty, so this must hold before the set is dereferenced below.
    ASSERT_TRUE(set);
    EXPECT_EQ(set->selectedLevel.name, c.level);
    EXPECT_EQ(set->unlockCounter.name, c.unlock);
    EXPECT_EQ(set->levelTotal.name, c.total);
  }
  // Two lookups treat a bad index differently: the plain one returns nothing for 3 or -1, while
  // the other falls back to set 2 for anything out of range, negative numbers included.
  EXPECT_FALSE(environmentKeys(3));
  EXPECT_FALSE(environmentKeys(-1));
  EXPECT_EQ(environmentKeysOrTerrain(7).selectedLevel.name, "SelectedLevelNew2");
  EXPECT_EQ(environmentKeysOrTerrain(-4).unlockCounter.name, "UnlockedLevelsTerrainCountNew");
}

// The parts are joined with no separator or padding, and a minus sign is kept: -3, an empty name
// and 0 give "-30".
TEST(PrefsKeys, OwnershipKeysAreDecimalTextJoined) {
  EXPECT_EQ(vehicleOwnershipKey(2, "Bus", 14), "2Bus14");
  EXPECT_EQ(vehicleOwnershipKey(-3, "", 0), "-30");
  EXPECT_EQ(itemOwnershipKey("Horn", 7), "Horn7");
}

// The kept key names spell the same keys the game reads through its typed keys.
TEST(PrefsKeys, GameConstantsNameTheTypedKeys) {
  EXPECT_EQ(GameConstants::SelectedSeason, keys::SelectedSeason.name);
  EXPECT_EQ(GameConstants::Sound, keys::Sound.name);
  EXPECT_EQ(GameConstants::TotalCoins, keys::TotalCoins.name);
  EXPECT_EQ(GameConstants::SelectedVehicle, keys::SelectedVehicle.name);
  EXPECT_EQ(GameConstants::SelectedLevel, keys::SelectedLevel.name);
  EXPECT_EQ(GameConstants::TotalLevels, keys::TotalLevels.name);
}

// The field serves as a mark: a newly built copy starts at 0, so a changed value shows which
// instance survived.
class TestPersistentManager : public PersistentSingleton<TestPersistentManager> {
 public:
  int loaded = 0;
  static void bind(Binder<TestPersistentManager>& b) { b.field("loaded", &TestPersistentManager::loaded); }
};

class TestLazyManager : public Singleton<TestLazyManager> {};

// The types are registered by name before a test body runs, because the scene text below refers to
// TestPersistentManager by that name.
struct Singletons : GameWorld {
  Singletons() {
    Registry::instance().registerModule("core tests", [](Registry& r) {
      r.add<TestPersistentManager>("TestPersistentManager");
      r.add<TestLazyManager>("TestLazyManager");
    });
  }
};

// The child and the AudioSource are there to show that a duplicate manager takes its whole object
// away, not just its own component.
const char* kWithManager = R"({"scene": "M", "objects": [
  {"name": "Ads", "children": [{"name": "Child"}], "components": [{"type": "TestPersistentManager"}, {"type": "AudioSource"}]}]})";

TEST_F(Singletons, PersistentInstanceIsCreatedOnDemandAndKept) {
  ASSERT_TRUE(loadText("Empty", R"({"scene": "Empty", "objects": []})"));
  TestPersistentManager* first = TestPersistentManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->object().name(), "New Object");
  EXPECT_EQ(TestPersistentManager::Instance(), first);
  ASSERT_TRUE(loadText("Empty2", R"({"scene": "Empty2", "objects": []})"));
  frames(1);
  EXPECT_EQ(TestPersistentManager::Instance(), first) << "it persists across scene loads";
  // Unlike the lazy kind, a destroyed persistent instance is replaced on the next request. Only
  // non-null is checked, as a new object may be given the old one's address.
  world.destroy(&first->object());
  frames(1);
  TestPersistentManager* second = TestPersistentManager::Instance();
  EXPECT_NE(second, nullptr);
}

TEST_F(Singletons, ASceneLoadedAgainDestroysTheNewCopyWithItsObject) {
  ASSERT_TRUE(loadText("M", kWithManager));
  frames(1);
  TestPersistentManager* first = TestPersistentManager::Instance();
  ASSERT_NE(first, nullptr);
  // Marks the first instance. If the second load replaced it, the value read back would be 0, not
  // 3.
  first->loaded = 3;
  ASSERT_TRUE(world.loadSceneNow("M"));
  frames(2);
  EXPECT_EQ(TestPersistentManager::Instance(), first);
  EXPECT_EQ(first->loaded, 3);
  EXPECT_EQ(world.findAll<TestPersistentManager>(true).size(), 1u);
  EXPECT_EQ(world.findAll<AudioSource>(true).size(), 1u) << "the copy's other components go with it";
}

TEST_F(Singletons, LazyInstanceIsCreatedOnceAndRefusedAfterDestruction) {
  ASSERT_TRUE(loadText("Empty", R"({"scene": "Empty", "objects": []})"));
  TestLazyManager* made = TestLazyManager::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->object().name(), "TestLazyManager (Singleton)");
  EXPECT_TRUE(
      logged("[Singleton] An instance of TestLazyManager is needed in the scene, so 'TestLazyManager "
             "(Singleton) (SceneObject)' was created with PersistAcrossScenes."));
  // Drops the creation message, so the emptiness check covers the second call alone.
  lines.clear();
  EXPECT_EQ(TestLazyManager::Instance(), made);
  EXPECT_TRUE(lines.empty()) << "a second call finds the registered one silently";
  world.destroy(&made->object());
  frames(1);
  EXPECT_EQ(TestLazyManager::Instance(), nullptr);
  EXPECT_TRUE(
      logged("[Singleton] Instance 'TestLazyManager' already destroyed on application quit. Won't create "
             "again - returning null."));
}

// The refusal lasts the run; a new run (a test's clean slate) starts without it,
// and the managers' own Instance handles start empty too.
TEST_F(Singletons, ACleanSlateForgetsTheQuitAndEveryRegisteredInstance) {
  ASSERT_TRUE(loadText("Empty", R"({"scene": "Empty", "objects": []})"));
  TestLazyManager* made = TestLazyManager::Instance();
  TestPersistentManager* kept = TestPersistentManager::Instance();
  ASSERT_NE(made, nullptr);
  ASSERT_NE(kept, nullptr);
  world.destroy(&made->object());
  frames(1);
  // The refusal has to be in force here, otherwise getting an instance after the clear would prove
  // nothing.
  ASSERT_EQ(TestLazyManager::Instance(), nullptr);

  // A local class cannot have a static data member, so the slot is a static inside a function. It
  // is built on the first call, before the clear that must empty it.
  struct Slot {
    static InstanceSlot<SceneObject>& get() {
      static InstanceSlot<SceneObject> slot;
      return slot;
    }
  };
  SceneObject* owner = world.createObject();
  Slot::get().reset(owner);
  ASSERT_EQ(Slot::get().tryGet(), owner);

  // Clearing forgets handles and the refusal but destroys no objects, which is why the persistent
  // manager still alive in the world can be found again below.
  process_state::clear();
  EXPECT_EQ(Slot::get().tryGet(), nullptr);
  TestLazyManager* again = TestLazyManager::Instance();
  EXPECT_NE(again, nullptr) << "a new run may create it again";
  // The persistent one's handle was forgotten; it finds the live one again.
  EXPECT_EQ(TestPersistentManager::Instance(), kept);
}

// Every coin change starts from the one validated read of the balance.
TEST(Coins, PayoutsAndPurchasesChangeTheOneBalanceReadTheSameWay) {
  // A missing, negative or non-numeric balance counts as 0 before the payout: -50 plus 500 gives
  // 500, not 450. The last two also log one warning each, while a missing balance is normal and
  // stays silent.
  struct Case {
    const char* name;
    void (*store)(PrefStore&);
    int after;
    bool warned;
  };
  for (const Case& c : {Case{"a balance", [](PrefStore& p) { p.setInt("TotalCoins", 100); }, 600, false},
                        Case{"no balance", [](PrefStore&) {}, 500, false},
                        Case{"a negative balance", [](PrefStore& p) { p.setInt("TotalCoins", -50); }, 500, true},
                        Case{"text", [](PrefStore& p) { p.setString("TotalCoins", "lots"); }, 500, true}}) {
    SCOPED_TRACE(c.name);
    MemoryPrefStore prefs;
    Prefs::Scope scope{prefs};
    std::vector<std::string> warnings;
    // The sink holds a reference to this iteration's list, so it must be removed before the list
    // goes out of scope. Removing it before the check also keeps that extra read of the balance
    // out of the count.
    int sink = Log::addSink([&](const LogLine& l) {
      if (l.level == LogLevel::Warning) warnings.push_back(l.text);
    });
    c.store(prefs);
    addCoins(500);
    Log::removeSink(sink);
    EXPECT_EQ(keys::TotalCoins.get(), c.after);
    EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u);
  }
  MemoryPrefStore prefs;
  Prefs::Scope scope{prefs};
  setCoins(40);
  // A purchase is a negative amount through the same function: 40 - 15 = 25.
  addCoins(-15);
  EXPECT_EQ(keys::TotalCoins.get(), 25);
}

}  // namespace
}  // namespace sr::test
