// The flour step's contact rows and their sequences on the real screen: the
// flour poured into the sieve, the sieve's stages and its one sifting at the
// 25th contact, the jug's one pour, and the folding pieces landing.
#include "../steps/flour_screen.h"
#include "platform/components.h"

namespace {

// Drives the flour screen by reporting contacts between two of its nodes, advancing a counted
// number of frames and reading what changed at once and what changed later. SetUp() runs the intro
// out and empties the log, so sounds and progress lines found later come from the test itself.
// Exact delays are pinned from both sides, one check a frame early and one on the due frame, at 60
// frames a second. FoldingLands adds land(), which puts the screen straight into a folding stage
// instead of playing up to it.
class FlourContacts : public steptest::FlourScreen {
 protected:
  void SetUp() override {
    FlourScreen::SetUp();
    seconds(4);  // the intro is over
    log.clear();
  }
  float fill(pz::Node* n) const { return n->get<pz::Image>()->fillAmount; }
};

// Only the flour's picture goes at once. Its node stays active until frame 360, when it is hidden,
// the heap appears and the sieve can be used.
TEST_F(FlourContacts, FlourPouredIntoTheSieveMakesTheSieveTheToolSixSecondsLater) {
  pz::Node* pour = at("panel1/pouringFlour");
  contact(kf->flour, kf->sieve);
  EXPECT_FALSE(kf->flour->get<pz::Image>()->enabled());
  EXPECT_TRUE(pour->activeSelf());
  EXPECT_FALSE(tool(kf->sieve)->enabled());
  frames(359);
  EXPECT_FALSE(tool(kf->sieve)->enabled());
  EXPECT_TRUE(kf->flour->activeSelf());
  frames(1);
  EXPECT_TRUE(tool(kf->sieve)->enabled());
  EXPECT_TRUE(at("panel1/sieve/sieveHeap")->activeSelf());
  EXPECT_FALSE(kf->flour->activeSelf());
}

TEST_F(FlourContacts, TheSieveChangesTheBowlAtEvenContactsUpToTwenty) {
  // This skips the pour that otherwise enables the sieve as a tool.
  tool(kf->sieve)->setEnabled(true);
  pz::Node* target = at("panel1/bowl/kneadingCollider");
  pz::Node* layer = tool(kf->sieve)->obj[2];
  // The fill after contact n: it changes at 2, 4, ... 20 only.
  const float fills[25] = {0,    0,    0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f, 0.4f, 0.4f, 0.5f, 0.5f, 0.6f,
                           0.6f, 0.7f, 0.7f, 0.8f, 0.8f, 0.9f, 0.9f, 1.f,  1.f,  1.f,  1.f,  1.f};
  // The loop starts at 1, so the entry at index 0 is only padding. After contact 7 the expected
  // fill is still the 0.3 that contact 6 set, and from contact 20 on it stays at 1.
  for (int n = 1; n <= 24; ++n) {
    contact(kf->sieve, target);
    EXPECT_FLOAT_EQ(fill(layer), fills[n]) << "contact " << n;
    EXPECT_EQ(countOf("sound:PlayPeelingSound"), n);
  }
  EXPECT_EQ(kf->count, 5) << "no progress before the 25th contact";
  EXPECT_TRUE(only("progress:").empty());
}

TEST_F(FlourContacts, TheFirstStageScalesTheHeapsTowardsTheirTargets) {
  tool(kf->sieve)->setEnabled(true);
  pz::Node* target = at("panel1/bowl/kneadingCollider");
  contact(kf->sieve, target);
  contact(kf->sieve, target);
  // The second contact starts the first stage, and five seconds give the scaling time to end
  // before the sizes are compared.
  seconds(5);
  EXPECT_NEAR(kf->sieve->child(0)->localScale().x, 0.99f, 1e-4);
  EXPECT_NEAR(tool(kf->sieve)->obj[1]->localScale().x, 0.11f, 1e-4);
  EXPECT_EQ(tool(kf->sieve)->obj[1]->localScale().z, 0.f) << "the target's z scale is 0";
}

TEST_F(FlourContacts, TheTwentyFifthContactSiftsOnceHoweverLongTheSieveIsShaken) {
  tool(kf->sieve)->setEnabled(true);
  pz::Node* target = at("panel1/bowl/kneadingCollider");
  for (int n = 1; n <= 25; ++n) contact(kf->sieve, target);
  EXPECT_EQ(kf->count, 4);
  // Shaken on at once, while the sieve slides aside, and again once it is there.
  for (int n = 26; n <= 29; ++n) contact(kf->sieve, target);
  seconds(1.1);
  for (int n = 30; n <= 40; ++n) contact(kf->sieve, target);
  seconds(1.1);
  EXPECT_EQ(kf->count, 4);
  EXPECT_EQ(only("progress:"), (std::vector<std::string>{"progress:KneadFlour:4:0.20:"}));
  // The 25 contacts up to the sifting, 4 right after it and 11 after the pause make 40 sounds,
  // against a single progress line.
  EXPECT_EQ(countOf("sound:PlayPeelingSound"), 40) << "every shake still sounds";
  EXPECT_NEAR(where(kf->sieve).x, where(kf->sievingPos).x, 0.01);
  EXPECT_NEAR(where(kf->sieve).y, where(kf->sievingPos).y, 0.01);
  EXPECT_NEAR(where(kf->jug).x, where(kf->ingredientPos).x, 0.01);
}

// The pour is one chain: at frame 360 the stream is hidden and the progress counts; at frame 420
// the mixer bar and its hint show, the jug's node goes, and bowl and mixer must have reached their
// places.
TEST_F(FlourContacts, TheJugsProgressComesSixSecondsAfterItsPourAndTheMixerControlASecondLater) {
  pz::Node* pour = at("panel1/pouringJug");
  contact(kf->jug, kf->bowl);
  EXPECT_FALSE(kf->jug->get<pz::Image>()->enabled());
  EXPECT_TRUE(pour->activeSelf());
  frames(359);
  EXPECT_EQ(kf->count, 5);
  frames(1);
  EXPECT_EQ(kf->count, 4);
  EXPECT_FALSE(pour->activeSelf());
  EXPECT_TRUE(tool(kf->jug)->obj[1]->activeSelf());
  EXPECT_FALSE(kf->mixerbar->activeSelf());
  frames(59);
  EXPECT_FALSE(kf->mixerbar->activeSelf());
  frames(1);
  EXPECT_TRUE(kf->mixerbar->activeSelf());
  EXPECT_TRUE(tool(kf->jug)->obj[2]->activeSelf()) << "the mixer's hint";
  EXPECT_FALSE(kf->jug->activeSelf());
  EXPECT_NEAR(where(kf->bowl).x, where(kf->ingredientbowlPos).x, 0.01) << "the bowl took 0.8 s";
  EXPECT_NEAR(where(kf->mixer).y, where(kf->mixerPos).y, 0.01) << "the mixer took 1 s";
}

TEST_F(FlourContacts, TheJugPoursOnceHoweverOftenOneDragTouchesTheBowl) {
  contact(kf->jug, kf->bowl);
  seconds(0.5);
  contact(kf->jug, kf->bowl);
  seconds(0.5);
  contact(kf->jug, kf->bowl);
  // Eight seconds outlast the seven that a pour started by the last contact would need, so a
  // second progress action would have shown by now.
  seconds(8);
  EXPECT_EQ(kf->count, 4) << "one progress action, not one a contact";
  EXPECT_EQ(only("progress:").size(), 1u);
  EXPECT_TRUE(kf->mixerbar->activeSelf());
}

TEST_F(FlourContacts, ASieveLeftOverTheBowlGoesAsideWhenTheJugPours) {
  kf->sieve->setWorldPosition(kf->bowl->worldPosition() + pz::Vec3{0, 2, 0});  // dropped there by the child
  contact(kf->jug, kf->bowl);
  seconds(0.8);
  EXPECT_NEAR(where(kf->sieve).x, where(kf->sievingPos).x, 0.01);
  EXPECT_NEAR(where(kf->sieve).y, where(kf->sievingPos).y, 0.01);
}

class FoldingLands : public FlourContacts {
 protected:
  pz::Node* collide = nullptr;
  /// The folding piece of `stage` lands with the kneading count at `count`.
  void land(pz::Node* stage, int count) {
    // The dough is hidden so that its return can be seen, and the count is set before the contact
    // because it decides what the landing leads to.
    kf->kneading->setActive(false);
    stage->setActive(true);
    kf->kneadingCount = count;
    collide = stage->child(4);
    contact(stage->child(0), collide);
  }
};

TEST_F(FoldingLands, OutsideTheFoldingCountsOnlyThePieceChanges) {
  for (int count : {10, 14}) {
    size_t pending = world->pendingCount();
    land(kf->kneading1, count);
    pz::Node* piece = kf->kneading1->child(0);
    EXPECT_TRUE(piece->get<pz::Animator>()->enabled()) << count;
    EXPECT_FALSE(tool(piece)->enabled()) << "no longer draggable";
    EXPECT_EQ(world->pendingCount(), pending) << "nothing scheduled at " << count;
    seconds(2);
    EXPECT_TRUE(kf->kneading1->activeSelf());
    // This undoes what the first landing did to the piece, or the checks at 14 would pass without
    // the contact doing anything.
    piece->get<pz::Animator>()->setEnabled(false);
    tool(piece)->setEnabled(true);
  }
}

TEST_F(FoldingLands, TheEleventhAndTwelfthLandingsShowTheNextStageOneSecondLater) {
  // The fields are member pointers, resolved against kf in the loop. At 11 kneading1 gives way to
  // kneading2, at 12 kneading2 to kneading3.
  const std::pair<int, pz::Node * KneadFlour::*> cases[] = {{11, &KneadFlour::kneading1},
                                                            {12, &KneadFlour::kneading2}};
  for (auto [count, field] : cases) {
    pz::Node* stage = kf->*field;
    pz::Node* following = count == 11 ? kf->kneading2 : kf->kneading3;
    land(stage, count);
    frames(59);
    EXPECT_TRUE(stage->activeSelf()) << count;
    frames(1);
    EXPECT_FALSE(stage->activeSelf()) << count;
    EXPECT_TRUE(following->activeSelf()) << count;
  }
}

TEST_F(FoldingLands, TheThirteenthLandingSettlesTheLastStageAndBringsTheDoughBack) {
  land(kf->kneading3, 13);
  // Children 1 and 2 get their colliders and frozen bodies with the landing itself, not with the
  // change a second later.
  for (int i : {1, 2}) {
    EXPECT_TRUE(kf->kneading3->child(i)->get<pz::BoxCollider2D>()->enabled());
    auto* rb = kf->kneading3->child(i)->get<pz::RigidBody2D>();
    EXPECT_TRUE(rb->freezeX && rb->freezeY && rb->freezeRotation);
  }
  frames(59);
  EXPECT_TRUE(kf->kneading3->activeSelf());
  frames(1);
  EXPECT_FALSE(kf->kneading3->activeSelf());
  EXPECT_TRUE(kf->kneading->activeSelf());
}

}  // namespace
