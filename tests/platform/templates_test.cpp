// The template loader: every kind of fault is reported with its file, place
// and expectation, and good templates build the trees they describe.
#include "platform/templates.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/components.h"
#include "platform/sprites.h"
#include "platform/world.h"

namespace pz {
namespace {

// The numbers matter as well as the names: a template may write a mood either way, so "mood": 1
// has to arrive as Happy, and 7 is refused because the list in fields() has no such value.
enum class Mood { Calm = 0, Happy = 1, Cross = 2 };

// One field of each kind the visitor knows.
class TemplateProbe : public ComponentOf<TemplateProbe> {
 public:
  Node* target = nullptr;
  std::vector<Node*> list;
  int count = 0;
  float speed = 0;
  bool on = false;
  std::string label;
  std::vector<std::string> words;
  Color tint;
  Vec2 at;
  Vec3 where;
  std::vector<Binding> onTap;
  TemplateRef next;
  std::vector<TemplateRef> levels;
  std::map<std::string, AnimClip> states;
  Mood mood = Mood::Calm;
  // Written in JSON as a node path like target, but it resolves to the Image on that node. A path
  // to a node without an Image is a fault.
  Image* picture = nullptr;
  // Left out of fields(), so a template cannot set it. It starts at 0 and counts calls of poke().
  int pokes = 0;

  // The strings here are the JSON keys used throughout the cases below, and the misspelling cases
  // rely on their exact spelling: "tnit" must be close enough to "tint" to be suggested. Rename a
  // key here and the templates that use it fail with an unknown field.
  void fields(FieldVisitor& v) override {
    v.visit("target", target);
    v.visit("list", list);
    v.visit("count", count);
    v.visit("speed", speed);
    v.visit("on", on);
    v.visit("label", label);
    v.visit("words", words);
    v.visit("tint", tint);
    v.visit("at", at);
    v.visit("where", where);
    v.visit("onTap", onTap);
    v.visit("next", next);
    v.visit("levels", levels);
    v.visit("states", states);
    // The order of this list shows in the error text: the bad enum name case expects "Calm, Happy,
    // Cross" word for word.
    v.visit("mood", mood, EnumNames{{"Calm", 0}, {"Happy", 1}, {"Cross", 2}});
    v.visit("picture", picture);
  }
  void poke() { ++pokes; }
};
// Makes the class and its operation reachable by string. Templates name the type "TemplateProbe"
// and bind "TemplateProbe.poke"; "pook" is refused because the one operation listed here is
// "poke".
const Register<TemplateProbe> regProbe("TemplateProbe", {{"poke", &TemplateProbe::poke}});

// Gives each test a scratch folder and a library of its own. A test writes JSON files with
// write(), loads them with load(), then looks at the instantiated nodes or at the message.
class Templates : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time in different
    // processes out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("pz_templates_" + std::to_string(::getpid()) + "_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run with the same process id may have left, since a stray file
    // would be loaded along with the test's own.
    std::filesystem::remove_all(dir_);
    // Parent folders may be needed too: the name of a parameterised test contains a slash, as in
    // "AreRefusedWithAShortMessage/deep_children", which makes the path one level deeper.
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The stream is a temporary, closed at the end of the statement, so the text is on disk before a
  // following load reads it. Writing the same file again replaces its content.
  void write(const std::string& file, const std::string& json) { std::ofstream(dir_ / file) << json; }
  // Builds the path from the same folder string that load() hands to the library, so it can be
  // compared with the path at the head of a message.
  std::string path(const std::string& file) const { return (dir_ / file).string(); }
  // Loads the folder; returns the error message, or "" when it loaded.
  std::string load() {
    // Returning the message rather than throwing lets a test write ASSERT_EQ(load(), ""), which
    // prints the loader's complaint when a good template is refused. Exceptions of other types
    // pass through and fail the test.
    try {
      lib_.loadDir(dir_.string());
      return "";
    } catch (const TemplateError& e) {
      return e.what();
    }
  }

  std::filesystem::path dir_;
  // googletest builds a new fixture object for each test, so templates do not carry over from one
  // test to the next. Within one test, repeated loads add to the same library.
  TemplateLibrary lib_;
};

// A screen used by the bad cases: a root, a panel of three children, and the
// probe on the root with whatever field the case sets.
std::string screen(const std::string& probeFields) {
  // probeFields is raw JSON members without braces or a leading comma; the comma after the type is
  // added here when there is something to follow. With "count": 2.5 the component becomes {
  // "type": "TemplateProbe" , "count": 2.5 }, so the probe's faults lie under /root/components/0.
  return R"({ "name": "T", "root": { "name": "T",
    "components": [ { "type": "TemplateProbe" )" +
         (probeFields.empty() ? "" : ", " + probeFields) + R"( } ],
    "children": [ { "name": "panel1", "children": [ { "name": "sieve" }, { "name": "bowl" }, { "name": "jug" } ] } ] } })";
}

struct BadCase {
  const char* label;
  std::string json;
  // Empty when the fault has no place in the tree, as with a syntax error, where nothing was
  // parsed to point into.
  const char* where;  // the JSON pointer the message must name
  // Must begin right where the description begins, because the loop joins it to the file and place
  // and searches for the whole as one string. It may stop before the end of the message.
  const char* what;   // a fragment of what was expected
};

