// The step catalogue against everything that must agree with it: names and
// keys unique, back moves that end, next keys that open the following step,
// and the shipped templates (each step's screen, the navigation's level list,
// the map's stalls) and help texts. A step added to the catalogue alone, or to
// the data alone, fails here.
#include "shell/steps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "frontend/locked_stall.h"
#include "frontend/selection_view.h"
#include "platform/node.h"
#include "platform/templates.h"
#include "shell/game_scene.h"
#include "shell/navigation.h"
#include "shell/unlock.h"

namespace {

// Holds the step catalogue up against the code and data that repeat its contents. The first tests
// work on the table and the lookup functions alone, the static assertions check the same lookups
// at compile time, and the fixture loads the shipped templates once to compare them with the table
// entry by entry. The help test then looks for the screen list in the usage text and in two
// documents. Order matters throughout, because step i, level i and stall i have to be the same
// step.
TEST(StepCatalogue, NamesAndKeysAreUnique) {
  std::set<std::string_view> scenes, templates, buttons;
  for (const StepInfo& s : kSteps) {
    SCOPED_TRACE(std::string(s.sceneName));
    // The insert reports false when the value is already in the set, so the trace names the second
    // of two clashing steps.
    EXPECT_TRUE(scenes.insert(s.sceneName).second);
    EXPECT_TRUE(templates.insert(s.templateName).second);
    EXPECT_TRUE(buttons.insert(s.button).second);
    EXPECT_FALSE(s.templateName.empty() || s.button.empty());
    EXPECT_NE(s.button, kFinalKey);
    // The screen's name is the one scenarios and the trace use, both ways.
    EXPECT_EQ(gameSceneName(s.scene), s.sceneName);
    GameScene parsed{};
    ASSERT_TRUE(gameSceneFromName(s.sceneName, parsed));
    EXPECT_EQ(parsed, s.scene);
  }
  // The title and the map are screens but not steps, so neither may appear in the catalogue.
  EXPECT_FALSE(scenes.count("MAINMENU") || scenes.count("SELECTION"));
  std::set<std::string_view> keys(kUnlockKeys.begin(), kUnlockKeys.end());
  EXPECT_EQ(keys.size(), kUnlockKeys.size());
}

TEST(StepCatalogue, OnlyTheFirstStepIsOpenWithoutAKey) {
  for (size_t i = 0; i < kStepCount; ++i) {
    EXPECT_EQ(kSteps[i].locked, i > 0) << kSteps[i].sceneName;
    // The first step has no key, which is expressed as an empty string, although its button does
    // have a name.
    EXPECT_EQ(unlockKeyOf(kSteps[i]), i > 0 ? kSteps[i].button : "") << kSteps[i].sceneName;
  }
}

TEST(StepCatalogue, EachNextButtonOpensTheFollowingStepAndTheLastFinishes) {
  // The bound stops one short because the last step has no follower. Its key is checked separately
  // below.
  for (size_t i = 0; i + 1 < kStepCount; ++i)
    EXPECT_EQ(nextKeyOf(kSteps[i].scene), unlockKeyOf(kSteps[i + 1])) << kSteps[i].sceneName;
  EXPECT_EQ(nextKeyOf(kSteps[kStepCount - 1].scene), kFinalKey);
  EXPECT_EQ(nextKeyOf(GameScene::SELECTION), "");
  EXPECT_EQ(stepOf(GameScene::MAINMENU), nullptr);
  // One past the last screen stands for any value outside the range: the lookups answer null or -1
  // instead of reading beyond the table.
  EXPECT_EQ(stepOf(GameScene(kGameSceneCount)), nullptr);
  EXPECT_EQ(stepIndexOf(GameScene::SELECTION), -1);
  EXPECT_EQ(stepIndexOf(GameScene(kGameSceneCount)), -1);
}

// The steps' next-button tables are built at compile time, in every build
// (the sanitizers' too).
static_assert(nextKeyOf(GameScene::LEVEL0) == "doughButton");
static_assert(nextKeyOf(kSteps[kStepCount - 1].scene) == kFinalKey);

TEST(StepCatalogue, BackMovesGoToScreensAndEndAtTheTitle) {
  for (int i = 0; i < kGameSceneCount; ++i) {
    GameScene at = GameScene(i);
    SCOPED_TRACE(std::string(gameSceneName(at)));
    int moves = 0;
    while (std::optional<GameScene> to = backTargetOf(at)) {
      ASSERT_TRUE(int(*to) >= 0 && int(*to) < kGameSceneCount);
      ASSERT_NE(*to, at);
      // A walk over N screens that repeats none makes at most N - 1 moves, so reaching N proves a
      // circle. Without this limit a circle would hang the test.
      ASSERT_LT(++moves, kGameSceneCount) << "the back key goes round in a circle";
      at = *to;
    }
  }
  EXPECT_EQ(backTargetOf(GameScene::SELECTION), GameScene::MAINMENU);
  EXPECT_EQ(backTargetOf(GameScene::MAINMENU), std::nullopt);
}

class StepCatalogueData : public ::testing::Test {
 protected:
  // Loading is shared by the tests of this suite. They only take fresh instances from the library,
  // so none of them changes what the next one sees.
  static void SetUpTestSuite() {
    lib = new pz::TemplateLibrary;
    lib->loadDir(PZ_ASSET_DIR "/scenes");
  }
  static void TearDownTestSuite() { delete lib; }
  static pz::TemplateLibrary* lib;
};
pz::TemplateLibrary* StepCatalogueData::lib = nullptr;

TEST_F(StepCatalogueData, EveryStepHasAScreenTemplateInTheNavigationsList) {
  for (const StepInfo& s : kSteps) {
    // A step's screen has to be in the library without being one of the stored scenes, since it is
    // instantiated by name.
    EXPECT_TRUE(lib->has(std::string(s.templateName)) && !lib->isStored(std::string(s.templateName)))
        << s.templateName;
  }
  NavigationManager* nav = nullptr;
  auto roots = lib->instantiateStored("app");
  for (auto& r : roots)
    if (!nav) nav = r->get<NavigationManager>();
  ASSERT_NE(nav, nullptr);
  std::vector<std::string> listed, catalogued;
  for (auto& t : nav->level) listed.push_back(t.name);
  for (const StepInfo& s : kSteps) catalogued.emplace_back(s.templateName);
  // Compared as sequences, so two levels in swapped places fail even though each name is present.
  EXPECT_EQ(listed, catalogued);
}

TEST_F(StepCatalogueData, TheMapShowsEachStepOnceInCookingOrder) {
  std::unique_ptr<pz::Node> map = lib->instantiate("Selection");
  ASSERT_NE(map, nullptr);
  SelectionView* view = nullptr;
  std::vector<std::string> names;
  // One walk finds the view and collects the name of every node, repeats included, so that the
  // count below can detect a stall placed twice.
  map->visit([&](pz::Node& n) {
    if (!view) view = n.get<SelectionView>();
    names.push_back(n.name());
  });
  ASSERT_NE(view, nullptr);
  // Fatal on purpose: the loop below indexes the lists by step and would run past a shorter one.
  ASSERT_EQ(view->button.size(), kStepCount);
  ASSERT_EQ(view->popUp.size(), kStepCount);
  for (size_t i = 0; i < kStepCount; ++i) {
    const StepInfo& s = kSteps[i];
    SCOPED_TRACE(std::string(s.button));
    ASSERT_NE(view->button[i], nullptr);
    EXPECT_EQ(view->button[i]->name(), s.button);
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string(s.button)), 1);
    // A stall opened by a key answers a tap while it is locked.
    EXPECT_EQ(view->button[i]->get<LockedStall>() != nullptr, s.locked);
  }
}

// A file that cannot be opened gives an empty string. The search for the list then finds nothing,
// so a missing document fails the test.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(StepCatalogueHelp, HelpTextsListTheScreens) {
  std::string list = gameSceneList();
  // Searching backwards from position 0 can match at the very start alone, which makes this a
  // prefix test.
  EXPECT_EQ(list.rfind("MAINMENU, SELECTION, LEVEL0 ... ", 0), 0u) << list;
  EXPECT_NE(pz::app::usageText().find(list), std::string::npos);
  for (const char* doc : {"/data/pizzaiolo.6", "/README.md"})
    EXPECT_NE(readFile(PZ_SOURCE_DIR + std::string(doc)).find(list), std::string::npos)
        << doc << " names " << list;
}

}  // namespace
