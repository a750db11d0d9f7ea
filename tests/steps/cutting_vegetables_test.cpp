// The vegetable-cutting screen from its real template: the knife cuts the
// onion's ends, the peeler takes its skin off, the knife slices the onion and
// the capsicum and cuts the olives; the next item comes in after each slicing,
// and the next button unlocks the cheese step.
#include "platform/node.h"
#include "screen_play.h"
#include "shell/steps.h"
#include "steps/cutting_ingredients.h"
#include "stroke_seen.h"
#include "tools/applicator_listener.h"
#include "tools/contact_table.h"

namespace {

// Opens the real level2 template through the navigation manager and plays the vegetable step from
// the first knife cut to the next button. Strokes come either from a played script, which moves
// the pointer and takes time, or from touch(), which delivers one contact at once and so gives
// exact counts. Progress is read from step->count, which starts at 5 and falls by one per finished
// stage, and from the slider's fill. The stages depend on each other: head, tail, peel, onion,
// capsicum, olives, with waits between them for slides and tool changes. The helpers below
// therefore replay the earlier stages before a later one is tested.
class VegetableScreen : public steptest::ScreenPlay {
 protected:
  CuttingIngredients* step = nullptr;
  ApplicatorListener* knife = nullptr;
  ApplicatorListener* peeler = nullptr;

  void SetUp() override {
    ScreenPlay::SetUp();
    watchCompletion();
    world->instantiate = [](std::string_view name) -> std::unique_ptr<pz::Node> {
      if (name == "level2") return steptest::templates().instantiate(name);
      return nullptr;  // the selection map is not built
    };
    nav = NavigationManager::instance();
    // Resets the whole table to blank references before entry 2 is filled, so the screen opened
    // below comes from this fixture and not from an earlier user of the shared instance.
    nav->level.assign(kStepCount, pz::TemplateRef{});
    nav->level[2] = pz::TemplateRef{"level2"};
    nav->SetGameScene(GameScene::LEVEL2);
    frames(1);
    // Entries logged while the screen opened are dropped here, so the sound counts in the tests
    // start from zero.
    log.clear();
    step = CuttingIngredients::instance();
    ASSERT_NE(step, nullptr);
    knife = step->knife->get<ApplicatorListener>();
    // The peeler is still inactive at this point, so it is reached through the knife's obj array.
    // The slots used here are 0 the tail, 1 the knife's hint, 2 the peeler, 3 the onion slices and
    // 4 the capsicum slices.
    peeler = knife->obj[2]->get<ApplicatorListener>();
  }

  // The ASSERT leaves only this helper: a failing script marks the test as failed, but the test
  // body carries on with its next line.
  void ok(const std::string& script) { ASSERT_EQ(play(script).code, 0) << script; }
  // Hands the contact straight to the dispatcher without pointer or clock. It also reaches a piece
  // that has already come off, which the peeling test uses for its thirteenth piece.
  void touch(ApplicatorListener* tool, pz::Node* food) { dispatchContact(contactTable(), *tool, *food); }
  float fill() const { return step->slider->get<pz::Image>()->fillAmount; }
  static bool colliderOn(const pz::Node* n) { return n->get<pz::BoxCollider2D>()->enabled(); }
  static float gravity(const pz::Node* n) { return n->get<pz::RigidBody2D>()->gravityScale; }
  // Depth is left out, so two nodes at the same spot in different layers count as together.
  static float distance(pz::Node* a, pz::Node* b) {
    return (a->worldPosition() - b->worldPosition()).xy().length();
  }

  pz::Node* head() const { return node("head"); }
  pz::Node* tail() const { return knife->obj[0]; }
  pz::Node* onionSlices() const { return knife->obj[3]; }
  pz::Node* capsicumSlices() const { return knife->obj[4]; }
  pz::Node* peel(size_t i) const { return node("peel")->child(i); }