TEST_F(Templates, EachFaultNamesTheFileThePlaceAndWhatWasExpected) {
  // Each text holds one fault in an otherwise valid template, so the message can be pinned to one
  // place. The column in the syntax case counts from 1: the 39th character is the brace after the
  // trailing comma, where a key was due.
  const std::vector<BadCase> cases = {
      {"unknown component", R"({ "name": "T", "root": { "components": [ { "type": "Imagee" } ] } })",
       "/root/components/0/type", "unknown component \"Imagee\"; did you mean \"Image\"?"},
      {"unknown field", screen(R"("tnit": "#ffffff")"), "/root/components/0/tnit",
       "unknown field \"tnit\" of TemplateProbe; did you mean \"tint\"?"},
      {"unknown field of an engine component",
       R"({ "name": "T", "root": { "components": [ { "type": "Image", "colour": "#ffffff" } ] } })",
       "/root/components/0/colour", "unknown field \"colour\" of Image"},
      {"missing node", screen(R"("target": "panel1/seive")"), "/root/components/0/target",
       "expected a node path; no node \"panel1/seive\" in template \"T\"; did you mean \"sieve\"?"},
      {"missing node midway", screen(R"("target": "panel2/sieve")"), "/root/components/0/target",
       "expected a node path; no node \"panel2\" in template \"T\"; did you mean \"panel1\"?"},
      {"child index out of range", screen(R"("target": "panel1/[7]")"), "/root/components/0/target",
       "expected a node path; child index 7 out of range (3 children) in \"panel1/[7]\""},
      {"bad element of a node list", screen(R"("list": ["panel1", "panel1/pot"])"),
       "/root/components/0/list/1", "expected a node path; no node \"panel1/pot\" in template \"T\""},
      {"string for a number", screen(R"("speed": "fast")"), "/root/components/0/speed",
       "expected a number, got a string (\"fast\")"},
      {"fraction for an integer", screen(R"("count": 2.5)"), "/root/components/0/count",
       "expected an integer, got a number (2.5)"},
      {"number for a bool", screen(R"("on": 1)"), "/root/components/0/on", "expected true or false"},
      {"short vector", screen(R"("at": [1])"), "/root/components/0/at", "expected [x, y], got an array"},
      {"string inside a vector", screen(R"("where": [1, "2", 3])"), "/root/components/0/where/1",
       "expected a number, got a string"},
      {"missing template", screen(R"("next": "LEVEL9")"), "/root/components/0/next",
       "no template \"LEVEL9\""},
      {"missing template in a list", screen(R"("levels": ["T", "LEVEL9"])"), "/root/components/0/levels/1",
       "no template \"LEVEL9\""},
      {"bad enum name", screen(R"("mood": "Angry")"), "/root/components/0/mood",
       "unknown value \"Angry\"; expected one of Calm, Happy, Cross"},
      {"enum number not listed", screen(R"("mood": 7)"), "/root/components/0/mood", "no value 7"},
      {"bad colour", screen(R"("tint": "#12345")"), "/root/components/0/tint", "expected a colour"},
      {"colour channel out of range", screen(R"("tint": [255, 300, 0, 255])"), "/root/components/0/tint/1",
       "expected a colour channel 0..255"},
      {"binding to a missing operation", screen(R"("onTap": "TemplateProbe.pook")"),
       "/root/components/0/onTap", "TemplateProbe has no operation \"pook\"; did you mean \"poke\"?"},
      {"binding to a missing class", screen(R"("onTap": ["TemplateProbe.poke", "Nobody.poke"])"),
       "/root/components/0/onTap/1", "unknown component \"Nobody\""},
      {"binding to a class no node carries",
       R"({ "name": "T", "root": { "components": [ { "type": "Button", "onClick": "TemplateProbe.poke" } ] } })",
       "/root/components/0/onClick", "no node of template \"T\" carries TemplateProbe"},
      {"binding object on a node without the class",
       screen(R"("onTap": { "node": "panel1", "call": "TemplateProbe.poke" })"),
       "/root/components/0/onTap/node",
       "expected the path of a node carrying TemplateProbe; \"panel1\" has none"},
      {"component on a node without it", screen(R"("picture": "panel1/bowl")"), "/root/components/0/picture",
       "expected the path of a node carrying Image; \"panel1/bowl\" has none"},
      {"animator key of a wrong name",
       screen(R"("states": { "happy": { "keys": [ { "t": 0, "sclae": 1 } ] } })"),
       "/root/components/0/states/happy/keys/0/sclae", "unknown key \"sclae\" of a keyframe"},
      {"animator key that would hide its node",
       screen(
           R"("states": { "happy": { "keys": [ { "t": 0, "scale": 1 }, { "t": 0.4, "active": false } ] } })"),
       "/root/components/0/states/happy/keys/1/active", "a keyframe cannot set \"active\""},
      {"animator times going back",
       screen(R"("states": { "happy": { "keys": [ { "t": 0.5 }, { "t": 0.2 } ] } })"),
       "/root/components/0/states/happy/keys/1/t", "keyframe times must not decrease"},
      {"unknown node key", R"({ "name": "T", "root": { "children": [ { "name": "a", "sise": [1, 2] } ] } })",
       "/root/children/0/sise", "unknown key \"sise\" of a node; did you mean \"size\"?"},
      {"bad node transform",
       R"({ "name": "T", "root": { "children": [ { "name": "a", "pos": [1, "x"] } ] } })",
       "/root/children/0/pos/1", "expected a number, got a string"},
      {"node without a name", R"({ "name": "T", "root": { "children": [ { "tag": "x" } ] } })",
       "/root/children/0", "a node needs a \"name\""},
      {"unknown prefab", R"({ "name": "T", "prefabs": { "piece": { "name": "p" } },
          "root": { "children": [ { "use": "piece" }, { "use": "piec" } ] } })",
       "/root/children/1/use", "no prefab or template \"piec\"; did you mean \"piece\"?"},
      {"prefab never used", R"({ "name": "T", "prefabs": { "piece": { "name": "p" } }, "root": {} })",
       "/prefabs/piece", "prefab \"piece\" is never used"},
      {"prefab containing itself",
       R"({ "name": "T", "prefabs": { "box": { "name": "b", "children": [ { "use": "box" } ] } },
          "root": { "children": [ { "use": "box" } ] } })",
       "/prefabs/box/children/0/use", "use \"box\" makes a node that contains itself"},
      {"repeat with a wrong number of names",
       R"({ "name": "T", "root": { "children": [ { "name": "p", "repeat": { "count": 3, "names": ["a", "b"] } } ] } })",
       "/root/children/0/repeat/names", "expected 3 names, got 2"},
      {"repeated root", R"({ "name": "T", "root": { "repeat": { "count": 2 } } })", "/root/repeat",
       "a root cannot be repeated"},
      {"several roots outside a stored scene", R"({ "name": "T", "roots": [ { "name": "a" } ] })", "/roots",
       "only a stored scene (\"stored\": true) has several roots"},
      {"unknown top-level key", R"({ "name": "T", "rot": {}, "root": {} })", "/rot",
       "unknown key \"rot\" of a template; did you mean \"root\"?"},
      {"key written twice",
       R"({ "name": "T", "root": { "children": [ { "name": "a", "pos": [0, 0], "pos": [1, 1] } ] } })",
       "/root/children/0/pos", "key written twice"},
      {"syntax error", R"({ "name": "T", "root": { "name": "a", } })", "",
       "parse error at line 1, column 39: syntax error"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from an empty folder, so t.json is the one file the loader can complain
    // about.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    write("t.json", c.json);
    // A new library for each case instead of lib_: the has("T") check at the end must not see a
    // template from an earlier case.
    TemplateLibrary lib;
    std::string message;
    try {
      lib.loadDir(dir_.string());
    } catch (const TemplateError& e) {
      message = e.what();
    }
    // Gives "<folder>/t.json: /root/components/0/speed: " for a fault with a place, and just
    // "<folder>/t.json: " for the syntax error, so no empty pointer is expected there.
    std::string place =
        path("t.json") + ": " + (std::string(c.where).empty() ? "" : std::string(c.where) + ": ");
    // When a load wrongly succeeds, the message is still empty and this search fails, so no
    // separate check that it threw is needed.
    EXPECT_NE(message.find(place + c.what), std::string::npos) << message;
    // A refused template must not be left in the library, where a later instantiate could pick it
    // up half checked.
    EXPECT_FALSE(lib.has("T"));
  }
}

