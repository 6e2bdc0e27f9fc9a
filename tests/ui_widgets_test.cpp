/*
 * Drives the UI widgets as a player or a script would and checks what they report back. Input
 * tests feed touches, mouse or keys into Input, run w.frame() so the widgets react, then look at
 * widget state, recorded events or the list from buildDrawList(). Others go by object path through
 * clickWidget() and queryWidget(), whose results are checked without running a frame. UiFixture
 * supplies the world, canvas and click log these tests share, and UiReceiver is the target of
 * events wired by method name. The final tests do without the fixture and cover a menu loaded from
 * scene text, rich text parsing and Animator parameters.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/Content.h"
#include "engine/ui/Animator.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "tests/process_state.h"

namespace {

using rw::Vec2;

constexpr double kDt = 1.0 / 60;

// What widget events reach through reflection.
class UiReceiver : public rw::Component {
  RW_COMPONENT(UiReceiver)
 public:
  // The numbers start at -1 so that a call passing 0 can be told from no call at all.
  int level = -1;
  std::string name;
  float volume = -1;
  bool flag = false;
  int pings = 0;
  void setLevel(int v) { level = v; }
  void setName(const std::string& v) { name = v; }
  void setVolume(float v) { volume = v; }
  void setFlag(bool v) { flag = v; }
  void ping() { ++pings; }
  // Events find methods by these strings, not by the C++ names, so a changed string breaks the
  // JSON and UiCall users below.
  static void describe(rw::TypeBuilder<UiReceiver>& t) {
    t.method("SetLevel", &UiReceiver::setLevel)
        .method("SetName", &UiReceiver::setName)
        .method("SetVolume", &UiReceiver::setVolume)
        .method("SetFlag", &UiReceiver::setFlag)
        .method("Ping", &UiReceiver::ping);
  }
};

// Resolves reference paths the way a scene file does, for reading events from JSON.
class PathContext : public rw::ReadContext {
 public:
  explicit PathContext(rw::World& w) : w_(w) {}
  rw::Object* resolve(const std::string& path) override { return w_.objectAtPath(path); }
  // Must not return, so a bad reference ends the read with an exception, which fails the test.
  [[noreturn]] void fail(const std::string& message) override { throw std::runtime_error(message); }

 private:
  // Held by reference: the world has to outlive the context.
  rw::World& w_;
};

// A 1280x720 canvas; boxes are placed by their bottom-left corner in screen pixels.
class UiFixture : public rwtest::WorldTest {
 protected:
  UiFixture() {
    canvas = w.createObject("Canvas");
    canvas->addComponent<rw::Canvas>();
  }

  // With anchors and pivot all at the bottom-left, at is an offset from the parent's bottom-left
  // corner. It equals screen pixels only for direct children of the canvas; a box at (0, 0) under
  // a parent at (150, 120) starts at (150, 120).
  rw::Object* box(const std::string& name, Vec2 at, Vec2 size, rw::Object* parent = nullptr) {
    rw::Object* o = w.createObject(name, parent ? parent : canvas);
    auto* r = o->addComponent<rw::UiRect>();
    r->anchorMin = r->anchorMax = r->pivot = Vec2(0, 0);
    r->sizeDelta = size;
    r->anchoredPosition = at;
    return o;
  }
  rw::Button* button(const std::string& name, Vec2 at, Vec2 size = {100, 50},
                     rw::Object* parent = nullptr) {
    rw::Object* o = box(name, at, size, parent);
    o->addComponent<rw::Image>();
    auto* b = o->addComponent<rw::Button>();
    // The name is captured by value because the listener outlives this call. It is appended to
    // clicks, so tests can check both which button fired and how often.
    b->onClick.addListener([this, name] { clicks.push_back(name); });
    return b;
  }
  // Runs one frame after the press and one after the release, so widgets see them as two steps.
  // Passing a different releaseAt slides the finger off, or onto, a widget before it lifts.
  void tap(Vec2 p, Vec2 releaseAt) {
    input().feedTouch(0, p, rw::TouchPhase::Began);
    w.frame(kDt);
    input().feedTouch(0, releaseAt, rw::TouchPhase::Ended);
    w.frame(kDt);
  }
  void tap(Vec2 p) { tap(p, p); }
  rw::Input& input() { return w.system<rw::Input>(); }
  rw::UiSystem& ui() { return w.system<rw::UiSystem>(); }

  rw::World w;
  rw::Object* canvas;
  std::vector<std::string> clicks;
};

TEST_F(UiFixture, PressGoesToTheTopMostInteractableWidgetOnly) {
  // Lower covers (100, 100) to (300, 200) and Upper (150, 120) to (350, 220). So (160, 130) lies
  // in both, while (110, 110) lies in Lower alone.
  button("Lower", {100, 100}, {200, 100});
  rw::Button* upper = button("Upper", {150, 120}, {200, 100});  // later sibling: on top
  rw::Object* label = box("Label", {0, 0}, {50, 20}, &upper->object());
  label->addComponent<rw::Text>()->text = "Go";

  tap({160, 130});
  EXPECT_EQ(clicks, std::vector<std::string>{"Upper"});
  clicks.clear();
  tap({155, 125});  // on the label: the press goes up to the button that owns it
  EXPECT_EQ(clicks, std::vector<std::string>{"Upper"});
  clicks.clear();
  tap({110, 110});  // only the lower one is there
  EXPECT_EQ(clicks, std::vector<std::string>{"Lower"});
  clicks.clear();

  upper->interactable = false;  // still drawn on top: swallows the press
  tap({160, 130});
  EXPECT_TRUE(clicks.empty());

  upper->interactable = true;
  upper->object().setActive(false);  // hidden: never hit
  tap({160, 130});
  EXPECT_EQ(clicks, std::vector<std::string>{"Lower"});
  clicks.clear();

  // A blocking image above everything, then the same image letting presses through.
  rw::Object* shade = box("Shade", {0, 0}, {1280, 720});
  // Created last and covering the full canvas, so it is on top of both buttons. It has no button
  // of its own or above it, so the press it takes goes nowhere.
  auto* shadeImage = shade->addComponent<rw::Image>();
  tap({110, 110});
  EXPECT_TRUE(clicks.empty());
  shadeImage->raycastTarget = false;
  tap({110, 110});
  EXPECT_EQ(clicks, std::vector<std::string>{"Lower"});
  clicks.clear();

  tap({110, 110}, {600, 600});  // slid off before lifting: no click
  EXPECT_TRUE(clicks.empty());
  tap({600, 600}, {110, 110});  // pressed elsewhere, lifted over it: no click either
  EXPECT_TRUE(clicks.empty());
}

TEST_F(UiFixture, MouseClicksAndTintShowsWhilePressed) {
  rw::Button* b = button("B", {100, 100});
  b->pressedColor = {0.5f, 0.5f, 0.5f, 1};
  b->getComponent<rw::Image>()->color = {1, 0, 0, 1};
  // Sits well away from the mouse at (120, 120), so it adds a second draw item without taking the
  // press.
  box("Over", {0, 0}, {10, 10})->addComponent<rw::Text>()->text = "x";

  input().feedMousePosition({120, 120});
  input().feedMouseButton(0, true);
  w.frame(kDt);
  std::vector<rw::UiDrawItem> items;
  ui().buildDrawList(items);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].object, &b->object());  // hierarchy order: the later sibling draws last
  EXPECT_EQ(items[1].kind, rw::UiDrawItem::Kind::Text);
  // The image colour is multiplied by the state colour: (1, 0, 0) times 0.5 gives (0.5, 0, 0),
  // with alpha left at 1.
  EXPECT_EQ(items[0].color, (rw::Color{0.5f, 0, 0, 1}));
  EXPECT_EQ(items[0].rect, (rw::Rect{100, 100, 100, 50}));
  EXPECT_TRUE(clicks.empty()) << "a click waits for the release";

  input().feedMouseButton(0, false);
  w.frame(kDt);
  EXPECT_EQ(clicks, std::vector<std::string>{"B"});
  // The same vector is passed again and items[0] is read as the new state, so the call has to
  // replace the old entries, not append to them.
  ui().buildDrawList(items);
  EXPECT_EQ(items[0].color.r, 1 * b->highlightedColor.r) << "the mouse still hovers it";
}

TEST_F(UiFixture, ContentCallsReachMethodsThroughReflection) {
  rw::Object* managers = w.createObject("Managers");
  auto* rx = managers->addComponent<UiReceiver>();
  rw::Object* panel = w.createObject("Panel");
  rw::Button* b = button("Play", {0, 0});

  PathContext ctx(w);
  // The calls cover the ways to name a target: with a component, without one so that the method is
  // looked up by name alone, and with "Object" for a method of the object itself. The last names a
  // method that does not exist.
  const rw::Json calls = rw::Json::parse(R"([
    {"target": "Managers", "component": "UiReceiver", "method": "SetLevel", "int": 3},
    {"target": "Managers", "method": "SetName", "string": "hello"},
    {"target": "Managers", "method": "Ping"},
    {"target": "Panel", "component": "Object", "method": "SetActive", "bool": false},
    {"target": "Managers", "method": "NoSuchMethod"}
  ])");
  b->type().field("onClick")->read(static_cast<rw::Component*>(b), calls, ctx);
  // All five are kept: the unknown method is not rejected when the event is read, and the click
  // below still succeeds and still reaches the listener.
  ASSERT_EQ(b->onClick.calls.size(), 5u);

  std::string error;
  ASSERT_TRUE(rw::clickWidget(w, "Canvas/Play", &error)) << error;
  EXPECT_EQ(rx->level, 3);
  EXPECT_EQ(rx->name, "hello");
  EXPECT_EQ(rx->pings, 1);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(clicks, std::vector<std::string>{"Play"}) << "code listeners run after the calls";

  // A copy keeps the content calls but not the code listeners, which belong to the original.
  rw::Object* copy = w.instantiate(b->object(), canvas);
  // The copied button sits under the same canvas, but only its own event is inspected; it is not
  // clicked.
  auto* cb = copy->getComponent<rw::Button>();
  EXPECT_EQ(cb->onClick.calls.size(), 5u);
  EXPECT_EQ(cb->onClick.listenerCount(), 0u);
}

TEST_F(UiFixture, SliderFollowsTheDraggingFinger) {
  // The track runs from x = 100 to x = 300, so the value is (x - 100) / 200 of the range up to 10,
  // rounded to whole numbers.
  rw::Object* o = box("Volume", {100, 100}, {200, 20});
  auto* s = o->addComponent<rw::Slider>();
  s->maxValue = 10;
  s->wholeNumbers = true;
  // Starts with zero size and no image, as only its anchors are of interest: the slider moves them
  // to show the value.
  auto* fill = box("Fill", {0, 0}, {0, 0}, o)->getComponent<rw::UiRect>();
  s->fillRect = fill;
  rw::Object* managers = w.createObject("Managers");
  auto* rx = managers->addComponent<UiReceiver>();
  // Wired by hand instead of from JSON, with no component name and no argument set, so the number
  // that arrives has to come from the slider.
  rw::UiCall call;
  call.target = managers;
  call.method = "SetVolume";
  s->onValueChanged.calls.push_back(call);
  std::vector<float> seen;
  // Captures a local by reference, so the slider must not fire once the test body has ended.
  s->onValueChanged.addListener([&](float v) { seen.push_back(v); });

  input().feedTouch(2, {160, 110}, rw::TouchPhase::Began);  // 30% along
  w.frame(kDt);
  EXPECT_EQ(s->value, 3);
  input().feedTouch(2, {260, 300}, rw::TouchPhase::Moved);  // off the slider, still held
  w.frame(kDt);
  // x = 260 gives 160 / 200 = 0.8, hence 8. The y of 300 is far above the track, yet the drag goes
  // on because the press began on it.
  EXPECT_EQ(s->value, 8);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 0.8f);
  input().feedTouch(2, {900, 110}, rw::TouchPhase::Moved);
  w.frame(kDt);
  // x = 900 would be four times the range, so the value is held at the maximum.
  EXPECT_EQ(s->value, 10);
  input().feedTouch(2, {900, 110}, rw::TouchPhase::Ended);
  // Release and new press are fed before the same frame. That frame handles the release only and
  // keeps 10; the following one takes the press at the left end and gives 0.
  input().feedTouch(2, {100, 110}, rw::TouchPhase::Began);  // next frame: not this release
  w.frame(kDt);
  EXPECT_EQ(s->value, 10);
  w.frame(kDt);
  EXPECT_EQ(s->value, 0);
  // One entry for each change: the frame that handled the release left the value at 10 and added
  // nothing.
  EXPECT_EQ(seen, (std::vector<float>{3, 8, 10, 0}));
  EXPECT_EQ(rx->volume, 0) << "a float method gets the slider's value";
}

TEST_F(UiFixture, TogglesFlipAndGroupsKeepOneOn) {
  rw::Object* groupObj = box("Group", {0, 0}, {400, 100});
  auto* group = groupObj->addComponent<rw::ToggleGroup>();
  // Builds a toggle under the group object and also sets its group field. The check mark is a
  // child image at the toggle's bottom-left corner, assigned as the graphic that shows the state.
  auto makeToggle = [&](const std::string& name, Vec2 at, bool on) {
    rw::Object* o = box(name, at, {100, 50}, groupObj);
    o->addComponent<rw::Image>();
    auto* t = o->addComponent<rw::Toggle>();
    t->isOn = on;
    t->group = group;
    auto* check = box("Check", {0, 0}, {20, 20}, o)->addComponent<rw::Image>();
    t->graphic = check;
    return t;
  };
  rw::Toggle* easy = makeToggle("Easy", {0, 0}, true);
  rw::Toggle* hard = makeToggle("Hard", {200, 0}, false);
  std::vector<bool> hardSeen;
  hard->onValueChanged.addListener([&](bool on) { hardSeen.push_back(on); });

  // Lands on Hard's check mark, which covers (200, 0) to (220, 20), so the press has to pass from
  // the child image up to the toggle.
  tap({210, 10});
  EXPECT_TRUE(hard->isOn);
  EXPECT_FALSE(easy->isOn);
  std::string error;
  ASSERT_TRUE(rw::clickWidget(w, "Canvas/Group/Hard", &error)) << error;
  EXPECT_TRUE(hard->isOn) << "the only one on stays on";
  // The refused second click sends no event, so only the first change is recorded.
  EXPECT_EQ(hardSeen, std::vector<bool>{true});
  std::vector<rw::UiDrawItem> items;
  ui().buildDrawList(items);
  // Each check mark's enabled state has to mirror isOn once a draw list has been built.
  EXPECT_FALSE(easy->graphic->enabled());
  EXPECT_TRUE(hard->graphic->enabled());

  // Lifts the rule that one toggle stays on, so the same click now turns Hard off and leaves none
  // selected.
  group->allowSwitchOff = true;
  ASSERT_TRUE(rw::clickWidget(w, "Canvas/Group/Hard", &error)) << error;
  EXPECT_FALSE(hard->isOn);
  EXPECT_EQ(rw::queryWidget(w, "Canvas/Group/Hard", "value", &error), false);
}

TEST_F(UiFixture, InputFieldTakesTypedTextUntilReturn) {
  rw::Object* o = box("Name", {0, 0}, {300, 40});
  o->addComponent<rw::Image>();
  auto* f = o->addComponent<rw::InputField>();
  // Counted in characters: the accented letter takes two bytes but uses one of the four places.
  f->characterLimit = 4;
  auto* shown = box("Text", {0, 0}, {300, 40}, o)->addComponent<rw::Text>();
  f->textComponent = shown;
  std::vector<std::string> ended;
  f->onEndEdit.addListener([&](const std::string& s) { ended.push_back(s); });

  // The field must have focus before text is fed, and a tap inside it is what gives focus.
  tap({10, 10});
  ASSERT_TRUE(f->isFocused());
  input().feedText("ab\xc3\xa9xyz");  // "abéxyz": cut to four characters, not bytes
  w.frame(kDt);
  // Four characters in five bytes: a, b, the two-byte letter and x. The y and z are dropped.
  EXPECT_EQ(f->text, "ab\xc3\xa9x");
  input().feedKey("backspace", true);
  w.frame(kDt);
  // The text is checked only after the key is up and another frame has run, so one press has to
  // remove exactly one character.
  input().feedKey("backspace", false);
  w.frame(kDt);
  EXPECT_EQ(f->text, "ab\xc3\xa9");
  // Return ends the edit: focus goes away and onEndEdit fires once with the final text, leaving
  // the text itself in place.
  input().feedKey("return", true);
  w.frame(kDt);
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(ended, std::vector<std::string>{"ab\xc3\xa9"});
  std::vector<rw::UiDrawItem> items;
  ui().buildDrawList(items);
  // The separate Text component has to show the field's final content, not the longer text from
  // before the backspace.
  EXPECT_EQ(shown->text, "ab\xc3\xa9");
}

TEST_F(UiFixture, ClickAndQueryByPathReportWhatIsWrong) {
  rw::Button* b = button("Play", {0, 0});
  b->object().addComponent<rw::Text>()->text = "Play";
  rw::Object* hidden = box("Hidden", {0, 0}, {10, 10});
  hidden->addComponent<rw::Button>();
  hidden->setActive(false);
  box("Plain", {0, 0}, {10, 10});
  rw::Object* meter = box("Meter", {0, 0}, {10, 10});
  // 0.25 and 0.5 have exact binary forms, so the queries below can compare for equality without a
  // tolerance.
  meter->addComponent<rw::Image>()->fillAmount = 0.25f;
  auto* s = meter->addComponent<rw::Slider>();
  s->value = 0.5f;
  s->interactable = false;

  // Each refusal has its own message, and it quotes the full path so that a failing script can
  // tell which object was meant.
  struct ClickCase {
    const char* path;
    const char* error;
  } clicksCases[] = {{"Canvas/Nope", "no object at \"Canvas/Nope\""},
                     {"Canvas/Hidden", "\"Canvas/Hidden\" is not active"},
                     {"Canvas/Plain", "\"Canvas/Plain\" has no Button or Toggle"}};
  for (auto& c : clicksCases) {
    std::string error;
    EXPECT_FALSE(rw::clickWidget(w, c.path, &error));
    EXPECT_EQ(error, c.error);
  }
  // Set only after the table above has run, and left off so that the interactable query below
  // finds false.
  b->interactable = false;
  std::string error;
  EXPECT_FALSE(rw::clickWidget(w, "Canvas/Play", &error));
  EXPECT_EQ(error, "\"Canvas/Play\" is not interactable");
  // Play has a logging listener, so an empty log shows that the refused click did not run it.
  EXPECT_TRUE(clicks.empty());

  // A failed query returns null and fills the error; a successful one leaves the error empty.
  // Unlike a click, a query accepts an inactive object, as Canvas/Hidden shows.
  struct QueryCase {
    const char* path;
    const char* prop;
    rw::Json value;
    const char* error;
  } queries[] = {
      {"Canvas/Play", "text", "Play", ""},
      {"Canvas/Play", "interactable", false, ""},
      {"Canvas/Hidden", "active", false, ""},
      {"Canvas/Meter", "fill", 0.25f, ""},
      {"Canvas/Meter", "value", 0.5f, ""},
      {"Canvas/Meter", "interactable", false, ""},
      {"Canvas/Nope", "active", nullptr, "no object at \"Canvas/Nope\""},
      {"Canvas/Plain", "text", nullptr, "\"Canvas/Plain\" has no Text or InputField"},
      {"Canvas/Plain", "fill", nullptr, "\"Canvas/Plain\" has no Image"},
      {"Canvas/Play", "colour", nullptr,
       "unknown widget property \"colour\" (active, text, value, interactable, fill)"},
  };
  for (auto& q : queries) {
    std::string err;
    EXPECT_EQ(rw::queryWidget(w, q.path, q.prop, &err), q.value) << q.path << " " << q.prop;
    EXPECT_EQ(err, q.error) << q.path << " " << q.prop;
  }
}

// The shape content authors write, loaded the way a scene is.
TEST(UiContent, MenuFromASceneFileWorksByTouch) {
  rw::World w;
  auto& content = w.system<rw::Content>();
  const rw::ContentDoc doc = rw::parseContent(R"({"objects": [
    {"name": "Managers", "components": [{"type": "UiReceiver"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "matchWidthOrHeight": 1}],
     "children": [
      {"name": "Menu", "components": [
         {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
       "children": [
        {"name": "Play", "components": [
           {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
            "anchoredPosition": [100, 100], "sizeDelta": [200, 80]},
           {"type": "Image", "color": "#3366CC", "fillMethod": "Horizontal"},
           {"type": "Button", "transition": "SpriteSwap", "pressedSprite": "Ui/PlayDown",
            "onClick": [
              {"target": "Managers", "component": "UiReceiver", "method": "SetLevel", "int": 2},
              {"target": "Canvas/Menu", "component": "Object", "method": "SetActive"}]}],
         "children": [
          {"name": "Label", "components": [
             {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             {"type": "Text", "text": "PLAY", "alignment": "MiddleCenter", "fontSize": 32}]}]}
       ]}
     ]}
  ]})",
                                              "menu.json");
  // The objects are built between beginBuild and endBuild, and the first frame runs only after the
  // build is closed.
  w.beginBuild();
  content.buildObjects(doc, doc.root["objects"], false);
  w.endBuild();
  w.system<rw::Input>().setScreenSize(1920, 1080);  // matching the height: 1.5 times larger

  auto& in = w.system<rw::Input>();
  // The point also proves the scaling: unscaled, the button would end at x = 300 and the touch at
  // 400 would miss it.
  in.feedTouch(0, {400, 200}, rw::TouchPhase::Began);  // inside (150, 150)-(450, 270)
  w.frame(kDt);
  std::vector<rw::UiDrawItem> items;
  w.system<rw::UiSystem>().buildDrawList(items);
  // Only the button's image and its label draw; Menu has nothing but a rect and adds no item.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(*items[0].sprite, "Ui/PlayDown");
  EXPECT_EQ(items[1].text->alignment, rw::TextAnchor::MiddleCenter);
  EXPECT_FLOAT_EQ(items[1].scale, 1.5f);
  in.feedTouch(0, {400, 200}, rw::TouchPhase::Ended);
  w.frame(kDt);
  EXPECT_EQ(w.objectAtPath("Managers")->getComponent<UiReceiver>()->level, 2);
  std::string error;
  // The SetActive call in the JSON gives no "bool", and the missing argument acts as false, so the
  // click hides the menu.
  EXPECT_EQ(rw::queryWidget(w, "Canvas/Menu", "active", &error), false);
  // The text can still be read although the label now sits under an inactive parent.
  EXPECT_EQ(rw::queryWidget(w, "Canvas/Menu/Play/Label", "text", &error), "PLAY");
}

TEST(UiRichText, TagsBecomeColouredRuns) {
  const rw::Color base{0.2f, 0.2f, 0.2f, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 1};
  using Runs = std::vector<rw::TextRun>;
  // Runs list text, colour, bold, italic and size. Closing an inner colour returns to the outer
  // one, so c is green again; an unclosed tag holds to the end of the text. Hex 80 is 128, giving
  // an alpha of 128 / 255. Empty stretches make no run, so "x<color=red>" yields x alone.
  struct Case {
    const char* text;
    Runs runs;
  } cases[] = {
      {"plain", {{"plain", base}}},
      {"", {}},
      {"Score <color=red>12</color> pts", {{"Score ", base}, {"12", red}, {" pts", base}}},
      {"<color=#00FF00>a<color=\"red\">b</color>c</color>",
       {{"a", green}, {"b", red}, {"c", green}}},
      {"<b>x</b><i><size=20>y</size></i>", {{"x", base, true}, {"y", base, false, true, 20}}},
      {"<color=#00ff0080>half", {{"half", {0, 1, 0, 128 / 255.f}}}},
      // Not tags: kept as written.
      {"a < b </color> <color=nope>c <u>d", {{"a < b </color> <color=nope>c <u>d", base}}},
      {"x<color=red>", {{"x", base}}},
  };
  for (auto& c : cases) EXPECT_EQ(rw::parseRichText(c.text, base), c.runs) << c.text;

  // Works without a world or object. With richText off the tags stay in the text as one run in the
  // component's own colour.
  rw::Text t;
  t.text = "<color=red>a</color>";
  t.richText = false;
  EXPECT_EQ(t.runs(), (Runs{{"<color=red>a</color>", t.color}}));
}

TEST(UiAnimator, ParametersDefaultToZeroAndKeepWhatIsSet) {
  rw::World w;
  auto* a = w.createObject("Radar")->addComponent<rw::Animator>();
  // Filled in directly, bypassing setInteger, to show that the getter also reads values placed in
  // the list.
  a->integers.push_back({"State", 2});
  EXPECT_EQ(a->getInteger("State"), 2);
  EXPECT_EQ(a->getInteger("Other"), 0);
  a->setInteger("Other", 5);
  a->setBool("Open", true);
  EXPECT_EQ(a->getInteger("Other"), 5);
  EXPECT_TRUE(a->getBool("Open"));
  // Sets the trigger by reflected name, as a content event would. Consuming it returns true once
  // and clears it, so the read after that finds false.
  a->type().method("SetTrigger")->call(static_cast<rw::Component*>(a), "Blink");
  EXPECT_TRUE(a->consumeTrigger("Blink"));
  EXPECT_FALSE(a->getTrigger("Blink"));
}

}  // namespace
