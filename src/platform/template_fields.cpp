// Reads a component's JSON fields through its own `fields` visitor: each kind
// is type-checked, node paths and bindings are resolved to node indices, and
// keys the component never visited are reported as unknown fields.
#include <algorithm>
#include <charconv>

#include "platform/internal/template_json.h"

namespace pz::tpl {

namespace {

using Bad = ValueError;

// Accepts a step such as "[12]" and sets out to 12. "[]", "[-1]", "[1x]" and a number too big for
// size_t all return false, and path() then looks the step up as a node name.
bool parseIndex(std::string_view step, size_t& out) {
  if (step.size() < 3 || step.front() != '[' || step.back() != ']') return false;
  auto digits = step.substr(1, step.size() - 2);
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  return ec == std::errc() && p == digits.data() + digits.size();
}

// Serves one component. The type of the member that `fields` passes selects the overload and so
// the conversion; the member itself is neither read nor written, because the converted value goes
// into out_. All the constructor's reference arguments must outlive the reader.
class Reader final : public FieldVisitor {
 public:
  Reader(const Draft& d, Problems& problems, int self, const RawComponent& raw, ComponentPlan& out)
      : d_(d), problems_(problems), self_(self), raw_(raw), out_(out) {}

  void visit(const char* n, Node*& ref) override {
    // A JSON null is allowed here and is stored as node index -1.
    field(n, [&](const RawField& f) { return FieldValue(NodeIndex{path(*f.value, f.where)}); });
  }
  void visit(const char* n, std::vector<Node*>& refs) override {
    field(n, [&](const RawField& f) {
      NodeList l;
      // Called for its check alone: the result is dropped, and the loop below indexes the value as
      // an array.
      asArray(*f.value, "a list of node paths");
      for (size_t i = 0; i < f.value->size(); ++i)
        l.items.push_back(inside("/" + std::to_string(i), [&] { return path((*f.value)[i], f.where); }));
      return FieldValue(std::move(l));
    });
  }
  void visit(const char* n, int& v) override {
    field(n, [&](const RawField& f) { return FieldValue(asInt(*f.value)); });
  }
  void visit(const char* n, float& v) override {
    field(n, [&](const RawField& f) { return FieldValue(asNumber(*f.value)); });
  }
  void visit(const char* n, bool& v) override {
    field(n, [&](const RawField& f) { return FieldValue(asBool(*f.value)); });
  }
  void visit(const char* n, std::string& v) override {
    field(n, [&](const RawField& f) { return FieldValue(asString(*f.value)); });
  }
  void visitSprite(const char* n, std::string& v) override {
    field(n, [&](const RawField& f) {
      const std::string& s = asString(*f.value);
      // Runs before the value is returned, so a name it rejects by throwing never reaches out_.
      checkSprite(s);
      return FieldValue(s);
    });
  }
  void visit(const char* n, std::vector<std::string>& v) override {
    field(n, [&](const RawField& f) {
      std::vector<std::string> out;
      asArray(*f.value, "a list of strings");
      for (size_t i = 0; i < f.value->size(); ++i)
        out.push_back(inside("/" + std::to_string(i), [&] { return asString((*f.value)[i]); }));
      return FieldValue(std::move(out));
    });
  }
  void visit(const char* n, Color& v) override {
    field(n, [&](const RawField& f) { return FieldValue(asColour(*f.value)); });
  }
  void visit(const char* n, Vec2& v) override {
    field(n, [&](const RawField& f) { return FieldValue(asVec2(*f.value)); });
  }
  void visit(const char* n, Vec3& v) override {
    field(n, [&](const RawField& f) { return FieldValue(asVec3(*f.value)); });
  }
  void visit(const char* n, std::vector<Binding>& v) override {
    field(n, [&](const RawField& f) {
      Bindings b;
      // A lone binding and a list of them are stored alike, as Bindings, so a single handler needs
      // no brackets in the JSON.
      if (f.value->is_array()) {
        for (size_t i = 0; i < f.value->size(); ++i)
          b.items.push_back(inside("/" + std::to_string(i), [&] { return binding((*f.value)[i], f.where); }));
      } else {
        b.items.push_back(binding(*f.value, f.where));
      }
      return FieldValue(std::move(b));
    });
  }
  void visit(const char* n, TemplateRef& v) override {
    field(n, [&](const RawField& f) { return FieldValue(templateRef(*f.value)); });
  }
  void visit(const char* n, std::vector<TemplateRef>& v) override {
    field(n, [&](const RawField& f) {
      std::vector<TemplateRef> out;
      asArray(*f.value, "a list of template names");
      for (size_t i = 0; i < f.value->size(); ++i)
        out.push_back(inside("/" + std::to_string(i), [&] { return templateRef((*f.value)[i]); }));
      return FieldValue(std::move(out));
    });
  }
  void visit(const char* n, std::map<std::string, AnimClip>& states) override {
    field(n, [&](const RawField& f) { return FieldValue(asAnimStates(*f.value)); });
  }
  void visitEnum(const char* n, int& v, const EnumNames& names) override {
    field(n, [&](const RawField& f) { return FieldValue(enumValue(*f.value, names)); });
  }
  void visitComponent(const char* n, const ClassInfo& cls, Component*& ref) override {
    field(n, [&](const RawField& f) {
      int node = path(*f.value, f.where);
      // Null means no component, and leaves before slotOf(), which needs a real node index. Past
      // this point the value is known to be a string, which the message below relies on.
      if (node < 0) return FieldValue(ComponentIndex{});
      int slot = slotOf(node, cls.name);
      if (slot < 0)
        throw Bad{"expected the path of a node carrying " + cls.name + "; " +
                      quote(f.value->get<std::string>()) + " has none",
                  ""};
      return FieldValue(ComponentIndex{node, slot});
    });
  }