TEST_F(Templates, EveryFaultyFileIsReportedAtOnce) {
  // Two faults in one component: the check goes on after the first. They are expected as /count
  // and then /speed, although the text has them the other way round.
  write("a.json", screen(R"("speed": "fast", "count": "x")"));
  write("b.json", R"({ "name": "B", "root": { "components": [ { "type": "Imagee" } ] } })");
  write("c.json", R"({ "name": "C", "root": {} })");
  try {
    lib_.loadDir(dir_.string());
    // FAIL() returns from the test and does not throw, so the catch below is reached only by the
    // loader's own error.
    FAIL() << "expected a TemplateError";
  } catch (const TemplateError& e) {
    // An ASSERT, since the lines below index three entries: two from a.json and one from b.json.
    ASSERT_EQ(e.problems().size(), 3u) << e.what();
    EXPECT_NE(e.problems()[0].find("/count"), std::string::npos);
    EXPECT_NE(e.problems()[1].find("/speed"), std::string::npos);
    EXPECT_NE(e.problems()[2].find(path("b.json")), std::string::npos);
  }
  // The error does not undo the whole load: the good file of the folder is available even though
  // loadDir threw.
  EXPECT_TRUE(lib_.has("C"));
}

// The second file is the one at fault, and the message also names the first. This fixes the order
// in which the files count: a.json takes the name and b.json is refused.
TEST_F(Templates, ATemplateNameIsTakenOnce) {
  write("a.json", R"({ "name": "X", "root": {} })");
  write("b.json", R"({ "name": "X", "root": {} })");
  std::string m = load();
  EXPECT_NE(m.find(path("b.json") + ": /name: template \"X\" is already in " + path("a.json")),
            std::string::npos)
      << m;
}

// A plain path starts at the template's root, and one that begins with a dot starts at the node
// carrying the component. "" is the root itself, "." the node itself and "[1]" a child by index
// from 0. A null in a list stays as a null entry, so the positions of the others hold.
TEST_F(Templates, ReferencesResolveToTheNodesOfTheNewCopy) {
  write("t.json", R"({ "name": "T", "root": {
    "components": [ { "type": "TemplateProbe", "target": "panel/[1]/knob",
                      "list": ["", "panel/b", null, "panel/[0]"], "picture": "panel/a" } ],
    "children": [ { "name": "panel", "children": [
      { "name": "a", "components": [ { "type": "Image" }, { "type": "TemplateProbe", "target": "../b", "list": [".", "./x"] } ],
        "children": [ { "name": "x" } ] },
      { "name": "b", "children": [ { "name": "knob" } ] } ] } ] } })");
  ASSERT_EQ(load(), "");
  auto root = lib_.instantiate("T");
  Node* panel = root->child(0);
  Node* a = panel->child(0);
  Node* b = panel->child(1);
  auto* p = root->get<TemplateProbe>();
  ASSERT_NE(p, nullptr);
  // "panel/[1]/knob" goes from the root to panel, to its second child b, and to b's knob.
  EXPECT_EQ(p->target, b->child(0));
  EXPECT_EQ(p->list, (std::vector<Node*>{root.get(), b, nullptr, a}));
  EXPECT_EQ(p->picture, a->get<Image>());
  // The same field on a deeper node: "../b" climbs from a to panel and comes down to b, while
  // "./x" stays below a.
  auto* q = a->get<TemplateProbe>();
  EXPECT_EQ(q->target, b);
  EXPECT_EQ(q->list, (std::vector<Node*>{a, a->child(0)}));

  // A second copy refers to its own nodes.
  auto again = lib_.instantiate("T");
  // Pointers resolved once and shared between copies would still point into the first tree here,
  // which is alive beside the second.
  EXPECT_EQ(again->get<TemplateProbe>()->target, again->child(0)->child(1)->child(0));
}

