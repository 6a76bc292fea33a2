/*
 * Feeds presses, moves, touches and scripted clicks into the UI and checks who hears what, and in
 * which order. Probes and bindings write to one shared journal, with entries such as "t.Hit" or
 * "horn.down", so tests can compare whole sequences. An event goes to the element under the
 * pointer or to the nearest object above it in the tree that wants it, and on release the up comes
 * before the click. The last test builds the same kinds of control from scene text.
 */
#include "engine/core/scene_file.h"
#include "ui_fixture.h"

namespace sr::test {

using UiEvents = UiTest;
using Journal = std::vector<std::string>;

// The button spans x 100 to 300 and y 100 to 180. Its press adds 1, its release adds 10 and its
// click calls Hit, so each journal entry names the channel it came from.
class UiClicks : public UiTest {
 protected:
  SceneObject* target = nullptr;
  UiProbe* sink = nullptr;
  Button* ok = nullptr;

  void SetUp() override {
    UiTest::SetUp();
    target = world.createObject("Target");
    sink = probe(target, "t");
    ok = button("Ok", {100, 100}, {200, 80});
    ok->onClick.push_back(bindingTo(target, "Hit"));
    ok->onPointerDownBindings.push_back(bindingTo(target, "Add", 1));
    ok->onPointerUpBindings.push_back(bindingTo(target, "Add", 10));
  }
};

TEST_F(UiClicks, PressAndReleaseOnAButtonRunsItsBindingsInOrder) {
  pointerDown({150, 120});
  EXPECT_EQ(uiJournal(), Journal({"t.Add1"}));
  EXPECT_TRUE(ok->held());
  // The release point differs from the press point but is still on the button, which is enough for
  // a click.
  pointerUp({160, 130});
  EXPECT_EQ(uiJournal(), Journal({"t.Add1", "t.Add10", "t.Hit"}));
  EXPECT_FALSE(ok->held());
  EXPECT_EQ(sink->hits, 1);
}

// The up bindings run even when the pointer is let go elsewhere, so what a press started can be
// ended; a click needs both press and release on the button.
TEST_F(UiClicks, ReleaseElsewhereEndsThePressWithoutAClick) {
  pointerDown({150, 120});
  pointerUp({900, 600});
  EXPECT_EQ(uiJournal(), Journal({"t.Add1", "t.Add10"}));
  // Pressing empty space and releasing on the button is no click either.
  uiJournal().clear();
  pointerDown({900, 600});
  pointerUp({150, 120});
  EXPECT_TRUE(uiJournal().empty());
}

// Tries two separate reasons: interactable off, then the object inactive with interactable back
// on. Both the real pointer and the scripted click are tried each time, and the scripted one on an
// inactive object leaves a warning.
TEST_F(UiClicks, DisabledOrInactiveButtonsIgnorePresses) {
  ok->interactable = false;
  clickAt({150, 120});
  ui::pressAndRelease(ok->object());
  frame();
  EXPECT_TRUE(uiJournal().empty());
  EXPECT_FALSE(ok->held());
  EXPECT_EQ(ui::selected(world), nullptr);

  ok->interactable = true;
  ok->object().setActive(false);
  LogCapture log;
  ui::pressAndRelease(ok->object());
  frame();
  EXPECT_TRUE(uiJournal().empty());
  EXPECT_EQ(log.count(LogLevel::Warning, "click on \"Canvas/Ok\" ignored: the object is not active"), 1);
  clickAt({150, 120});
  EXPECT_TRUE(uiJournal().empty());
}

TEST_F(UiClicks, ScriptedClickWaitsForTheNextInputPhase) {
  ui::pressAndRelease(ok->object());
  EXPECT_TRUE(uiJournal().empty());
  frame();
  EXPECT_EQ(uiJournal(), Journal({"t.Add1", "t.Add10", "t.Hit"}));
  EXPECT_EQ(ui::selected(world), &ok->object());
  // A covering image does not stop a scripted click: it names its element.
  SceneObject* cover = element("Cover", nullptr, {0, 0}, {0, 0}, Vec2(0.0f), Vec2(1.0f));
  cover->addComponent<Image>();
  ui::pressAndRelease(ok->object());
  frame();
  EXPECT_EQ(sink->hits, 2);
  // But it blocks the real pointer.
  clickAt({150, 120});
  EXPECT_EQ(sink->hits, 2);
}

TEST_F(UiClicks, LabelOnAButtonPassesThePressToIt) {
  SceneObject* label = world.createObject("Label", &ok->object());
  label->addComponent<Text>()->text = "OK";
  // Makes sure the label really is what lies under the pointer; otherwise the click below would
  // not show that the press passes on to the parent.
  ASSERT_EQ(events->hitTest({150, 120}), label);
  clickAt({150, 120});
  EXPECT_EQ(sink->hits, 1);
}

TEST_F(UiClicks, AFailingBindingIsLoggedAndTheRestStillRun) {
  // Put in front of Hit, so hits reaching 1 proves that the failure did not stop the list.
  ok->onClick.insert(ok->onClick.begin(), bindingTo(target, "Fail"));
  LogCapture log;
  clickAt({150, 120});
  EXPECT_EQ(sink->hits, 1);
  int errors = 0;
  for (const auto& l : log.lines()) errors += l.level == LogLevel::Error ? 1 : 0;
  EXPECT_EQ(errors, 1);
  // A binding whose target is gone fails the same way.
  world.destroyImmediate(target);
  // The probe went with its object, so sink must not be read from here on; the log, emptied of the
  // first error, is what gets checked.
  log.clear();
  clickAt({150, 120});
  errors = 0;
  for (const auto& l : log.lines()) errors += l.level == LogLevel::Error ? 1 : 0;
  EXPECT_EQ(errors, 4);  // Fail, Hit, and the two pointer bindings
}

TEST_F(UiClicks, CodeListenersHearTheirChannels) {
  Journal heard;
  ListenerId click = ok->addClickListener([&] { heard.push_back("click"); });
  ok->addPointerDownListener([&] { heard.push_back("down"); });
  ok->addPointerUpListener([&] { heard.push_back("up"); });
  clickAt({150, 120});
  EXPECT_EQ(heard, Journal({"down", "up", "click"}));
  ok->removeListener(click);
  heard.clear();
  clickAt({150, 120});
  EXPECT_EQ(heard, Journal({"down", "up"}));
}

// The probe sits on the same object as the button but gets its events by itself; interactable
// governs the button only.
TEST_F(UiEvents, PointerHandlersOnTheElementHearDownAndUpEvenWhenTheButtonIsDisabled) {
  Button* horn = button("Horn", {0, 0}, {100, 100});
  horn->interactable = false;
  probe(&horn->object(), "horn");
  pointerDown({50, 50});
  pointerUp({50, 50});
  EXPECT_EQ(uiJournal(), Journal({"horn.down", "horn.up", "horn.click"}));
}

// Each kind of event looks for its own receiver: the icon's mask wants only clicks, so down and up
// climb to the panel while the click stays at the icon.
TEST_F(UiEvents, EventsGoToTheNearestObjectUpTheTreeThatWantsThem) {
  SceneObject* panel = element("Panel", nullptr, {0, 0}, {0, 0}, Vec2(0.0f), Vec2(1.0f));
  UiProbe* outer = probe(panel, "outer");
  outer->mask = kPointerDown | kPointerUp;
  SceneObject* icon = element("Icon", panel, {50, 50}, {100, 100}, Vec2(0.0f), Vec2(0.0f));
  icon->addComponent<Image>();
  UiProbe* inner = probe(icon, "inner");
  inner->mask = kPointerClick;
  clickAt({50, 50});
  EXPECT_EQ(uiJournal(), Journal({"outer.down", "outer.up", "inner.click"}));
}

TEST_F(UiEvents, SelectionFollowsPresses) {
  Button* a = button("A", {0, 0}, {100, 100});
  Button* b = button("B", {200, 0}, {100, 100});
  SceneObject* plain = element("Plain", nullptr, {400, 0}, {100, 100}, Vec2(0.0f), Vec2(0.0f), Vec2(0.0f));
  plain->addComponent<Image>();
  EXPECT_EQ(events->selected(), nullptr);
  pointerDown({50, 50});
  EXPECT_EQ(events->selected(), &a->object()) << "selected from the press on";
  pointerUp({50, 50});
  clickAt({250, 50});
  EXPECT_EQ(events->selected(), &b->object());
  clickAt({450, 50});
  EXPECT_EQ(events->selected(), nullptr) << "a press on a non-control clears it";
  events->setSelected(&a->object());
  EXPECT_EQ(ui::selected(world), &a->object());
  b->interactable = false;
  clickAt({250, 50});
  EXPECT_EQ(events->selected(), nullptr);
  events->setSelected(&a->object());
  // Destroying the selected object must leave no pointer to it behind.
  world.destroyImmediate(&a->object());
  EXPECT_EQ(events->selected(), nullptr);
}

TEST_F(UiEvents, HeldStateAndDragDeltaForPressAndHoldControls) {
  Button* gas = button("Gas", {0, 0}, {200, 200});
  SceneObject* wheel = element("Wheel", nullptr, {400, 0}, {200, 200}, Vec2(0.0f), Vec2(0.0f), Vec2(0.0f));
  wheel->addComponent<Image>();
  UiProbe* steer = probe(wheel, "wheel");

  pointerDown({100, 100});
  EXPECT_TRUE(gas->held());
  pointerTo({110, 103});
  frame();
  EXPECT_TRUE(gas->held()) << "still held after the pointer moved";
  // dragDelta runs from the press point, frameDelta only over the last frame, so the latter drops
  // to zero when the pointer rests.
  EXPECT_EQ(gas->dragDelta(), Vec2(10, 3));
  EXPECT_EQ(gas->frameDelta(), Vec2(10, 3));
  frame();
  EXPECT_EQ(gas->frameDelta(), Vec2(0, 0));
  gas->object().setActive(false);
  EXPECT_FALSE(gas->held()) << "hiding a control ends its hold";
  gas->object().setActive(true);
  pointerUp({110, 103});
  EXPECT_FALSE(gas->held());

  // Drags begin past the threshold and report their movement.
  uiJournal().clear();
  pointerDown({500, 100});
  pointerTo({502, 100});
  frame();
  EXPECT_EQ(uiJournal(), Journal({"wheel.down"})) << "under the threshold";
  pointerTo({520, 110});
  frame();
  pointerTo({530, 110});
  frame();
  pointerUp({530, 110});
  // The wheel takes presses and drags itself, so its click stands.
  EXPECT_EQ(uiJournal(),
            Journal({"wheel.down", "wheel.begin", "wheel.drag", "wheel.drag", "wheel.up", "wheel.click", "wheel.end"}));
  // The 2 pixels moved under the threshold are not included: 18 and 10 for the first drag plus 10
  // and 0 for the second make 28 and 10.
  EXPECT_EQ(steer->dragSum, Vec2(28, 10));
}

// The item wants presses, the list wants drags. Once the list takes the drag, the item gets its up
// at once and no click, though the pointer is released over it. The second list.drag comes from
// the move back to y = 120 at release.
TEST_F(UiEvents, ADragTakenByAnotherObjectCancelsThePress) {
  SceneObject* list = element("List", nullptr, {0, 0}, {0, 0}, Vec2(0.0f), Vec2(1.0f));
  probe(list, "list")->mask = kBeginDrag | kDrag | kEndDrag;
  Button* item = button("Item", {100, 100}, {200, 50}, list);
  probe(&item->object(), "item")->mask = kPointerDown | kPointerUp | kPointerClick;
  pointerDown({150, 120});
  pointerTo({150, 160});
  frame();
  EXPECT_FALSE(item->held()) << "the press ended when the list took the drag";
  pointerUp({150, 120});
  EXPECT_EQ(uiJournal(), Journal({"item.down", "item.up", "list.begin", "list.drag", "list.drag", "list.end"}));
}

// Each finger has its own press, known by its id, so the two buttons are held together and
// released independently. The totals tell them apart: 100 for Right, then 101 with Left.
TEST_F(UiEvents, TouchesArePointersOfTheirOwn) {
  Button* left = button("Left", {0, 0}, {100, 100});
  Button* right = button("Right", {200, 0}, {100, 100});
  SceneObject* target = world.createObject("Target");
  UiProbe* sink = probe(target, "t");
  left->onClick.push_back(bindingTo(target, "Add", 1));
  right->onClick.push_back(bindingTo(target, "Add", 100));

  touch(0, {50, 50}, Touch::Phase::Began);
  touch(1, {250, 50}, Touch::Phase::Began);
  frame();
  EXPECT_TRUE(left->held());
  EXPECT_TRUE(right->held());
  EXPECT_EQ(left->heldPointer(), 0);
  EXPECT_EQ(right->heldPointer(), 1);
  // The mouse is ignored while fingers are down.
  pointerDown({250, 50});
  pointerUp({250, 50});
  EXPECT_EQ(sink->total, 0);
  touch(1, {250, 50}, Touch::Phase::Ended);
  frame();
  EXPECT_EQ(sink->total, 100);
  EXPECT_TRUE(left->held());
  EXPECT_FALSE(right->held());
  touch(0, {60, 40}, Touch::Phase::Moved);
  frame();
  EXPECT_EQ(left->dragDelta(), Vec2(10, -10));
  touch(0, {60, 40}, Touch::Phase::Ended);
  frame();
  EXPECT_EQ(sink->total, 101);
  // A tap that begins and ends inside one frame arrives as its end alone.
  touch(3, {250, 50}, Touch::Phase::Began);
  touch(3, {250, 50}, Touch::Phase::Ended);
  frame();
  // 101 from before plus 100 for Right: the short tap still counts as a full click.
  EXPECT_EQ(sink->total, 201);
}

// Targets, operations, sprites and fonts are given by name in the text and must resolve to the
// real objects. An issue reported for this good scene fails the test.
TEST_F(UiEvents, ButtonsFromASceneFileAreBoundByName) {
  const char* text = R"({"scene": "Menu", "objects": [
    {"name": "Target", "components": [{"type": "UiProbe", "label": "t"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 1}],
     "children": [
      {"name": "Play", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "anchoredPosition": [10, 10], "sizeDelta": [100, 40]},
        {"type": "Image", "sprite": {"asset": "RoundedRect"}, "color": "#ff8000"},
        {"type": "Button", "onClick": [{"target": "Target", "op": "Add", "arg": 5}]}]},
      {"name": "Title", "components": [{"type": "Text", "text": "Siren", "font": {"asset": "DejaVuSansBold"},
        "alignment": "MiddleCenter", "fontSize": 48, "raycastTarget": false}]},
      {"name": "Bar", "components": [
        {"type": "RectTransform"}, {"type": "Image", "fillMethod": "Radial360", "fillAmount": 0.25}]}]}]})";
  std::vector<LoadIssue> issues;
  auto doc = parseSceneText(text, "menu.json", issues);
  ASSERT_TRUE(doc);
  auto roots = buildScene(*doc, &issues);
  for (const auto& i : issues) ADD_FAILURE() << i.text();
  // The objects join the world here, so the searches by path and name below have to come after it.
  world.adopt(roots, nullptr);
  SceneObject* play = world.findByPath("Canvas/Play");
  ASSERT_TRUE(play);
  EXPECT_EQ(play->getComponent<Image>()->sprite.tryGet(), Assets::find<Sprite>("RoundedRect"));
  clickAt({20, 20});
  EXPECT_EQ(world.findByName("Target")->getComponent<UiProbe>()->total, 5);
  Text* title = world.findByPath("Canvas/Title")->getComponent<Text>();
  EXPECT_EQ(title->font.tryGet(), Assets::find<Font>("DejaVuSansBold"));
  EXPECT_EQ(title->alignment, TextAnchor::MiddleCenter);
  Image* bar = world.findByPath("Canvas/Bar")->getComponent<Image>();
  EXPECT_DOUBLE_EQ(readPath(*bar, "fillAmount").number(), 0.25);

  // Names are checked when the scene loads.
  issues.clear();
  // Well-formed text with two unknown names. Parsing still gives a document, and each name adds
  // one issue under its field.
  auto bad = parseSceneText(R"({"scene": "Bad", "objects": [{"name": "B", "components": [
      {"type": "Button", "onClick": [{"target": "B", "op": "Nope"}]},
      {"type": "Image", "fillMethod": "Sideways"}]}]})",
                            "bad.json", issues);
  ASSERT_TRUE(bad);
  buildScene(*bad, &issues);
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].field, "onClick");
  EXPECT_EQ(issues[1].field, "fillMethod");
}

}  // namespace sr::test
