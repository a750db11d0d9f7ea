// The rolling step's named slots (platform/slots.h).
#pragma once
#include "platform/slots.h"

/// The rolling pin's obj list: its sorry look after a stray, and its own.
enum class RollingPinSlot { Oops, Normal };
template <>
struct Slots<RollingPinSlot> : InToolObj {
  static constexpr const char* names[] = {"pinOops", "pinNormal"};
};

/// The kneaded dough's child: the flat sheet the rolling uncovers.
enum class RolledDoughChild { Sheet };
template <>
struct Slots<RolledDoughChild> : InChildren {
  static constexpr const char* names[] = {"rolledSheet"};
};
