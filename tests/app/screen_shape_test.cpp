// Every screen at the shapes families hold, read from the dump as a script
// would: the canvas takes the screen's width (4:3 up to 21:9), what is
// anchored to an edge keeps its margin to that edge, every button is big
// enough for a small finger, every darkening covers the whole canvas, and
// nothing drawn stands beyond its screen's picture.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/dump.h"
#include "platform/events.h"
#include "platform/node.h"
#include "platform/world.h"
#include "support/headless_app.h"

namespace pz::app {
namespace {

using Json = nlohmann::json;
using pztest::HeadlessApp;

struct Shape {
  int w, h;
  const char* name;
  float canvas;  // the width the canvas takes
};
const Shape kShapes[] = {
    {1024, 768, "4:3", 1024},        {1280, 1024, "5:4", 1024},      {1280, 800, "16:10", 1228.8f},
    {1920, 1080, "16:9", 1365.3f},   {2340, 1080, "19.5:9", 1664},   {2520, 1080, "21:9", 1792},
    {3440, 1080, "past 21:9", 1792}, {1080, 1920, "portrait", 1024},
};

struct Rect {
  float x0, y0, x1, y1;
};
Rect rectOf(const Json& n) {
  const Json& r = n["rect"];
  float x = r["x"], y = r["y"], w = r["w"], h = r["h"];
  return {x, y, x + w, y + h};
}

// What each screen shows once it is up, by a path of node names from a root.
struct Screen {
  const char* name;
  std::function<void(HeadlessApp&)> open;
  const char* only;  // the root that shows, when one covers the rest; nullptr: all
  // Nodes anchored to an edge of the screen: -1 left, 1 right.
  std::vector<std::pair<std::vector<std::string>, int>> edges;
};

void frames(HeadlessApp& a, int n) {
  for (int i = 0; i < n; ++i) a.app->advance();
}
void show(HeadlessApp& a, const char* name) {
  if (Node* n = a.app->world().findByName(name)) n->setActive(true);
  frames(a, 2);
}
// A tap at the centre of the named node, as a finger gives it.
void tapOn(HeadlessApp& a, const char* name) {
  Node* n = a.app->world().findByName(name);
  ASSERT_NE(n, nullptr) << name;
  Vec2 c[4];
  n->worldCorners(c);
  Vec2 at = (c[0] + c[2]) * 0.5f * kCanvasPerWorld;
  a.app->world().events().pointerDown(at);
  a.app->advance();
  a.app->world().events().pointerUp(at);
  frames(a, 30);
}
void go(HeadlessApp& a, const char* scene) {
  ASSERT_EQ(a.app->gotoScene(scene), "");
  frames(a, 90);
}

const std::vector<Screen>& screens() {
  static const std::vector<Screen> s = {
      {"loading",
       [](HeadlessApp& a) { frames(a, 30); },
       "loading",
       {{{"loading", "loadingPanel", "moreByUs"}, 1}}},
      {"title",
       [](HeadlessApp& a) { go(a, "MAINMENU"); },
       nullptr,
       {{{"mainMenu", "mainPanel", "rateButton"}, 1},
        {{"mainMenu", "mainPanel", "moreAppButton"}, 1},
        {{"mainMenu", "mainPanel", "moreGamesButton"}, 1},
        {{"mainMenu", "mainPanel", "soundControl"}, -1},
        {{"mainMenu", "mainPanel", "parentsButton"}, -1}}},
      {"story",
       [](HeadlessApp& a) {
         go(a, "MAINMENU");
         show(a, "storyPanel");
       },
       nullptr,
       {{{"mainMenu", "storyPanel", "skipButton"}, 1}}},
      {"exit dialog",
       [](HeadlessApp& a) {
         go(a, "MAINMENU");
         show(a, "exitGame");
       },
       nullptr,
       {}},
      {"grown-ups' panel",
       [](HeadlessApp& a) {
         go(a, "MAINMENU");
         show(a, "parentsPanel");
       },
       nullptr,
       {}},
      {"gate",
       [](HeadlessApp& a) {
         go(a, "MAINMENU");
         tapOn(a, "parentsButton");
         Node* gate = a.app->world().findByName("parentGate");
         EXPECT_TRUE(gate && gate->activeInHierarchy()) << "the corner button opens the gate";
       },
       nullptr,
       {}},
      {"map", [](HeadlessApp& a) { go(a, "SELECTION"); }, nullptr, {{{"Selection", "homeButton"}, -1}}},
      {"flour", [](HeadlessApp& a) { go(a, "LEVEL0"); }, nullptr, {}},
      {"flour done",
       [](HeadlessApp& a) {
         go(a, "LEVEL0");
         show(a, "levelcomplete");
       },
       nullptr,
       {}},
      {"flour failed",
       [](HeadlessApp& a) {
         go(a, "LEVEL0");
         show(a, "levelfail");
       },
       nullptr,
       {}},
      {"rolling", [](HeadlessApp& a) { go(a, "LEVEL1"); }, nullptr, {}},
      {"rolling done",
       [](HeadlessApp& a) {
         go(a, "LEVEL1");
         show(a, "levelcomplete");
       },
       nullptr,
       {}},
      {"vegetables", [](HeadlessApp& a) { go(a, "LEVEL2"); }, nullptr, {}},
      {"vegetables done",
       [](HeadlessApp& a) {
         go(a, "LEVEL2");
         show(a, "levelcomplete");
       },
       nullptr,
       {}},
      {"cheese", [](HeadlessApp& a) { go(a, "LEVEL3"); }, nullptr, {}},
      {"cheese done",
       [](HeadlessApp& a) {
         go(a, "LEVEL3");
         show(a, "levelcomplete");
       },
       nullptr,
       {}},
      {"chicken", [](HeadlessApp& a) { go(a, "LEVEL4"); }, nullptr, {}},
      {"chicken done",
       [](HeadlessApp& a) {
         go(a, "LEVEL4");
         show(a, "levelcomplete");
       },
       nullptr,
       {}},
      {"pizza", [](HeadlessApp& a) { go(a, "LEVEL5"); }, nullptr, {{{"level5", "mapButton"}, -1}}},
      {"oven",
       [](HeadlessApp& a) {
         go(a, "LEVEL5");
         show(a, "ovenScene");
       },
       nullptr,
       {}},
      {"table",
       [](HeadlessApp& a) {
         go(a, "LEVEL5");
         show(a, "eatingScene");
       },
       nullptr,
       {}},
      {"pizza done",
       [](HeadlessApp& a) {
         go(a, "LEVEL5");
         show(a, "eatingScene");
         show(a, "levelcomplete");
       },
       nullptr,
       {}},
      {"pizza failed",
       [](HeadlessApp& a) {
         go(a, "LEVEL5");
         show(a, "levelfail");
       },
       nullptr,
       {}},
      {"promotion page",
       [](HeadlessApp& a) {
         go(a, "MAINMENU");
         go(a, "moreApps");
       },
       nullptr,
       {{{"moreApps", "moregame", "skipButton"}, -1}, {{"moreApps", "moregame", "nextButton"}, 1}}},
      {"more games",
       [](HeadlessApp& a) {
         go(a, "MAINMENU");
         go(a, "more game scene");
       },
       nullptr,
       {{{"more game scene", "homeButton"}, -1}}},
  };
  return s;
}

const Json* child(const Json& n, const std::string& name) {
  for (const Json& c : n["children"])
    if (c["name"] == name) return &c;
  return nullptr;
}
const Json* at(const Json& roots, const std::vector<std::string>& path) {
  for (const Json& r : roots)
    if (r["name"] == path[0]) {
      const Json* n = &r;
      for (size_t i = 1; i < path.size() && n; ++i) n = child(*n, path[i]);
      if (n) return n;
    }
  return nullptr;
}
bool has(const Json& n, const char* component) {
  for (const Json& c : n["components"])
    if (c == component) return true;
  return false;
}
// Drawn: active, with an image that is on and not see-through.
bool drawn(const Json& n) {
  return n["activeInHierarchy"] && n.contains("image") && n["image"]["enabled"] &&
         n["image"]["color"]["a"] > 0;
}
std::string joined(const std::vector<std::string>& p) {
  std::string s;
  for (const auto& x : p) s += "/" + x;
  return s;
}

Json dumpOf(const Shape& shape, const Screen& screen) {
  Options o;
  o.width = shape.w;
  o.height = shape.h;
  HeadlessApp a("pz_shape", o);
  EXPECT_EQ(a.booted, 0);
  if (a.booted != 0) return Json::array();
  screen.open(a);
  return Json::parse(dumpTree(a.app->world()));
}

// What stays in the middle at every shape: the cards of panels and dialogs,
// the gate, and the progress bar with its face.
const std::map<std::string, std::vector<std::vector<std::string>>>& centred() {
  static const std::map<std::string, std::vector<std::vector<std::string>>> c = {
      {"exit dialog", {{"mainMenu", "exitGame", "card"}}},
      {"grown-ups' panel", {{"mainMenu", "parentsPanel", "card"}}},
      {"gate", {{"parentGate", "card"}}},
      {"flour", {{"level0", "hud", "progressFrame"}, {"level0", "hud", "face"}}},
      {"flour done", {{"level0", "levelcomplete", "card"}}},
      {"flour failed", {{"level0", "levelfail", "failCard"}}},
      {"rolling done", {{"level1", "levelcomplete", "card"}, {"level1", "hud"}}},
      {"vegetables", {{"level2", "hud"}}},
      {"cheese", {{"level3", "hud"}}},
      {"chicken", {{"level4", "hud"}}},
      {"pizza", {{"level5", "hud"}}},
      {"pizza done", {{"level5", "levelcomplete", "card"}}},
      {"pizza failed", {{"level5", "levelfail", "failCard"}}},
  };
  return c;
}

// The margin between a node and the edge it is anchored to.
float margin(const Json& n, int side, float canvas) {
  Rect r = rectOf(n);
  return side < 0 ? r.x0 + canvas / 2 : canvas / 2 - r.x1;
}

TEST(ScreenShape, EveryScreenTakesTheScreensShapeAndKeepsItsLayout) {
  std::map<std::string, Json> square;  // each screen at 4:3
  for (const Shape& shape : kShapes)
    for (const Screen& screen : screens()) {
      SCOPED_TRACE(std::string(screen.name) + " at " + shape.name);
      Json roots = dumpOf(shape, screen);
      if (shape.w == 1024) square[screen.name] = roots;
      const float w = shape.canvas, half = w / 2;
      for (const Json& r : roots)
        if (r.contains("canvas") && r["activeInHierarchy"]) {
          EXPECT_NEAR(r["canvas"]["width"].get<float>(), w, 0.5f) << r["name"];
          EXPECT_NEAR(rectOf(r).x1 - rectOf(r).x0, w, 0.5f) << r["name"] << " is as wide as the canvas";
        }
      for (const auto& [path, side] : screen.edges) {
        const Json* n = at(roots, path);
        const Json* n43 = at(square[screen.name], path);
        ASSERT_TRUE(n && n43) << joined(path);
        EXPECT_NEAR(margin(*n, side, w), margin(*n43, side, 1024), 0.5f)
            << joined(path) << " keeps its margin to the " << (side < 0 ? "left" : "right") << " edge";
      }
      if (auto c = centred().find(screen.name); c != centred().end())
        for (const auto& path : c->second) {
          const Json* n = at(roots, path);
          const Json* n43 = at(square[screen.name], path);
          ASSERT_TRUE(n && n43) << joined(path);
          EXPECT_TRUE((*n)["activeInHierarchy"]) << joined(path);
          Rect r = rectOf(*n), r43 = rectOf(*n43);
          EXPECT_NEAR(r.x0, r43.x0, 0.5f) << joined(path) << " stays in the middle";
          EXPECT_NEAR(r.x1, r43.x1, 0.5f) << joined(path) << " keeps its width";
        }
      std::function<void(const Json&, const std::string&)> walk = [&](const Json& n, const std::string& p) {
        std::string here = p + "/" + n["name"].get<std::string>();
        if (!n["activeInHierarchy"]) return;
        Rect b = rectOf(n);
        // Everything a press acts on: buttons, the gate's keys, the dough and the mixer.
        bool pressed = has(n, "Button") || has(n, "GateKey") || has(n, "PressTrigger");
        if (pressed && drawn(n)) {
          EXPECT_GE(b.x1 - b.x0, 100 - 0.01f) << here << " is too narrow for a finger";
          EXPECT_GE(b.y1 - b.y0, 100 - 0.01f) << here << " is too low for a finger";
        }
        if (drawn(n) && n["image"]["sprite"] == "" && n["image"]["color"]["a"] < 255 && b.x1 - b.x0 >= 1000 &&
            b.y1 - b.y0 >= 700) {
          EXPECT_LE(b.x0, -half + 0.5f) << here << ": the darkening stops short of the left edge";
          EXPECT_GE(b.x1, half - 0.5f) << here << ": the darkening stops short of the right edge";
        }
        // What a child presses, drags or rubs stands in the 4:3 middle, unless
        // it is one of the screen's own buttons at an edge.
        bool atAnEdge = false;
        for (const Screen& any : screens())  // the title's buttons under its dialogs, too
          for (const auto& [path, side] : any.edges) atAnEdge = atAnEdge || here.rfind(joined(path), 0) == 0;
        bool touched = pressed || has(n, "ApplicatorListener");
        if (touched && drawn(n) && !atAnEdge && b.x1 - b.x0 < 1000 && b.x1 > -half && b.x0 < half) {
          EXPECT_GE(b.x0, -kCanvasWidth / 2 - 1) << here << " lies outside the 4:3 middle";
          EXPECT_LE(b.x1, kCanvasWidth / 2 + 1) << here << " lies outside the 4:3 middle";
        }
        // Within the picture a background is drawn for: nothing stands in
        // sight beyond 21:9's edges, where the screen's picture ends.
        bool inSight = b.x1 > -half && b.x0 < half;
        if (drawn(n) && inSight && b.x1 - b.x0 < w) {
          EXPECT_GE(b.x0, -kMaxCanvasWidth / 2 - 6) << here;
          EXPECT_LE(b.x1, kMaxCanvasWidth / 2 + 6) << here;
        }
        for (const Json& c : n["children"]) walk(c, here);
      };
      for (const Json& r : roots)
        if (!screen.only || r["name"] == screen.only) walk(r, "");
    }
}

// The screen's picture covers the canvas at every shape: its backdrop spans
// the whole width, so no strip of black shows beside it.
TEST(ScreenShape, EachScreensBackdropSpansTheWidestCanvas) {
  const Shape wide = kShapes[5];
  for (const Screen& screen : screens()) {
    SCOPED_TRACE(screen.name);
    Json roots = dumpOf(wide, screen);
    bool covered = false;
    std::function<void(const Json&)> walk = [&](const Json& n) {
      if (!n["activeInHierarchy"]) return;
      Rect b = rectOf(n);
      if (drawn(n) && n["image"]["color"]["a"] == 255 && b.x0 <= -wide.canvas / 2 &&
          b.x1 >= wide.canvas / 2 && b.y0 <= -384 && b.y1 >= 384)
        covered = true;
      for (const Json& c : n["children"]) walk(c);
    };
    for (const Json& r : roots) walk(r);
    EXPECT_TRUE(covered) << "no opaque picture covers the 21:9 canvas";
  }
}

}  // namespace
}  // namespace pz::app
