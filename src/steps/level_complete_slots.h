// The level-complete panel's named slots (platform/slots.h). The screens dress
// the panel differently, but each puts its face fourth.
#pragma once
#include "platform/slots.h"

enum class LevelCompleteChild { Face = 3 };
template <>
struct Slots<LevelCompleteChild> : InChildren {
  static constexpr const char* names[] = {"*", "*", "*", "panelFace"};
};