// Node c spells its keys out in full, and node d uses the short forms: one scale number, three
// colour channels, an enum given by number and anchors that stretch.
TEST_F(Templates, NodeKeysAndFieldValuesArriveAsWritten) {
  write("t.json", R"({ "name": "T", /* comments are allowed */ "root": {
    "size": [200, 100],
    "children": [
      { "name": "c", "tag": "onion", "active": false, "anchor": [0, 0], "pos": [10, 20, 3], "size": [40, 30],
        "pivot": [0, 1], "rot": 15, "scale": [2, 3],
        "components": [ { "type": "TemplateProbe", "enabled": false, "count": 3, "speed": 1.5, "on": true,
          "label": "hi", "words": ["a", "b"], "tint": "#10203040", "at": [1, 2], "where": [1, 2, 3],
          "next": "T", "levels": ["T", null], "mood": "Cross",
          "states": { "happy": { "loop": true, "keys": [ { "t": 0, "scale": 1 },
                       { "t": 0.4, "scale": [1.1, 1.2], "pos": [0, 8], "rot": 5, "alpha": 0.5,
                         "sprite": "common/face_happy.svg" } ] } } } ] },
      { "name": "d", "anchorMin": [0, 0], "anchorMax": [1, 1], "rot": [10, 20, 30], "scale": 2,
        "components": [ { "type": "TemplateProbe", "tint": [1, 2, 3], "mood": 1 } ] } ] } })");
  ASSERT_EQ(load(), "");
  auto root = lib_.instantiate("T");
  EXPECT_EQ(root->name(), "T");
  Node* c = root->child(0);
  EXPECT_EQ(c->tag(), "onion");
  EXPECT_FALSE(c->activeSelf());
  EXPECT_EQ(c->anchoredPosition(), (Vec2{10, 20}));
  // Anchor [0, 0] is the parent's lower left corner. The root is 200 by 100 and measured from its
  // centre, so the corner is (-100, -50) and pos [10, 20, 3] lands at (-90, -30, 3).
  EXPECT_EQ(c->localPosition(), (Vec3{-100 + 10, -50 + 20, 3}));
  EXPECT_EQ(c->sizeDelta, (Vec2{40, 30}));
  EXPECT_EQ(c->pivot, (Vec2{0, 1}));
  // A single number for rot turns about z alone; node d gives three numbers and gets all three
  // angles.
  EXPECT_EQ(c->localEuler(), (Vec3{0, 0, 15}));
  // Two scale numbers leave z at 1, unlike the single number on node d, which fills all three
  // axes.
  EXPECT_EQ(c->localScale(), (Vec3{2, 3, 1}));
  auto* p = c->get<TemplateProbe>();
  EXPECT_FALSE(p->enabled());
  EXPECT_EQ(p->count, 3);
  EXPECT_FLOAT_EQ(p->speed, 1.5f);
  EXPECT_TRUE(p->on);
  EXPECT_EQ(p->label, "hi");
  EXPECT_EQ(p->words, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p->tint, (Color{0x10, 0x20, 0x30, 0x40}));
  EXPECT_EQ(p->at, (Vec2{1, 2}));
  EXPECT_EQ(p->where, (Vec3{1, 2, 3}));
  EXPECT_EQ(p->next.name, "T");
  // The null level is kept as an entry with an empty name rather than dropped, so an index into
  // the list keeps its meaning. The size is asserted first because levels[1] is read next.
  ASSERT_EQ(p->levels.size(), 2u);
  EXPECT_EQ(p->levels[1].name, "");
  EXPECT_EQ(p->mood, Mood::Cross);
  const AnimClip& clip = p->states.at("happy");
  EXPECT_TRUE(clip.loop);
  ASSERT_EQ(clip.keys.size(), 2u);
  // The has flags tell a key that was written from one left out. The first keyframe sets scale and
  // not pos, and without the flag its default position could be taken for a wanted one.
  EXPECT_TRUE(clip.keys[0].hasScale);
  EXPECT_EQ(clip.keys[0].scale, (Vec3{1, 1, 1}));
  EXPECT_FALSE(clip.keys[0].hasPos);
  const Keyframe& k = clip.keys[1];
  EXPECT_FLOAT_EQ(k.t, 0.4f);
  // Keyframes fill missing axes as nodes do: scale [1.1, 1.2] gets z 1, pos [0, 8] gets z 0 and a
  // single rot turns about z.
  EXPECT_EQ(k.scale, (Vec3{1.1f, 1.2f, 1}));
  EXPECT_EQ(k.pos, (Vec3{0, 8, 0}));
  EXPECT_EQ(k.rot, (Vec3{0, 0, 5}));
  EXPECT_FLOAT_EQ(k.alpha, 0.5f);
  EXPECT_EQ(k.sprite, "common/face_happy.svg");

  Node* d = root->child(1);
  // d gives no size. Its anchors span the parent from 0 to 1 on both axes, so its rectangle is the
  // root's 200 by 100.
  EXPECT_EQ(d->rectSize(), (Vec2{200, 100}));
  EXPECT_EQ(d->localEuler(), (Vec3{10, 20, 30}));
  EXPECT_EQ(d->localScale(), (Vec3{2, 2, 2}));
  // With three channels the alpha is 255, which is opaque.
  EXPECT_EQ(d->get<TemplateProbe>()->tint, (Color{1, 2, 3, 255}));
  EXPECT_EQ(d->get<TemplateProbe>()->mood, Mood::Happy);
}

