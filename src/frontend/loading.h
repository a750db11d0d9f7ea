// loading: covers the game for 12 seconds with a panel whose bar fills on a
// fixed timetable, then hides the panel and shows the game-play node. Its
// panel also carries 14 promotion buttons and a developer-page button.
#pragma once
#include "platform/component.h"

class loading : public pz::ComponentOf<loading> {
 public:
  pz::Node* loadingPanel = nullptr;
  pz::Node* gamePlay = nullptr;
  pz::Node* slider = nullptr;

  void fields(pz::FieldVisitor& v) override;
  /// Makes the panel the world's launch cover.
  void awake() override;
  void start() override;

  /// The bar's timetable; ends by swapping the panel for the game play.
  pz::Routine loadScene();

  void onbtnmoregame();
  // Each opens one promotion link; the numbers are not in order.
  void onbtnAD1();
  void onbtnAD2();
  void onbtnAD3();
  void onbtnAD4();
  void onbtnAD5();
  void onbtnAD6();
  void onbtnAD7();
  void onbtnAD8();
  void onbtnAD9();
  void onbtnAD10();
  void onbtnAD11();
  void onbtnAD12();
  void onbtnAD13();
  void onbtnAD14();
};
