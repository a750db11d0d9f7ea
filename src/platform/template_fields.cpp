// Reads a component's JSON fields through its own `fields` visitor: each kind
// is type-checked, node paths and bindings are resolved to node indices, and
// keys the component never visited are reported as unknown fields.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/template_json.h"

namespace pz::tpl {

[[noreturn]] void expected(const std::string& what, const Json& got) {
  throw ValueError{"expected " + what + ", got " + describe(got), ""};
}

float asNumber(const Json& j) {
  if (!j.is_number()) expected("a number", j);
  return j.get<float>();
}

int asInt(const Json& j) {
  if (j.is_number_integer() || j.is_number_unsigned()) {
    if (j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())
                               : j.get<int64_t>() < std::numeric_limits<int>::min() ||
                                     j.get<int64_t>() > std::numeric_limits<int>::max())
      expected("an integer that fits 32 bits", j);
    return static_cast<int>(j.get<int64_t>());
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    if (std::floor(d) == d && std::fabs(d) < 2e9) return static_cast<int>(d);
  }
  expected("an integer", j);
}

const std::string& asString(const Json& j) {
  if (!j.is_string()) expected("a string", j);
  return j.get_ref<const std::string&>();
}

bool asBool(const Json& j) {
  if (!j.is_boolean()) expected("true or false", j);
  return j.get<bool>();
}

const Json& asArray(const Json& j, const char* what) {
  if (!j.is_array()) expected(what, j);
  return j;
}

Vec2 asVec2(const Json& j) {
  if (!j.is_array() || j.size() != 2) expected("[x, y]", j);
  return {inside("/0", [&] { return asNumber(j[0]); }), inside("/1", [&] { return asNumber(j[1]); })};
}

Vec3 asVec3(const Json& j) {
  if (!j.is_array() || j.size() != 3) expected("[x, y, z]", j);
  return {inside("/0", [&] { return asNumber(j[0]); }), inside("/1", [&] { return asNumber(j[1]); }),
          inside("/2", [&] { return asNumber(j[2]); })};
}

Vec3 asVec23(const Json& j, float z) {
  if (j.is_array() && j.size() == 2) {
    Vec2 v = asVec2(j);
    return {v.x, v.y, z};
  }
  if (j.is_array() && j.size() == 3) return asVec3(j);
  expected("[x, y] or [x, y, z]", j);
}

namespace {

using Bad = ValueError;

const char* kColour = "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]";

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Color colour(const Json& j) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      uint8_t c[4] = {0, 0, 0, 255};
      bool ok = true;
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        ok = ok && hi >= 0 && lo >= 0;
        if (ok) c[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
      }
      if (ok) return {c[0], c[1], c[2], c[3]};
    }
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    uint8_t c[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < j.size(); ++i) {
      int v = inside("/" + std::to_string(i), [&] { return asInt(j[i]); });
      if (v < 0 || v > 255) throw Bad{"expected a colour channel 0..255, got " + describe(j[i]), "/" + std::to_string(i)};
      c[i] = static_cast<uint8_t>(v);
    }
    return {c[0], c[1], c[2], c[3]};
  }
  expected(kColour, j);
}

void onlyKeys(const Json& obj, std::initializer_list<const char*> keys, const char* of) {
  for (auto& [k, v] : obj.items()) {
    bool known = std::any_of(keys.begin(), keys.end(), [&](const char* n) { return k == n; });
    if (!known) {
      std::vector<std::string> names(keys.begin(), keys.end());
      throw Bad{"unknown key " + quote(k) + " of " + of + suggest(k, names), pointerStep(k)};
    }
  }
}

Keyframe keyframe(const Json& j) {
  if (!j.is_object()) expected("a keyframe object", j);
  onlyKeys(j, {"t", "pos", "rot", "scale", "alpha", "sprite", "active"}, "a keyframe");
  Keyframe k;
  if (!j.contains("t")) throw Bad{"a keyframe needs \"t\"", ""};
  k.t = inside("/t", [&] { return asNumber(j["t"]); });
  if (auto it = j.find("pos"); it != j.end())
    k.hasPos = true, k.pos = inside("/pos", [&] { return asVec23(*it, 0); });
  if (auto it = j.find("rot"); it != j.end()) {
    k.hasRot = true;
    k.rot = inside("/rot", [&] { return it->is_number() ? Vec3{0, 0, asNumber(*it)} : asVec3(*it); });
  }
  if (auto it = j.find("scale"); it != j.end()) {
    k.hasScale = true;
    k.scale = inside("/scale", [&] {
      if (it->is_number()) {
        float s = asNumber(*it);
        return Vec3{s, s, s};
      }
      return asVec23(*it, 1);
    });
  }
  if (auto it = j.find("alpha"); it != j.end()) k.hasAlpha = true, k.alpha = inside("/alpha", [&] { return asNumber(*it); });
  if (auto it = j.find("sprite"); it != j.end()) k.hasSprite = true, k.sprite = inside("/sprite", [&] { return asString(*it); });
  if (auto it = j.find("active"); it != j.end()) k.hasActive = true, k.active = inside("/active", [&] { return asBool(*it); });
  return k;
}

