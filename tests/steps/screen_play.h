// A cooking-step screen from its real template, played as the player would:
// the navigation builds the screen, and the scenario runner's pointer
// commands (drag, rub) move the tools through the event system so that every
// contact comes from the real physics world.
#pragma once
#include <string>

#include "app/scenario.h"
#include "app/scenario_host.h"
#include "app/script.h"
#include "shell/game_scene.h"
#include "shell/steps.h"
#include "step_world.h"

namespace steptest {

/// What the scenario runner needs, over a test's world.
class TestHost : public pz::app::ScenarioHost {
 public:
  explicit TestHost(pz::World& w) : w_(w) {}
  pz::World& world() override { return w_; }
  void advance() override { w_.tick(); }
  bool quitRequested() const override { return false; }
  std::string sceneName() override {
    auto* nav = NavigationManager::instance();
    return nav && !nav->history().empty() ? std::string(gameSceneName(nav->history().back())) : "";
  }
  int historySize() override {
    auto* nav = NavigationManager::instance();
    return nav ? static_cast<int>(nav->history().size()) : -1;
  }
  std::string gotoScene(const std::string&) override { return "goto is not used in these tests"; }
  std::string shot(const std::string&) override { return "no screenshots in these tests"; }

 private:
  pz::World& w_;
};

class ScreenPlay : public StepWorld {
 protected:
  NavigationManager* nav = nullptr;

  /// Shows `scene` from its real template; other screens (the selection map)
  /// change the history but build nothing. One frame runs, as after a
  /// screen change in the game.
  void open(GameScene scene, const char* templateName) {
    world->instantiate = [](std::string_view name) -> std::unique_ptr<pz::Node> {
      if (name == "level1" || name == "level3") return templates().instantiate(name);
      return nullptr;
    };
    show(scene, templateName);
    log.clear();
  }
  /// The same, with every screen built from its real template.
  void openAnyScreen(GameScene scene, const char* templateName) {
    world->instantiate = [](std::string_view name) { return templates().instantiate(name); };
    show(scene, templateName);
  }

 private:
  void show(GameScene scene, const char* templateName) {
    nav = NavigationManager::instance();
    nav->level.assign(kStepCount, pz::TemplateRef{});
    nav->level[static_cast<int>(scene) - static_cast<int>(GameScene::LEVEL0)] = pz::TemplateRef{templateName};
    nav->SetGameScene(scene);
    frames(1);
  }

 protected:
  /// Runs scenario lines against the running screen.
  pz::app::ScenarioResult play(const std::string& script) {
    TestHost host(*world);
    pz::app::ScenarioRunner runner(host);
    return runner.run(pz::app::parseScript(script, "play", ""));
  }

  pz::Node* node(const char* name) const { return world->findByName(name); }

  /// The frame of the step's last progress action, once watchCompletion() ran.
  int64_t completedAt = -1;
  void watchCompletion() {
    services.observers.subscribe([this](const pz::Observed& o) {
      if (o.kind == pz::Observed::Progress && o.a == 0 && completedAt < 0) completedAt = world->frame();
    });
  }
  void untilFrame(int64_t f) {
    while (world->frame() < f) world->tick();
  }
  /// A step's end as the player sees it: `panel` opens about `panelAfter`
  /// frames after the last progress action and `next` about `nextAfter`,
  /// each within five frames.
  void expectPanelThenNext(const pz::Node* panel, const pz::Node* next, int64_t panelAfter,
                           int64_t nextAfter) {
    untilFrame(completedAt + panelAfter - 5);
    EXPECT_FALSE(panel->activeSelf());
    untilFrame(completedAt + panelAfter + 5);
    EXPECT_TRUE(panel->activeSelf());
    untilFrame(completedAt + nextAfter - 5);
    EXPECT_FALSE(next->activeSelf());
    untilFrame(completedAt + nextAfter + 5);
    EXPECT_TRUE(next->activeSelf());
  }
};

}  // namespace steptest
