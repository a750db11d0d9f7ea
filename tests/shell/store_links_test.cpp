// Store links: published under their keys on awake, promotion links from
// "promo1" on; the shipped configuration holds all of them as https links.
#include "shell/store_links.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/node.h"
#include "platform/templates.h"
#include "platform/world.h"
#include "support/shipped_scenes.h"

namespace {

// Checks that StoreLinks copies its fields into services.links, where other code looks them up by
// key, first with made-up links and then with those of the shipped app scene.
TEST(StoreLinks, AwakePublishesEveryLinkUnderItsKey) {
  pz::Services services;
  // One entry shares a key with a field and must be replaced; the other is foreign and must stay.
  services.links = {{"rateUsUrl", "https://old.example.com"}, {"other", "https://example.com/x"}};
  pz::World world(services, 60.0);
  auto n = std::make_unique<pz::Node>("StoreLinks");
  auto* s = n->add<StoreLinks>();
  s->rateUsUrl = "https://example.com/rate";
  s->gamePageUrl = "https://example.com/game";
  s->promo = {"https://example.com/p1", "https://example.com/p2"};
  // There is no tick: the links have to be published as soon as the root is added.
  world.addRoot(std::move(n));
  EXPECT_EQ(services.linkUrl("rateUsUrl"), "https://example.com/rate");  // replaced, not added twice
  EXPECT_EQ(services.linkUrl("gamePageUrl"), "https://example.com/game");
  EXPECT_EQ(services.linkUrl("promo1"), "https://example.com/p1");
  EXPECT_EQ(services.linkUrl("promo2"), "https://example.com/p2");
  // Numbering starts at 1, so promo[0] is found as "promo1".
  EXPECT_EQ(services.linkUrl("promo0"), "");
  EXPECT_EQ(services.linkUrl("other"), "https://example.com/x");
  int rate = 0;
  // Counted by hand, since a lookup by key would not show a second entry.
  for (auto& [k, v] : services.links) rate += k == "rateUsUrl";
  EXPECT_EQ(rate, 1);
}

TEST(StoreLinks, TheAppSceneConfiguresEveryLinkAsHttps) {
  pz::TemplateLibrary lib;
  if (std::string why = pztest::loadShippedScenes(lib); !why.empty()) GTEST_SKIP() << why;
  pz::Services services;
  pz::World world(services, 60.0);
  pztest::addAppSceneRootsWith<StoreLinks>(lib, world);
  std::vector<std::string> keys = {"rateUsUrl", "moreAppsUrl", "privacyPolicyUrl", "developerPageUrl",
                                   "gamePageUrl"};
  for (int i = 1; i <= 30; ++i) keys.push_back("promo" + std::to_string(i));
  // rfind from position 0 can match only at the very start, so this is a prefix test, and an empty
  // link fails it.
  for (const std::string& k : keys) EXPECT_EQ(services.linkUrl(k).rfind("https://", 0), 0u) << k;
  // The scene configures exactly 30 promotion links.
  EXPECT_EQ(services.linkUrl("promo31"), "");
}

}  // namespace
