// The chicken-cutting screen from its real template: the knife cuts off the
// wing and the two legs (the chicken turns for the second), the peeler takes
// the skin off, the knife halves the breast piece and slices it, and the next
// button unlocks the pizza step.
#include <algorithm>

#include "platform/node.h"
#include "screen_play.h"
#include "shell/steps.h"
#include "steps/cutting_ingredients.h"
#include "stroke_seen.h"
#include "tools/applicator_listener.h"
#include "tools/contact_table.h"

namespace {

// Plays the chicken step from its real level4 template, mostly by sending tool contacts straight
// to the contact table and then letting time pass. The order is fixed: wing, first leg, second
// leg, skin, breast piece, slices; a piece's collider opens only when its turn comes. Tests read
// progress from step->count, the tools' own counters, collider and animator states, and the log of
// sounds and progress. The waits lie just before or just after a delay, so changing a delay in the
// step breaks them.
class ChickenScreen : public steptest::ScreenPlay {
 protected:
  CuttingIngredients* step = nullptr;
  ApplicatorListener* knife = nullptr;
  ApplicatorListener* peeler = nullptr;
  pz::Node* body = nullptr;    // the chicken body, turned for the second leg
  pz::Node* breast = nullptr;  // the breast piece and its slices

  void SetUp() override {
    ScreenPlay::SetUp();
    watchCompletion();
    // Builds level4 and nothing else, so leaving for the selection map at the end creates no
    // further nodes.
    world->instantiate = [](std::string_view name) -> std::unique_ptr<pz::Node> {
      if (name == "level4") return steptest::templates().instantiate(name);
      return nullptr;  // the selection map is not built
    };
    nav = NavigationManager::instance();
    // All levels start as empty references; only the one under test gets a template.
    nav->level.assign(kStepCount, pz::TemplateRef{});
    nav->level[4] = pz::TemplateRef{"level4"};
    nav->SetGameScene(GameScene::LEVEL4);
    frames(1);
    log.clear();
    // The instance exists only once the scene change has built the template, hence the frame
    // before.
    step = CuttingIngredients::instance();
    ASSERT_NE(step, nullptr);
    knife = step->knife->get<ApplicatorListener>();
    // The places in the knife's obj list are fixed by the template: 0 to 2 are the hints for wing,
    // first leg and second leg, 3 is the peeler, 5 the body and 6 the breast piece.
    peeler = knife->obj[3]->get<ApplicatorListener>();
    body = knife->obj[5];
    breast = knife->obj[6];
    // Lets the opening run out; after it the chicken is expected at ingredientPos with the wing
    // open for cutting.
    seconds(2);
  }

  void ok(const std::string& script) { ASSERT_EQ(play(script).code, 0) << script; }
  // Sends the contact directly, without moving the tool. A disabled collider does not hold it
  // back, so tests check colliders separately and can also touch a piece that is already finished.
  void touch(ApplicatorListener* tool, pz::Node* food, int times = 1) {
    for (int i = 0; i < times; ++i) dispatchContact(contactTable(), *tool, *food);
  }
  static bool colliderOn(const pz::Node* n) { return n->get<pz::BoxCollider2D>()->enabled(); }
  static const std::string& state(const pz::Node* n) { return n->get<pz::Animator>()->state; }
  pz::Node* arm() const { return node("arm"); }
  // The limbs are found by their place under the body: 3 is the wing, 2 the first leg, 1 the
  // second leg. Child 0 holds the skin.
  pz::Node* leg() const { return body->child(2); }
  pz::Node* leg2() const { return body->child(1); }
  pz::Node* skin(size_t i) const { return body->child(0)->child(0)->child(i); }
  pz::Node* p2() const { return breast->child(0)->child(0); }
  pz::Node* slices() const { return breast->child(1); }

