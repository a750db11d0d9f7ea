// The screens of the game, in the order of the screen hierarchy: the title
// menu, the selection map, then the six cooking steps.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/reflect.h"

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

inline constexpr int kGameSceneCount = 8;

/// Names in value order, as the trace, the scenarios and the templates write them.
inline constexpr std::string_view kGameSceneNames[kGameSceneCount] = {
    "MAINMENU", "SELECTION", "LEVEL0", "LEVEL1", "LEVEL2", "LEVEL3", "LEVEL4", "LEVEL5"};

/// "MAINMENU" ... "LEVEL5"; "" for a value outside the enumeration.
std::string_view gameSceneName(GameScene s);
/// Parses a name or a decimal value; false when it is neither.
bool gameSceneFromName(std::string_view name, GameScene& out);
/// The enumeration for field reflection.
const pz::EnumNames& gameSceneEnumNames();
