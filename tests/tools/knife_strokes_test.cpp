// The knife as a child uses it on the real cutting screens: carried onto a
// piece and stroked up and down on it (the hint hand's own stroke, +-40 px)
// without ever leaving it. Each stroke across the food cuts once, the cuts
// take as many contacts as ever, and nothing is cut without a stroke.
#include <cstdint>
#include <string>

#include "../steps/screen_play.h"
#include "platform/components.h"
#include "platform/node.h"
#include "steps/cutting_ingredients.h"
#include "tools/applicator_listener.h"

namespace {

constexpr float kU = pz::kCanvasPerWorld;

class KnifeStrokes : public steptest::ScreenPlay {
 protected:
  void openScreen(GameScene scene, const char* templateName) {
    world->instantiate = [](std::string_view name) { return steptest::templates().instantiate(name); };
    nav = NavigationManager::instance();
    nav->level.assign(6, pz::TemplateRef{});
    nav->level[static_cast<int>(scene) - static_cast<int>(GameScene::LEVEL0)] = pz::TemplateRef{templateName};
    nav->SetGameScene(scene);
    frames(1);
    step = CuttingIngredients::instance();
    knife = step->knife;
  }
  void ok(const std::string& script) { ASSERT_EQ(play(script).code, 0) << script; }
  /// The peeler takes the skin off as the step's own lines do.
  void peel() {
    ok("rub peelar on tag:peel 14\nrub peelar on tag:peel 4\nrub peelar on tag:peel 4\nrub peelar on "
       "tag:peel 4");
  }

  /// The piece the knife can cut next: by name, or the first of the tag
  /// showing with its collider on.
  pz::Node* live(const char* name, const char* tag) const {
    if (*name) return node(name);
    for (int k = 0;; ++k) {
      pz::Node* n = world->findByTag(tag, true, k);
      if (!n) return nullptr;
      auto* box = n->get<pz::BoxCollider2D>();
      if (box && box->enabled()) return n;
    }
  }
  static bool on(const pz::Node* n) {
    auto* box = n->get<pz::BoxCollider2D>();
    return n->activeInHierarchy() && box && box->enabled();
  }
  static pz::Vec2 centre(const pz::Node* n) {
    auto* box = n->get<pz::BoxCollider2D>();
    return n->worldMatrix().apply(box ? box->offset : pz::Vec2{0, 0}) * kU;
  }

  void grabKnife() { grab(knife); }
  void grab(pz::Node* tool) {
    at = tool->worldPosition().xy() * kU + pz::Vec2{0, 60};
    world->events().pointerDown(at);
    frames(1);
  }
  void moveTo(pz::Vec2 to, int steps) {
    for (int k = 1; k <= steps; ++k) {
      seed = seed * 1664525u + 1013904223u;
      float shake = static_cast<float>(seed >> 24) / 255.f * 6.f - 3.f;  // a shaky hand
      pz::Vec2 p = at + (to - at) * (static_cast<float>(k) / static_cast<float>(steps));
      world->events().pointerMove({p.x + shake, p.y - shake});
      frames(1);
    }
    at = to;
  }
  /// Carries the held knife onto the middle of `piece`'s collider and strokes
  /// there, never moving along, until the step's count is down to `count` or
  /// `most` strokes have gone by; the strokes it took.
  int strokeInPlace(pz::Node* piece, int count, int most) {
    if (!piece) return -1;
    pz::Vec2 middle = centre(piece) + pz::Vec2{0, 20};
    moveTo(middle, 12);
    int s = 0;
    while (step->count > count && s < most) moveTo(middle + pz::Vec2{0, s++ % 2 ? -40.f : 40.f}, 8);
    return s;
  }
  /// Carries the held knife onto `piece` and strokes there until it is cut
  /// (its collider goes off) or `most` strokes have gone by; the strokes it took.
  int strokeUntilCut(pz::Node* piece, int most) {
    pz::Vec2 middle = centre(piece) + pz::Vec2{0, 20};
    moveTo(middle, 12);
    for (int s = 0; s < most; ++s) {
      moveTo(middle + pz::Vec2{0, s % 2 ? -40.f : 40.f}, 8);
      if (!on(piece)) return s + 1;
    }
    return -1;
  }