AnimStates animStates(const Json& j) {
  if (!j.is_object()) expected("an object of animator states", j);
  AnimStates out;
  for (auto& [name, st] : j.items()) {
    inside(pointerStep(name), [&] {
      if (!st.is_object()) expected("a state { \"loop\": ..., \"keys\": [...] }", st);
      onlyKeys(st, {"loop", "keys"}, "an animator state");
      AnimClip clip;
      if (auto it = st.find("loop"); it != st.end()) clip.loop = inside("/loop", [&] { return asBool(*it); });
      if (auto it = st.find("keys"); it != st.end()) {
        inside("/keys", [&] {
          asArray(*it, "a list of keyframes");
          for (size_t i = 0; i < it->size(); ++i) {
            Keyframe k = inside("/" + std::to_string(i), [&] { return keyframe((*it)[i]); });
            if (!clip.keys.empty() && k.t < clip.keys.back().t)
              throw Bad{"keyframe times must not decrease", "/" + std::to_string(i) + "/t"};
            clip.keys.push_back(std::move(k));
          }
          return 0;
        });
      }
      out.states[name] = std::move(clip);
      return 0;
    });
  }
  return out;
}

bool parseIndex(std::string_view step, size_t& out) {
  if (step.size() < 3 || step.front() != '[' || step.back() != ']') return false;
  auto digits = step.substr(1, step.size() - 2);
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
  return ec == std::errc() && p == digits.data() + digits.size();
}

class Reader final : public FieldVisitor {
 public:
  Reader(const Draft& d, Problems& problems, int self, const RawComponent& raw, ComponentSpec& out)
      : d_(d), problems_(problems), self_(self), raw_(raw), out_(out) {}

  void visit(const char* n, Node*& ref) override {
    field(n, [&](const RawField& f) { return FieldValue(NodeIndex{path(*f.value, f.where)}); });
  }
  void visit(const char* n, std::vector<Node*>& refs) override {
    field(n, [&](const RawField& f) {
      NodeList l;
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
    field(n, [&](const RawField& f) { return FieldValue(colour(*f.value)); });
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
    field(n, [&](const RawField& f) { return FieldValue(animStates(*f.value)); });
  }
  void visitEnum(const char* n, int& v, const EnumNames& names) override {
    field(n, [&](const RawField& f) { return FieldValue(enumValue(*f.value, names)); });
  }
  void visitComponent(const char* n, const ClassInfo& cls, Component*& ref) override {
    field(n, [&](const RawField& f) {
      int node = path(*f.value, f.where);
      if (node < 0) return FieldValue(ComponentIndex{});
      int slot = slotOf(node, cls.name);
      if (slot < 0)
        throw Bad{"expected the path of a node carrying " + cls.name + "; " + quote(f.value->get<std::string>()) +
                      " has none",
                  ""};
      return FieldValue(ComponentIndex{node, slot});
    });
  }

  /// Reports the keys the component never visited.
  void finish() {
    for (auto& [key, f] : raw_.fields)
      if (std::find(visited_.begin(), visited_.end(), key) == visited_.end())
        problems_.add(f.where, "unknown field " + quote(key) + " of " + raw_.type + suggest(key, visited_));
  }

 private:
  template <class F>
  void field(const char* name, F&& convert) {
    if (std::find(visited_.begin(), visited_.end(), name) != visited_.end()) return;
    visited_.emplace_back(name);
    auto it = raw_.fields.find(name);
    if (it == raw_.fields.end()) return;
    try {
      out_.fields.push_back({name, convert(it->second)});
    } catch (const Bad& b) {
      Where w = it->second.where;
      w.ptr += b.suffix;
      problems_.add(w, b.what);
    }
  }

  int slotOf(int node, std::string_view cls) const {
    const auto& comps = d_.raw[node];
    for (size_t k = 0; k < comps.size(); ++k)
      if (comps[k].type == cls) return static_cast<int>(k);
    return -1;
  }

  std::vector<int> roots() const {
    std::vector<int> r;
    for (size_t i = 0; i < d_.spec.nodes.size(); ++i)
      if (d_.spec.nodes[i].parent < 0) r.push_back(static_cast<int>(i));
    return r;
  }

  // A path from the scope's root ("a/b/[2]", "" the root), or from the node
  // carrying the component when it starts with "." or "..".
  int path(const Json& j, const Where& where) const {
    if (j.is_null()) return -1;
    if (!j.is_string()) expected("a node path", j);
    const std::string& p = j.get_ref<const std::string&>();
    bool relative = p == "." || p == ".." || p.starts_with("./") || p.starts_with("../");
    int at;
    if (relative)
      at = self_;
    else if (where.scope >= 0)
      at = where.scope;
    else {
      auto r = roots();
      at = r.size() == 1 ? r[0] : -1;
    }
    const std::string& tpl = d_.templateOf(where.scope);
    if (p.empty()) {
      if (at < 0) throw Bad{"expected a node path; a scene of several roots starts its paths with a root's name", ""};
      return at;
    }
    size_t start = 0;
    while (start <= p.size()) {
      size_t slash = p.find('/', start);
      if (slash == std::string::npos) slash = p.size();
      std::string_view step(p.data() + start, slash - start);
      std::string shown = p.substr(0, slash);
      if (step.empty()) throw Bad{"expected a node path; empty step in " + quote(p), ""};
      if (relative && step == ".") {
      } else if (relative && step == "..") {
        if (at < 0 || d_.spec.nodes[at].parent < 0) throw Bad{"expected a node path; " + quote(shown) + " goes above the top", ""};
        at = d_.spec.nodes[at].parent;
      } else {
        const std::vector<int> top = at < 0 ? roots() : std::vector<int>{};
        const std::vector<int>& kids = at < 0 ? top : d_.kids[at];
        size_t index;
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
            if (d_.spec.nodes[k].name == step) {
              found = k;
              break;
            }
            names.push_back(d_.spec.nodes[k].name);
          }
          if (found < 0) {
            std::string in = relative ? "under " + quote(d_.spec.nodes[self_].name) : "in template " + quote(tpl);
            throw Bad{"expected a node path; no node " + quote(shown) + " " + in + suggest(step, names), ""};
          }
          at = found;
        }
      }
      start = slash + 1;
    }
    return at;
  }

