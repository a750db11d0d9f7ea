// The tool's side of the named slots (platform/slots.h): the k-th entry of a
// tool's `obj` list by the name of its place.
#pragma once
#include <cstddef>

#include "platform/slots.h"
#include "tools/applicator_listener.h"

/// The node at `s` in the tool's obj list.
template <ToolSlot E>
pz::Node* slot(const ApplicatorListener& t, E s) {
  return t.obj[static_cast<size_t>(s)];
}
