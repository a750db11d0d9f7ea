// Screen navigation against tiny screen templates built by the test's own
// instantiate hook: one screen at a time, fresh copies, the history, the back
// key table, duplicates, and a screen changed from its own button.
#include "shell/navigation.h"

#include "frontend/loading.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell_fakes.h"

namespace {

using shelltest::FakePlatform;

/// The controller of every test screen: its button changes the screen it lives on.
class ScreenProbe : public pz::ComponentOf<ScreenProbe> {
 public:
  // Runs as a click handler on the screen that the call takes away. Reading node() afterwards
  // works only because a destroyed node's memory is kept until a later tick.
  void GoSelection() {
    NavigationManager::instance()->SetGameScene(GameScene::SELECTION);
    // Its screen is gone from the tree, but this handler still runs on it.
    finishedOn = node().name();
  }
  // Static, so that a test can read it after the probe is gone. For the same reason it carries
  // over between tests and has to be cleared before use.
  static inline std::string finishedOn;
};
// The buttons in makeScreen() name their handler by these two strings, so a change here must be
// made there too.
const pz::Register<ScreenProbe> probeReg("ShellTestScreenProbe",
                                         {{"GoSelection", &ScreenProbe::GoSelection}});

// Three records are checked against each other: built lists the templates copied, scenes the
// changes announced to observers, and nav->history() what the manager remembers. The instantiate
// hook fills the first, the subscription the second.
class ScreenNavigation : public ::testing::Test {
 protected:
  pz::Services services;
  FakePlatform platform;
  std::unique_ptr<pz::World> world;
  std::vector<std::string> built;   // template names, in the order copies were made
  std::vector<std::string> scenes;  // screen changes observed
  NavigationManager* nav = nullptr;

  void SetUp() override {
    services.platform = &platform;
    world = std::make_unique<pz::World>(services, 60.0);
    world->instantiate = [this](std::string_view name) { return makeScreen(std::string(name)); };
    services.observers.subscribe([this](const pz::Observed& o) {
      if (o.kind == pz::Observed::Scene) scenes.push_back(o.text);
    });
  }
  // The world must go before built and scenes, which its hook and the observer write to; as
  // members declared after it they would otherwise be destroyed first.
  void TearDown() override { world.reset(); }

  // A screen root as the loader would give it: named differently from the
  // template (so the rename shows), a canvas, and one full-size button.
  std::unique_ptr<pz::Node> makeScreen(const std::string& name) {
    built.push_back(name);
    auto root = std::make_unique<pz::Node>(name + " (copy)");
    root->sizeDelta = {pz::kCanvasWidth, pz::kCanvasHeight};
    root->setLocalScale({1 / pz::kCanvasPerWorld, 1 / pz::kCanvasPerWorld, 1});
    root->add<pz::Canvas>();
    root->add<ScreenProbe>();
    auto button = std::make_unique<pz::Node>("goButton");
    // With no position set the button lies in the middle of the screen, where a tap at {0, 0}
    // finds it.
    button->sizeDelta = {200, 200};
    button->add<pz::Image>();
    button->add<pz::Button>()->clickHandlers.push_back({root.get(), "ShellTestScreenProbe", "GoSelection"});
    root->addChild(std::move(button));
    return root;
  }

