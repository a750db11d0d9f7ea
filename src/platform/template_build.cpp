/*
 * Turns a template plan into a live tree of nodes in passes: nodes and their placement, then
 * components, then field values, then active flags. The plan refers to nodes by index, and `made`
 * maps each index to the node created for it, which resolves parents and references alike. Apply
 * is the visitor through which each component receives its planned values. The caller owns the
 * returned roots, and the other nodes are handed to their parents.
 */
#include "platform/internal/template_plan.h"

namespace pz::tpl {

namespace {

// Fields arrive in the order the component visits them, so each visit only
// compares its name with the next field the template sets.
class Apply final : public FieldVisitor {
 public:
  Apply(const std::vector<FieldPlan>& fields, const std::vector<Node*>& nodes)
      : fields_(fields), nodes_(nodes) {}

  // A negative index sets the reference to null, whereas a field missing from the plan leaves it
  // as the component made it.
  void visit(const char* n, Node*& ref) override {
    if (auto* v = next<NodeIndex>(n)) ref = node(v->i);
  }
  void visit(const char* n, std::vector<Node*>& refs) override {
    if (auto* v = next<NodeList>(n)) {
      refs.clear();
      refs.reserve(v->items.size());
      for (int i : v->items) refs.push_back(node(i));
    }
  }
  void visit(const char* n, int& v) override { take(n, v); }
  void visit(const char* n, float& v) override { take(n, v); }
  void visit(const char* n, bool& v) override { take(n, v); }
  void visit(const char* n, std::string& v) override { take(n, v); }
  void visit(const char* n, std::vector<std::string>& v) override { take(n, v); }
  void visit(const char* n, Color& v) override { take(n, v); }
  void visit(const char* n, Vec2& v) override { take(n, v); }
  void visit(const char* n, Vec3& v) override { take(n, v); }
  void visit(const char* n, std::vector<Binding>& v) override {
    if (auto* b = next<Bindings>(n)) {
      v.clear();
      for (auto& s : b->items) v.push_back({node(s.node), s.cls, s.method});
    }
  }
  void visit(const char* n, TemplateRef& v) override { take(n, v); }
  void visit(const char* n, std::vector<TemplateRef>& v) override { take(n, v); }
  void visit(const char* n, std::map<std::string, AnimClip>& states) override {
    if (auto* s = next<AnimStates>(n)) states = s->states;
  }
  void visitEnum(const char* n, int& v, const EnumNames&) override { take(n, v); }
  void visitComponent(const char* n, const ClassInfo&, Component*& ref) override {
    if (auto* c = next<ComponentIndex>(n))
      ref = c->node < 0 ? nullptr : nodes_[c->node]->components()[c->slot].get();
  }

 private:
  template <class T>
  const T* next(const char* name) {
    // The cursor moves only on a matching name, so a planned field that is never visited, or comes
    // out of order, holds back all those after it. A match of another type is consumed, but sets
    // nothing.
    if (at_ == fields_.size() || fields_[at_].name != name) return nullptr;
    return std::get_if<T>(&fields_[at_++].value);
  }
  template <class T>
  void take(const char* name, T& out) {
    if (auto* v = next<T>(name)) out = *v;
  }
  Node* node(int i) const { return i < 0 ? nullptr : nodes_[i]; }

  const std::vector<FieldPlan>& fields_;
  const std::vector<Node*>& nodes_;
  size_t at_ = 0;
};

}  // namespace

size_t TemplatePlan::rootCount() const {
  size_t n = 0;
  for (auto& s : nodes) n += s.parent < 0;
  return n;
}

std::vector<std::unique_ptr<Node>> build(const TemplatePlan& t) {
  std::vector<std::unique_ptr<Node>> roots;
  std::vector<Node*> made(t.nodes.size());
  // A parent must come before its children in the plan, because made[s.parent] is read while the
  // list is still being filled.
  for (size_t i = 0; i < t.nodes.size(); ++i) {
    const NodePlan& s = t.nodes[i];
    auto owned = std::make_unique<Node>(s.name);
    // This pointer stays valid when the owner moves into `roots` or the parent, since only the
    // ownership moves.
    Node* n = owned.get();
    if (!s.tag.empty()) n->setTag(s.tag);
    n->anchorMin = s.anchorMin;
    n->anchorMax = s.anchorMax;
    n->pivot = s.pivot;
    n->sizeDelta = s.size;
    n->setLocalEuler(s.rot);
    n->setLocalScale(s.scale);
    if (s.parent < 0) roots.push_back(std::move(owned));
    else made[s.parent]->addChild(std::move(owned));
    // The anchored position depends on the parent's rectangle, set just before.
    n->setAnchoredPosition({s.pos.x, s.pos.y});
    // Depth is set last by reading the position back, which keeps the x and y just worked out from
    // the anchors.
    if (s.pos.z != 0) {
      Vec3 p = n->localPosition();
      p.z = s.pos.z;
      n->setLocalPosition(p);
    }
    made[i] = n;
  }
  // Every component exists before any field is set, so component references
  // can point anywhere in the tree; a fresh node's k-th component is the
  // template's k-th.
  for (size_t i = 0; i < t.nodes.size(); ++i)
    for (auto& c : t.nodes[i].components) made[i]->addComponent(c.cls->create());
  for (size_t i = 0; i < t.nodes.size(); ++i) {
    const auto& plans = t.nodes[i].components;
    for (size_t k = 0; k < plans.size(); ++k) {
      Component* c = made[i]->components()[k].get();
      Apply a(plans[k].fields, made);
      c->fields(a);
      // Disabling comes after the fields, so the component already holds its values by then.
      if (!plans[k].enabled) c->setEnabled(false);
    }
  }
  // Nodes are switched off once the whole tree is filled in.
  for (size_t i = 0; i < t.nodes.size(); ++i)
    if (!t.nodes[i].active) made[i]->setActive(false);
  return roots;
}

}  // namespace pz::tpl
