// Every template the game ships loads, passes every check and instantiates:
// a typo in any screen file fails here, with its file and place.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/events.h"
#include "platform/node.h"
#include "platform/sprites.h"
#include "platform/templates.h"
#include "platform/world.h"
#include "tools/applicator_listener.h"

namespace pz {
namespace {

TEST(ShippedTemplates, EveryTemplateLoadsAndInstantiates) {
  TemplateLibrary lib;
  try {
    lib.loadDir(PZ_ASSET_DIR "/scenes");
  } catch (const TemplateError& e) {
    FAIL() << e.what();
  }
  if (lib.names().empty()) GTEST_SKIP() << "no templates shipped yet";
  for (const std::string& name : lib.names()) {
    SCOPED_TRACE(name);
    auto roots = lib.instantiateStored(name);
    ASSERT_FALSE(roots.empty());
    if (!lib.isStored(name)) {
      ASSERT_EQ(roots.size(), 1u) << "a screen has one root";
      EXPECT_EQ(roots[0]->name(), name) << "a screen's root is named as its template";
    }
  }
}

// Records the strings a component gives as plain strings, not as pictures.
class PlainStrings final : public FieldVisitor {
 public:
  std::vector<std::string> svg;  // "Class.field = value" of each that names an .svg
  std::string cls;
  void visit(const char*, Node*&) override {}
  void visit(const char*, std::vector<Node*>&) override {}
  void visit(const char*, int&) override {}
  void visit(const char*, float&) override {}
  void visit(const char*, bool&) override {}
  void visit(const char* n, std::string& v) override {
    if (v.ends_with(".svg")) svg.push_back(cls + "." + n + " = " + v);
  }
  void visit(const char* n, std::vector<std::string>& v) override {
    for (auto& s : v) visit(n, s);
  }
  void visit(const char*, Color&) override {}
  void visit(const char*, Vec2&) override {}
  void visit(const char*, Vec3&) override {}
  void visit(const char*, std::vector<Binding>&) override {}
  void visit(const char*, TemplateRef&) override {}
  void visit(const char*, std::vector<TemplateRef>&) override {}
  void visit(const char*, std::map<std::string, AnimClip>&) override {}
  void visitEnum(const char*, int&, const EnumNames&) override {}
  void visitComponent(const char*, const ClassInfo&, Component*&) override {}
  void visitSprite(const char*, std::string&) override {}
};

void walk(Node& n, PlainStrings& v) {
  for (auto& c : n.components()) {
    v.cls = c->info().name;
    c->fields(v);
  }
  for (auto& child : n.children()) walk(*child, v);
}

// The template check reads every picture a field names, so each such field
// must say it names one: a plain string holding an .svg would pass unread.
TEST(ShippedTemplates, EveryFieldThatNamesAPictureIsCheckedAsOne) {
  TemplateLibrary lib;
  lib.loadDir(PZ_ASSET_DIR "/scenes");
  PlainStrings v;
  for (const std::string& name : lib.names())
    for (auto& root : lib.instantiateStored(name)) walk(*root, v);
  EXPECT_TRUE(v.svg.empty()) << v.svg.size() << " fields, the first " << (v.svg.empty() ? "" : v.svg.front());
}

// --- grabbing the tools -----------------------------------------------------

// A tool whose own image is see-through at rest is drawn by another node.
const std::map<std::string, std::string> kDrawnBy = {{"spoon", "spoonRest"}, {"spoon1", "spoonRest"}};
constexpr float kMinGrab = 90;  // canvas units across, the smallest grab area

bool sameKind(const Node& a, const Node& b) {
  return a.tag().empty() ? a.name() == b.name() : a.tag() == b.tag();
}

// The node whose handler a press at `canvas` reaches, as the event system finds it.
Node* grabbedAt(World& w, Vec2 canvas) {
  for (Node* n = w.events().hitTest(canvas); n; n = n->parent())
    for (auto& c : n->components())
      if (c->enabled() && (c->handlesDrag() || c->handlesPress())) return n;
  return nullptr;
}

struct Picture {
  Node* node;
  Vec2 min, size;  // the drawn rectangle in the node's own units
};

// Where an image draws its sprite in its node: the whole rectangle, or fitted
// in it with the sprite's own aspect.
Picture drawn(Node* n) {
  Vec2 mn = n->rectMin(), s = n->rectSize(), native;
  if (n->get<Image>()->preserveAspect && spriteNativeSize(n->get<Image>()->sprite, native) && native.x > 0 &&
      native.y > 0) {
    float k = std::min(s.x / native.x, s.y / native.y);
    Vec2 fit{native.x * k, native.y * k};
    return {n, {mn.x + (s.x - fit.x) / 2, mn.y + (s.y - fit.y) / 2}, fit};
  }
  return {n, mn, s};
}

// The images that show the tool at rest: its own and its children's, but
// not the hint hand that points at it.
void pictures(Node* n, std::vector<Picture>& out) {
  if (!n->activeSelf()) return;
  if (auto* img = n->get<Image>(); img && img->enabled() && img->color.a > 0 && !img->sprite.empty() &&
                                   img->sprite != "common/hint_hand.svg")
    out.push_back(drawn(n));
  for (auto& c : n->children()) pictures(c.get(), out);
}

// The rectangles whose presses reach the tool, in canvas units across.
void grabAreas(Node* tool, Node* n, std::vector<Vec2>& out) {
  if (!n->activeSelf()) return;
  if (n != tool)
    for (auto& c : n->components())
      if (c->handlesDrag() || c->handlesPress()) return;  // presses stop at a handler of its own
  auto* img = n->get<Image>();
  if (img && img->enabled() && img->raycastTarget) {
    Affine m = n->worldMatrix();
    Vec2 s = n->rectSize();
    out.push_back(Vec2{m.applyLinear({s.x, 0}).length(), m.applyLinear({0, s.y}).length()} * kCanvasPerWorld);
  }
  for (auto& c : n->children()) grabAreas(tool, c.get(), out);
}

struct Surface {
  SDL_Surface* s = nullptr;
  explicit Surface(const std::string& sprite) {
    if (SDL_Surface* raw = IMG_Load(spritePath(sprite).c_str())) {
      s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~Surface() { SDL_FreeSurface(s); }
  uint8_t alpha(float fx, float fy) const {  // fx, fy in 0..1, y up
    int x = std::clamp(static_cast<int>(fx * static_cast<float>(s->w)), 0, s->w - 1);
    int y = std::clamp(static_cast<int>((1 - fy) * static_cast<float>(s->h)), 0, s->h - 1);
    return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
  }
};

class ShippedTools : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    lib = new TemplateLibrary;
    lib->loadDir(PZ_ASSET_DIR "/scenes");
  }
  static void TearDownTestSuite() { delete lib; }
  static TemplateLibrary* lib;

