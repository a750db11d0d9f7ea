// The cheese step's named slots (platform/slots.h).
#pragma once
#include "platform/slots.h"

/// The cheese slice's obj list: the grated pile that grows.
enum class CheeseSliceSlot { Pile };
template <>
struct Slots<CheeseSliceSlot> : InToolObj {
  static constexpr const char* names[] = {"pile"};
};

/// The grater's child: the cheese falling through it.
enum class GraterChild { Fall };
template <>
struct Slots<GraterChild> : InChildren {
  static constexpr const char* names[] = {"cheeseFall"};
};
