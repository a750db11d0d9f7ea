// A step that nobody touches goes still: after 30 s without input nothing on
// it changes, animates or tweens, so the window draws nothing more and the
// game sleeps between its steps. The hint hands rest after their rounds; the
// looping decorations rest after a quiet while too.
#include <gtest/gtest.h>

#include <string>

#include "platform/components.h"
#include "platform/events.h"
#include "platform/node.h"
#include "platform/tween.h"
#include "screen_play.h"

namespace {

struct StillCase {
  GameScene scene;
  const char* templateName;
};
void PrintTo(const StillCase& c, std::ostream* os) { *os << c.templateName; }

class UntouchedStep : public steptest::ScreenPlay, public ::testing::WithParamInterface<StillCase> {
 protected:
  static inline std::string building;
  void SetUp() override {
    ScreenPlay::SetUp();
    building = GetParam().templateName;
    world->instantiate = [](std::string_view name) -> std::unique_ptr<pz::Node> {
      return name == building ? steptest::templates().instantiate(name) : nullptr;
    };
    nav = NavigationManager::instance();
    nav->level.assign(kStepCount, pz::TemplateRef{});
    nav->level[static_cast<int>(GetParam().scene) - static_cast<int>(GameScene::LEVEL0)] =
        pz::TemplateRef{GetParam().templateName};
    nav->SetGameScene(GetParam().scene);
    frames(1);
  }
  /// What still moves: the paths of animating nodes, and the tweens.
  std::string moving() {
    std::string out;
    for (const auto& root : world->roots())
      root->visit([&](pz::Node& n) {
        if (!n.activeInHierarchy()) return;
        if (auto* a = n.get<pz::Animator>(); a && a->isActiveAndEnabled() && a->animating())
          out += " animator:" + n.path() + "(" + a->state + ")";
        if (auto* p = n.get<pz::ParticleSystem>(); p && p->isActiveAndEnabled() && p->alive())
          out += " particles:" + n.path();
      });
    if (size_t t = world->tweens().count()) out += " tweens:" + std::to_string(t);
    return out;
  }
};

TEST_P(UntouchedStep, IsStillAfterThirtySecondsWithoutInput) {
  seconds(30);
  EXPECT_EQ(moving(), "");
  const uint64_t drawn = world->revision();
  seconds(10);
  EXPECT_EQ(world->revision(), drawn) << "something changed between 30 and 40 s:" << moving();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, UntouchedStep,
    ::testing::Values(StillCase{GameScene::LEVEL0, "level0"}, StillCase{GameScene::LEVEL1, "level1"},
                      StillCase{GameScene::LEVEL2, "level2"}, StillCase{GameScene::LEVEL3, "level3"},
                      StillCase{GameScene::LEVEL4, "level4"}, StillCase{GameScene::LEVEL5, "level5"}),
    [](const auto& info) { return std::string(info.param.templateName); });

// A looping decoration rests where its loop begins once nobody has pressed
// for `restAfter` seconds, and plays on at the next press.
class RestingAnimator : public steptest::StepWorld {};

TEST_F(RestingAnimator, RestsAtTheEndOfALoopAfterAQuietWhileAndPlaysOnAtAPress) {
  auto n = std::make_unique<pz::Node>("plate");
  auto* a = n->add<pz::Animator>();
  pz::AnimClip clip;
  clip.loop = true;
  pz::Keyframe k0, k1, k2;
  k0.t = 0, k0.hasPos = true, k0.pos = {0, 0, 0};
  k1.t = 0.5f, k1.hasPos = true, k1.pos = {0, 10, 0};
  k2.t = 1, k2.hasPos = true, k2.pos = {0, 0, 0};
  clip.keys = {k0, k1, k2};
  a->states["hot"] = clip;
  a->defaultState = "hot";
  a->restAfter = 2.2f;
  pz::Node* plate = world->addRoot(std::move(n));
  seconds(2.5);
  EXPECT_TRUE(a->animating()) << "quiet long enough, but mid-loop";
  EXPECT_GT(plate->animOffset.y, 1.f);
  seconds(0.6);
  EXPECT_FALSE(a->animating()) << "rested at the loop's end";
  EXPECT_FLOAT_EQ(plate->animOffset.y, 0.f) << "where it begins";
  const uint64_t still = world->revision();
  seconds(5);
  EXPECT_EQ(world->revision(), still) << "nothing to draw again";
  world->events().pointerDown({-400, 300});
  seconds(0.25);
  EXPECT_TRUE(a->animating()) << "someone pressed: it plays on";
  EXPECT_GT(plate->animOffset.y, 1.f);
  world->events().pointerUp({-400, 300});
}

}  // namespace