  struct Screen {
    Services services;
    World world{services, 60.0};
    Node* root = nullptr;
    std::vector<Node*> tools;
  };
  // A step screen with every tool found; none of its screens' routines run.
  std::unique_ptr<Screen> open(const std::string& name) {
    auto s = std::make_unique<Screen>();
    s->root = s->world.addRoot(lib->instantiate(name));
    s->world.forEachNode([&](Node& n) {
      if (n.get<ApplicatorListener>()) s->tools.push_back(&n);
    });
    return s;
  }
  // Shows `tool` alone among the tools not of its kind, its panels on, its
  // component ready, as when the step hands it to the player.
  static void present(Screen& s, Node* tool) {
    for (Node* t : s.tools)
      if (!sameKind(*t, *tool)) t->setActive(false);
    for (Node* n = tool; n; n = n->parent()) n->setActive(true);
    // Tools that wait off the canvas until the step brings them in are tried
    // in the middle of it: a press beside the canvas reaches nothing.
    Vec2 at = tool->worldPosition().xy() * kCanvasPerWorld;
    if (std::abs(at.x) > kCanvasWidth / 2 || std::abs(at.y) > kCanvasHeight / 2)
      tool->setWorldPosition({0, 0, 0});
    tool->get<ApplicatorListener>()->setEnabled(true);
    for (Node* t : s.tools)
      if (sameKind(*t, *tool)) t->get<ApplicatorListener>()->setEnabled(true);
  }
  static std::vector<Picture> picturesOf(Node* tool) {
    std::vector<Picture> out;
    auto by = kDrawnBy.find(tool->name());
    if (by != kDrawnBy.end()) {
      Node* drawer = nullptr;
      for (auto& c : tool->parent()->children())
        if (c->name() == by->second) drawer = c.get();
      if (drawer) out.push_back(drawn(drawer));
      return out;
    }
    pictures(tool, out);
    return out;
  }
};
TemplateLibrary* ShippedTools::lib = nullptr;

const char* const kSteps[] = {"level0", "level1", "level2", "level3", "level4", "level5"};

TEST_F(ShippedTools, EveryToolsGrabAreaIsAtLeastAFingerAndAboutItsPicture) {
  int tools = 0;
  for (const char* step : kSteps) {
    auto s = open(step);
    for (Node* tool : s->tools) {
      SCOPED_TRACE(std::string(step) + ": " + tool->path());
      present(*s, tool);
      std::vector<Vec2> grabs;
      grabAreas(tool, tool, grabs);
      ASSERT_FALSE(grabs.empty()) << "nothing to press";
      ++tools;
      Vec2 big{0, 0};
      for (Vec2 g : grabs) big = {std::max(big.x, g.x), std::max(big.y, g.y)};
      EXPECT_GE(std::min(big.x, big.y), kMinGrab) << "grab area " << big.x << " x " << big.y;
      Vec2 pic{0, 0};
      for (const Picture& p : picturesOf(tool)) {
        Affine m = p.node->worldMatrix();
        pic = {std::max(pic.x, m.applyLinear({p.size.x, 0}).length() * kCanvasPerWorld),
               std::max(pic.y, m.applyLinear({0, p.size.y}).length() * kCanvasPerWorld)};
      }
      ASSERT_GT(pic.x, 0) << "no picture";
      // Rotated pictures (the spoons) are measured along their own sides.
      float longest = std::max(pic.x, pic.y) * 1.5f + 20;
      EXPECT_LE(std::max(big.x, big.y), std::max(longest, kMinGrab * 1.3f))
          << "grab area " << big.x << " x " << big.y << " for a picture " << pic.x << " x " << pic.y;
    }
  }
  EXPECT_GE(tools, 30) << "every step's tools were walked";
}

TEST_F(ShippedTools, APressAnywhereOnAToolsPicturePicksItUp) {
  for (const char* step : kSteps) {
    auto s = open(step);
    for (Node* tool : s->tools) {
      SCOPED_TRACE(std::string(step) + ": " + tool->path());
      present(*s, tool);
      int pressed = 0, missed = 0;
      std::string where;
      for (const Picture& p : picturesOf(tool)) {
        Surface art(p.node->get<Image>()->sprite);
        ASSERT_NE(art.s, nullptr) << p.node->get<Image>()->sprite << ": " << IMG_GetError();
        Affine m = p.node->worldMatrix();
        for (int i = 0; i < 24; ++i)
          for (int j = 0; j < 24; ++j) {
            float fx = (static_cast<float>(i) + 0.5f) / 24, fy = (static_cast<float>(j) + 0.5f) / 24;
            if (art.alpha(fx, fy) < 160) continue;  // not on the drawn shape
            Vec2 local{p.min.x + fx * p.size.x, p.min.y + fy * p.size.y};
            Vec2 canvas = m.apply(local) * kCanvasPerWorld;
            Node* got = grabbedAt(s->world, canvas);
            ++pressed;
            if (got && got->get<ApplicatorListener>() && sameKind(*got, *tool)) continue;
            ++missed;
            if (where.size() < 300)
              where += " (" + std::to_string(int(canvas.x)) + ", " + std::to_string(int(canvas.y)) + ") " +
                       (got ? got->name() : std::string("nothing")) + ";";
          }
      }
      EXPECT_GT(pressed, 10) << "too few points on the picture";
      EXPECT_EQ(missed, 0) << missed << " of " << pressed << " presses on the picture miss it:" << where;
    }
  }
}

// A child aims at the bowl, not at one piece: a press anywhere on the basket
// of a topping bowl takes a piece of that topping.
TEST_F(ShippedTools, APressAnywhereOnAToppingBowlTakesAPiece) {
  int bowls = 0;
  for (size_t k = 0;; ++k) {
    auto s = open("level5");  // each bowl on a screen of its own, as the step shows them
    Node* tool = nullptr;
    size_t seen = 0;
    for (Node* t : s->tools) {
      Node* b = t->parent();
      if (!t->tag().empty() && b->name().find("Tray") != std::string::npos && b->child(0) == t && seen++ == k)
        tool = t;
    }
    if (!tool) break;
    Node* bowl = tool->parent();
    SCOPED_TRACE(bowl->path());
    ++bowls;
    present(*s, tool);
    Picture p = drawn(bowl);
    Surface art(bowl->get<Image>()->sprite);
    ASSERT_NE(art.s, nullptr);
    Affine m = bowl->worldMatrix();
    int pressed = 0, taken = 0;
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) {
        float fx = (static_cast<float>(i) + 0.5f) / 20, fy = (static_cast<float>(j) + 0.5f) / 20;
        if (art.alpha(fx, fy) < 160) continue;
        Node* got = grabbedAt(
            s->world, m.apply(Vec2{p.min.x + fx * p.size.x, p.min.y + fy * p.size.y}) * kCanvasPerWorld);
        ++pressed;
        if (got && got->get<ApplicatorListener>() && sameKind(*got, *tool)) ++taken;
      }
    EXPECT_GT(pressed, 100);
    EXPECT_GE(taken, pressed * 19 / 20) << taken << " of " << pressed << " presses on the bowl take a piece";
  }
  EXPECT_EQ(bowls, 7);
}

}  // namespace
}  // namespace pz