  /// Reports the keys the component never visited.
  void finish() {
    // Meaningful only after the component's `fields` has run, since visited_ is empty until then
    // and each key would be reported. The visited names also feed the spelling suggestion.
    for (auto& [key, f] : raw_.fields)
      if (std::find(visited_.begin(), visited_.end(), key) == visited_.end())
        problems_.add(f.where, "unknown field " + quote(key) + " of " + raw_.type + suggest(key, visited_));
  }

 private:
  // Shared path of the visit methods: finds the raw value by name, converts it and appends the
  // result to out_.fields. A key absent from the JSON adds no entry.
  template <class F>
  void field(const char* name, F&& convert) {
    // A name visited twice is converted once, so it can't yield two entries or report the same
    // problem twice.
    if (std::find(visited_.begin(), visited_.end(), name) != visited_.end()) return;
    // Recorded before the lookup, so that fields missing from the JSON can still be suggested for
    // a misspelt key.
    visited_.emplace_back(name);
    auto it = raw_.fields.find(name);
    if (it == raw_.fields.end()) return;
    try {
      // If convert throws, nothing is appended: the field stays out of the plan, and the remaining
      // fields are still read.
      out_.fields.push_back({name, convert(it->second)});
    } catch (const Bad& b) {
      // The position is copied before the suffix is added, so the raw field keeps its own. With
      // the suffix "/node" the problem points inside the value rather than at the whole field.
      Where w = it->second.where;
      w.ptr += b.suffix;
      problems_.add(w, b.what);
    }
  }

  // Searches the raw components, not the plan's, because readComponents() fills the plan node by
  // node and a path may lead to a node not yet reached. With two components of one class the first
  // wins; -1 means none.
  int slotOf(int node, std::string_view cls) const {
    const auto& comps = d_.raw[node];
    for (size_t k = 0; k < comps.size(); ++k)
      if (comps[k].type == cls) return static_cast<int>(k);
    return -1;
  }

  std::vector<int> roots() const {
    std::vector<int> r;
    for (size_t i = 0; i < d_.plan.nodes.size(); ++i)
      if (d_.plan.nodes[i].parent < 0) r.push_back(static_cast<int>(i));
    return r;
  }

