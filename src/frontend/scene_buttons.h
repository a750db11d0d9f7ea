// Buttons that leave the page they sit on: OpenStoredScene loads a stored
// scene by name (the promotion page); OpenScreen shows a screen of the game
// through the navigation (back to the title from the "more games" pages).
#pragma once
#include "platform/component.h"
#include "platform/reflect.h"
#include "shell/game_scene.h"

class OpenStoredScene : public pz::ComponentOf<OpenStoredScene> {
 public:
  pz::TemplateRef scene;
  bool gated = false;  // the page leads out of the game (promotion): a grown-up opens it
  void fields(pz::FieldVisitor& v) override;
  void open();
};

class OpenScreen : public pz::ComponentOf<OpenScreen> {
 public:
  GameScene screen = GameScene::MAINMENU;
  void fields(pz::FieldVisitor& v) override;
  void open();
};