TEST_F(Templates, ChildOrderIsKept) {
  // The names are out of alphabetical order and one appears twice, so children kept in a sorted or
  // name-keyed container would not pass.
  write("t.json", R"({ "name": "T", "root": { "children": [
    { "name": "zeta" }, { "name": "alpha" }, { "name": "mid" }, { "name": "alpha" } ] } })");
  ASSERT_EQ(load(), "");
  auto root = lib_.instantiate("T");
  std::vector<std::string> names;
  for (auto& c : root->children()) names.push_back(c->name());
  EXPECT_EQ(names, (std::vector<std::string>{"zeta", "alpha", "mid", "alpha"}));
}

// A repeated node is replaced in its parent's list by its copies. With a count they are named by
// number from 0, and with a list of names they take those, in which case "start": 5 does not show
// in the result.
TEST_F(Templates, RepeatMakesNamedCopiesAStepApart) {
  write("t.json", R"({ "name": "T", "root": {
    "components": [ { "type": "TemplateProbe", "list": ["board/piece2", "board/[4]", "board/one/knob"] } ],
    "children": [ { "name": "board", "children": [
      { "name": "before" },
      { "name": "piece", "pos": [10, 5], "repeat": { "count": 3, "step": [20, -1] },
        "components": [ { "type": "TemplateProbe", "target": "./knob" } ], "children": [ { "name": "knob" } ] },
      { "name": "x", "repeat": { "names": ["one", "two"], "start": 5 }, "children": [ { "name": "knob" } ] } ] } ] } })");
  ASSERT_EQ(load(), "");
  auto root = lib_.instantiate("T");
  Node* board = root->child(0);
  std::vector<std::string> names;
  for (auto& c : board->children()) names.push_back(c->name());
  EXPECT_EQ(names, (std::vector<std::string>{"before", "piece0", "piece1", "piece2", "one", "two"}));
  for (int i = 0; i < 3; ++i) {
    Node* piece = board->child(1 + i);
    // Copy i is moved i steps from the written position: (10, 5), then (30, 4), then (50, 3).
    EXPECT_EQ(piece->anchoredPosition(), (Vec2{10.f + 20 * i, 5.f - i}));
    EXPECT_EQ(piece->get<TemplateProbe>()->target, piece->child(0)) << "each copy points at its own child";
  }
  // Paths and indexes count the children after the copies are made: before is 0, piece0 to piece2
  // are 1 to 3, so "board/[4]" is "one".
  EXPECT_EQ(root->get<TemplateProbe>()->list,
            (std::vector<Node*>{board->child(3), board->child(4), board->child(4)->child(0)}));
}

// The counterpart of the "prefab containing itself" case. There the prefab's own body uses box and
// would never end; here the inner box is written in the using node, so the nesting is as deep as
// the text and stops.
TEST_F(Templates, APrefabMayHoldACopyOfItselfGivenByTheUsingNode) {
  write("t.json",
        R"({ "name": "T", "prefabs": { "box": { "name": "box", "children": [ { "name": "lid" } ] } },
    "root": { "children": [ { "use": "box", "name": "outer", "children": [ { "use": "box", "name": "inner" } ] } ] } })");
  ASSERT_EQ(load(), "");
  auto root = lib_.instantiate("T");
  Node* outer = root->child(0);
  ASSERT_EQ(outer->childCount(), 2u);
  // The prefab's own children come first and those of the using node follow.
  EXPECT_EQ(outer->child(0)->name(), "lid");
  EXPECT_EQ(outer->child(1)->name(), "inner");
  EXPECT_EQ(outer->child(1)->child(0)->name(), "lid");
}

// "start" shifts the numbers in the names: two copies from 1 are slice1 and slice2. The name and
// tag come from the prefab, as the using node gives neither.
TEST_F(Templates, RepeatOfAPrefabCountsFromStart) {
  write("t.json", R"({ "name": "T", "prefabs": { "slice": { "name": "slice", "tag": "onion" } },
    "root": { "children": [ { "use": "slice", "repeat": { "count": 2, "start": 1 } } ] } })");
  ASSERT_EQ(load(), "");
  auto root = lib_.instantiate("T");
  ASSERT_EQ(root->childCount(), 2u);
  EXPECT_EQ(root->child(0)->name(), "slice1");
  EXPECT_EQ(root->child(1)->name(), "slice2");
  EXPECT_EQ(root->child(1)->tag(), "onion");
}

TEST_F(Templates, AFaultInAPrefabIsReportedOnceWhereItIsWritten) {
  // The prefab is used six times, once alone and five times by repeat, and its fault must still be
  // counted once.
  write(
      "t.json",
      R"({ "name": "T", "prefabs": { "piece": { "name": "p", "components": [ { "type": "TemplateProbe", "speed": "x" } ] } },
    "root": { "children": [ { "use": "piece" }, { "use": "piece", "repeat": { "count": 5 } } ] } })");
  try {
    lib_.loadDir(dir_.string());
    FAIL() << "expected a TemplateError";
  } catch (const TemplateError& e) {
    ASSERT_EQ(e.problems().size(), 1u) << e.what();
    // Compares the whole message, not a fragment. The place is under /prefabs, where the mistake
    // has to be corrected, not under the children that use it.
    EXPECT_EQ(
        e.problems()[0],
        path("t.json") + ": /prefabs/piece/components/0/speed: expected a number, got a string (\"x\")");
  }
}

