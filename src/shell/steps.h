// The screens of the game and the catalogue of its cooking steps: the one
// place a step is described. The navigation, the back key, the selection map,
// the unlock keys, the next buttons, --launch and the help texts all read it.
//
// A new step is a new GameScene value after the last one and a row at the end
// of kSteps; its screen template, its entry in the navigation's level list
// (assets/scenes/app.json) and its stall on the map are data. The template
// names and the unlock keys are kept in players' preference files and named in
// scenarios: they never change once shipped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

/// The two screens around the steps, then one value per cooking step in
/// cooking order, numbered on (the values are written in templates and traces).
enum class GameScene : int32_t {
  MAINMENU = 0,
  SELECTION = 1,
  LEVEL0 = 2,
  LEVEL1 = 3,
  LEVEL2 = 4,
  LEVEL3 = 5,
  LEVEL4 = 6,
  LEVEL5 = 7,
};

struct StepInfo {
  GameScene scene;
  std::string_view sceneName;     // "LEVEL0": the trace, scenarios and --launch name the screen so
  std::string_view templateName;  // "level0": assets/scenes/level0.json, the navigation's level list
  std::string_view button;        // its stall's button on the map, spelled like its unlock key
  bool locked;                    // opened by its unlock key; until then the stall is locked
  std::optional<GameScene> back;  // where the back key leads; none: the back key does nothing
  bool rewardedVideo;             // the map shows a rewarded video when its button is tapped
};

/// Written by the last step's next button: every step has been finished.
inline constexpr std::string_view kFinalKey = "final";

/// In cooking order; the map's stalls, buttons and pointers follow this order.
inline constexpr StepInfo kSteps[] = {
    {GameScene::LEVEL0, "LEVEL0", "level0", "kneadButton", false, GameScene::SELECTION, false},
    {GameScene::LEVEL1, "LEVEL1", "level1", "doughButton", true, GameScene::SELECTION, false},
    {GameScene::LEVEL2, "LEVEL2", "level2", "ingredientButton", true, GameScene::SELECTION, false},
    {GameScene::LEVEL3, "LEVEL3", "level3", "cheeseButton", true, GameScene::SELECTION, true},
    {GameScene::LEVEL4, "LEVEL4", "level4", "chickenButton", true, GameScene::SELECTION, false},
    // The back key does not leave the pizza step: the oven may be running.
    {GameScene::LEVEL5, "LEVEL5", "level5", "pizzaButton", true, std::nullopt, true},
};

inline constexpr size_t kStepCount = std::size(kSteps);
inline constexpr int kGameSceneCount = int(GameScene::LEVEL0) + int(kStepCount);

namespace steps_detail {
constexpr bool numberedInOrder() {
  for (size_t i = 0; i < kStepCount; ++i)
    if (int(kSteps[i].scene) != int(GameScene::LEVEL0) + int(i)) return false;
  return true;
}
}  // namespace steps_detail
static_assert(steps_detail::numberedInOrder(),
              "kSteps lists the step values from LEVEL0 on, one a row, in order");

/// The step's place in kSteps; -1 for the title and the map. Constant
/// expressions (the next-button tables) go by index: GCC 12's -fsanitize=null
/// makes testing a row's address against null no constant.
constexpr int stepIndexOf(GameScene scene) {
  int i = int(scene) - int(GameScene::LEVEL0);
  return i >= 0 && i < int(kStepCount) ? i : -1;
}

/// The row of a step's screen; nullptr for the title and the map.
constexpr const StepInfo* stepOf(GameScene scene) {
  int i = stepIndexOf(scene);
  return i < 0 ? nullptr : &kSteps[i];
}

/// The key that opens the step, "" for a step that is always open.
constexpr std::string_view unlockKeyOf(const StepInfo& step) {
  return step.locked ? step.button : std::string_view{};
}

/// The key the step's next button writes: the following step's, or kFinalKey after the last.
constexpr std::string_view nextKeyOf(GameScene scene) {
  int i = stepIndexOf(scene);
  if (i < 0) return {};
  return size_t(i) + 1 < kStepCount ? unlockKeyOf(kSteps[i + 1]) : kFinalKey;
}

/// Where the back key leads from `scene`: the map to the title, a step as its row says.
constexpr std::optional<GameScene> backTargetOf(GameScene scene) {
  if (scene == GameScene::SELECTION) return GameScene::MAINMENU;
  if (const StepInfo* s = stepOf(scene)) return s->back;
  return std::nullopt;  // the title has its own exit dialog
}
