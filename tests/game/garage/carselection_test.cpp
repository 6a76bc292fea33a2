// The garage controller and the vehicles' lock controllers over a small garage.
#include <sqlite3.h>

#include <cerrno>
#include <optional>

#include "commit_log.h"
#include "engine/prefs/sqlite_pref_store.h"
#include "garage_fixture.h"
#include "tests/prefs/temp_dir.h"
#include "tests/support/fault_vfs.h"

namespace sr::test {
namespace {

using game::Carselection;

TEST_F(GarageTest, StartUpStoresTheFirstShownVehicleAndShowsOnlyIt) {
  // The stored 2 is there to be overwritten: reading back 1 afterwards shows that opening at index
  // 1 does the storing.
  prefs.setInt("SelectedVehicle", 2);
  prefs.setInt("TotalCoins", 1234);
  Carselection* garage = open(1);
  ASSERT_NE(garage, nullptr);
  EXPECT_EQ(prefs.getInt("SelectedVehicle"), 1) << "opening the garage replaces the previous choice";
  EXPECT_EQ(logCount("Selected vehicleIndex//////////1"), 2) << "once when activated, once before the first frame";
  EXPECT_EQ(coins(), "1234");
  EXPECT_FALSE(active("Bus"));
  EXPECT_TRUE(active("Truck"));
  EXPECT_FALSE(active("Jeep"));
  EXPECT_EQ(Carselection::Instance.tryGet(), garage);
}

TEST_F(GarageTest, BrowsingWrapsAtBothEndsAndLeavesAnOutOfRangeIndexAlone) {
  struct Case {
    int from;
    bool next;
    int to;
    bool wrapLine;
  };
  // Only the forward wrap, 2 to 0, expects the error line; the backward wrap, 0 to 2, expects
  // none. The rows starting at 5 and -1 lie outside the three vehicles and must come back
  // unchanged.
  const Case cases[] = {
      {0, true, 1, false},  {2, true, 0, true},  {1, false, 0, false},
      {0, false, 2, false}, {5, true, 5, false}, {-1, false, -1, false},
  };
  for (const Case& c : cases) {
    Carselection* garage = open(0);
    // The index is planted directly because the scene starts at 0. The log is cleared after that,
    // so lines written while opening cannot satisfy the checks below.
    garage->vehicleIndex = c.from;
    lines.clear();
    if (c.next) garage->NextVehicle();
    else garage->PrevVehicle();
    SCOPED_TRACE(std::to_string(c.from) + (c.next ? " next" : " previous"));
    EXPECT_EQ(garage->vehicleIndex, c.to);
    EXPECT_EQ(loggedAt(LogLevel::Error, "Seleced vehicle index is ......0"), c.wrapLine);
    // For 5 and -1 this is false, so the refresh line must be absent, and visibility is not
    // checked for those rows.
    const bool inRange = c.to >= 0 && c.to < 3;
    EXPECT_EQ(logged("Inside reset buusssss check " + std::to_string(c.to)), inRange) << "refreshed only in range";
    if (inRange) {
      const char* names[] = {"Bus", "Truck", "Jeep"};
      for (int i = 0; i < 3; ++i) EXPECT_EQ(active(names[i]), i == c.to) << names[i];
    }
  }
  EXPECT_EQ(prefs.getInt("SelectedVehicle"), 0) << "browsing stores nothing";
}

TEST_F(GarageTest, TheButtonShowsThePriceAndLockOfALockedVehicleAndSelectOtherwise) {
  Carselection* garage = open(0);
  EXPECT_EQ(label(), "Select");
  EXPECT_FALSE(active("SelectBtn/PriceMarker"));
  EXPECT_FALSE(active("LockIcon"));
  EXPECT_TRUE(logged("Inside reset buusssss else        check "));
  // CurrentCar goes with the locked display: it is absent while the unlocked Bus is shown and
  // becomes 1 once the locked Truck is. The default of -1 below keeps a missing key from looking
  // like an index.
  EXPECT_FALSE(prefs.hasKey("CurrentCar"));

  garage->NextVehicle();
  EXPECT_EQ(label(), "1000");
  EXPECT_TRUE(active("SelectBtn/PriceMarker"));
  EXPECT_TRUE(active("LockIcon"));
  EXPECT_TRUE(logged("Inside reset buusssss if        check "));
  EXPECT_EQ(prefs.getInt("CurrentCar", -1), 1);
}

TEST_F(GarageTest, PurchaseWithTheBalanceAboveEqualToAndBelowThePrice) {
  struct Case {
    int balance;
    bool confirms;
    int after;
  };
  // The Truck costs 1000. 1500 leaves 500, exactly 1000 is enough and leaves 0, and 999 is one
  // coin short and must stay untouched.
  const Case cases[] = {{1500, true, 500}, {1000, true, 0}, {999, false, 999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.balance);
    MemoryPrefStore fresh;
    // Makes this row's own store the current one before the garage opens, so no purchase carries
    // over from the row before. Being declared after the store, the scope ends before the store is
    // destroyed.
    Prefs::Scope scope(fresh);
    fresh.setInt("TotalCoins", c.balance);
    Carselection* garage = open(1);
    garage->SelectBtnClick();
    EXPECT_EQ(active("AreYouSure"), c.confirms);
    EXPECT_EQ(active("NotEnough"), !c.confirms);
    // Clicking the button only opens a dialog; coins and ownership change on Yes. In the 999 row
    // Yes is not clicked, as no confirmation is showing.
    if (c.confirms) garage->YesClick();
    // The coin label is refreshed by a frame, not by the purchase call, so one has to run before
    // the label is compared.
    frames(1);
    EXPECT_EQ(fresh.getInt("TotalCoins"), c.after);
    EXPECT_EQ(coins(), std::to_string(c.after));
    // The ownership key is the index, the name and the index again, so vehicle 1 gives 1Truck1 and
    // vehicle 2 gives 2Jeep2. A value of 1 means bought.
    EXPECT_EQ(fresh.getInt("1Truck1"), c.confirms ? 1 : 0);
    EXPECT_EQ(lockOf("Truck")->islocked, !c.confirms);
    EXPECT_EQ(label(), c.confirms ? "Select" : "1000");
    EXPECT_EQ(active("LockIcon"), !c.confirms);
    EXPECT_EQ(active("Truck/OwnLock"), !c.confirms);
    EXPECT_FALSE(active("AreYouSure"));
    if (c.confirms) {
      EXPECT_TRUE(logged("Vehicle Lock Controller ... 1Truck1"));
      EXPECT_EQ(fresh.getInt("SelectedVehicle"), 1) << "bought, not yet selected";
      // Opening at index 1 had already stored that choice, so it is the unchanged scene that shows
      // buying does not also start the game.
      EXPECT_EQ(world.sceneName(), "TestGarage");
    }
  }
}

TEST_F(GarageTest, DialogButtonsCloseTheirDialogs) {
  prefs.setInt("TotalCoins", 5000);
  Carselection* garage = open(1);
  garage->SelectBtnClick();
  ASSERT_TRUE(active("AreYouSure"));
  garage->NoClick();
  EXPECT_FALSE(active("AreYouSure"));
  EXPECT_TRUE(lockOf("Truck")->islocked) << "No buys nothing";
  EXPECT_EQ(prefs.getInt("TotalCoins"), 5000);

  // The balance drops from 5000 to 10 with the garage still open. The same button now leads to the
  // other dialog, so the balance is looked up at the click and not remembered from opening.
  prefs.setInt("TotalCoins", 10);
  garage->SelectBtnClick();
  ASSERT_TRUE(active("NotEnough"));
  garage->OkClick();
  EXPECT_FALSE(active("NotEnough"));
}

TEST_F(GarageTest, AVehicleBoughtEarlierShowsUnlockedOnTheNextVisit) {
  // Ownership has to be in the store before the garage opens, as the locks are settled while it
  // starts. The Truck has no key and must stay locked, which shows each lock looks up its own.
  prefs.setInt("2Jeep2", 1);
  open(2);
  EXPECT_FALSE(lockOf("Jeep")->islocked);
  EXPECT_EQ(label(), "Select");
  EXPECT_FALSE(active("LockIcon"));
  EXPECT_FALSE(active("Jeep/OwnLock"));
  EXPECT_TRUE(lockOf("Truck")->islocked);
  EXPECT_TRUE(logged("Cheking lock unlock......"));
}

TEST_F(GarageTest, OnlyExactlyOneUnderTheOwnershipKeyUnlocks) {
  // These values rule out looser tests: 2 would pass a check for a positive number, and both 2 and
  // -1 would pass a check for anything but zero.
  for (int stored : {0, 2, -1}) {
    prefs.setInt("1Truck1", stored);
    open(1);
    EXPECT_TRUE(lockOf("Truck")->islocked) << stored;
  }
}

TEST_F(GarageTest, SelectingAnUnlockedVehicleHandsOverByMode) {
  struct Case {
    int freeMode;
    const char* target;
  };
  // Mode 0 leads to level selection. 7 behaves like 1, so the test is for zero against the rest
  // and not for exactly 1.
  for (const Case& c : {Case{0, "LevelSelection"}, Case{1, "GamePlay"}, Case{7, "GamePlay"}}) {
    SCOPED_TRACE(c.freeMode);
    prefs.setInt("FreeMode", c.freeMode);
    prefs.setInt("2Jeep2", 1);
    Carselection* garage = open(2);
    lines.clear();
    garage->SelectBtnClick();
    EXPECT_TRUE(loggedAt(LogLevel::Error, "Vehicle index 2"));
    EXPECT_TRUE(loggedAt(LogLevel::Error, "Final Selected Vehicle is2"));
    EXPECT_EQ(prefs.getInt("SelectedVehicle"), 2);
    EXPECT_EQ(prefs.getString("SceneToLoad"), c.target);
    // The handover has two stages: the click stores the final target under SceneToLoad, and the
    // scene reached a frame later is Loading, not the target itself.
    frames(1);
    EXPECT_EQ(world.sceneName(), "Loading");
  }
}

TEST_F(GarageTest, BackGoesStraightToTheMainMenuAndCloseHidesTheGarage) {
  Carselection* garage = open(0);
  garage->Close();
  EXPECT_TRUE(active("BlackOut"));
  EXPECT_FALSE(active("Garage"));
  EXPECT_EQ(find("Sounds")->getComponent<ClickCounter>()->clicks, 1);
  EXPECT_EQ(world.sceneName(), "TestGarage") << "closing loads nothing";

  // Close has hidden the garage, so it is opened again. The click count below is 1 and not 2
  // because the reopened scene brings a new counter.
  garage = open(0);
  garage->SelectBus();
  EXPECT_EQ(find("Sounds")->getComponent<ClickCounter>()->clicks, 1);
  // There are three vehicles, yet 4 is stored as given: this call does no range check and leaves
  // the shown vehicle alone.
  garage->SelectBusNum(4);
  EXPECT_EQ(prefs.getInt("SelectedVehicle"), 4);
  EXPECT_EQ(garage->vehicleIndex, 0) << "SelectBusNum changes only the stored choice";
  garage->BacktoMainClicked();
  frames(1);
  EXPECT_EQ(world.sceneName(), "MainMenu");
  EXPECT_FALSE(prefs.hasKey("SceneToLoad")) << "no loading scene on the way back";
}

TEST_F(GarageTest, TheCoinLabelFollowsTheStoreWithinAFrame) {
  open(0);
  EXPECT_EQ(coins(), "0");
  // The store is changed behind the garage's back, with no call to the controller, so the label
  // can only catch up by reading the balance again.
  prefs.setInt("TotalCoins", 1500);
  frames(1);
  EXPECT_EQ(coins(), "1500");
}

// Mended: a purchase re-checks the balance and the ownership itself, so a
// second Yes, or a balance that fell while the confirmation was open, never
// charges twice or takes the balance below zero.
TEST_F(GarageTest, APurchaseNeverChargesTwiceOrOverdrawsTheBalance) {
  prefs.setInt("TotalCoins", 1000);
  Carselection* garage = open(1);
  garage->SelectBtnClick();
  garage->YesClick();
  ASSERT_EQ(prefs.getInt("TotalCoins"), 0);
  // No dialog is open any more, so this calls the purchase path directly a second time.
  garage->YesClick();
  EXPECT_EQ(prefs.getInt("TotalCoins"), 0) << "an owned vehicle is not bought again";
  // With a balance of 0, a check of the coins coming first would have raised this dialog. That it
  // stays hidden shows ownership is settled before the balance is looked at.
  EXPECT_FALSE(active("NotEnough"));

  prefs.setInt("TotalCoins", 3000);
  garage->NextVehicle();
  garage->SelectBtnClick();
  ASSERT_TRUE(active("AreYouSure"));
  // The Jeep costs 2500. The 3000 coins were enough to open the confirmation, but 2000 are left
  // when Yes is clicked, so the purchase must go by the second figure.
  prefs.setInt("TotalCoins", 2000);
  garage->YesClick();
  EXPECT_EQ(prefs.getInt("TotalCoins"), 2000);
  EXPECT_TRUE(lockOf("Jeep")->islocked);
  EXPECT_EQ(prefs.getInt("2Jeep2"), 0);
  EXPECT_FALSE(active("AreYouSure"));
  EXPECT_TRUE(active("NotEnough")) << "the shortfall is offered the coins instead";
  EXPECT_TRUE(logged("Not enough coins for vehicle 2Jeep2: 2000 of 2500"));
}

// Mended: the coins and the ownership were two writes, and a kill between
// them charged the player for a vehicle never stored as bought.
TEST_F(GarageTest, APurchaseStoresItsCoinsAndOwnershipAsOneWrite) {
  CommitLog store;
  Prefs::Scope use(store);
  store.setInt("TotalCoins", 1500);
  Carselection* garage = open(1);
  garage->SelectBtnClick();
  ASSERT_TRUE(active("AreYouSure"));
  // Opening the garage stores things too, so the log is emptied to leave just what Yes commits.
  store.commits.clear();
  garage->YesClick();
  // One inner list holding both keys means a single commit. Two separate writes would show up as
  // two lists of one key each.
  EXPECT_EQ(store.commits, (std::vector<CommitLog::Keys>{{"TotalCoins", "1Truck1"}}));
  EXPECT_EQ(store.getInt("TotalCoins"), 500);
  EXPECT_TRUE(logged("Vehicle Lock Controller ... 1Truck1"));
}

// The same on the real store, with the disk giving out at each step in turn:
// afterwards the store holds the whole purchase or none of it.
TEST_F(GarageTest, APurchaseCutShortAtAnyWriteIsStoredWholeOrNotAtAll) {
  // One garage serves all the rounds; the store under it is replaced each time.
  Carselection* garage = open(1);
  int steps = 0;
  // Each round lets the disk fail one step later. The loop ends at the first round in which the
  // fault is never reached, because the purchase then needed fewer steps than that; 100 is just an
  // upper bound.
  for (int at = 1; at <= 100; ++at) {
    SCOPED_TRACE("the disk stops at step " + std::to_string(at));
    TempDir dir{memoryBackedBase()};
    {
      // The starting balance is written and the store closed in its own block, so 1500 is on disk
      // before faults come into play.
      SqlitePrefStore store(dir.path());
      store.setInt("TotalCoins", 1500);
    }
    bool fired = false;
    {
      // Declared before the store so that it is still there when the store closes.
      FaultVfs vfs;
      std::optional<SqlitePrefStore> store;
      store.emplace(dir.path(), PrefLockWaits{40, 20, 5});
      Prefs::Scope use(*store);
      // The lock object outlives the round and was opened by the previous purchase. Without
      // locking it again, the click below would select the Truck instead of offering it.
      lockOf("Truck")->islocked = true;
      garage->SelectBtnClick();
      FaultPlan plan;
      plan.ops = kFaultDiskChanges;
      plan.at = at;
      plan.code = SQLITE_IOERR_WRITE;
      plan.sysErrno = EIO;
      plan.persist = true;
      // Armed after the button click, so the steps counted are those of Yes and of closing the
      // store. The fault persists: once reached, later disk changes fail as well.
      vfs.arm(plan);
      garage->YesClick();
      EXPECT_EQ(store->getInt("TotalCoins"), 500);  // this run goes on with the purchase
      store.reset();                                 // quits with the disk still gone
      // Read after the store has closed, because the fault may first be reached while it is
      // closing.
      fired = vfs.fired();
    }
    // With the faulty layer gone, a new store shows what really reached the disk, not what the
    // previous one held in memory.
    SqlitePrefStore after(dir.path());
    const int coins = after.getInt("TotalCoins");
    const int owned = after.getInt("1Truck1");
    // The mixed states are the ones that must not occur: 500 coins with no Truck, or 1500 coins
    // with it.
    EXPECT_TRUE((coins == 1500 && owned == 0) || (coins == 500 && owned == 1)) << coins << " coins, owned " << owned;
    if (!fired) break;
    steps = at;
  }
  // Guards against a loop that proves nothing: at least one round must really have hit the fault.
  EXPECT_GT(steps, 0);
}

TEST_F(GarageTest, ADamagedStoreReadsAsTheDefaultsWithOneWarning) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*damage)(PrefStore&);
    const char* warning;
  };
  const Case cases[] = {
      {"negative coins", [](PrefStore& s) { s.setInt("TotalCoins", -50); },
       "\"TotalCoins\" holds a negative balance (-50); read as 0"},
      {"coins as text", [](PrefStore& s) { s.setString("TotalCoins", "lots"); },
       "\"TotalCoins\" holds the text \"lots\" where a number belongs; read as 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPrefStore damaged;
    Prefs::Scope scope(damaged);
    c.damage(damaged);
    lines.clear();
    Carselection* garage = open(1);
    // The coin label reads the balance frame after frame, so ten frames give the warning ten
    // chances to repeat.
    frames(10);
    EXPECT_EQ(coins(), "0");
    EXPECT_EQ(logCount(c.warning), 1) << "reported once, not every frame";
    garage->SelectBtnClick();
    EXPECT_TRUE(active("NotEnough"));
    // Calls the lock controller directly, going round the dialogs, to show that the refusal does
    // not depend on the button.
    EXPECT_FALSE(lockOf("Truck")->Purchase()) << "no purchase on a damaged balance";
    EXPECT_TRUE(damaged.hasKey("TotalCoins"));
    EXPECT_FALSE(damaged.hasKey("1Truck1"));
  }
}

TEST_F(GarageTest, AnOwnershipKeyOfTheWrongKindKeepsTheVehicleLockedWithAWarning) {
  // The text looks just like the number that unlocks, but its kind is wrong: it is read as 0 and
  // is not converted.
  prefs.setString("1Truck1", "1");
  open(1);
  EXPECT_TRUE(lockOf("Truck")->islocked);
  EXPECT_TRUE(logged("\"1Truck1\" holds the text \"1\" where a number belongs; read as 0"));
  EXPECT_EQ(prefs.getString("1Truck1"), "1") << "the stored value is left as it is";
}

TEST_F(GarageTest, ABadIndexFromTheSceneDataIsOneErrorAndTheSceneGoesOn) {
  open(7);
  EXPECT_EQ(world.sceneName(), "TestGarage");
  // The message is looked for as part of a line, so the error may carry other text around it.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const LogLine& l) {
    return l.level == LogLevel::Error &&
           l.text.find("no garage vehicle at index 7 (the list holds 3)") != std::string::npos;
  }));
  frames(3);
  EXPECT_EQ(coins(), "0") << "the coin display keeps working";
}

}  // namespace
}  // namespace sr::test