// Keys of the using node replace the prefab's. Components are matched by type and by order within
// the type: the first TemplateProbe goes onto the prefab's first and the second onto its second,
// while the Image has no partner and is added. Children are added, not matched.
TEST_F(Templates, UseAppliesTheNodesKeysOnTopOfThePrefab) {
  write("t.json", R"({ "name": "T",
    "prefabs": {
      "piece": { "name": "piece", "tag": "mashroom", "size": [60, 60], "pos": [1, 1],
        "components": [ { "type": "TemplateProbe", "count": 1, "label": "base", "target": "shelf" },
                        { "type": "TemplateProbe", "count": 2 } ],
        "children": [ { "name": "shadow" } ] },
      "bigPiece": { "use": "piece", "size": [90, 90] } },
    "root": { "children": [
      { "name": "shelf" },
      { "use": "piece" },
      { "use": "piece", "name": "mine", "pos": [5, 6],
        "components": [ { "type": "TemplateProbe", "label": "top" }, { "type": "TemplateProbe", "count": 7 },
                       { "type": "Image", "sprite": "common/hint_hand.svg" } ],
        "children": [ { "name": "extra" } ] },
      { "use": "bigPiece", "name": "big" } ] } })");
  ASSERT_EQ(load(), "");
  auto root = lib_.instantiate("T");
  Node* shelf = root->child(0);
  Node* plain = root->child(1);
  EXPECT_EQ(plain->name(), "piece");
  EXPECT_EQ(plain->tag(), "mashroom");
  EXPECT_EQ(plain->components()[0]->info().name, "TemplateProbe");

  Node* mine = root->child(2);
  EXPECT_EQ(mine->name(), "mine");
  EXPECT_EQ(mine->tag(), "mashroom");
  EXPECT_EQ(mine->sizeDelta, (Vec2{60, 60}));
  EXPECT_EQ(mine->anchoredPosition(), (Vec2{5, 6}));
  // Guards the indexing and the unchecked casts below: two merged probes in the prefab's order,
  // then the added Image.
  ASSERT_EQ(mine->components().size(), 3u);
  auto* first = static_cast<TemplateProbe*>(mine->components()[0].get());
  auto* second = static_cast<TemplateProbe*>(mine->components()[1].get());
  EXPECT_EQ(first->label, "top");
  EXPECT_EQ(first->count, 1) << "fields the node does not set stay the prefab's";
  // "shelf" is written inside the prefab but found from the root of the template that holds it,
  // since a prefab shares its template's paths.
  EXPECT_EQ(first->target, shelf);
  EXPECT_EQ(second->count, 7);
  EXPECT_EQ(mine->get<Image>()->sprite, "common/hint_hand.svg");
  ASSERT_EQ(mine->childCount(), 2u);
  EXPECT_EQ(mine->child(0)->name(), "shadow");
  EXPECT_EQ(mine->child(1)->name(), "extra");

  // big goes through two layers: bigPiece replaces the size of piece, and the tag comes through
  // from piece unchanged.
  Node* big = root->child(3);
  EXPECT_EQ(big->name(), "big");
  EXPECT_EQ(big->sizeDelta, (Vec2{90, 90}));
  EXPECT_EQ(big->tag(), "mashroom");
}

// A used template, unlike a prefab, keeps its paths to itself. Both files have a child called
// "face", so a path looked up from the wrong root would still resolve, but to the wrong node.
TEST_F(Templates, UseOfAnotherTemplateKeepsItsPathsInsideTheCopy) {
  write("panel.json", R"({ "name": "levelcomplete", "root": {
    "components": [ { "type": "TemplateProbe", "target": "face", "onTap": "TemplateProbe.poke" } ],
    "children": [ { "name": "face" } ] } })");
  write("level.json", R"({ "name": "LEVEL0", "root": {
    "components": [ { "type": "TemplateProbe", "target": "done/face" } ],
    "children": [ { "name": "face" }, { "use": "levelcomplete", "name": "done", "components": [ { "type": "TemplateProbe", "count": 4 } ] },
                  { "use": "levelcomplete" } ] } })");
  ASSERT_EQ(load(), "");
  auto root = lib_.instantiate("LEVEL0");
  Node* done = root->child(1);
  auto* inner = done->get<TemplateProbe>();
  EXPECT_EQ(inner->target, done->child(0)) << "\"face\" inside the used template is its own face";
  EXPECT_EQ(inner->count, 4);
  ASSERT_EQ(inner->onTap.size(), 1u);
  // The root of LEVEL0 carries a TemplateProbe too and comes earlier in the tree, so a search of
  // the whole level would bind to the wrong node.
  EXPECT_EQ(inner->onTap[0].target, done) << "Class.op looks inside the used template first";
  // The other direction is open: the level may reach into the copy with a path through the name it
  // gave it.
  EXPECT_EQ(root->get<TemplateProbe>()->target, done->child(0));
  Node* unnamed = root->child(2);
  // Without a name on the using node, the copy is called what the used template is called.
  EXPECT_EQ(unnamed->name(), "levelcomplete");
  EXPECT_EQ(unnamed->get<TemplateProbe>()->target, unnamed->child(0));
  EXPECT_EQ(unnamed->get<TemplateProbe>()->onTap[0].target, unnamed);
}

