// ParentsPanel: the grown-ups' settings on the title, behind the parent gate
// (it opens even under child mode: it is how child mode is turned off). It
// holds child mode and the music and sound switches; each switch shows its
// "on" mark while the thing it names is on.
#pragma once
#include "platform/component.h"

class ParentsPanel : public pz::ComponentOf<ParentsPanel> {
 public:
  pz::Node* panel = nullptr;
  pz::Node* childModeOn = nullptr;
  pz::Node* parentGateOn = nullptr;  // the "ask a grown-up first" switch
  pz::Node* musicOn = nullptr;
  pz::Node* cuesOn = nullptr;

  void fields(pz::FieldVisitor& v) override;

  /// Bound to the title's corner button: the gate, then the panel.
  void Open();
  void Close();
  void ToggleChildMode();
  void ToggleParentGate();
  void ToggleMusic();
  void ToggleCues();

 private:
  void show();
  void refresh();
};
