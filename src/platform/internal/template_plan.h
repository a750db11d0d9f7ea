// The compact form of a checked template: its nodes in depth-first order with
// their transforms and components, every field value already converted and
// every reference already an index. Building a copy from it touches no JSON
// and compares no paths. Internal to the template loader.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/components.h"
#include "platform/node.h"
#include "platform/reflect.h"

namespace pz::tpl {

/// A node of the template by its depth-first index; -1 is none.
struct NodeIndex {
  int i = -1;
};
struct NodeList {
  std::vector<int> items;
};
/// The `slot`-th component of node `node`.
struct ComponentIndex {
  int node = -1;
  int slot = 0;
};
struct BindingPlan {
  int node = -1;
  std::string cls, method;
};
struct Bindings {
  std::vector<BindingPlan> items;
};
struct AnimStates {
  std::map<std::string, AnimClip> states;
};

// int also carries enumerations.
using FieldValue =
    std::variant<int, float, bool, std::string, std::vector<std::string>, Color, Vec2, Vec3, NodeIndex,
                 NodeList, ComponentIndex, Bindings, TemplateRef, std::vector<TemplateRef>, AnimStates>;

/// A field the template sets, in the order the component visits its fields.
struct FieldPlan {
  std::string name;
  FieldValue value;
};

struct ComponentPlan {
  const ClassInfo* cls = nullptr;
  bool enabled = true;
  std::vector<FieldPlan> fields;
};

struct NodePlan {
  std::string name, tag;
  int parent = -1;
  bool active = true;
  Vec3 pos{0, 0, 0};  // anchored x, y and local z
  Vec3 rot{0, 0, 0}, scale{1, 1, 1};
  Vec2 size{0, 0}, anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  std::vector<ComponentPlan> components;
};

struct TemplatePlan {
  std::string name;
  bool stored = false;
  std::vector<NodePlan> nodes;  // depth-first; roots have parent -1
  size_t rootCount() const;
};

/// Builds a fresh tree for every root of `t`, in order, in no world.
std::vector<std::unique_ptr<Node>> build(const TemplatePlan& t);

}  // namespace pz::tpl