// The library drops the parsed files once a folder is checked; a folder
// loaded later may still use a template of the first one.
TEST_F(Templates, AFolderLoadedLaterUsesATemplateOfAnEarlierOne) {
  write("panel.json", R"({ "name": "panel", "root": { "children": [ { "name": "face" } ] } })");
  ASSERT_EQ(load(), "");
  // Made after the first load, so that load cannot have read it. It lies inside dir_, and TearDown
  // removes it along with the rest.
  std::filesystem::path second = dir_ / "later";
  std::filesystem::create_directories(second);
  std::ofstream(second / "level.json") << R"({ "name": "LEVEL0", "root": {
    "components": [ { "type": "TemplateProbe", "target": "done/face" } ],
    "children": [ { "use": "panel", "name": "done" } ] } })";
  // Calls the library directly because load() reads dir_ itself and would meet panel.json again.
  ASSERT_NO_THROW(lib_.loadDir(second.string()));
  auto root = lib_.instantiate("LEVEL0");
  Node* done = root->child(0);
  ASSERT_EQ(done->name(), "done");
  EXPECT_EQ(root->get<TemplateProbe>()->target, done->child(0));
  EXPECT_EQ(lib_.instantiate("panel")->child(0)->name(), "face") << "the first folder's own template is kept";
}

// A plain "Class.operation" looks for a node that carries the class, and the object form names the
// node. Three nodes carry TemplateProbe here, so the two forms can be told apart by their targets.
TEST_F(Templates, BindingsResolveToTheFirstNodeCarryingTheClass) {
  write("t.json", R"({ "name": "T", "root": { "children": [
    { "name": "button", "components": [ { "type": "Button",
        "onClick": ["TemplateProbe.poke", { "node": "second", "call": "TemplateProbe.poke" }] } ] },
    { "name": "first", "components": [ { "type": "TemplateProbe" } ],
      "children": [ { "name": "deeper", "components": [ { "type": "TemplateProbe" } ] } ] },
    { "name": "second", "components": [ { "type": "TemplateProbe" } ] } ] } })");
  ASSERT_EQ(load(), "");
  auto root = lib_.instantiate("T");
  auto* button = root->child(0)->get<Button>();
  ASSERT_EQ(button->clickHandlers.size(), 2u);
  EXPECT_EQ(button->clickHandlers[0].target, root->child(1));
  EXPECT_EQ(button->clickHandlers[0].cls, "TemplateProbe");
  EXPECT_EQ(button->clickHandlers[0].method, "poke");
  EXPECT_EQ(button->clickHandlers[1].target, root->child(2));
  // Runs the second handler, the one with a named node. The two counts below show that the call
  // went to that node and not to the first one of the class.
  invokeBinding(button->clickHandlers[1]);
  EXPECT_EQ(root->child(2)->get<TemplateProbe>()->pokes, 1);
  EXPECT_EQ(root->child(1)->get<TemplateProbe>()->pokes, 0);
}

// The roots of a stored scene are separate trees, yet a path may name another root:
// NavigationManager has no child called SoundManager.
TEST_F(Templates, StoredScenesGiveEveryRoot) {
  write("app.json", R"({ "name": "app", "stored": true, "roots": [
    { "name": "NavigationManager", "components": [ { "type": "TemplateProbe", "target": "SoundManager" } ] },
    { "name": "SoundManager" } ] })");
  ASSERT_EQ(load(), "");
  EXPECT_TRUE(lib_.isStored("app"));
  auto roots = lib_.instantiateStored("app");
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]->name(), "NavigationManager");
  EXPECT_EQ(roots[0]->get<TemplateProbe>()->target, roots[1].get());
  // instantiate() returns a single tree, so it refuses a stored scene. An unknown name gives the
  // same type of error, not a null pointer.
  EXPECT_THROW(lib_.instantiate("app"), TemplateError);
  EXPECT_THROW(lib_.instantiate("nothing"), TemplateError);
}

// Gives the world a platform whose calls do nothing, so running the test opens no page and writes
// no log.
class QuietPlatform : public Platform {
 public:
  void openUrl(std::string_view) override {}
  void quit() override {}
  void log(std::string_view) override {}
};

TEST_F(Templates, InstalledIntoAWorldItInstantiatesAndLoadsStoredScenes) {
  write("screen.json", R"({ "name": "SCREEN", "root": { "children": [ { "name": "a" } ] } })");
  write("more.json",
        R"({ "name": "more game scene", "stored": true, "roots": [ { "name": "m1" }, { "name": "m2" } ] })");
  ASSERT_EQ(load(), "");
  // The platform and services are declared before the world, so they are destroyed after it.
  QuietPlatform platform;
  Services services;
  services.platform = &platform;
  World w(services);
  // Connects the library to the world: w.instantiate becomes callable, and loadStoredScene() can
  // then find scenes by name.
  lib_.installInto(w);
  ASSERT_TRUE(w.instantiate);
  Node* resident = w.addRoot(std::make_unique<Node>("resident"));
  // Sets this node apart from SCREEN: loading a stored scene replaces the other roots and leaves
  // residents in place.
  resident->setResident(true);
  w.addRoot(w.instantiate("SCREEN"));
  ASSERT_NE(w.findByName("a"), nullptr);

  w.loadStoredScene("more game scene");
  EXPECT_EQ(w.findByName("SCREEN"), nullptr);
  // Compares the pointer, so a resident that was destroyed and built again under the same name
  // would not pass.
  EXPECT_EQ(w.findByName("resident"), resident);
  EXPECT_NE(w.findByName("m1"), nullptr);
  EXPECT_NE(w.findByName("m2"), nullptr);
  // Runs one frame on the changed set of roots. There is nothing to compare; the frame just has to
  // complete.
  w.tick();
}

}  // namespace
}  // namespace pz

