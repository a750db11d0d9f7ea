/*
 * Turns screen values into names and back, all through the one table kGameSceneNames, whose index
 * is the value.
 */
#include "shell/game_scene.h"

#include <charconv>

std::string_view gameSceneName(GameScene s) {
  int i = static_cast<int>(s);
  return i >= 0 && i < kGameSceneCount ? kGameSceneNames[i] : std::string_view{};
}

bool gameSceneFromName(std::string_view name, GameScene& out) {
  for (int i = 0; i < kGameSceneCount; ++i)
    if (kGameSceneNames[i] == name) {
      out = static_cast<GameScene>(i);
      return true;
    }
  int v = -1;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
  // The whole text must be a number in range: "1" gives SELECTION, while "1x" and "-1" fail and
  // leave out untouched.
  if (ec != std::errc{} || end != name.data() + name.size() || v < 0 || v >= kGameSceneCount) return false;
  out = static_cast<GameScene>(v);
  return true;
}

const pz::EnumNames& gameSceneEnumNames() {
  static const pz::EnumNames names = [] {
    pz::EnumNames n;
    // data() passes no length, so each name must end in a zero, as a string literal does.
    for (int i = 0; i < kGameSceneCount; ++i) n.emplace_back(kGameSceneNames[i].data(), i);
    return n;
  }();
  return names;
}

std::string gameSceneList() {
  std::string list;
  for (int i = 0; i < int(GameScene::LEVEL0); ++i) list += std::string(kGameSceneNames[size_t(i)]) + ", ";
  return list + std::string(kSteps[0].sceneName) + " ... " + std::string(kSteps[kStepCount - 1].sceneName);
}
