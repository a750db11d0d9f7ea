// The typewriter caption: one character every 0.1 s from the first active
// frame, by 16-bit units, independent per node, stopped by deactivation.
#include "frontend/caption.h"

#include <gtest/gtest.h>

#include "platform/components.h"
#include "platform/world.h"

namespace {

class FrontCaption : public ::testing::Test {
 protected:
  // Declared before the world, which is built from it.
  pz::Services services;
  pz::World world{services, 60.0};
  pz::Node* root = world.addRoot(std::make_unique<pz::Node>("screen"));

  // The text is in place before the caption is added, and the node's active state is set before it
  // joins the tree. With active false the caption waits until the test wakes its node.
  caption* typed(const std::string& name, const std::string& text, bool active = true) {
    auto n = std::make_unique<pz::Node>(name);
    n->setActive(active);
    n->add<pz::Text>()->text = text;
    return root->addChild(std::move(n))->add<caption>();
  }
  static const std::string& shown(caption* c) { return c->node().get<pz::Text>()->text; }
};

TEST_F(FrontCaption, ThreeCharactersAtZeroPointOneAndPointTwoSeconds) {
  caption* c = typed("line", "abc");
  world.tick();  // starts: the first character at once
  const int64_t start = world.frame();
  // Ticks up to k frames after the first character, and does nothing if the world is already
  // there.
  auto toFrame = [&](int64_t k) {
    while (world.frame() < start + k) world.tick();
  };
  EXPECT_EQ(c->Quote, "abc");
  EXPECT_EQ(shown(c), "a");
  // At 60 frames a second 0.1 s is 6 frames, so the characters fall on frames 0, 6 and 12. The
  // rows look at the frame just before each step and at the step itself.
  const std::pair<int, const char*> rows[] = {{5, "a"}, {6, "ab"}, {11, "ab"}, {12, "abc"}};
  for (auto [frame, text] : rows) {
    toFrame(frame);
    EXPECT_EQ(shown(c), text) << "frame " << frame;
  }
  toFrame(17);
  EXPECT_TRUE(c->hasRoutines()) << "the routine waits 0.1 s after the last character";
  toFrame(18);
  EXPECT_FALSE(c->hasRoutines()) << "and ends at 0.3 s";
  EXPECT_EQ(shown(c), "abc");
}

// The frame a caption's node becomes active in is drawn before the caption
// starts: it shows nothing then, not its whole text for one frame.
TEST_F(FrontCaption, NothingShowsBeforeTheFirstCharacter) {
  caption* c = typed("line", "abc", false);
  world.tick();
  c->node().setActive(true);
  // No tick has run since the activation: the text is emptied by the activation itself.
  EXPECT_EQ(shown(c), "");
  world.tick();
  EXPECT_EQ(c->Quote, "abc");
  EXPECT_EQ(shown(c), "a");
}

TEST_F(FrontCaption, EmptyTextTypesNothing) {
  caption* c = typed("line", "");
  world.tick();
  EXPECT_EQ(shown(c), "");
  // With no character to type, no routine is left waiting after the first frame.
  EXPECT_FALSE(c->hasRoutines());
}

TEST_F(FrontCaption, TwoCaptionsTypeOnTheirOwn) {
  caption* first = typed("first", "xyz");
  caption* second = typed("second", "pq", false);
  world.tick();
  for (int i = 0; i < 3; ++i) world.tick();
  second->node().setActive(true);
  world.tick();  // the second starts 4 frames after the first
  // The first caption is 4 frames in, short of the 6 it needs for its second character, while the
  // other has just begun.
  EXPECT_EQ(shown(first), "x");
  EXPECT_EQ(shown(second), "p");
  for (int i = 0; i < 2; ++i) world.tick();
  // Now the first is at frame 6 and the second at frame 2. Four more ticks bring the second to its
  // own frame 6.
  EXPECT_EQ(shown(first), "xy");
  EXPECT_EQ(shown(second), "p");
  for (int i = 0; i < 4; ++i) world.tick();
  EXPECT_EQ(shown(second), "pq");
}

TEST_F(FrontCaption, AppendsToWhateverTheTextIsNow) {
  caption* c = typed("line", "ab");
  world.tick();
  // This replaces the "a" already typed. The next step adds "b" to what stands there and does not
  // rebuild the text from the start of Quote.
  c->node().get<pz::Text>()->setText("Z");
  for (int i = 0; i < 6; ++i) world.tick();
  EXPECT_EQ(shown(c), "Zb");
}

TEST_F(FrontCaption, CharacterOutsideTheBasicPlaneTakesTwoSteps) {
  const std::string pizza = "\xF0\x9F\x8D\x95";  // one code point, two 16-bit units
  // Four units in all: "a" at frame 0, the halves of the pizza at 6 and 12, and the accented
  // letter at 18.
  caption* c = typed("line", "a" + pizza + "\xC3\xA9");
  world.tick();
  EXPECT_EQ(shown(c), "a");
  for (int i = 0; i < 6; ++i) world.tick();
  EXPECT_EQ(shown(c), "a") << "half a character is not shown";
  for (int i = 0; i < 6; ++i) world.tick();
  EXPECT_EQ(shown(c), "a" + pizza);
  for (int i = 0; i < 6; ++i) world.tick();
  EXPECT_EQ(shown(c), "a" + pizza + "\xC3\xA9") << "a two-byte character is one unit";
}

TEST_F(FrontCaption, DeactivationStopsTypingForGood) {
  caption* c = typed("line", "abcd");
  world.tick();
  for (int i = 0; i < 6; ++i) world.tick();
  EXPECT_EQ(shown(c), "ab");
  c->node().setActive(false);
  for (int i = 0; i < 12; ++i) world.tick();
  c->node().setActive(true);
  // The two letters left would need only 12 frames, so 30 are ample to show that typing does not
  // resume.
  for (int i = 0; i < 30; ++i) world.tick();
  EXPECT_EQ(shown(c), "ab");
  EXPECT_EQ(c->Quote, "abcd");
}

}  // namespace
