// The flour step's named slots (platform/slots.h): the obj lists of the flour,
// the sieve and the jug, and the parts of the sieve, the bowl, the kneading
// dough and the folding stages that the rows and the controllers reach.
#pragma once
#include "platform/slots.h"

/// The flour's obj list.
enum class FlourSlot { Pouring, Sieve, SieveHeap };
template <>
struct Slots<FlourSlot> : InToolObj {
  static constexpr const char* names[] = {"pouringFlour", "sieve", "sieveHeap"};
};

/// The sieve's obj list: the pouring flour it takes over, and the bowl's
/// heap and layer that fill as it shakes.
enum class SieveSlot { Pouring, BowlHeap, BowlLayer };
template <>
struct Slots<SieveSlot> : InToolObj {
  static constexpr const char* names[] = {"pouringFlour", "flourHeap", "flourLayer"};
};

/// The jug's obj list.
enum class JugSlot { Pouring, Splash, MixerHint };
template <>
struct Slots<JugSlot> : InToolObj {
  static constexpr const char* names[] = {"pouringJug", "splashDrops", "mixerHint"};
};

/// The sieve's children: the flour heap in it and the dust it sifts.
enum class SieveChild { Heap, Dust };
template <>
struct Slots<SieveChild> : InChildren {
  static constexpr const char* names[] = {"sieveHeap", "siftDust"};
};

/// The bowl's children, up to the mixer's splat.
enum class BowlChild { FlourLayer, FlourHeap, Mixed, Splash, Splat };
template <>
struct Slots<BowlChild> : InChildren {
  static constexpr const char* names[] = {"flourLayer", "flourHeap", "mixedDough", "splashDrops", "splat"};
};

/// The kneading dough's two looks.
enum class KneadingChild { Rest, Pressed };
template <>
struct Slots<KneadingChild> : InChildren {
  static constexpr const char* names[] = {"doughRest", "doughPressed"};
};

/// The dough at rest: the flour lumps that the kneading smooths away.
enum class DoughRestChild { Lumps };
template <>
struct Slots<DoughRestChild> : InChildren {
  static constexpr const char* names[] = {"lumps"};
};

/// A folding stage: the piece that falls, the two guides it falls between,
/// the hint (the first stage only), the board it lands on and its dust.
enum class FoldChild { Piece, GuideLeft, GuideRight, Hint, Landing, Dust };
template <>
struct Slots<FoldChild> : InChildren {
  static constexpr const char* names[] = {"kneadflour",      "guideLeft", "guideRight",
                                          "foldHint|noHint", "collide",   "foldDust"};
};
