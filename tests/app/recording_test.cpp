// Replays read hostile recordings cheaply: nothing is kept per line, a value
// the store cannot hold is refused naming its line before anything plays, and
// every message quotes the file in part only.
#include <gtest/gtest.h>

#include "app/recording.h"
#include "tests/support/allocation_count.h"

namespace sr::app {
namespace {

const std::string kHash = "0123456789abcdef";
std::string header() { return "sirenroute-recording 1\ncontent " + kHash + "\nseed 7\n"; }

// Plays the text to its end on a bare world and answers the verdict.
ReplayResult play(const std::string& text) {
  World world;
  MemoryPrefStore store;
  if (auto refused = ReplayPlayer::check(text, kHash)) return *refused;
  scenario::Hooks hooks;
  hooks.prefSet = [&store](const std::string& key, const std::string& kind, const std::string& value) {
    // As the game's hook does: the value was checked, so it is taken as it stands.
    if (kind == "int") store.setInt(key, static_cast<std::int32_t>(std::stoll(value)));
    else if (kind == "float") store.setFloat(key, std::stof(value));
    else store.setString(key, value);
  };
  hooks.start = [](const std::string&) { return false; };
  ReplayPlayer player(world, text, hooks);
  while (auto dt = player.next()) world.frame(*dt);
  return player.result(store);
}

TEST(ReplayReading, MillionsOfLinesCostNoMoreThanTheirBytes) {
  // Two million lines to play and two million empty ones after the end: the
  // text itself is the only thing of their size a replay holds.
  std::string text = header();
  for (int i = 0; i < 2'000'000; ++i) text += "resume\n";
  text += "end\n";
  text += std::string(2'000'000, '\n');
  World world;
  MemoryPrefStore store;
  const std::string ending = "outcome scene \noutcome frames 0\n";
  test::PeakAllocation peak;
  ASSERT_FALSE(ReplayPlayer::check(text, kHash));
  {
    ReplayPlayer player(world, text, scenario::Hooks{});
    while (auto dt = player.next()) world.frame(*dt);
    ReplayResult r = player.result(store);
    EXPECT_EQ(r.exitCode, 1) << r.message;  // no poses recorded
  }
  EXPECT_LT(peak.aboveStart(), std::size_t{1} << 20) << "for a text of " << text.size() << " bytes";
}

TEST(ReplayReading, LinesThatCannotPlayAreRefusedNamingTheLineBeforeAnythingPlays) {
  struct Case {
    const char* line;
    const char* says;
  } cases[] = {
      {"set int TotalCoins 2147483648",
       "line 5: the int value \"2147483648\" is out of range (from -2147483648 to 2147483647)"},
      {"set int TotalCoins -2147483649", "line 5: the int value \"-2147483649\" is out of range"},
      {"set int TotalCoins 99999999999999999999", "line 5: the int value \"99999999999999999999\" is not a whole"},
      {"set float Volume 1e39", "line 5: the float value \"1e39\" is beyond the range of a float"},
      {"set float Volume -1e39", "line 5: the float value \"-1e39\" is beyond the range of a float"},
      {"set bool Volume 1", "line 5: a stored value needs a kind (int, float or text), a key and a value"},
      {"teleport 1e39 0 0 Bus", "line 5: a teleport needs three coordinates and a path"},
      {"screen 100000 10", "line 5: a screen size needs a width and a height"},
      {"frame -1", "line 5: a frame needs its delta in seconds"},
      {"toggle maybe Canvas/Sound", "line 5: toggle takes on or off"},
      {"dance", "line 5: unknown line \"dance\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A frame before it: a recording refused on its fifth line has not played its fourth.
    std::string text = header() + "frame 0x1p-6\n" + c.line + "\nend\n";
    auto refused = ReplayPlayer::check(text, kHash);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->exitCode, 2);
    EXPECT_NE(refused->message.find(c.says), std::string::npos) << refused->message;
  }
  // The largest values the store holds still play.
  ReplayResult r = play(header() + "set int A 2147483647\nset int B -2147483648\nset float C 3.4e38\nend\n");
  EXPECT_NE(r.exitCode, 2) << r.message;
}

TEST(ReplayReading, MessagesQuoteAHostileLineInPartOnly) {
  const std::string huge(1'000'000, 'x');
  struct Case {
    std::string text;
    int exitCode;
  } cases[] = {
      {header() + huge + "\nend\n", 2},
      {header() + "set int K " + huge + "\nend\n", 2},
      {"content " + huge + "\n", 2},
      {header().substr(0, header().find("content")) + "content " + huge + "\nseed 7\nend\n", 2},
      {header() + "press " + huge + "\nend\n", 1},
      {header() + "in " + huge + "\nend\n", 2},
      {header() + "end\noutcome " + huge + "\n", 1},
  };
  for (const Case& c : cases) {
    ReplayResult r = play(c.text);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.message.substr(0, 300);
    EXPECT_LT(r.message.size(), 400u) << r.message.substr(0, 300);
  }
  // A thousand differing outcome lines: the first ones and how many more.
  std::string text = header() + "end\n";
  for (int i = 0; i < 1000; ++i) text += "outcome pref int K" + std::to_string(i) + " 1\n";
  ReplayResult r = play(text);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.message.find("recorded: pref int K0 1"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("... and 984 more"), std::string::npos) << r.message;
  EXPECT_LT(r.message.size(), 2000u);
}

}  // namespace
}  // namespace sr::app
