/*
 * Turns the text of a node address into an Address and finds the node it stands for in a World.
 * parseAddress looks only at the text and throws when its shape is wrong; resolve then reads the
 * tree and reports a miss through the Resolved it returns. Resolution runs in a fixed order: the
 * root, then the @ field, then the / steps, each starting at the node the one before it gave. The
 * field lookups of one call share a LiveSet taken at its start, so the tree must not change while
 * resolve runs.
 */
#include "app/address.h"

#include <charconv>
#include <stdexcept>
#include <unordered_set>

#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"

namespace pz::app {

namespace {

// The whole of `s` has to be digits: "3" gives 3, while "3x" leaves a rest and is refused, as are
// an empty string and a number too large for int. Negative numbers are refused too, which keeps -1
// free to mean "no index".
int parseIndex(std::string_view s, const std::string& whole) {
  int v = -1;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < 0 || s.empty())
    throw std::invalid_argument("'" + std::string(s) + "' is no index in " + whole);
  return v;
}

FieldRef parseField(std::string_view s, const std::string& whole) {
  FieldRef f;
  auto open = s.find('[');
  if (open == std::string_view::npos) {
    f.name = s;
  } else {
    // Checked before the cut below, whose length leaves out both brackets: "slots[2]" has size 8
    // and `open` 5, so 8 - 5 - 2 = 1 character goes to parseIndex.
    if (s.back() != ']') throw std::invalid_argument("a [ without its ] in " + whole);
    f.name = s.substr(0, open);
    f.index = parseIndex(s.substr(open + 1, s.size() - open - 2), whole);
  }
  if (f.name.empty()) throw std::invalid_argument("a field name is missing in " + whole);
  return f;
}

// Pointers found in component fields may point at nodes destroyed since; only
// what is still in the tree is dereferenced.
struct LiveSet {
  std::unordered_set<const Node*> nodes;
  std::unordered_set<const Component*> components;
  // A snapshot of addresses. Looking a pointer up here compares its value and never reads what it
  // points at.
  explicit LiveSet(World& w) {
    w.forEachNode([&](Node& n) {
      nodes.insert(&n);
      for (auto& c : n.components()) components.insert(c.get());
    });
  }
};

// Finds the node that field `want` of a component refers to.
class FieldFinder : public FieldVisitor {
 public:
  FieldFinder(const FieldRef& want, const LiveSet& live) : want_(want), live_(live) {}
  // Set as soon as a field has the wanted name, even if it leads to no node. `found` with a null
  // `node` means `error` holds the reason; without `found`, the component has no such field.
  bool found = false;
  Node* node = nullptr;
  std::string error;

  void visit(const char* n, Node*& ref) override {
    if (!match(n)) return;
    if (want_.index >= 0) return fail("'" + want_.name + "' is a single node, not a list");
    take(ref);
  }
  void visit(const char* n, std::vector<Node*>& refs) override {
    if (!match(n)) return;
    if (want_.index < 0)
      return fail("'" + want_.name + "' is a list of " + std::to_string(refs.size()) + ": give an index");
    // The negative case has returned above, so the cast cannot turn -1 into a huge index. For a
    // list of 3, index 3 is refused.
    if (static_cast<size_t>(want_.index) >= refs.size())
      return fail("'" + want_.name + "' has " + std::to_string(refs.size()) + " elements, [" +
                  std::to_string(want_.index) + "] is out of range");
    take(refs[want_.index]);
  }
  void visitComponent(const char* n, const ClassInfo&, Component*& ref) override {
    if (!match(n)) return;
    if (want_.index >= 0) return fail("'" + want_.name + "' is a single component, not a list");
    if (!ref) return fail("'" + want_.name + "' is empty");
    // Must come before `ref->node()`, which reads the component. The result is the node that
    // carries the component.
    if (!live_.components.count(ref)) return fail("'" + want_.name + "' refers to a destroyed component");
    take(&ref->node());
  }
  // Fields of these kinds cannot lead to a node, but they are still matched by name, so the
  // message says the field has the wrong kind instead of claiming it does not exist.
  void visit(const char* n, int&) override { notNode(n); }
  void visit(const char* n, float&) override { notNode(n); }
  void visit(const char* n, bool&) override { notNode(n); }
  void visit(const char* n, std::string&) override { notNode(n); }
  void visit(const char* n, std::vector<std::string>&) override { notNode(n); }
  void visit(const char* n, Color&) override { notNode(n); }
  void visit(const char* n, Vec2&) override { notNode(n); }
  void visit(const char* n, Vec3&) override { notNode(n); }
  void visit(const char* n, std::vector<Binding>&) override { notNode(n); }
  void visit(const char* n, TemplateRef&) override { notNode(n); }
  void visit(const char* n, std::vector<TemplateRef>&) override { notNode(n); }
  void visit(const char* n, std::map<std::string, AnimClip>&) override { notNode(n); }
  void visitEnum(const char* n, int&, const EnumNames&) override { notNode(n); }