  BindingSpec binding(const Json& j, const Where& where) const {
    BindingSpec b;
    if (j.is_string()) {
      call(j.get_ref<const std::string&>(), b);
      // The first node of the scope, depth-first, that carries the class.
      int from = where.scope >= 0 ? where.scope : 0;
      int to = where.scope >= 0 ? d_.end[where.scope] : static_cast<int>(d_.spec.nodes.size());
      for (int i = from; i < to && b.node < 0; ++i)
        if (slotOf(i, b.cls) >= 0) b.node = i;
      // A handler that could never be found would make its button do nothing.
      if (b.node < 0) throw Bad{"no node of template " + quote(d_.templateOf(where.scope)) + " carries " + b.cls, ""};
      return b;
    }
    if (j.is_object()) {
      onlyKeys(j, {"node", "call"}, "a binding");
      if (!j.contains("call")) throw Bad{"a binding needs \"call\": \"Class.op\"", ""};
      inside("/call", [&] { return call(asString(j["call"]), b); });
      if (!j.contains("node")) throw Bad{"a binding object needs \"node\"; write \"Class.op\" alone for the first node carrying Class", ""};
      b.node = inside("/node", [&] { return path(j["node"], where); });
      if (b.node < 0) throw Bad{"expected the path of the node to call", "/node"};
      if (slotOf(b.node, b.cls) < 0)
        throw Bad{"expected the path of a node carrying " + b.cls + "; " + quote(j["node"].get<std::string>()) + " has none",
                  "/node"};
      return b;
    }
    expected("a binding \"Class.op\" or { \"node\": path, \"call\": \"Class.op\" }", j);
  }

  static int call(const std::string& s, BindingSpec& b) {
    size_t dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size() || s.find('.', dot + 1) != std::string::npos)
      throw Bad{"expected \"Class.op\", got " + quote(s), ""};
    b.cls = s.substr(0, dot);
    b.method = s.substr(dot + 1);
    const ClassInfo* ci = ClassRegistry::get().find(b.cls);
    if (!ci) throw Bad{"unknown component " + quote(b.cls) + suggest(b.cls, classNames()), ""};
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
    if (!std::binary_search(d_.templates->begin(), d_.templates->end(), name))
      throw Bad{"no template " + quote(name) + suggest(name, *d_.templates), ""};
    return {name};
  }

  static int enumValue(const Json& j, const EnumNames& names) {
    std::string all;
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
      if (names.empty() || std::any_of(names.begin(), names.end(), [&](auto& p) { return p.second == v; }))
        return v;
      throw Bad{"no value " + std::to_string(v) + "; expected one of " + all, ""};
    }
    expected("a name (" + all + ") or its number", j);
  }

  const Draft& d_;
  Problems& problems_;
  int self_;
  const RawComponent& raw_;
  ComponentSpec& out_;
  std::vector<std::string> visited_;
};

}  // namespace

std::vector<std::string> classNames() {
  std::vector<std::string> out;
  for (auto* c : ClassRegistry::get().all()) out.push_back(c->name);
  return out;
}

void readComponents(Draft& d, Problems& problems) {
  for (size_t i = 0; i < d.spec.nodes.size(); ++i) {
    // A scratch node, so a component's `fields` runs on a component that has one.
    Node scratch(d.spec.nodes[i].name);
    for (const RawComponent& rc : d.raw[i]) {
      const ClassInfo* ci = ClassRegistry::get().find(rc.type);
      if (!ci) {
        problems.add(rc.where.at("type"), "unknown component " + quote(rc.type) + suggest(rc.type, classNames()));
        continue;
      }
      ComponentSpec cs{ci, rc.enabled, {}};
      Component* c = scratch.addComponent(ci->create());
      Reader r(d, problems, static_cast<int>(i), rc, cs);
      c->fields(r);
      r.finish();
      d.spec.nodes[i].components.push_back(std::move(cs));
    }
  }
}

}  // namespace pz::tpl
