/*
 * Builds a garage scene as JSON text, loads it into a test world and gives tests short ways to
 * look at the result. A list of vehicle descriptions becomes scene objects whose components refer
 * to one another by object path, so the names in the builder and in the lookup helpers must agree.
 * The fixture registers its click-counting component and adds empty target scenes before a test
 * opens a garage. Opening loads the text, runs one frame so that start-up is over, and returns the
 * controller, which tests then drive directly. Preferences meant to affect start-up have to be set
 * before that call.
 */
#pragma once
// A small garage to test the controller on: vehicles with lock controllers,
// the select-or-buy button, the dialogs, a coin label and a sound object
// that counts the "ButtonClick" messages it receives.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "game/garage/Carselection.h"
#include "game/garage/VehicleLockController.h"
#include "game_fixture.h"

namespace sr::test {

// Answers the named message the garage sends to its sound object.
class ClickCounter : public Component {
 public:
  int clicks = 0;
  void ButtonClick() { ++clicks; }
  // Scene data and messages reach the component through these strings, not through the C++ names.
  // The operation must stay "ButtonClick", or the garage's message finds no receiver.
  static void bind(Binder<ClickCounter>& b) {
    b.field("clicks", &ClickCounter::clicks);
    b.op("ButtonClick", &ClickCounter::ButtonClick);
  }
};

// Filled by position in brace lists such as those in threeVehicles(), so the order of the fields
// matters: a new field belongs at the end, or each list has to change with it.
struct GarageVehicle {
  std::string name;
  int price = 0;
  bool locked = false;
  int jeepNumer = 0;
  std::string prefix = "Jeep";
  int id = 0;
};

inline nlohmann::json refTo(const std::string& path) { return {{"ref", path}}; }

inline nlohmann::json object(const std::string& name, nlohmann::json components = nlohmann::json::array(),
                             nlohmann::json children = nlohmann::json::array(), bool active = true) {
  return {{"name", name}, {"active", active}, {"components", components}, {"children", children}};
}

inline std::string garageSceneJson(const std::vector<GarageVehicle>& vehicles, int startIndex) {
  using nlohmann::json;
  json objects = json::array();
  json list = json::array();
  for (const GarageVehicle& v : vehicles) {
    // Each vehicle carries its own "OwnLock" child, apart from the single "LockIcon" object of the
    // garage, so tests can check the two icons separately.
    json lock = {{"type", "VehicleLockController"},
                 {"price", v.price},
                 {"islocked", v.locked},
                 {"prefix", v.prefix},
                 {"id", v.id},
                 {"jeepNumer", v.jeepNumer},
                 {"LockIcon", refTo(v.name + "/OwnLock")}};
    objects.push_back(object(v.name, json::array({lock}), json::array({object("OwnLock")})));
    list.push_back(refTo(v.name));
  }
  // The label starts as "?", a text no balance produces, so a matching coin text proves that the
  // garage wrote it.
  objects.push_back(object("Coins", json::array({{{"type", "Text"}, {"text", "?"}}})));
  objects.push_back(object("SelectBtn", json::array(),
                           json::array({object("PriceMarker"), object("Label", json::array({{{"type", "Text"}}}))})));
  objects.push_back(object("LockIcon"));
  // The dialogs start inactive, so a test that finds one active knows that a call opened it.
  for (const char* dialog : {"AreYouSure", "NotEnough", "AdNotAvailable", "BlackOut"})
    objects.push_back(object(dialog, json::array(), json::array(), false));
  objects.push_back(object("Sounds", json::array({{{"type", "ClickCounter"}}})));
  json garage = {{"type", "Carselection"},
                 {"BlackOut", refTo("BlackOut")},
                 {"TotalCoins", refTo("Coins")},
                 {"GameSounds", refTo("Sounds")},
                 {"Vehicles", list},
                 {"vehicleIndex", startIndex},
                 {"SelectBtn", refTo("SelectBtn")},
                 {"VehicleLockIcon", refTo("LockIcon")},
                 {"AreYouSureDialog", refTo("AreYouSure")},
                 {"NotEnoughCoinsDialog", refTo("NotEnough")},
                 {"AdNotAvailable", refTo("AdNotAvailable")}};
  objects.push_back(object("Garage", json::array({garage})));
  return json{{"format", 1}, {"scene", "TestGarage"}, {"objects", objects}}.dump(1);
}

struct GarageTest : GameWorld {
  GarageTest() {
    Registry::instance().registerModule("garage tests", [](Registry& r) { r.add<ClickCounter>("ClickCounter"); });
    // The hand-over targets, empty, so a load of them can be seen to happen.
    for (const char* scene : {"Loading", "MainMenu"}) {
      world.content().addScene(
          scene, nlohmann::json{{"format", 1}, {"scene", scene}, {"objects", nlohmann::json::array()}}.dump());
    }
  }

  // Bus (free), Truck (1000, locked), Jeep (2500, locked).
  static std::vector<GarageVehicle> threeVehicles() {
    // Ownership keys are a number, the prefix and a number, as in "1Truck1" and "2Jeep2".
    // jeepNumer and id are equal for each vehicle here, so both numbers in a key match.
    return {{"Bus", 0, false, 0, "Bus", 0}, {"Truck", 1000, true, 1, "Truck", 1}, {"Jeep", 2500, true, 2, "Jeep", 2}};
  }

  // Each call loads a new scene, so callers must take the returned pointer again and not keep one
  // from an earlier open().
  game::Carselection* open(const std::vector<GarageVehicle>& vehicles, int startIndex = 0) {
    EXPECT_TRUE(loadText("TestGarage", garageSceneJson(vehicles, startIndex)));
    frames(1);
    return world.find<game::Carselection>(true);
  }
  game::Carselection* open(int startIndex = 0) { return open(threeVehicles(), startIndex); }

  game::VehicleLockController* lockOf(const std::string& vehicle) {
    return find(vehicle)->getComponent<game::VehicleLockController>();
  }
  std::string label() { return find("SelectBtn/Label")->getComponent<Text>()->text; }
  std::string coins() { return find("Coins")->getComponent<Text>()->text; }
  bool active(const std::string& path) { return find(path)->activeInHierarchy(); }
  int warnings() const {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const LogLine& l) { return l.level == LogLevel::Warning; }));
  }
  // Matches the whole text as well as the level, so a longer line that merely contains the text
  // does not count.
  bool loggedAt(LogLevel level, const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const LogLine& l) { return l.level == level && l.text == text; });
  }
};

}  // namespace sr::test
