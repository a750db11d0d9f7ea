// Named slots. A template's lists are ordered, and game code means a place in
// one: the k-th entry of a tool's `obj` list, the k-th child of a node, or
// the k-th node of a component's list field (the title's story panels).
// Each list the code reaches into has an enum that names its places and,
// beside it, the node each place holds in the shipped templates, in the same
// order; a test walks the templates with those names, so a reordered list
// fails by name instead of silently breaking a step.
#pragma once
#include <cstddef>

#include "platform/node.h"

/// Which list an enum names the places of.
enum class SlotList { ToolObj, Children, Field };

/// Specialised beside each slot enum: `list` from InToolObj, InChildren or InField,
/// and `names`, one a place in enum order, the node name the templates put
/// there. "a|b" when the screens that share the list differ, "*x" any name
/// ending in x ("*" any node), "" a place left empty.
template <class E>
struct Slots;

struct InToolObj {
  static constexpr SlotList list = SlotList::ToolObj;
};
struct InChildren {
  static constexpr SlotList list = SlotList::Children;
};

/// The list field `member` of component class C.
template <class C, auto member>
struct InField {
  static constexpr SlotList list = SlotList::Field;
  using Owner = C;
  static const auto& entries(const C& c) { return c.*member; }
};

template <class E>
concept ToolSlot = Slots<E>::list == SlotList::ToolObj;
template <class E>
concept ChildSlot = Slots<E>::list == SlotList::Children;
template <class E>
concept FieldSlot = Slots<E>::list == SlotList::Field;

/// The child of `n` at `s`.
template <ChildSlot E>
pz::Node* slot(const pz::Node& n, E s) {
  return n.child(static_cast<size_t>(s));
}
template <ChildSlot E>
pz::Node* slot(const pz::Node* n, E s) {
  return n->child(static_cast<size_t>(s));
}

/// The node at `s` in the owner's list field.
template <FieldSlot E>
pz::Node* slot(const typename Slots<E>::Owner& owner, E s) {
  return Slots<E>::entries(owner)[static_cast<size_t>(s)];
}
