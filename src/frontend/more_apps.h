// moreAPPs: the cross-promotion page. Each of its 28 app buttons opens one
// promotion link; skip hides the page; next loads the stored scene
// "more game scene".
#pragma once
#include "platform/component.h"

class moreAPPs : public pz::ComponentOf<moreAPPs> {
 public:
  pz::Node* moregame = nullptr;

  void fields(pz::FieldVisitor& v) override;
  void start() override;

  void skipbutton();
  void next();
  // gameN opens promotion link N.
  void game1();
  void game2();
  void game3();
  void game4();
  void game5();
  void game6();
  void game7();
  void game8();
  void game9();
  void game10();
  void game11();
  void game12();
  void game13();
  void game14();
  void game15();
  void game16();
  void game17();
  void game18();
  void game19();
  void game20();
  void game21();
  void game22();
  void game23();
  void game24();
  void game25();
  void game26();
  void game27();
  void game28();
};
