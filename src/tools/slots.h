// Named slots. A template's lists are ordered, and game code means a place in
// one: the k-th entry of a tool's `obj` list, or the k-th child of a node.
// Each list the code reaches into has an enum that names its places and,
// beside it, the node each place holds in the shipped templates, in the same
// order; a test walks the templates with those names, so a reordered list
// fails by name instead of silently breaking a step.
#pragma once
#include <cstddef>

#include "platform/node.h"
#include "tools/applicator_listener.h"

/// Which list an enum names the places of.
enum class SlotList { ToolObj, Children };

/// Specialised beside each slot enum: `list` from InToolObj or InChildren,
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

template <class E>
concept ToolSlot = Slots<E>::list == SlotList::ToolObj;
template <class E>
concept ChildSlot = Slots<E>::list == SlotList::Children;

/// The node at `s` in the tool's obj list.
template <ToolSlot E>
pz::Node* slot(const ApplicatorListener& t, E s) {
  return t.obj[static_cast<size_t>(s)];
}

/// The child of `n` at `s`.
template <ChildSlot E>
pz::Node* slot(const pz::Node& n, E s) {
  return n.child(static_cast<size_t>(s));
}
template <ChildSlot E>
pz::Node* slot(const pz::Node* n, E s) {
  return n->child(static_cast<size_t>(s));
}