  // Takes the count from 5 to 3. Each limb needs five cuts, and the waits are just over the delays
  // of one, two and one second before the next part opens.
  void cutTheLimbs() {
    touch(knife, arm(), 5);
    seconds(1.05);
    touch(knife, leg(), 5);
    seconds(2.05);
    touch(knife, leg2(), 5);
    seconds(1.05);
  }
  void peelTheSkin() {
    // These fourteen strokes only count; from the fifteenth on, each stroke takes a piece off, so
    // the loop below needs one for each of the twelve.
    touch(peeler, skin(0), 14);
    for (size_t i = 0; i < 12; ++i) touch(peeler, skin(i));
    seconds(2.05);
  }
};

TEST_F(ChickenScreen, OnlyTheWingCanBeCutAtTheStart) {
  // The five are the first leg's last cut, the second leg once the chicken has turned back, the
  // last piece of skin, the halved breast piece and the last slice. The wing is not counted.
  EXPECT_EQ(step->count, 5);
  EXPECT_LT((step->ingredient[0]->worldPosition() - step->ingredientPos->worldPosition()).xy().length(),
            0.01f);
  EXPECT_TRUE(colliderOn(arm()));
  EXPECT_FALSE(colliderOn(leg()));
  EXPECT_FALSE(colliderOn(leg2()));
  for (size_t i = 0; i < 12; ++i) EXPECT_FALSE(colliderOn(skin(i))) << i;
  EXPECT_FALSE(breast->activeSelf());
  EXPECT_TRUE(knife->obj[0]->activeSelf()) << "the hint points at the wing";
  EXPECT_FALSE(knife->obj[1]->activeSelf());
  EXPECT_FALSE(knife->obj[2]->activeSelf());
}

TEST_F(ChickenScreen, EveryStateTheKnifePlaysIsDrawnByTheTemplate) {
  struct Played {
    pz::Node* on;
    const char* state;
  };
  const Played played[] = {
      {knife->hand, "clip2"},
      {knife->hand, "holding"},
      {arm(), "arm"},
      {arm(), "seprateFrombody"},
      {leg(), "leg"},
      {leg(), "seprateleg"},
      {leg2(), "leg2"},
      {leg2(), "seprateleg2"},
      {p2()->parent(), "cuttingChicken"},
      {p2()->parent(), "cutInhalf"},
      {breast->child(0), "movecutPiece"},
  };
  for (const Played& p : played) {
    // Looks up each state name in the template's animator, so a name that the template lacks is
    // reported here by node and state.
    const auto& states = p.on->get<pz::Animator>()->states;
    EXPECT_TRUE(states.count(p.state)) << p.on->name() << " has no state " << p.state;
  }
}

// One row for each limb. The first field is the limb's name and also the animator state it plays
// while being cut.
struct LimbCase {
  const char* limb;
  size_t child;  // of the chicken body; 3 is the wing
  size_t hint;   // the knife's obj element hidden on every contact
  float angle;
  const char* separate;
  const char* sound;
};
// GoogleTest finds this function by argument lookup and prints the limb's name instead of the
// struct's bytes.
void PrintTo(const LimbCase& c, std::ostream* os) { *os << c.limb; }

class ChickenLimbs : public ChickenScreen, public ::testing::WithParamInterface<LimbCase> {};

TEST_P(ChickenLimbs, FiveCutsTakeALimbOffEveryCutTiltsTheKnifeAndShakesTheLimb) {
  const LimbCase& c = GetParam();
  // Cut what comes before this limb.
  if (c.child != 3) {
    touch(knife, arm(), 5);
    seconds(1.05);
  }
  // The second leg is closed until the first is off and the chicken has turned, so its case cuts
  // both limbs before it.
  if (c.child == 1) {
    touch(knife, leg(), 5);
    seconds(2.05);
  }
  pz::Node* limb = body->child(c.child);
  ASSERT_TRUE(colliderOn(limb));
  int before = step->count;
  log.clear();
  // Switched on by hand, so that finding it off afterwards proves that a contact hides it.
  knife->obj[c.hint]->setActive(true);
  // Four of the five cuts: the limb shakes, but it stays on and its collider stays open.
  touch(knife, limb, 4);
  EXPECT_EQ(state(limb), c.limb);
  EXPECT_EQ(knife->node().localEuler(), (pz::Vec3{0, 0, c.angle}));
  EXPECT_FALSE(knife->obj[c.hint]->activeSelf());
  EXPECT_EQ(knife->Collision, 4);
  EXPECT_TRUE(colliderOn(limb));
  EXPECT_EQ(step->count, before);
  touch(knife, limb);
  EXPECT_EQ(state(limb), c.separate);
  EXPECT_FALSE(colliderOn(limb));
  // The knife's counter starts again for the next limb.
  EXPECT_EQ(knife->Collision, 0);
  EXPECT_EQ(countOf(std::string("sound:") + c.sound), 5);
  // Only the first leg counts on its fifth cut, from 5 to 4. The second leg's progress follows a
  // second later, too late for this check.
  if (c.child == 2) {
    EXPECT_EQ(step->count, 4);
    EXPECT_TRUE(colliderOn(leg2())) << "the second leg opens at once";
  } else {
    EXPECT_EQ(step->count, before);
  }
}

INSTANTIATE_TEST_SUITE_P(Limbs, ChickenLimbs,
                         ::testing::Values(LimbCase{"arm", 3, 0, -48, "seprateFrombody", "PlayChoppingSound"},
                                           LimbCase{"leg", 2, 1, -14, "seprateleg", "PlayChopingSound"},
                                           LimbCase{"leg2", 1, 2, 16, "seprateleg2", "PlayChopingSound"}),
                         [](const auto& info) { return std::string(info.param.limb); });

TEST_F(ChickenScreen, EachLimbOpensTheNextAtItsOwnDelayAndTheSkinComesLast) {
  touch(knife, arm(), 5);
  // 0.95 and then 0.1 seconds bracket the delay of one second: still closed before it, open just
  // after.
  seconds(0.95);
  EXPECT_FALSE(colliderOn(leg()));
  seconds(0.1);
  EXPECT_TRUE(colliderOn(leg())) << "LegCutting, one second after the wing";
  EXPECT_TRUE(knife->obj[1]->activeSelf());
  EXPECT_EQ(body->localEuler(), (pz::Vec3{0, 0, 0})) << "not legCutting";

  touch(knife, leg(), 5);
  // The same bracket around two seconds, 1.95 and then 2.05.
  seconds(1.95);
  EXPECT_EQ(body->localEuler(), (pz::Vec3{0, 0, 0}));
  seconds(0.1);
  EXPECT_EQ(body->localEuler(), (pz::Vec3{0, 0, -71}))
      << "legCutting turns the chicken two seconds after the leg";
  EXPECT_TRUE(knife->obj[2]->activeSelf());

  touch(knife, leg2(), 5);
  EXPECT_EQ(step->count, 4) << "the second leg itself is no progress";
  seconds(0.95);
  EXPECT_TRUE(knife->node().activeSelf());
  seconds(0.1);
  EXPECT_EQ(step->count, 3);
  EXPECT_EQ(body->localEuler(), (pz::Vec3{0, 0, 0})) << "turned back for the peeling";
  EXPECT_FALSE(knife->node().activeSelf());
  EXPECT_TRUE(peeler->node().activeSelf());
  for (size_t i = 0; i < 12; ++i) EXPECT_TRUE(colliderOn(skin(i))) << i;
}

// The wing and the legs come off and drop onto the counter in front of the
// board, where they stay in sight, whole, and as they landed while the chicken
// turns for its second leg and back.
TEST_F(ChickenScreen, TheWingAndTheLegsRestOnTheCounterOnceCutOff) {
  // A turned limb can have any corner lowest, so all four world corners are compared.
  auto foot = [](const pz::Node* n) {  // the lowest corner, as it lies
    pz::Vec2 c[4];
    n->worldCorners(c);
    return std::min({c[0].y, c[1].y, c[2].y, c[3].y});
  };
  auto onCounter = [&](pz::Node* limb, const char* what) {
    EXPECT_TRUE(limb->activeInHierarchy()) << what;
    EXPECT_NEAR(foot(limb), CuttingIngredients::kCounterY, 1e-3) << what << ": its foot on the counter";
    EXPECT_GT(foot(limb), -5.f) << what << ": in the picture";
    EXPECT_FLOAT_EQ(limb->get<pz::Image>()->color.a, 255) << what;
    const pz::Animator* anim = limb->get<pz::Animator>();
    // The state the limb came to rest in is searched for a fading key; a key without alpha counts
    // as fully visible.
    const pz::AnimClip& clip = anim->states.at(anim->state);
    for (const auto& k : clip.keys)
      EXPECT_FLOAT_EQ(k.hasAlpha ? k.alpha : 1.f, 1) << what << ": it stays in sight";
  };
  pz::Node* wing = arm();
  pz::Node* firstLeg = leg();
  pz::Node* secondLeg = leg2();
  float wingX = wing->worldPosition().x;
  touch(knife, wing, 5);
  seconds(1.05);
  onCounter(wing, "wing");
  EXPECT_NEAR(wing->worldPosition().x, wingX, 1e-3) << "it drops straight down";
  touch(knife, firstLeg, 5);
  // Long enough for the leg to land but short of the turn at two seconds; the 0.6 added below
  // passes it.
  seconds(1.5);
  onCounter(firstLeg, "leg");
  // The wing hangs under the body, so a turn by -71 would swing it along. Comparing the matrix
  // before and after shows that its own look in the world is kept.
  pz::Affine wingLook = wing->worldMatrix();
  seconds(0.6);
  ASSERT_EQ(body->localEuler().z, -71) << "the chicken turned";
  onCounter(wing, "wing, the chicken turned");
  EXPECT_NEAR(wing->worldMatrix().a, wingLook.a, 1e-4) << "it lies as it landed";
  EXPECT_NEAR(wing->worldMatrix().b, wingLook.b, 1e-4);
  touch(knife, secondLeg, 5);
  seconds(1.05);
  ASSERT_EQ(body->localEuler().z, 0) << "turned back";
  onCounter(secondLeg, "second leg");
  onCounter(firstLeg, "leg, the chicken turned back");
  onCounter(wing, "wing, at the end");
}

TEST_F(ChickenScreen, TheSkinComesOffByTheOnionsRuleAndThenTheBreastPieceComesOut) {
  cutTheLimbs();
  ASSERT_EQ(step->count, 3);
  // Fourteen strokes on one piece leave it on; they only use up the strokes that do not count yet.
  touch(peeler, skin(0), 14);
  EXPECT_TRUE(colliderOn(skin(0)));
  for (size_t i = 0; i < 11; ++i) touch(peeler, skin(i));
  EXPECT_EQ(step->count, 3);
  // Of 25 strokes so far the first fourteen were not counted as peeled pieces, which leaves
  // eleven.
  EXPECT_EQ(peeler->peelarCount, 11);
  touch(peeler, skin(11));
  EXPECT_EQ(step->count, 2);
  // 1.95 and then 2.05 seconds bracket the two seconds until the breast piece replaces the body.
  seconds(1.95);
  EXPECT_FALSE(breast->activeSelf());
  seconds(0.1);
  EXPECT_TRUE(breast->activeSelf());
  EXPECT_FALSE(body->activeSelf());
  EXPECT_FALSE(peeler->node().activeSelf());
  EXPECT_TRUE(knife->node().activeSelf());
  EXPECT_TRUE(knife->hand->activeInHierarchy()) << "the knife comes back in its holding hand";
}

TEST_F(ChickenScreen, EveryStrokeShowsOnTheChickenAtOnceAlsoTheOnesThatOnlyCount) {
  // The stroke is passed as a function, so that the helper itself decides when it falls and can
  // compare the piece around it.
  auto seen = [&](ApplicatorListener* tool, pz::Node* piece, const std::string& what) {
    frames(3);  // the squash of the stroke before is under way
    steptest::expectStrokeSeen(
        *step, 0, *piece, [&] { touch(tool, piece); }, what);
  };
  // A limb's own shake plays once only: asking its animator for the state
  // again changes nothing, so the squash is what the next cuts show.
  for (int i = 1; i <= 4; ++i) seen(knife, arm(), "wing cut " + std::to_string(i));
  EXPECT_TRUE(colliderOn(arm()));
  touch(knife, arm());
  seconds(1.05);
  touch(knife, leg(), 5);
  seconds(2.05);
  touch(knife, leg2(), 5);
  seconds(1.05);
  for (int i = 1; i <= 14; ++i) seen(peeler, skin(0), "skin stroke " + std::to_string(i));
  EXPECT_TRUE(colliderOn(skin(0))) << "those strokes still only count";
  EXPECT_EQ(peeler->peelarCount, 0);
  for (size_t i = 0; i < 12; ++i) touch(peeler, skin(i));
  seconds(2.05);
  // Nine of the ten cuts: the piece has to react to each although none of them finishes it.
  for (int i = 1; i <= 9; ++i) seen(knife, p2(), "breast cut " + std::to_string(i));
  EXPECT_TRUE(colliderOn(p2()));
  EXPECT_EQ(step->count, 2);
  touch(knife, p2());
  seconds(0.55);
  seen(knife, slices()->child(0), "slice, first cut");
  EXPECT_TRUE(colliderOn(slices()->child(0)));
}

TEST_F(ChickenScreen, TenCutsHalveTheBreastPieceAndHalfASecondLaterItsSlicesAreLaidOut) {
  cutTheLimbs();
  peelTheSkin();
  // One short of the ten that halve the piece, so it is still open and the count still 2.
  touch(knife, p2(), 9);
  EXPECT_EQ(state(p2()->parent()), "cuttingChicken");
  EXPECT_EQ(knife->node().localEuler(), (pz::Vec3{15, -176, 38}));
  EXPECT_TRUE(colliderOn(p2()));
  EXPECT_EQ(step->count, 2);
  touch(knife, p2());
  EXPECT_EQ(state(p2()->parent()), "cutInhalf");
  EXPECT_FALSE(colliderOn(p2()));
  EXPECT_FALSE(p2()->get<pz::Canvas>()->enabled());
  EXPECT_EQ(step->count, 1);
  EXPECT_EQ(step->emojiDisplay->get<pz::Animator>()->state, "nutral");
  EXPECT_EQ(knife->Collision, 0);
  // 0.45 and then 0.55 seconds bracket the half second before the slices are laid out.
  seconds(0.45);
  EXPECT_FALSE(slices()->activeSelf());
  seconds(0.1);
  EXPECT_EQ(state(breast->child(0)), "movecutPiece");
  EXPECT_TRUE(slices()->activeSelf());

  // The tilt stays until the knife's next drag ends.
  EXPECT_EQ(knife->node().localEuler(), (pz::Vec3{15, -176, 38}));
  ok("drag knife by 0 -20 0.2");
  EXPECT_EQ(knife->node().localEuler(), (pz::Vec3{0, 0, 0}));
}

TEST_F(ChickenScreen, BreastSlicesAreLaidInARowAndTheNinthCutIsTheLastProgress) {
  cutTheLimbs();
  peelTheSkin();
  touch(knife, p2(), 10);
  seconds(0.55);
  pz::Node* s = slices();
  // The knife's counter was reset by the halving, so this is cut 1. Cuts 2 to 8 lay the first
  // seven slices and cut 9 lays the eighth, which brings the count to 0.
  touch(knife, s->child(0));
  EXPECT_TRUE(colliderOn(s->child(0))) << "the first cut only sounds";
  struct Laid {
    float x, y;
  };
  const Laid laid[] = {{257, -10}, {198, -10}, {140, -10}, {80, -10}, {5, -10}, {-60, -13}, {-140, -31}};
  for (size_t i = 0; i < 7; ++i) {
    touch(knife, s->child(i));
    EXPECT_FALSE(colliderOn(s->child(i))) << i;
    // Each slice opens the one after it, so they can be cut only in order.
    EXPECT_TRUE(colliderOn(s->child(i + 1))) << i;
    EXPECT_EQ(s->child(i)->localPosition(), (pz::Vec3{laid[i].x, laid[i].y, 0})) << i;
    EXPECT_EQ(s->child(i)->localEuler(), (pz::Vec3{0, 0, 0})) << "laid, not turned, " << i;
  }
  EXPECT_EQ(step->count, 1);
  touch(knife, s->child(7));
  EXPECT_EQ(s->child(7)->localPosition(), (pz::Vec3{-211, -43, 0}));
  EXPECT_FALSE(colliderOn(s->child(7)));
  EXPECT_EQ(step->count, 0);
  EXPECT_TRUE(step->winParticle->isEmitting());
  EXPECT_EQ(knife->Collision, 9) << "not reset";
  log.clear();
  // The slice's collider is already off; the contacts arrive because touch sends them directly.
  touch(knife, s->child(7), 3);
  EXPECT_EQ(step->count, 0) << "later cuts only sound";
  EXPECT_EQ(countOf("sound:PlayChopingSound"), 3);
  EXPECT_EQ(only("progress:"), std::vector<std::string>{});
}

TEST_F(ChickenScreen, PlayedThroughItsNextButtonUnlocksThePizzaStepOnly) {
  // From here on, scripted strokes move the tools themselves, so the colliders have to be open in
  // the right order.
  ok("rub knife on arm 5");
  seconds(1);
  ok("rub knife on leg 5");
  seconds(2);
  ok("rub knife on leg2 5");
  seconds(1);
  // Fourteen strokes that only count, then three rubs of four for the twelve pieces of skin.
  ok("rub peelar on tag:peel 14\nrub peelar on tag:peel 4\nrub peelar on tag:peel 4\nrub peelar on tag:peel "
     "4");
  seconds(2);
  ok("rub knife on p2 10\ndrag knife to knifePos 0.2");
  seconds(0.5);
  // One cut that only sounds and eight that lay a slice.
  ok("rub knife on tag:chicken 9");
  ASSERT_GE(completedAt, 0);
  expectPanelThenNext(step->levelcomplete, step->next, 180, 360);
  // Cleared so that the list below holds just what the button causes, in this order: the ad, the
  // click, the stored key, the change of scene.
  log.clear();
  ok("tap nextButton1");
  EXPECT_EQ(log, (std::vector<std::string>{"ad:ShowInterstitial", "sound:PlayClickSound",
                                           "pref:pizzaButton=1", "scene:SELECTION"}));
  EXPECT_FALSE(prefs.has("cheeseButton"));
}

}  // namespace