 private:
  // Once a field has matched, later ones are ignored, so neither its node nor its error is
  // overwritten.
  bool match(const char* n) { return !found && want_.name == n; }
  void fail(std::string e) {
    found = true;
    error = std::move(e);
  }
  void take(Node* ref) {
    found = true;
    if (!ref) error = "'" + label() + "' is empty";
    else if (!live_.nodes.count(ref)) error = "'" + label() + "' refers to a destroyed node";
    else node = ref;
  }
  void notNode(const char* n) {
    if (match(n)) fail("'" + want_.name + "' is not a node field");
  }
  std::string label() const {
    return want_.index < 0 ? want_.name : want_.name + "[" + std::to_string(want_.index) + "]";
  }
  // Both are references: the FieldRef and the LiveSet must outlive the finder.
  const FieldRef& want_;
  const LiveSet& live_;
};

// A node without a box collider does not count as disabled.
bool colliderDisabled(const Node& n) {
  auto* c = n.get<BoxCollider2D>();
  return c && !c->enabled();
}

// The k-th node in hierarchy order that `pick` accepts; counts what `near`
// accepts for the message when there is none.
template <class Pick>
Node* kth(World& w, int k, Pick pick) {
  Node* hit = nullptr;
  int seen = 0;
  w.forEachNode([&](Node& n) {
    // `seen` grows only for accepted nodes and stops at the hit. With k = 1 the first match
    // compares 0 and the second compares 1 and is taken.
    if (!hit && pick(n) && seen++ == k) hit = &n;
  });
  return hit;
}

int countNodes(World& w, auto pred) {
  int c = 0;
  w.forEachNode([&](Node& n) { c += pred(n) ? 1 : 0; });
  return c;
}

std::string nth(int k) { return k == 0 ? "" : " #" + std::to_string(k); }

Resolved byName(World& w, const std::string& name, int k, Lookup mode) {
  bool pointer = mode == Lookup::Pointer;
  Node* n = kth(w, k, [&](Node& x) { return x.name() == name && (!pointer || x.activeInHierarchy()); });
  if (n) return {n, {}};
  // Counted without regard to activity, so the message can tell a name that is absent from one
  // whose nodes are inactive.
  int all = countNodes(w, [&](Node& x) { return x.name() == name; });
  if (all == 0) return {nullptr, "no node named '" + name + "'"};
  if (pointer) {
    int active = countNodes(w, [&](Node& x) { return x.name() == name && x.activeInHierarchy(); });
    return {nullptr, "no active node named '" + name + "'" + nth(k) + " (" + std::to_string(active) +
                         " active of " + std::to_string(all) + ")"};
  }
  // k counts from 0, so with 2 nodes of the name the valid ones are #0 and #1, and #2 ends here.
  return {nullptr, "only " + std::to_string(all) + " node(s) named '" + name + "', no #" + std::to_string(k)};
}

Resolved byTag(World& w, const std::string& tag, int k, Lookup mode) {
  bool pointer = mode == Lookup::Pointer;
  auto ok = [&](Node& x) {
    return x.tag() == tag && (!pointer || (x.activeInHierarchy() && !colliderDisabled(x)));
  };
  if (Node* n = kth(w, k, ok)) return {n, {}};
  int all = countNodes(w, [&](Node& x) { return x.tag() == tag; });
  if (all == 0) return {nullptr, "no node tagged '" + tag + "'"};
  int usable = countNodes(w, ok);
  return {nullptr, std::string(pointer ? "no active node with an enabled collider" : "no node") +
                       " tagged '" + tag + "'" + nth(k) + " (" + std::to_string(usable) + " of " +
                       std::to_string(all) + " usable)"};
}

// Matches by the identity of the ClassInfo and counts components, not nodes: two of the class on
// one node take two numbers. It takes no Lookup, so inactive nodes are found for pointer operands
// too.
Resolved byClass(World& w, const ClassInfo& cls, int k) {
  Component* hit = nullptr;
  int seen = 0;
  w.forEachNode([&](Node& n) {
    for (auto& c : n.components())
      if (!hit && &c->info() == &cls && seen++ == k) hit = c.get();
  });
  if (hit) return {&hit->node(), {}};
  // Without a hit the loop has counted every match, so `seen` is the total here.
  if (seen == 0) return {nullptr, "no live " + cls.name};
  return {nullptr, "only " + std::to_string(seen) + " live " + cls.name + ", no #" + std::to_string(k)};
}

// The first component that has the field decides, even when its field is empty or stale; later
// components are not asked. Only a field that no component has sets badScript, since an empty one
// is a matter of the current state.
Resolved fieldOf(Node& n, const FieldRef& f, const LiveSet& live, const std::string& owner) {
  for (auto& c : n.components()) {
    FieldFinder finder(f, live);
    c->fields(finder);
    if (!finder.found) continue;
    if (!finder.node) return {nullptr, owner + ": " + finder.error};
    return {finder.node, {}};
  }
  return {nullptr, "no component on '" + n.name() + "' has a field '" + f.name + "'", true};
}

}  // namespace