  // A path from the scope's root ("a/b/[2]", "" the root), or from the node
  // carrying the component when it starts with "." or "..".
  int path(const Json& j, const Where& where) const {
    // Null is the one input that returns -1; other failures throw. Callers that need a node must
    // test for it.
    if (j.is_null()) return -1;
    if (!j.is_string()) expected("a node path", j);
    const std::string& p = j.get_ref<const std::string&>();
    // Decided once for the whole path. "." and ".." steps have their special meaning only in a
    // path that starts with one; in "a/../b" the middle step is looked up as a child's name.
    bool relative = p == "." || p == ".." || p.starts_with("./") || p.starts_with("../");
    int at;
    if (relative) at = self_;
    else if (where.scope >= 0) at = where.scope;
    else {
      auto r = roots();
      // With a single root, paths start below it, as they do in a template. With several, at stays
      // -1 and the first step chooses among the roots, as in "World/[0]".
      at = r.size() == 1 ? r[0] : -1;
    }
    const std::string& tpl = d_.templateOf(where.scope);
    if (p.empty()) {
      if (at < 0)
        throw Bad{"expected a node path; a scene of several roots starts its paths with a root's name", ""};
      return at;
    }
    size_t start = 0;
    // The <= matters for a trailing slash: in "a/" the second pass starts at 2, equal to the size,
    // finds an empty step and reports it. For plain "a" start also becomes 2, but the size is 1
    // and the loop ends.
    while (start <= p.size()) {
      size_t slash = p.find('/', start);
      if (slash == std::string::npos) slash = p.size();
      std::string_view step(p.data() + start, slash - start);
      // The path up to and including the current step, so a message shows how far the walk got.
      std::string shown = p.substr(0, slash);
      if (step.empty()) throw Bad{"expected a node path; empty step in " + quote(p), ""};
      // A "." step stays on the same node, hence the empty branch.
      if (relative && step == ".") {
      } else if (relative && step == "..") {
        if (at < 0 || d_.plan.nodes[at].parent < 0)
          throw Bad{"expected a node path; " + quote(shown) + " goes above the top", ""};
        at = d_.plan.nodes[at].parent;
      } else {
        // A named local, because kids may refer to it until the end of this step. Otherwise kids
        // refers straight to the draft's child list, without a copy.
        const std::vector<int> top = at < 0 ? roots() : std::vector<int>{};
        const std::vector<int>& kids = at < 0 ? top : d_.kids[at];
        size_t index;
        // Index syntax is tried before names, so a node actually named "[2]" can't be reached by
        // its name. Indices count from 0: with 3 children, "[2]" is the last and "[3]" is an
        // error.
        if (parseIndex(step, index)) {
          if (index >= kids.size())
            throw Bad{"expected a node path; child index " + std::to_string(index) + " out of range (" +
                          std::to_string(kids.size()) + " children) in " + quote(shown),
                      ""};
          at = kids[index];
        } else {
          int found = -1;
          std::vector<std::string> names;
          for (int k : kids) {
            // Among siblings of the same name the first one wins. The names gathered on the way
            // are used only when none matches, and by then they cover all the children.
            if (d_.plan.nodes[k].name == step) {
              found = k;
              break;
            }
            names.push_back(d_.plan.nodes[k].name);
          }
          if (found < 0) {
            std::string in =
                relative ? "under " + quote(d_.plan.nodes[self_].name) : "in template " + quote(tpl);
            throw Bad{"expected a node path; no node " + quote(shown) + " " + in + suggest(step, names), ""};
          }
          at = found;
        }
      }
      start = slash + 1;
    }
    return at;
  }

  BindingPlan binding(const Json& j, const Where& where) const {
    BindingPlan b;
    if (j.is_string()) {
      // Must come before the search, which looks for the class name that call() puts in b.
      call(j.get_ref<const std::string&>(), b);
      // The first node of the scope, depth-first, that carries the class.
      int from = where.scope >= 0 ? where.scope : 0;
      // A scope's nodes lie in one unbroken run and end holds the index just past it: a scope at 4
      // with end 9 searches nodes 4 to 8. Without a scope the whole plan is searched. The loop
      // relies on b.node starting out negative.
      int to = where.scope >= 0 ? d_.end[where.scope] : static_cast<int>(d_.plan.nodes.size());
      for (int i = from; i < to && b.node < 0; ++i)
        if (slotOf(i, b.cls) >= 0) b.node = i;
      // A handler that could never be found would make its button do nothing.
      if (b.node < 0)
        throw Bad{"no node of template " + quote(d_.templateOf(where.scope)) + " carries " + b.cls, ""};
      return b;
    }
    if (j.is_object()) {
      onlyKeys(j, {"node", "call"}, "a binding");
      if (!j.contains("call")) throw Bad{"a binding needs \"call\": \"Class.op\"", ""};
      // Parsed before "node", because the check of the node's components needs b.cls.
      inside("/call", [&] { return call(asString(j["call"]), b); });
      if (!j.contains("node"))
        throw Bad{
            "a binding object needs \"node\"; write \"Class.op\" alone for the first node carrying Class",
            ""};
      b.node = inside("/node", [&] { return path(j["node"], where); });
      // path() lets null through as -1, but a binding must have a target, and slotOf() would index
      // with that value.
      if (b.node < 0) throw Bad{"expected the path of the node to call", "/node"};
      if (slotOf(b.node, b.cls) < 0)
        throw Bad{"expected the path of a node carrying " + b.cls + "; " +
                      quote(j["node"].get<std::string>()) + " has none",
                  "/node"};
      return b;
    }
    expected("a binding \"Class.op\" or { \"node\": path, \"call\": \"Class.op\" }", j);
  }

