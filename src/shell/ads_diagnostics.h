// AdsDiagnostics: the controller of the ads diagnostics scene. Each button is
// named after a show operation of the ad facade and calls it; "backButton"
// leaves for the title menu.
#pragma once
#include "platform/component.h"

class AdsDiagnostics : public pz::ComponentOf<AdsDiagnostics> {
 public:
  /// Shared handler of every button, told apart by the selected control's name.
  void onbtn();
};
