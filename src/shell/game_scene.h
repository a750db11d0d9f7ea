// The screens of the game by name: the title menu, the selection map, then
// the cooking steps of the step catalogue (shell/steps.h, where GameScene is).
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/reflect.h"
#include "shell/steps.h"

/// Names in value order, as the trace, the scenarios and the templates write them.
inline constexpr std::array<std::string_view, kGameSceneCount> kGameSceneNames = [] {
  std::array<std::string_view, kGameSceneCount> names{"MAINMENU", "SELECTION"};
  for (const StepInfo& s : kSteps) names[size_t(s.scene)] = s.sceneName;
  return names;
}();

/// "MAINMENU" ... "LEVEL5"; "" for a value outside the enumeration.
std::string_view gameSceneName(GameScene s);
/// Parses a name or a decimal value; false when it is neither.
bool gameSceneFromName(std::string_view name, GameScene& out);
/// The enumeration for field reflection.
const pz::EnumNames& gameSceneEnumNames();
/// "MAINMENU, SELECTION, LEVEL0 ... LEVEL5": the screens as help texts list them.
std::string gameSceneList();
