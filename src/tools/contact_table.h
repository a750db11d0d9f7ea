// The contact table: what a tool does when its body begins to touch another
// body. Ordered rows of tool key, touched key, condition and action; on each
// contact begin every row whose keys and condition match runs, in table
// order, before the next row is tested. All rows of one tool share its
// Collision counter. A contact that matches no row does nothing.
#pragma once
#include <span>

namespace pz {
class Node;
}
class ApplicatorListener;

/// A node's name or its tag, compared exactly.
struct NodeKey {
  enum By { Name, Tag } by;
  const char* text;
  bool matches(const pz::Node& n) const;
};
constexpr NodeKey byName(const char* s) { return {NodeKey::Name, s}; }
constexpr NodeKey byTag(const char* s) { return {NodeKey::Tag, s}; }

struct ContactRow {
  NodeKey tool;
  NodeKey touched;
  bool (*when)(const ApplicatorListener& tool);  // nullptr: no extra condition
  void (*action)(ApplicatorListener& tool, pz::Node& touched);
};

/// The game's 27 rows, in the order they are tested.
std::span<const ContactRow> contactTable();

/// Runs every matching row of `rows` in order.
void dispatchContact(std::span<const ContactRow> rows, ApplicatorListener& tool, pz::Node& touched);