  /// Plays the screen up to the onion ready for slicing.
  void peelTheOnion() {
    // Lets the one-second slide-in finish before the first stroke; the later wait of 2 covers the
    // change from knife to peeler.
    seconds(2);
    ok("rub knife on head 2\nrub knife on tail 2\ndrag knife to knifePos");
    seconds(2);
    // The first 14 strokes only count, and the three rubs of 4 then take off the 12 pieces that
    // finish the peeling.
    ok("rub peelar on tag:peel 14\nrub peelar on tag:peel 4\nrub peelar on tag:peel 4\nrub peelar on "
       "tag:peel 4");
    seconds(2);
  }
  void sliceTheOnion() {
    // Nine cuts on eight nodes: i = 0 and i = 1 both hit child 0, because the first cut only
    // sounds, then i = 2 hits child 1 and so on up to i = 8 on child 7. Child 8 needs no cut of
    // its own, as it tips over together with child 7.
    for (int i = 0; i < 9; ++i) touch(knife, onionSlices()->child(i == 0 ? 0 : static_cast<size_t>(i - 1)));
  }
  /// Plays the screen up to the olives in place, the last item.
  void cutUpToTheOlives() {
    peelTheOnion();
    sliceTheOnion();
    seconds(2);
    for (size_t i = 0; i < 9; ++i) touch(knife, capsicumSlices()->child(i == 0 ? 0 : i - 1));
    seconds(2);
  }
};

TEST_F(VegetableScreen, TheOnionAndTheKnifeSlideInForOneSecond) {
  // Five stages remain: the ends, the peeling, the onion, the capsicum and the olives. The fill is
  // the finished share, so a count of 4 gives 0.2 and a count of 2 gives 0.6.
  EXPECT_EQ(step->count, 5);
  EXPECT_FLOAT_EQ(fill(), 0);
  EXPECT_EQ(step->ingredient.size(), 3u);
  EXPECT_GT(distance(step->ingredient[0], step->ingredientPos), 1.f);
  EXPECT_GT(distance(step->knife, step->knifePos), 1.f);
  // This look at 0.95 s and the next at 1.05 s bracket the end of the slide, so a slide that is
  // too short fails as well as one that is too long.
  seconds(0.95);
  EXPECT_GT(distance(step->ingredient[0], step->ingredientPos), 0.01f);
  seconds(0.1);
  EXPECT_LT(distance(step->ingredient[0], step->ingredientPos), 0.01f);
  EXPECT_LT(distance(step->knife, step->knifePos), 0.01f);
  EXPECT_FALSE(peeler->node().activeSelf());
  EXPECT_FALSE(onionSlices()->activeSelf());
}

TEST_F(VegetableScreen, TheHandGripsTheKnifeWhileItIsDraggedAndHoldsItWhenDropped) {
  seconds(2);
  const auto& states = knife->hand->get<pz::Animator>()->states;
  EXPECT_TRUE(states.count("clip2") && states.count("holding"));
  // Pointer events take canvas units, hence the scaling from world units. The press lands 120
  // above the knife's origin, and the move after it, by -30 and -20, is what makes it a drag.
  world->events().pointerDown(step->knife->worldPosition().xy() * pz::kCanvasPerWorld + pz::Vec2{0, 120});
  frames(1);
  world->events().pointerMove(step->knife->worldPosition().xy() * pz::kCanvasPerWorld + pz::Vec2{-30, 100});
  frames(1);
  EXPECT_EQ(knife->hand->get<pz::Animator>()->state, "clip2");
  ok("release");
  EXPECT_EQ(knife->hand->get<pz::Animator>()->state, "holding");
}

TEST_F(VegetableScreen, EachEndComesOffAtItsSecondCutAndTheTailIsTheFirstProgress) {
  seconds(2);
  ok("rub knife on head 1");
  EXPECT_TRUE(head()->child(0)->activeSelf()) << "the first cut shows the cut mark only";
  EXPECT_TRUE(colliderOn(head()));
  EXPECT_FALSE(colliderOn(tail()));
  EXPECT_FALSE(knife->obj[1]->get<pz::Animator>()->enabled()) << "the hint still points at the head";
  ok("rub knife on head 1");
  EXPECT_FALSE(colliderOn(head()));
  EXPECT_FLOAT_EQ(gravity(head()), 1);
  EXPECT_FALSE(head()->child(0)->activeSelf());
  EXPECT_TRUE(colliderOn(tail())) << "only now can the tail be cut";
  EXPECT_TRUE(knife->obj[1]->get<pz::Animator>()->enabled()) << "the hint moves to the tail";
  // The cut counter is back at zero, so the tail needs two cuts of its own and inherits none from
  // the head.
  EXPECT_EQ(knife->Collision, 0);
  float y = head()->worldPosition().y;
  seconds(0.5);
  EXPECT_LT(head()->worldPosition().y, y - 0.5f) << "the cut end drops";
  // ... and lands on the counter in front of the board, still in the picture.
  pz::Vec3 landed = head()->worldPosition();
  seconds(3);
  // Turns half the node's height into world units through its matrix without the translation, so
  // scale and rotation are included. Subtracting it from the centre gives the foot.
  float half = head()->worldMatrix().applyLinear({0, head()->sizeDelta.y * 0.5f}).length();
  EXPECT_NEAR(head()->worldPosition().y - half, CuttingIngredients::kCounterY, 1e-4)
      << "its foot on the counter";
  EXPECT_FLOAT_EQ(head()->worldPosition().x, landed.x) << "it drops straight down";
  EXPECT_GT(head()->worldPosition().y - half, -5.f) << "inside the canvas, whose foot is at -5";
  EXPECT_TRUE(head()->activeInHierarchy());

  EXPECT_EQ(step->count, 5);
  ok("rub knife on tail 2");
  EXPECT_EQ(step->count, 4);
  EXPECT_FLOAT_EQ(fill(), 0.2f);
  EXPECT_FALSE(colliderOn(tail()));
  // Two cuts on the head and two on the tail, each with one sound.
  EXPECT_EQ(countOf("sound:PlayChopingSound"), 4);
}

TEST_F(VegetableScreen, TwoSecondsAfterTheTailTheKnifeGivesWayToThePeeler) {
  seconds(2);
  // Direct contacts take no time, so the two seconds run from the tail's second cut and the looks
  // at 1.95 s and 2.1 s fall on either side of the change.
  for (pz::Node* end : {head(), head(), tail(), tail()}) touch(knife, end);
  ASSERT_EQ(step->count, 4);
  seconds(1.95);
  EXPECT_TRUE(knife->node().activeSelf());
  seconds(0.15);
  EXPECT_FALSE(knife->node().activeSelf());
  EXPECT_FALSE(knife->hand->activeInHierarchy());
  EXPECT_FALSE(knife->obj[1]->activeSelf()) << "the knife's hint goes too";
  EXPECT_TRUE(peeler->node().activeSelf());
  EXPECT_TRUE(peeler->hand->activeInHierarchy()) << "the peeler comes with its hint";
}

TEST_F(VegetableScreen, FourteenPeelerStrokesOnlyCountThenEachTakesAPieceAndTheTwelfthIsProgress) {
  seconds(2);
  ok("rub knife on head 2\nrub knife on tail 2");
  seconds(2.1);
  ok("rub peelar on tag:peel 1");
  EXPECT_FALSE(peeler->hand->activeSelf()) << "the hint goes at the first stroke";
  // Starts at 1 because the script above already made the first stroke: 1 + 13 = 14.
  for (int i = 1; i < 14; ++i) touch(peeler, peel(0));
  EXPECT_EQ(peeler->Collision, 14);
  EXPECT_TRUE(colliderOn(peel(0))) << "no piece comes off in the first fourteen";
  EXPECT_EQ(peeler->peelarCount, 0);
  for (size_t i = 0; i < 11; ++i) touch(peeler, peel(i));
  EXPECT_EQ(peeler->peelarCount, 11);
  EXPECT_FALSE(colliderOn(peel(10)));
  EXPECT_FLOAT_EQ(gravity(peel(10)), 1);
  EXPECT_TRUE(colliderOn(peel(11)));
  EXPECT_EQ(step->count, 4);
  touch(peeler, peel(11));
  EXPECT_EQ(step->count, 3);
  EXPECT_EQ(step->emojiDisplay->get<pz::Animator>()->state, "happy");

  // A thirteenth piece still comes off, without a second progress or hand-over.
  touch(peeler, peel(0));
  EXPECT_EQ(peeler->peelarCount, 13);
  EXPECT_EQ(step->count, 3);
  // 14 counting strokes, 12 pieces and the extra thirteenth make 27. The peeler's sound is logged
  // under a different spelling from the knife's, so the two are counted apart.
  EXPECT_EQ(countOf("sound:PlayChoppingSound"), 27);

  seconds(1.95);
  EXPECT_TRUE(peeler->node().activeSelf());
  seconds(0.1);
  EXPECT_FALSE(peeler->node().activeSelf());
  EXPECT_TRUE(knife->node().activeSelf()) << "the knife is back";
  EXPECT_TRUE(knife->hand->activeInHierarchy()) << "in the hand that held it";
  EXPECT_TRUE(onionSlices()->activeSelf());
  EXPECT_FALSE(peeler->obj[3]->activeSelf()) << "the whole onion gives way to its slices";
  // Long enough for a second hand-over, had the thirteenth piece started one, to run out and show
  // in the count.
  seconds(3);
  EXPECT_EQ(step->count, 3) << "one hand-over only";
}

TEST_F(VegetableScreen, EveryStrokeShowsOnTheFoodAtOnceAlsoTheOnesThatOnlyCount) {
  // Makes one real stroke inside the check, so each call also moves the game on: after seen() on
  // the head, one plain touch is enough to take it off.
  auto seen = [&](ApplicatorListener* tool, size_t item, pz::Node* piece, const std::string& what) {
    frames(3);  // the squash of the stroke before is under way
    steptest::expectStrokeSeen(
        *step, item, *piece, [&] { touch(tool, piece); }, what);
  };
  seconds(2);
  seen(knife, 0, head(), "head, first cut");
  touch(knife, head());
  seen(knife, 0, tail(), "tail, first cut");
  touch(knife, tail());
  seconds(2.1);
  for (int i = 1; i <= 14; ++i) seen(peeler, 0, peel(0), "peel stroke " + std::to_string(i));
  EXPECT_TRUE(colliderOn(peel(0))) << "those strokes still only count";
  EXPECT_FLOAT_EQ(gravity(peel(0)), 0);
  EXPECT_EQ(peeler->peelarCount, 0);
  for (size_t i = 0; i < 12; ++i) touch(peeler, peel(i));
  seconds(2.1);
  seen(knife, 0, onionSlices()->child(0), "onion, first cut");
  // Eight touches, on children 0 to 7, which with the checked first cut make the nine that finish
  // the onion.
  for (size_t i = 1; i < 9; ++i) touch(knife, onionSlices()->child(i - 1));
  seconds(2);
  seen(knife, 1, capsicumSlices()->child(0), "capsicum, first cut");
  for (size_t i = 1; i < 9; ++i) touch(knife, capsicumSlices()->child(i - 1));
  seconds(2);
  ASSERT_EQ(step->count, 1);
  pz::Node* olives = step->ingredient[2];
  for (int i = 1; i <= 9; ++i) seen(knife, 2, olives->child(0), "olive cut " + std::to_string(i));
  EXPECT_FLOAT_EQ(gravity(olives->child(0)), 0) << "the olive stays until the tenth";
  EXPECT_EQ(step->count, 1);
  seconds(0.3);
  EXPECT_FALSE(olives->get<pz::Animator>()->animating()) << "a squash is short";
}

TEST_F(VegetableScreen, OnionSlicesTipOverOneByOneFromTheSecondCut) {
  peelTheOnion();
  pz::Node* s = onionSlices();
  touch(knife, s->child(0));
  EXPECT_TRUE(colliderOn(s->child(0))) << "the first cut only sounds";
  EXPECT_FALSE(colliderOn(s->child(1)));
  struct Cut {
    size_t slice;
    float x;
  };
  // Each slice has its own resting x, falling from 112 to -68, while y and the tilt are the same
  // for all of them.
  const Cut cuts[] = {{0, 112}, {1, 87}, {2, 60}, {3, 28}, {4, -5}, {5, -39}, {6, -68}};
  for (const Cut& c : cuts) {
    touch(knife, s->child(c.slice));
    pz::Node* cut = s->child(c.slice);
    EXPECT_FALSE(colliderOn(cut)) << c.slice;
    EXPECT_TRUE(colliderOn(s->child(c.slice + 1))) << "only the next slice can be cut, after " << c.slice;
    EXPECT_EQ(cut->localPosition(), (pz::Vec3{c.x, -10, 0})) << c.slice;
    EXPECT_EQ(cut->localEuler(), (pz::Vec3{0, 0, -25})) << c.slice;
    EXPECT_EQ(step->count, 3) << c.slice;
  }
  // The last cut settles two slices at once, 7 and 8, since nothing is left to cut between them.
  touch(knife, s->child(7));
  EXPECT_FALSE(colliderOn(s->child(7)));
  EXPECT_EQ(s->child(7)->localPosition(), (pz::Vec3{-93, -10, 0}));
  EXPECT_EQ(s->child(8)->localPosition(), (pz::Vec3{-117, -10, 0}));
  EXPECT_EQ(s->child(8)->localEuler(), (pz::Vec3{0, 0, -25}));
  EXPECT_EQ(step->count, 2);
  EXPECT_FLOAT_EQ(fill(), 0.6f);
  EXPECT_EQ(knife->Collision, 0);
}

TEST_F(VegetableScreen, OneSecondAfterTheOnionIsSlicedItGoesAsideAsTheCapsicumComesInTogether) {
  peelTheOnion();
  pz::Node* onion = step->ingredient[0];
  pz::Node* capsicum = step->ingredient[1];
  // Taken before the slicing, so the exact comparisons below also show that the cuts themselves
  // move neither item.
  pz::Vec3 onionAt = onion->worldPosition(), capsicumAt = capsicum->worldPosition();
  sliceTheOnion();
  ASSERT_EQ(step->count, 2);
  seconds(1);
  EXPECT_EQ(onion->worldPosition(), onionAt);
  EXPECT_EQ(capsicum->worldPosition(), capsicumAt);
  frames(2);
  EXPECT_NE(onion->worldPosition(), onionAt);
  EXPECT_NE(capsicum->worldPosition(), capsicumAt) << "one frame apart, they move together";
  // About 1.78 s after the last cut the capsicum is still on its way, and 0.1 s later both items
  // must have arrived.
  seconds(0.75);
  EXPECT_GT(distance(capsicum, step->ingredientPos), 0.01f);
  seconds(0.1);
  EXPECT_LT(distance(onion, step->cutingredientPos), 0.01f);
  EXPECT_LT(distance(capsicum, step->ingredientPos), 0.01f);
  EXPECT_GT(distance(step->ingredient[2], step->ingredientPos), 1.f) << "the olives wait";
}

TEST_F(VegetableScreen, TheCapsicumsStalkEndDropsWhereItIsThenItsSlicesTipOver) {
  peelTheOnion();
  sliceTheOnion();
  seconds(2);
  pz::Node* s = capsicumSlices();
  pz::Node* stalk = s->child(0);
  pz::Vec3 stalkAt = stalk->localPosition();
  touch(knife, stalk);
  EXPECT_TRUE(colliderOn(stalk));
  touch(knife, stalk);
  EXPECT_FALSE(colliderOn(stalk));
  EXPECT_FLOAT_EQ(gravity(stalk), 1);
  EXPECT_EQ(stalk->localPosition(), stalkAt) << "not moved or turned";
  EXPECT_EQ(stalk->localEuler(), (pz::Vec3{0, 0, 0}));
  EXPECT_TRUE(colliderOn(s->child(1)));
  // Indexed by i - 1, because child 0 is the stalk, which drops under gravity and is given no
  // resting place. Two cuts on the stalk, six here and the last on child 7 make nine.
  const float xs[] = {87, 60, 28, -5, -39, -73};
  for (size_t i = 1; i <= 6; ++i) {
    touch(knife, s->child(i));
    EXPECT_EQ(s->child(i)->localPosition(), (pz::Vec3{xs[i - 1], -10, 0})) << i;
    EXPECT_EQ(s->child(i)->localEuler(), (pz::Vec3{0, 0, -25})) << i;
    EXPECT_TRUE(colliderOn(s->child(i + 1))) << i;
  }
  EXPECT_EQ(step->count, 2);
  touch(knife, s->child(7));
  EXPECT_EQ(s->child(7)->localPosition(), (pz::Vec3{-105, -10, 0}));
  EXPECT_EQ(s->child(8)->localPosition(), (pz::Vec3{-134, -10, 0}));
  EXPECT_EQ(step->count, 1);
  EXPECT_EQ(step->emojiDisplay->get<pz::Animator>()->state, "nutral");
  seconds(1.9);
  EXPECT_LT(distance(step->ingredient[1], step->cutingredientPos), 0.01f);
  EXPECT_LT(distance(step->ingredient[2], step->ingredientPos), 0.01f);
}

TEST_F(VegetableScreen, FromTheTenthOliveCutEveryCutDropsAnOliveAndCounts) {
  cutUpToTheOlives();
  ASSERT_EQ(step->count, 1);
  pz::Node* olives = step->ingredient[2];
  for (int i = 0; i < 9; ++i) touch(knife, olives->child(0));
  EXPECT_EQ(step->count, 1);
  EXPECT_FLOAT_EQ(gravity(olives->child(0)), 0);
  touch(knife, olives->child(0));
  EXPECT_EQ(step->count, 0);
  EXPECT_FLOAT_EQ(fill(), 1.f);
  EXPECT_FLOAT_EQ(gravity(olives->child(0)), 1);
  EXPECT_TRUE(colliderOn(olives->child(0))) << "a falling olive can still be cut";
  // Cleared after the winning cut, so the sound counted at the end belongs to the panel that
  // follows. The two extra cuts below must not bring up another.
  log.clear();
  touch(knife, olives->child(0));
  touch(knife, olives->child(1));
  EXPECT_EQ(step->count, -2);
  // The count goes below zero but the fill stays at its limit: seven fifths would be 1.4.
  EXPECT_FLOAT_EQ(fill(), 1.f);
  EXPECT_FLOAT_EQ(gravity(olives->child(1)), 1);
  seconds(5);
  EXPECT_EQ(countOf("sound:PlaylevelCompleteSound"), 1) << "only one panel";
}

// The first nine cuts only count, the tenth wins: every olive the knife went
// through shows cut at the win, and only the untouched one looks whole.
TEST_F(VegetableScreen, EveryOliveTheKnifeWentThroughLooksCutAtTheWin) {
  cutUpToTheOlives();
  ASSERT_EQ(step->count, 1);
  pz::Node* olives = step->ingredient[2];
  // A cut olive shows its child 0 in place of its own image, so both halves are checked; either
  // alone could leave the whole olive and the cut one drawn together.
  auto looksCut = [](const pz::Node* olive) {
    return olive->child(0)->activeSelf() && !olive->get<pz::Image>()->enabled();
  };
  // Nine cuts spread over four olives, 3 + 2 + 2 + 2. The count runs across olives, so the next
  // cut wins whichever olive it meets.
  for (size_t i : {0u, 0u, 0u, 1u, 1u, 2u, 2u, 3u, 3u}) {
    touch(knife, olives->child(i));
    EXPECT_TRUE(looksCut(olives->child(i))) << "olive " << i << " shows the cut at once";
  }
  ASSERT_EQ(step->count, 1);
  touch(knife, olives->child(1));
  ASSERT_EQ(step->count, 0);
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(looksCut(olives->child(i))) << "olive " << i;
  EXPECT_FALSE(looksCut(olives->child(4))) << "the knife never touched it";
  EXPECT_TRUE(olives->child(4)->get<pz::Image>()->enabled());
}

TEST_F(VegetableScreen, PlayedThroughItCelebratesAndItsNextButtonUnlocksTheCheeseStepOnly) {
  peelTheOnion();
  ok("rub knife on tag:onion 9\ndrag knife to knifePos");
  seconds(1.9);
  ok("rub knife on tag:capsicum 9\ndrag knife to knifePos");
  seconds(1.9);
  ok("rub knife on tag:olive 10");
  // Stops here if the step never completed, since the panel checks below would have nothing to
  // measure from.
  ASSERT_GE(completedAt, 0);
  EXPECT_TRUE(step->winParticle->isEmitting());
  EXPECT_TRUE(saw("sound:PlayParticleSound"));
  expectPanelThenNext(step->levelcomplete, step->next, 180, 360);
  log.clear();
  ok("tap nextButton");
  // Compares the whole log, so order matters and an extra entry fails: the cheese unlock must be
  // stored before the scene changes to the selection.
  EXPECT_EQ(log, (std::vector<std::string>{"ad:ShowInterstitial", "sound:PlayClickSound",
                                           "pref:cheeseButton=1", "scene:SELECTION"}));
  EXPECT_FALSE(prefs.has("pizzaButton"));
}

}  // namespace
