// The pizza screen from its real template, as the navigation builds it, with
// helpers that put the sauces and toppings on through the contact rows
// themselves (fast), and the scenario runner for what the player taps.
#pragma once
#include <string>
#include <vector>

#include "../steps/screen_play.h"
#include "pizza/pizza_making.h"
#include "platform/node.h"
#include "shell/child_mode.h"
#include "shell/steps.h"
#include "tools/applicator_listener.h"
#include "tools/pizza_rows.h"

namespace pizzatest {

class RecordingPlatform : public pz::Platform {
 public:
  std::vector<std::string> urls;
  void openUrl(std::string_view u) override { urls.emplace_back(u); }
  void quit() override {}
  void log(std::string_view) override {}
};

class PizzaScreen : public steptest::ScreenPlay {
 protected:
  PizzaMaking* pm = nullptr;
  pz::Node* dough = nullptr;
  RecordingPlatform platform;

  void TearDown() override {
    releaseSwitch(kParentGateKey);
    ScreenPlay::TearDown();
  }
  void SetUp() override {
    ScreenPlay::SetUp();
    forceSwitch(kParentGateKey, true);  // the rate card's tests pass the gate as a grown-up
    services.platform = &platform;
    world->instantiate = [](std::string_view name) -> std::unique_ptr<pz::Node> {
      if (name == "level5" || name == "parentGate") return steptest::templates().instantiate(name);
      return nullptr;
    };
    nav = NavigationManager::instance();
    nav->level.assign(kStepCount, pz::TemplateRef{});
    nav->level[5] = pz::TemplateRef{"level5"};
    nav->SetGameScene(GameScene::LEVEL5);
    frames(1);
    log.clear();
    pm = PizzaMaking::instance();
    ASSERT_NE(pm, nullptr);
    dough = pm->pizza;
  }

  static ApplicatorListener& tool(pz::Node* n) { return *n->get<ApplicatorListener>(); }
  pz::Node* named(const char* name) const { return world->findByName(name); }
  float fill() const { return pm->slider->get<pz::Image>()->fillAmount; }
  void run(const std::string& script) { ASSERT_EQ(play(script).code, 0) << script; }

  /// Both sauces, fully spread.
  void spreadSauces() {
    for (int i = 0; i < 16; ++i) pizza::spoonOnDough(tool(named("spoon")), *dough);
    for (int i = 0; i < 15; ++i) pizza::spoon1OnDough(tool(named("spoon1")), *dough);
  }
  /// Every piece of every kind on the dough, in the order the screen offers them.
  void placeToppings() {
    auto all = [&](std::vector<pz::Node*>& pieces, void (*row)(ApplicatorListener&, pz::Node&)) {
      for (pz::Node* p : pieces) row(tool(p), *dough);
    };
    all(pm->mashroom, pizza::mashroomOnDough);
    all(pm->capsicum, pizza::capsicumOnDough);
    all(pm->onion, pizza::onionOnDough);
    all(pm->chilli, pizza::chilliOnDough);
    all(pm->tomato, pizza::tomatoOnDough);
    // A placed piece leaves its bowl, so the next cheese is always the first child.
    pz::Node* cheeseBowl = named("cheeseTray");
    while (cheeseBowl->childCount() > 0) pizza::cheeseOnDough(tool(cheeseBowl->child(0)), *dough);
    all(pm->meat, pizza::meatOnDough);
  }
  /// The assembled pizza, in the oven, the oven not yet switched on.
  void intoOven() {
    spreadSauces();
    placeToppings();
    frames(1);
    run("tap nextovenButton");
    log.clear();
  }
};

}  // namespace pizzatest