namespace pz {
namespace {

// Inputs far past anything a real template holds are refused with a short
// message before they can overflow the checker's stack, stall the text
// renderer or the rasteriser, or fill the terminal.
struct OversizedCase {
  const char* what;
  // A function rather than a string, so the ten megabyte texts are built when their test runs and
  // not while the cases are being registered.
  std::function<std::string()> text;
  const char* expected;
};
// googletest finds this through the argument's namespace and prints the label for a parameter.
// Without it, it would print the raw bytes of the struct.
void PrintTo(const OversizedCase& c, std::ostream* os) { *os << c.what; }

// component is one whole JSON object or several separated by commas, so a case can put an Image
// and an Animator on the same node.
std::string nodeWith(const std::string& component) {
  return R"({ "name": "T", "root": { "name": "T", "components": [ )" + component + " ] } }";
}

// Adds sprite files to the scratch folder and points the asset folder at it, so the sprite checks
// read these files and not the game's own.
class TemplateLimits : public Templates, public ::testing::WithParamInterface<OversizedCase> {
 protected:
  void SetUp() override {
    // Comes first: it sets dir_ and creates the folder the files below go into.
    Templates::SetUp();
    oldAssets_ = assetDir();
    std::filesystem::create_directories(dir_ / "art");
    // 2 << 20 is 2097152 letters, twice the 1 MiB limit, so this file is refused for its size.
    std::ofstream(dir_ / "art" / "big.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><path d='M0 0"
        << std::string(2 << 20, 'L') << "'/></svg>";
    // A small file of many long lines: its rasterising would take a minute.
    std::ofstream many(dir_ / "art" / "many.svg");
    // 30000 points of six characters each come to about 180 kB, well under the size limit, so it
    // is the count of segments that has to catch this file.
    many << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1000 1000'><path d='M0 0";
    for (int i = 0; i < 30000; ++i) many << (i % 2 ? " 0 999" : " 999 0");
    many << "'/></svg>";
    many.close();
    // A valid picture with nothing in it, for the cases where one sprite must pass so that another
    // is the one reported.
    std::ofstream(dir_ / "art" / "plain.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'/>";
    setAssetDir(dir_.string());
  }
  void TearDown() override {
    // The asset folder is a setting outside the fixture, so it has to be put back or later tests
    // in the same process would look for sprites in a deleted folder.
    setAssetDir(oldAssets_);
    Templates::TearDown();
  }
  std::string oldAssets_;
};

TEST_P(TemplateLimits, AreRefusedWithAShortMessage) {
  write("t.json", GetParam().text());
  std::string message = load();
  // If the text is accepted the message is empty and this fails. The printed part is cut, since a
  // failure here may come with megabytes of message.
  EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message.substr(0, 400);
  // The limit covers the whole message, the file's path and the place included. A ten megabyte key
  // or string quoted in full would go far past it.
  EXPECT_LT(message.size(), 600u) << "a message shows long input cut";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateLimits,
    ::testing::Values(
        OversizedCase{"deep children",
                      [] {
                        // Each round opens an object and an array, so 6200 rounds nest 12400
                        // levels, far beyond the 128 allowed. The second loop closes them again,
                        // which keeps the text well formed: its depth is the fault, not its
                        // syntax.
                        std::string s = R"({ "name": "T", "root": )";
                        for (int i = 0; i < 6200; ++i) s += R"({ "name": "n", "children": [ )";
                        s += "{}";
                        for (int i = 0; i < 6200; ++i) s += " ] }";
                        return s + " }";
                      },
                      "nested more than 128 levels deep"},
        OversizedCase{
            "ten megabyte text",
            [] { return nodeWith(R"({ "type": "Text", "text": ")" + std::string(10 << 20, 'a') + R"(" })"); },
            "a string of at most 4096 characters"},
        OversizedCase{
            "ten megabyte unknown key",
            [] { return nodeWith(R"({ "type": "Text", ")" + std::string(10 << 20, 'k') + R"(": 1 })"); },
            "characters)"},
        OversizedCase{"missing sprite file",
                      [] { return nodeWith(R"({ "type": "Image", "sprite": "nowhere/none.svg" })"); },
                      "no sprite file \"nowhere/none.svg\""},
        OversizedCase{"sprite of megabytes",
                      [] { return nodeWith(R"({ "type": "Image", "sprite": "big.svg" })"); },
                      "larger than 1 MiB"},
        OversizedCase{"keyframe sprite missing",
                      [] {
                        // The Image's own sprite exists, so the missing file can only be the one
                        // named in the keyframe.
                        return nodeWith(R"({ "type": "Image", "sprite": "plain.svg" }, { "type": "Animator",
                          "states": { "s": { "keys": [ { "t": 0, "sprite": "gone.svg" } ] } } })");
                      },
                      "no sprite file \"gone.svg\""},
        OversizedCase{"sprite of too many segments",
                      [] { return nodeWith(R"({ "type": "Image", "sprite": "many.svg" })"); },
                      "segments; at most"},
        OversizedCase{"selected page dot missing",
                      [] {
                        // This case and the next swap the good and the missing file, and each
                        // expects the full pointer, which shows that both page dot fields are
                        // checked.
                        return nodeWith(R"({ "type": "ScrollSnapRect", "selectedPage": "gone.svg",
                          "unselectedPage": "plain.svg" })");
                      },
                      "/root/components/0/selectedPage: no sprite file \"gone.svg\""},
        OversizedCase{"unselected page dot missing",
                      [] {
                        return nodeWith(R"({ "type": "ScrollSnapRect", "selectedPage": "plain.svg",
                          "unselectedPage": "gone.svg" })");
                      },
                      "/root/components/0/unselectedPage: no sprite file \"gone.svg\""}),
    [](const auto& info) {
      // googletest accepts letters, digits and underscores in these names, so "deep children"
      // becomes deep_children. Labels must still differ after the replacement, because duplicate
      // names are refused.
      std::string n = info.param.what;
      for (auto& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

}  // namespace
}  // namespace pz