  CuttingIngredients* step = nullptr;
  pz::Node* knife = nullptr;
  pz::Vec2 at{0, 0};
  uint32_t seed = 11;
};

/// A cut as the knife's rows count it: a piece by name, or the next piece of
/// a tag; `contacts` the piece's own count, arriving the first.
struct Cut {
  const char* name;
  const char* tag;
  int contacts;
};

class VegetableKnife : public KnifeStrokes {
 protected:
  void SetUp() override {
    KnifeStrokes::SetUp();
    openScreen(GameScene::LEVEL2, "level2");
  }
};

// Stroking in place, the way the hint hand strokes: the first stroke ends the
// move onto the piece, then one stroke a contact. The next slice answers a
// stroke anywhere on the onion, so the knife stroked in its middle, never
// moving along, cuts them all, one stroke a contact.
TEST_F(VegetableKnife, StrokesThatStayOnTheFoodCutEveryPieceAtItsOwnCount) {
  seconds(2);
  grabKnife();
  for (const Cut& c : {Cut{"head", "", 2}, Cut{"tail", "", 2}}) {
    pz::Node* piece = live(c.name, c.tag);
    ASSERT_TRUE(on(piece)) << c.name;
    EXPECT_EQ(strokeUntilCut(piece, 20), c.contacts + 1) << c.name;
  }
  EXPECT_EQ(step->count, 4);
  EXPECT_EQ(countOf("sound:PlayChopingSound"), 4) << "no contact more than the cuts take";
  ok("release");
  seconds(2);
  peel();
  seconds(2);
  log.clear();
  grabKnife();
  // Arriving on the onion is its first contact (or ends the move on), then a stroke a contact.
  const int strokes = strokeInPlace(live("", "onion"), 2, 30);
  EXPECT_GE(strokes, 8);
  EXPECT_LE(strokes, 9);
  EXPECT_EQ(step->count, 2);
  EXPECT_EQ(countOf("sound:PlayChopingSound"), 9) << "the onion's nine contacts, no more";
}

TEST_F(VegetableKnife, StrokesOnTheOlivesCutThemOneContactAStroke) {
  seconds(2);
  ok("rub knife on head 2\nrub knife on tail 2\ndrag knife to knifePos");
  seconds(2);
  peel();
  seconds(2);
  ok("rub knife on tag:onion 9\ndrag knife to knifePos");
  seconds(1.9);
  ok("rub knife on tag:capsicum 9\ndrag knife to knifePos");
  seconds(1.9);
  ASSERT_EQ(step->count, 1);
  log.clear();
  grabKnife();
  pz::Node* olive = node("olive2");
  moveTo(centre(olive) + pz::Vec2{0, 20}, 12);
  for (int s = 0; s < 11 && step->count > 0; ++s)
    moveTo(centre(olive) + pz::Vec2{0, s % 2 ? -20.f : 60.f}, 8);
  EXPECT_EQ(step->count, 0) << "the tenth contact, after nine strokes";
  EXPECT_EQ(countOf("sound:PlayChopingSound"), 10);
}

// A knife left lying where the onion's slices appear is shown over them: it
// cuts nothing until it is stroked.
TEST_F(VegetableKnife, ShownAgainOverTheOnionItCutsNothingUntilStroked) {
  seconds(2);
  ok("rub knife on head 2\nrub knife on tail 2");
  pz::Node* slice0 = node("slice0");
  pz::Vec2 over = centre(slice0);
  ok("drag knife to knifePos");
  grabKnife();
  moveTo(over, 12);
  ok("release");
  ASSERT_LT((knife->worldPosition().xy() * kU - over).x, 1.f);
  seconds(2);
  ASSERT_FALSE(knife->activeSelf());
  peel();
  log.clear();
  seconds(2);
  ASSERT_TRUE(knife->activeInHierarchy());
  ASSERT_TRUE(on(slice0));
  seconds(1);
  EXPECT_EQ(countOf("sound:PlayChopingSound"), 0) << "shown again, it has not cut";
  EXPECT_EQ(knife->get<ApplicatorListener>()->Collision, 0);
  // Held where it lies and stroked there: the next stroke is the first contact.
  at = knife->worldPosition().xy() * kU;
  world->events().pointerDown(at + pz::Vec2{0, 60});
  frames(1);
  at = at + pz::Vec2{0, 60};
  moveTo(over + pz::Vec2{0, 20}, 8);
  EXPECT_EQ(countOf("sound:PlayChopingSound"), 0) << "grabbing is not a stroke";
  int strokes = 0;
  while (on(slice0) && strokes < 10) moveTo(over + pz::Vec2{0, strokes++ % 2 ? 60.f : -20.f}, 8);
  EXPECT_FALSE(on(slice0));
  EXPECT_LE(strokes, 3);
  EXPECT_EQ(countOf("sound:PlayChopingSound"), 2);
}

class ChickenKnife : public KnifeStrokes {};

TEST_F(ChickenKnife, StrokesThatStayOnTheChickenCutEveryPartAtItsOwnCount) {
  openScreen(GameScene::LEVEL4, "level4");
  seconds(2);
  // Each part in turn: the strokes it takes (its contacts and the one that
  // ends the move onto it), the step's count after it, the wait for the next.
  struct Part {
    const char* name;
    int strokes, countAfter;
    double then;
  };
  for (const Part& p : {Part{"arm", 6, 5, 1}, Part{"leg", 6, 4, 2}, Part{"leg2", 6, 4, 1}}) {
    grabKnife();
    // The first stroke may end the move onto the part or already cut.
    int strokes = strokeUntilCut(node(p.name), 20);
    EXPECT_GE(strokes, p.strokes - 1) << p.name;
    EXPECT_LE(strokes, p.strokes) << p.name;
    EXPECT_EQ(step->count, p.countAfter) << p.name;
    ok("release");
    seconds(p.then);
  }
  EXPECT_EQ(step->count, 3);
  peel();
  seconds(2);
  ASSERT_EQ(step->count, 2);
  grabKnife();
  EXPECT_EQ(strokeUntilCut(node("p2"), 20), 11);
  EXPECT_EQ(step->count, 1);
  ok("release");
  seconds(0.5);
  grabKnife();
  // Nine contacts (the first only counts): arriving is one, or ends the move on.
  const int strokes = strokeInPlace(live("", "chicken"), 0, 30);
  EXPECT_GE(strokes, 8) << "a stroke a contact, not more";
  EXPECT_LE(strokes, 10) << "each slice laid aside, the next answers the next stroke on the breast";
  EXPECT_EQ(step->count, 0);
}

}  // namespace