  // Splits and checks "Class.op", filling in b. Failure comes as a throw; the returned 0 carries
  // no meaning and merely gives the lambda in binding() a value to return.
  static int call(const std::string& s, BindingPlan& b) {
    size_t dot = s.find('.');
    // Exactly one dot with text on both sides: "Door.open" passes, while ".open", "Door." and
    // "Door.open.now" are refused.
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size() ||
        s.find('.', dot + 1) != std::string::npos)
      throw Bad{"expected \"Class.op\", got " + quote(s), ""};
    b.cls = s.substr(0, dot);
    b.method = s.substr(dot + 1);
    const ClassInfo* ci = ClassRegistry::get().find(b.cls);
    if (!ci) throw Bad{"unknown component " + quote(b.cls) + suggest(b.cls, classNames()), ""};
    // Checking the operation here turns a misspelt one into a reported problem while the JSON is
    // being read.
    if (!ci->hasOp(b.method)) {
      std::vector<std::string> ops;
      for (auto& [op, fn] : ci->ops) ops.push_back(op);
      throw Bad{b.cls + " has no operation " + quote(b.method) + suggest(b.method, ops), ""};
    }
    return 0;
  }

  TemplateRef templateRef(const Json& j) const {
    if (j.is_null()) return {};
    const std::string& name = asString(j);
    // The binary search needs the template list in ascending order; in an unsorted list it could
    // miss a name that is there.
    if (!std::binary_search(d_.templates->begin(), d_.templates->end(), name))
      throw Bad{"no template " + quote(name) + suggest(name, *d_.templates), ""};
    return {name};
  }

  static int enumValue(const Json& j, const EnumNames& names) {
    std::string all;
    // Joined as "a, b, c" for the messages below.
    for (auto& [n, v] : names) all += (all.empty() ? "" : ", ") + std::string(n);
    if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      for (auto& [n, v] : names)
        if (s == n) return v;
      std::vector<std::string> cands;
      for (auto& [n, v] : names) cands.emplace_back(n);
      throw Bad{"unknown value " + quote(s) + "; expected one of " + all + suggest(s, cands), ""};
    }
    if (j.is_number()) {
      int v = asInt(j);
      // A number must belong to one of the names, unless the table is empty, in which case any
      // integer is accepted.
      if (names.empty() || std::any_of(names.begin(), names.end(), [&](auto& p) { return p.second == v; }))
        return v;
      throw Bad{"no value " + std::to_string(v) + "; expected one of " + all, ""};
    }
    expected("a name (" + all + ") or its number", j);
  }

  const Draft& d_;
  Problems& problems_;
  // Index in the plan of the node carrying the component; relative paths start here.
  int self_;
  const RawComponent& raw_;
  ComponentPlan& out_;
  // Names in the order visited, used to skip repeats and to find unknown keys.
  std::vector<std::string> visited_;
};

}  // namespace

std::vector<std::string> classNames() {
  std::vector<std::string> out;
  for (auto* c : ClassRegistry::get().all()) out.push_back(c->name);
  return out;
}

void readComponents(Draft& d, Problems& problems) {
  for (size_t i = 0; i < d.plan.nodes.size(); ++i) {
    // A scratch node, so a component's `fields` runs on a component that has one.
    Node scratch(d.plan.nodes[i].name);
    for (const RawComponent& rc : d.raw[i]) {
      const ClassInfo* ci = ClassRegistry::get().find(rc.type);
      if (!ci) {
        problems.add(rc.where.at("type"),
                     "unknown component " + quote(rc.type) + suggest(rc.type, classNames()));
        // An unknown class gets no plan entry, and its fields aren't checked because nothing is
        // there to visit them. The node's other components are still read.
        continue;
      }
      ComponentPlan cs{ci, rc.enabled, {}};
      // This instance is there to name its fields and their types through `fields`; the values
      // read go to cs, not into it.
      Component* c = scratch.addComponent(ci->create());
      Reader r(d, problems, static_cast<int>(i), rc, cs);
      c->fields(r);
      r.finish();
      // Moved only once the reader is done, since it writes into cs by reference. A component with
      // faulty fields is still added, without those fields; problems tells the caller about them.
      d.plan.nodes[i].components.push_back(std::move(cs));
    }
  }
}

}  // namespace pz::tpl