  // The fields are filled in before addRoot(), since the manager already acts when it is added.
  // Level templates run from "level0" to "level5", matching LEVEL0 to LEVEL5. For a second manager
  // the returned pointer is already useless, because its node is removed during addRoot().
  NavigationManager* addManager(const std::string& nodeName, GameScene launch) {
    auto n = std::make_unique<pz::Node>(nodeName);
    auto* m = n->add<NavigationManager>();
    m->launchScene = launch;
    m->mainMenu = {"mainMenu"};
    m->Selection = {"Selection"};
    for (int i = 0; i < 6; ++i) m->level.push_back({"level" + std::to_string(i)});
    world->addRoot(std::move(n));
    return m;
  }
  void launch(GameScene s = GameScene::MAINMENU) {
    nav = addManager("NavigationManager", s);
    // The launch screen is built in the first frame, not when the manager is added.
    world->tick();
  }
  // The second tick lets the world see the key released, so that the next call counts as a new
  // press.
  void pressBack() {
    world->events().setBackKey(true);
    world->tick();
    world->events().setBackKey(false);
    world->tick();
  }
  /// Screens in the tree: every non-resident root.
  std::vector<pz::Node*> screens() const {
    // The manager's own node is resident and so is not counted, which is what lets tests expect
    // exactly one screen.
    std::vector<pz::Node*> out;
    for (auto& r : world->roots())
      if (!r->resident()) out.push_back(r.get());
    return out;
  }
  std::string running() const {
    pz::Node* r = nav->runningScene();
    return r ? r->name() : "";
  }
};

TEST_F(ScreenNavigation, LaunchShowsTheLaunchScreenWithOneHistoryEntry) {
  launch(GameScene::SELECTION);
  EXPECT_EQ(nav->history(), std::vector<GameScene>{GameScene::SELECTION});
  EXPECT_EQ(built, std::vector<std::string>{"Selection"});
  EXPECT_EQ(scenes, std::vector<std::string>{"SELECTION"});
  ASSERT_EQ(screens().size(), 1u);
  EXPECT_EQ(screens()[0], nav->runningScene());
  EXPECT_EQ(running(), "Selection");
  EXPECT_TRUE(nav->runningScene()->get<pz::Canvas>()->boundToCamera);
  EXPECT_TRUE(nav->node().resident());
  // Full screen when created and again at start; never sleep at start.
  EXPECT_EQ(platform.calls,
            (std::vector<std::string>{"fullscreen 1024x768", "fullscreen 1024x768", "neverSleep"}));
}

TEST_F(ScreenNavigation, EveryValueBuildsItsTemplateUnderTheTemplatesName) {
  launch();
  const std::pair<GameScene, const char*> table[] = {
      {GameScene::MAINMENU, "mainMenu"}, {GameScene::SELECTION, "Selection"}, {GameScene::LEVEL0, "level0"},
      {GameScene::LEVEL1, "level1"},     {GameScene::LEVEL2, "level2"},       {GameScene::LEVEL3, "level3"},
      {GameScene::LEVEL4, "level4"},     {GameScene::LEVEL5, "level5"}};
  // The first entry is the screen already running, so it is built once more like any other. That
  // gives nine history entries: one from the launch and eight from the table.
  for (auto [scene, templ] : table) {
    SCOPED_TRACE(templ);
    nav->SetGameScene(scene);
    EXPECT_EQ(built.back(), templ);
    EXPECT_EQ(running(), templ);
    EXPECT_EQ(nav->history().back(), scene);
    EXPECT_EQ(scenes.back(), gameSceneName(scene));
    EXPECT_EQ(screens().size(), 1u);
  }
  EXPECT_EQ(nav->history().size(), 1u + 8u);
}

TEST_F(ScreenNavigation, ReplayingTheRunningScreenBuildsAFreshCopy) {
  launch(GameScene::LEVEL0);
  pz::Node* first = nav->runningScene();
  nav->SetGameScene(GameScene::LEVEL0);  // the try-again button
  pz::Node* second = nav->runningScene();
  ASSERT_NE(second, nullptr);
  // The first copy is destroyed but still readable, because no tick has come in between. With the
  // tick below moved up, these two checks would read freed memory.
  EXPECT_NE(first->id(), second->id());
  EXPECT_FALSE(first->alive());
  EXPECT_EQ(built, (std::vector<std::string>{"level0", "level0"}));
  EXPECT_EQ(screens().size(), 1u);
  EXPECT_EQ(nav->history().size(), 2u);
  world->tick();  // the old copy's memory goes; the new one runs on
  EXPECT_EQ(nav->runningScene(), second);
}

TEST_F(ScreenNavigation, HistoryGrowsByOnePerChangeAndReplaceIsTheSameChange) {
  launch();
  nav->SetGameScene(GameScene::SELECTION);
  nav->ReplaceScene(GameScene::LEVEL3);
  nav->SetGameScene(GameScene::SELECTION);
  // Four entries: the launch and three changes. SELECTION appears twice, so returning to an
  // earlier screen adds an entry and does not cut the history back.
  EXPECT_EQ(nav->history(), (std::vector<GameScene>{GameScene::MAINMENU, GameScene::SELECTION,
                                                    GameScene::LEVEL3, GameScene::SELECTION}));
  EXPECT_EQ(running(), "Selection");
}

TEST_F(ScreenNavigation, ReplaceSceneWithClearLeavesOnlyThatScreenInTheHistory) {
  launch();
  nav->SetGameScene(GameScene::SELECTION);
  nav->ReplaceSceneWithClear(GameScene::LEVEL2);
  // Two entries were there before the call; both are dropped and the new screen is the only one
  // left.
  EXPECT_EQ(nav->history(), std::vector<GameScene>{GameScene::LEVEL2});
  EXPECT_EQ(running(), "level2");
  EXPECT_EQ(screens().size(), 1u);
}

TEST_F(ScreenNavigation, BackKeyMovesToTheParentScreen) {
  // For rows with moves false, "to" is a filler and is not read.
  struct Row {
    GameScene from;
    bool moves;
    GameScene to;
  };
  const Row table[] = {
      {GameScene::MAINMENU, false, {}},
      {GameScene::SELECTION, true, GameScene::MAINMENU},
      {GameScene::LEVEL0, true, GameScene::SELECTION},
      {GameScene::LEVEL1, true, GameScene::SELECTION},
      {GameScene::LEVEL2, true, GameScene::SELECTION},
      {GameScene::LEVEL3, true, GameScene::SELECTION},
      {GameScene::LEVEL4, true, GameScene::SELECTION},
      {GameScene::LEVEL5, false, {}},  // the pizza step has no way back
  };
  launch();
  for (const Row& row : table) {
    SCOPED_TRACE(std::string(gameSceneName(row.from)));
    // Each row goes to its starting screen directly, so it does not depend on where the row before
    // ended. The history is measured after this change, and a back move adds one entry to it
    // instead of removing one.
    nav->SetGameScene(row.from);
    pz::Node* before = nav->runningScene();
    size_t history = nav->history().size();
    pressBack();
    if (row.moves) {
      EXPECT_EQ(nav->history().size(), history + 1);
      EXPECT_EQ(nav->history().back(), row.to);
      // Only the addresses are compared. pressBack() has ticked twice since the change, so the old
      // screen must not be read through this pointer.
      EXPECT_NE(nav->runningScene(), before);
    } else {
      EXPECT_EQ(nav->history().size(), history);
      EXPECT_EQ(nav->runningScene(), before);
    }
    EXPECT_EQ(screens().size(), 1u);
  }
}

TEST_F(ScreenNavigation, HoldingTheBackKeyMovesOnlyOnce) {
  launch(GameScene::LEVEL1);
  world->events().setBackKey(true);
  // Level 1 leads to the selection, which itself leads on to the main menu. A key that repeated
  // while held would therefore leave a third entry.
  for (int i = 0; i < 30; ++i) world->tick();
  world->events().setBackKey(false);
  world->tick();
  EXPECT_EQ(nav->history(), (std::vector<GameScene>{GameScene::LEVEL1, GameScene::SELECTION}));
}

// Under the loading cover nothing changes screen out of sight; once it lifts
// the back key works again.
TEST_F(ScreenNavigation, TheBackKeyDoesNothingUnderTheLoadingCover) {
  auto cover = std::make_unique<pz::Node>("loading");
  auto* l = cover->add<loading>();
  auto panel = std::make_unique<pz::Node>("loadingPanel");
  // The panel is what counts as the cover: it is active here, and switching it off below is how
  // the cover lifts.
  l->loadingPanel = cover->addChild(std::move(panel));
  auto bar = std::make_unique<pz::Node>("bar");
  bar->add<pz::Image>();
  l->slider = cover->addChild(std::move(bar));
  world->addRoot(std::move(cover));
  launch(GameScene::LEVEL2);
  // The press is dropped, not saved up: once the cover is off, the next press adds a single entry.
  pressBack();
  EXPECT_EQ(nav->history(), (std::vector<GameScene>{GameScene::LEVEL2}));
  l->loadingPanel->setActive(false);
  pressBack();
  EXPECT_EQ(nav->history(), (std::vector<GameScene>{GameScene::LEVEL2, GameScene::SELECTION}));
}

TEST_F(ScreenNavigation, ADuplicateRemovesItsOwnNodeAndTouchesNothing) {
  launch(GameScene::LEVEL2);
  pz::Node* screen = nav->runningScene();
  addManager("second NavigationManager", GameScene::MAINMENU);
  // Checked before any tick, so the duplicate has to leave the tree as soon as it is added.
  EXPECT_EQ(world->findByName("second NavigationManager"), nullptr);
  for (int i = 0; i < 3; ++i) world->tick();
  EXPECT_EQ(NavigationManager::instance(), nav);
  EXPECT_EQ(nav->runningScene(), screen);
  EXPECT_EQ(nav->history(), std::vector<GameScene>{GameScene::LEVEL2});
  EXPECT_EQ(built, std::vector<std::string>{"level2"});
  // The back key is handled once, by the registered manager alone.
  pressBack();
  EXPECT_EQ(nav->history(), (std::vector<GameScene>{GameScene::LEVEL2, GameScene::SELECTION}));
}

TEST_F(ScreenNavigation, AButtonMayReplaceTheScreenItLivesOn) {
  launch(GameScene::MAINMENU);
  ScreenProbe::finishedOn.clear();
  world->events().pointerDown({0, 0});
  world->tick();
  world->events().pointerUp({0, 0});
  world->tick();
  // The name has no " (copy)" at its end because the manager renamed the screen after its
  // template. It also proves that the handler ran on after its screen had been replaced.
  EXPECT_EQ(ScreenProbe::finishedOn, "mainMenu");
  EXPECT_EQ(running(), "Selection");
  EXPECT_EQ(nav->history(), (std::vector<GameScene>{GameScene::MAINMENU, GameScene::SELECTION}));
  EXPECT_EQ(screens().size(), 1u);
  // A few more frames let the old screen be freed and the new one run on without it.
  for (int i = 0; i < 3; ++i) world->tick();
}

TEST_F(ScreenNavigation, AScreenTakenAwayByAStoredSceneLoadIsNotDestroyedTwice) {
  launch(GameScene::SELECTION);
  world->destroyNonResident();  // what loading another stored scene does
  world->tick();                // its memory is gone now
  // The manager must answer null here, not hand out a pointer to the freed screen. The change that
  // follows then has no old screen to destroy.
  EXPECT_EQ(nav->runningScene(), nullptr);
  nav->SetGameScene(GameScene::MAINMENU);
  EXPECT_EQ(running(), "mainMenu");
  EXPECT_EQ(screens().size(), 1u);
}

TEST_F(ScreenNavigation, AChangeBeforeTheFirstFrameTakesThePlaceOfTheLaunchScreen) {
  nav = addManager("NavigationManager", GameScene::MAINMENU);
  // No tick has come yet, so the launch screen is not built. MAINMENU must then stay out of the
  // history too, and the first frame must not put it over LEVEL2.
  nav->SetGameScene(GameScene::LEVEL2);  // e.g. a scenario's goto before any frame
  world->tick();
  EXPECT_EQ(nav->history(), std::vector<GameScene>{GameScene::LEVEL2});
  EXPECT_EQ(screens().size(), 1u);
  EXPECT_EQ(running(), "level2");
}

TEST(GameSceneNames, ParseNamesAndNumbersOnly) {
  GameScene s{};
  EXPECT_TRUE(gameSceneFromName("LEVEL4", s));
  EXPECT_EQ(s, GameScene::LEVEL4);
  EXPECT_TRUE(gameSceneFromName("1", s));
  EXPECT_EQ(s, GameScene::SELECTION);
  // Turned down in order: wrong letter case, a level past LEVEL5, a number past the eight screens
  // counted from 0, a negative number, empty text, and a digit with something after it.
  for (const char* bad : {"level4", "LEVEL6", "8", "-1", "", "2x"})
    EXPECT_FALSE(gameSceneFromName(bad, s)) << bad;
}

}  // namespace
