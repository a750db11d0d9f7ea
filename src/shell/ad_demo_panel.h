// AdDemoPanel: the controller on the root of the demo ad panel. Its close
// button or the back key takes the panel away and tells the ad facade the ad
// was closed; the back press that closes it is the panel's alone.
#pragma once
#include "platform/component.h"

class AdDemoPanel : public pz::ComponentOf<AdDemoPanel> {
 public:
  int network = 0;  // 1..3, set by the backend that showed it
  int kind = 0;     // an AdKind

  void fields(pz::FieldVisitor& v) override;
  void update() override;
  /// Bound to the close button.
  void Close();
};
