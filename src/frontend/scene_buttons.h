// Buttons that leave the page they sit on: OpenStoredScene loads a stored
// scene by name (the promotion page); OpenScreen shows a screen of the game
// through the navigation (back to the title from the "more games" pages).
#pragma once
#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/tween.h"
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
  /// The screen it leaves holds work that would be lost (the assembled
  /// pizza): a first tap only asks, the button swelling and pulsing, and
  /// a second one within `confirmSeconds` leaves. A stray tap loses nothing.
  bool confirm = false;
  float confirmSeconds = 3;
  void fields(pz::FieldVisitor& v) override;
  void open();
  /// Ends the asking: the button is as it was, and the next tap asks again.
  void Disarm();

 private:
  int64_t armedUntil_ = -1;  // frame; -1 while not asking
  pz::TweenHandle pulse_;
  pz::Vec3 restScale_{1, 1, 1};
};
