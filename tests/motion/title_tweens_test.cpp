// The title tweens: the title slides to its end place and the button grows
// to (2, 2, 0), both over the same 2 seconds, from any template scale.
#include "motion/title_tweens.h"

#include <gtest/gtest.h>

#include "platform/world.h"

namespace {

TEST(MotionTitleTweens, TitleAndButtonStartAndEndTogether) {
  for (float templateScale : {0.5f, 1.0f, 3.0f}) {
    pz::Services services;
    pz::World world{services, 60.0};
    pz::Node* root = world.addRoot(std::make_unique<pz::Node>("screen"));
    pz::Node* title = root->addChild(std::make_unique<pz::Node>("title"));
    pz::Node* end = root->addChild(std::make_unique<pz::Node>("titleEndpoint"));
    pz::Node* btn = root->addChild(std::make_unique<pz::Node>("playButton"));
    title->setLocalPosition({0, 6, 0.5f});
    end->setLocalPosition({1, 3, 9});
    btn->setLocalScale({templateScale, templateScale, 1});
    auto* a = root->add<animation>();
    a->title = title;
    a->titleEndpoint = end;
    a->btn = btn;

    world.tick();  // created: both tweens begin
    for (int i = 0; i < 119; ++i) world.tick();
    EXPECT_GT(title->worldPosition().y, 3.001f);
    EXPECT_NE(btn->localScale().x, 2.f);
    world.tick();  // 2 s
    EXPECT_NEAR(title->worldPosition().x, 1, 1e-4f);
    EXPECT_NEAR(title->worldPosition().y, 3, 1e-4f);
    EXPECT_FLOAT_EQ(title->worldPosition().z, 0.5f) << "z is kept";
    EXPECT_EQ(btn->localScale(), (pz::Vec3{2, 2, 0})) << "from scale " << templateScale;
    for (int i = 0; i < 60; ++i) world.tick();
    EXPECT_EQ(world.tweens().count(), 0u) << "nothing runs afterwards";
  }
}

}  // namespace