// Cuts at the first '/', then at '@', then at '#'. "Knife#1@slots[2]/[0]/tip" gives root "Knife",
// k 1, field "slots" with index 2, then the steps [0] and "tip".
Address parseAddress(const std::string& text) {
  if (text.empty()) throw std::invalid_argument("an empty node address");
  Address a;
  a.source = text;
  std::string_view s = text;
  std::string_view head = s.substr(0, s.find('/'));
  std::string_view rest = head.size() < s.size() ? s.substr(head.size() + 1) : std::string_view{};
  // Kept apart from `rest` because "a/" leaves `rest` empty yet still has a step, which the loop
  // must refuse as empty.
  bool hasSteps = head.size() < s.size();

  std::string_view root = head.substr(0, head.find('@'));
  if (root.size() < head.size()) a.at = parseField(head.substr(root.size() + 1), text);

  // The last '#' counts: "a#b#2" is the root "a#b" with k 2. What follows it must be an index, or
  // parsing throws.
  if (auto hash = root.rfind('#'); hash != std::string_view::npos) {
    a.k = parseIndex(root.substr(hash + 1), text);
    root = root.substr(0, hash);
  }
  if (root.empty()) throw std::invalid_argument("the node address " + text + " has no root");

  // Tested before the dot, so a tag may contain dots.
  if (root.rfind("tag:", 0) == 0) {
    a.root = Address::Tag;
    a.text = root.substr(4);
    if (a.text.empty()) throw std::invalid_argument("tag: without a tag in " + text);
  } else if (auto dot = root.find('.'); dot != std::string_view::npos && dot > 0 && dot + 1 < root.size()) {
    a.root = Address::ClassField;
    // Keeps the full dotted text, because resolve falls back to it as a node name when `dotted` is
    // no class.
    a.text = root;
    a.dotted = root.substr(0, dot);
    a.rootField = parseField(root.substr(dot + 1), text);
  } else {
    a.text = root;
  }

  while (hasSteps) {
    std::string_view step = rest.substr(0, rest.find('/'));
    hasSteps = step.size() < rest.size();
    rest = hasSteps ? rest.substr(step.size() + 1) : std::string_view{};
    if (step.empty()) throw std::invalid_argument("an empty step in " + text);
    Address::Step st;
    if (step.front() == '[') {
      if (step.back() != ']') throw std::invalid_argument("a [ without its ] in " + text);
      st.index = parseIndex(step.substr(1, step.size() - 2), text);
    } else {
      st.name = step;
    }
    a.steps.push_back(std::move(st));
  }
  return a;
}

Resolved resolve(World& w, const Address& a, Lookup mode) {
  LiveSet live(w);
  Resolved r;
  std::string where;
  switch (a.root) {
    case Address::Tag:
      r = byTag(w, a.text, a.k, mode);
      where = "tag:" + a.text;
      break;
    case Address::ClassField: {
      const ClassInfo* cls = ClassRegistry::get().find(a.dotted);
      if (!cls) {
        // Not a class: a node whose name holds a dot.
        r = byName(w, a.text, a.k, mode);
        if (!r.node) {
          r.error = "no class '" + a.dotted + "' and " + r.error;
          // The script is called wrong only if no node at all bears the name; an inactive one, or
          // too few of them, is an ordinary miss.
          r.badScript = countNodes(w, [&](Node& x) { return x.name() == a.text; }) == 0;
        }
        where = a.text;
        break;
      }
      r = byClass(w, *cls, a.k);
      if (!r.node) break;
      Component* comp = nullptr;
      for (auto& c : r.node->components())
        if (&c->info() == cls) comp = c.get();
      FieldFinder finder(a.rootField, live);
      comp->fields(finder);
      if (!finder.found) return {nullptr, cls->name + " has no field '" + a.rootField.name + "'", true};
      if (!finder.node) return {nullptr, cls->name + ": " + finder.error};
      r.node = finder.node;
      where = a.text;
      break;
    }
    case Address::ClassOrName: {
      const ClassInfo* cls = ClassRegistry::get().find(a.text);
      if (cls) {
        r = byClass(w, *cls, a.k);
        if (r.node) break;
        // A class wins over a node of the same name. The name is tried only when the class has no
        // live #k, and if that fails too, the class's error is the one returned.
        Resolved named = byName(w, a.text, a.k, mode);
        if (named.node) r = named;
      } else {
        r = byName(w, a.text, a.k, mode);
      }
      where = a.text;
      break;
    }
  }
  if (!r.node) return r;
  // `mode` has no say from here on: the field and the steps may lead to an inactive node even for
  // a pointer operand.
  if (a.at) {
    Resolved f = fieldOf(*r.node, *a.at, live, where);
    if (!f.node) return f;
    r.node = f.node;
    where += "@" + a.at->name;
  }
  for (auto& st : a.steps) {
    Node* cur = r.node;
    if (st.index >= 0) {
      if (static_cast<size_t>(st.index) >= cur->childCount())
        return {nullptr, "'" + cur->name() + "' has " + std::to_string(cur->childCount()) + " children, [" +
                             std::to_string(st.index) + "] is out of range"};
      r.node = cur->children()[st.index].get();
    } else {
      r.node = cur->findChild(st.name);
      if (!r.node) return {nullptr, "'" + cur->name() + "' has no child named '" + st.name + "'"};
    }
  }
  return r;
}

}  // namespace pz::app
