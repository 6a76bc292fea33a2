// The item pickers of the garage: stored item locks, the colour menu, accessories.
#include "game/garage/JeepAssetsImplementation.h"
#include "game/garage/Lock.h"
#include "game/garage/LockController.h"
#include "garage_fixture.h"

namespace sr::test {
namespace {

using nlohmann::json;

// One scene serves the lock, colour and accessory tests. The menu and the colour markers start
// hidden and the accessories start visible, so each operation under test has something to change.
struct Pickers : GameWorld {
  void openPickers() {
    json colours = json::array();
    json colourRefs = json::array();
    for (const char* c : {"Red", "Blue"}) {
      colours.push_back(object(c, json::array(), json::array({object("Marker", json::array(), json::array(), false)})));
      colourRefs.push_back(refTo(std::string("Colours/") + c));
    }
    json objects = json::array({
        object("Horn", json::array({{{"type", "Lock"}, {"prefix", "Horn"}, {"id", 7}}})),
        object("ColourMenu", json::array(), json::array(), false),
        object("Colours",
               json::array({{{"type", "LockController"}, {"Menu", refTo("ColourMenu")}, {"colours", colourRefs}}}),
               colours),
        object("Accessories",
               json::array({{{"type", "JeepAssetsImplementation"},
                             {"JeepAssets", json::array({refTo("Accessories/RoofRack"), refTo("Accessories/Bullbar"),
                                                         refTo("Accessories/Snorkel")})}}}),
               json::array({object("RoofRack"), object("Bullbar"), object("Snorkel")})),
    });
    // A failed ASSERT leaves this helper but not the test that called it, which would then go on
    // to look up objects that were never loaded.
    ASSERT_TRUE(loadText("Pickers", json{{"format", 1}, {"scene", "Pickers"}, {"objects", objects}}.dump()));
  }
  bool active(const std::string& path) { return find(path)->activeInHierarchy(); }
};

TEST_F(Pickers, AnItemLockReadsItsKeyWhenActivated) {
  struct Case {
    const char* name;
    // An empty optional means the key is not written at all, which is a different state from a
    // stored 0.
    std::optional<int> stored;
    bool locked;
  };
  // Unlike vehicle ownership, which needs exactly 1, an item counts as bought with any non-zero
  // number, so 3 unlocks it.
  const Case cases[] = {{"never bought", std::nullopt, true}, {"bought", 1, false}, {"any non-zero", 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPrefStore store;
    Prefs::Scope scope(store);
    // Written before the scene loads, because the lock reads its key on activation. The key is the
    // prefix followed by the id: "Horn" and 7 give "Horn7".
    if (c.stored) store.setInt("Horn7", *c.stored);
    lines.clear();
    openPickers();
    auto* lock = find("Horn")->getComponent<game::Lock>();
    EXPECT_EQ(lock->isLock, c.locked);
    EXPECT_TRUE(logged("What is prefix: Horn"));
    EXPECT_TRUE(logged("what is unlocked: " + std::to_string(c.stored.value_or(0))));
  }
}

TEST_F(Pickers, BuyingAnItemStoresItsKey) {
  openPickers();
  auto* lock = find("Horn")->getComponent<game::Lock>();
  ASSERT_TRUE(lock->isLock);
  lock->Purchased();
  EXPECT_FALSE(lock->isLock);
  EXPECT_EQ(prefs.getInt("Horn7"), 1);
  EXPECT_TRUE(logged("prefix Horn id 7"));
  // Switching the object off and on makes the lock read the store again, so the state below comes
  // from the saved key and not from what Purchased() left in the field.
  find("Horn")->setActive(false);
  find("Horn")->setActive(true);
  EXPECT_FALSE(lock->isLock) << "read back when activated again";
}

TEST_F(Pickers, ALockedColourOpensTheMenuAndTheCheckShowsEveryMarker) {
  openPickers();
  auto* colours = find("Colours")->getComponent<game::LockController>();
  EXPECT_TRUE(colours->isColourLocked);
  colours->colourCheck();
  EXPECT_TRUE(active("Colours/Red/Marker"));
  EXPECT_TRUE(active("Colours/Blue/Marker"));
  colours->selectColour();
  EXPECT_TRUE(active("ColourMenu"));
  EXPECT_TRUE(logged("menu is open."));

  // The menu is closed and the log emptied first; otherwise the results of the locked click would
  // hide whether the unlocked one does nothing.
  find("ColourMenu")->setActive(false);
  lines.clear();
  colours->isColourLocked = false;
  colours->selectColour();
  EXPECT_FALSE(active("ColourMenu"));
  EXPECT_FALSE(logged("menu is open."));
}

TEST_F(Pickers, OneAccessoryShowsAtATime) {
  openPickers();
  auto* assets = find("Accessories")->getComponent<game::JeepAssetsImplementation>();
  // The three accessories are visible at this point, so showing number 1 has to hide numbers 0 and
  // 2 as well.
  assets->AssetShow(1);
  EXPECT_FALSE(active("Accessories/RoofRack"));
  EXPECT_TRUE(active("Accessories/Bullbar"));
  EXPECT_FALSE(active("Accessories/Snorkel"));

  // Through the registry, as a button would; a number outside the list is one error and changes nothing.
  for (int bad : {3, -1}) {
    lines.clear();
    Value arg = bad;
    // The guard turns the failed call into an error line, so the loop goes on to the next number.
    World::guarded(assets, "AssetShow", [&] { callOperation(*assets, "AssetShow", &arg); });
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const LogLine& l) { return l.level == LogLevel::Error; }));
    // Still visible after the error, so the number has to be checked before anything is hidden.
    EXPECT_TRUE(active("Accessories/Bullbar")) << bad;
  }
}

}  // namespace
}  // namespace sr::test
