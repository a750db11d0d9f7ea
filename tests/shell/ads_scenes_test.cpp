// The shipped ad scenes driven through real taps: the demo panel closes from
// its own button over the dim layer, and every diagnostics button calls the
// show operation it is named after.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/node.h"
#include "platform/templates.h"
#include "platform/world.h"
#include "shell/ad_demo_panel.h"
#include "shell/ads_manager.h"
#include "shell/navigation.h"
#include "shell_fakes.h"
#include "support/shipped_scenes.h"
#include "support/taps.h"

namespace {

// Taps the shipped ad scenes instead of hand-built nodes. SetUp loads the templates, installs them
// into the world and records ad events in ops; demoAds() then adds a manager with only network 1
// enabled, and tap() presses at a node's place on the canvas. If the scenes cannot be loaded the
// test is skipped before a world exists, and TearDown's reset of the empty pointer does nothing.
class AdScenes : public ::testing::Test {
 protected:
  pz::TemplateLibrary lib;
  pz::Services services;
  shelltest::FakePlatform platform;
  std::unique_ptr<pz::World> world;
  std::vector<std::string> ops;  // observed ad calls, "op network"

  void SetUp() override {
    if (std::string why = pztest::loadShippedScenes(lib); !why.empty()) GTEST_SKIP() << why;
    services.platform = &platform;
    world = std::make_unique<pz::World>(services, 60.0);
    lib.installInto(*world);
    services.observers.subscribe([this](const pz::Observed& o) {
      // An operation that showed nothing leaves an empty network, so its entry ends in the space.
      if (o.kind == pz::Observed::Ad) ops.push_back(o.text + " " + o.extra);
    });
  }
  void TearDown() override { world.reset(); }

  AdsManager* demoAds() {
    auto n = std::make_unique<pz::Node>("AdsManager");
    auto* a = n->add<AdsManager>();
    // Set before the tick below, on which the manager starts its networks.
    a->enableNetwork1 = a->setupNetwork1Interstitial = true;
    a->demoAds = true;
    world->addRoot(std::move(n));
    world->tick();
    return a;
  }
  void tap(pz::Node* n) { pztest::tapAt(*world, pztest::canvasAt(*n)); }
};

TEST_F(AdScenes, TheDemoPanelClosesFromItsButton) {
  AdsManager* ads = demoAds();
  ads->ShowInterstitial();
  pz::Node* panel = world->findByName("adDemo");
  ASSERT_NE(panel, nullptr);
  EXPECT_GE(panel->get<pz::Canvas>()->sortOrder, 1000);
  pz::Node* close = world->findByName("closeButton");
  ASSERT_NE(close, nullptr);
  EXPECT_NE(world->events().hitTest({-400, -300}), nullptr);  // the dim layer catches stray taps
  tap(close);
  EXPECT_EQ(world->findByName("adDemo"), nullptr);
  ads->ShowInterstitial();
  // Network 1 appears twice because closing the first panel brought its next ad.
  EXPECT_EQ(ops, (std::vector<std::string>{"ShowInterstitial network1", "ShowInterstitial network1"}));
}

TEST_F(AdScenes, EveryDiagnosticsButtonCallsItsShowOperation) {
  demoAds();
  for (auto& root : lib.instantiateStored("adsDiagnostics")) world->addRoot(std::move(root));
  world->tick();
  const char* const shows[] = {
      "ShowInterstitial",          "ShowNetwork2Interstitial", "ShowRewardedVideo",
      "ShowNetwork3RewardedVideo", "ShowNetwork1Interstitial", "ShowNetwork3Video",
      "ShowInterstitialOrder213",  "ShowInterstitialOrder231", "ShowInterstitialOrder132"};
  for (const char* op : shows) {
    SCOPED_TRACE(op);
    pz::Node* button = world->findByName(op, true);
    ASSERT_NE(button, nullptr);
    ops.clear();
    tap(button);
    ASSERT_EQ(ops.size(), 1u);
    // Just the operation's name is compared. With only network 1 enabled, one such as
    // ShowNetwork3Video has no ad to show.
    EXPECT_EQ(ops[0].substr(0, ops[0].find(' ')), op);
    // A panel left open would lie over the diagnostics buttons and take the next tap. Operations
    // that showed nothing have no panel to close.
    if (pz::Node* panel = world->findByName("adDemo")) tap(panel->findChild("closeButton"));
  }
}

}  // namespace
