// NavigationManager: the resident component that owns the running screen.
//
// It builds every screen as a fresh copy of the template for a GameScene
// value, destroys the previous one first, keeps the history of the values
// shown (one push per change, never popped, so its top is the running screen)
// and turns the back key into a move to the parent screen. The first one
// created registers itself and becomes resident; a later duplicate destroys
// its own node before it shows anything.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/reflect.h"
#include "shell/game_scene.h"

namespace pz {
class Node;
}

class NavigationManager : public pz::ComponentOf<NavigationManager> {
 public:
  /// The registered manager, found again when the cached one is gone; nullptr when none lives.
  static NavigationManager* instance();

  GameScene launchScene = GameScene::MAINMENU;
  pz::TemplateRef mainMenu;
  pz::TemplateRef Selection;
  std::vector<pz::TemplateRef> level;  // one a step, in the order of kSteps

  void fields(pz::FieldVisitor& v) override;
  void awake() override;
  void start() override;
  void update() override;

  /// Replaces the running screen by a fresh one for `scene` and pushes `scene`.
  void SetGameScene(GameScene scene);
  /// The same change under the name the selection map and the dough step use.
  void ReplaceScene(GameScene scene);
  /// Empties the history, then SetGameScene(scene).
  void ReplaceSceneWithClear(GameScene scene);
  /// A new screen root from `templ`, named like it, canvas bound to the camera; not yet in the tree.
  std::unique_ptr<pz::Node> GetGameSceneInstance(const pz::TemplateRef& templ);
  /// The back key, checked every frame: one move to the parent screen per press.
  void OnBackKeyPressed();

  /// The history, oldest first.
  const std::vector<GameScene>& history() const { return navigationStack; }
  /// Root of the running screen, or nullptr when it is gone.
  pz::Node* runningScene() const;
  /// The template slot the screen of `scene` is built from; nullptr when there is none.
  const pz::TemplateRef* templateFor(GameScene scene) const;

 private:
  std::vector<GameScene> navigationStack;
  pz::Node* runningScene_ = nullptr;
  uint64_t runningSceneId_ = 0;
  static pz::Ref<NavigationManager> _instance;
};
