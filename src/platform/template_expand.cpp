// Expands a template file into a Draft: follows `use` layers (a prefab of the
// file, or another template's root), merges their keys, components and
// children, makes the copies of `repeat`, and reads each node's own keys.
#include "platform/internal/template_expand.h"

#include <algorithm>

namespace pz::tpl {

namespace {

// A layer taken from another template's root: its paths start at the node
// being made, whose index is only known then.
constexpr int kNewScope = -2;

// Checked for unknown keys and used for suggestions. A key newly read in node() or emit() must be
// listed here too, or it is reported as unknown.
const std::vector<std::string> kNodeKeys = {"name",   "tag",        "active",    "pos",   "size",
                                            "anchor", "anchorMin",  "anchorMax", "pivot", "rot",
                                            "scale",  "components", "children",  "use",   "repeat"};
const std::vector<std::string> kFileKeys = {"name", "stored", "prefabs", "root", "roots"};
const std::vector<std::string> kRepeatKeys = {"count", "step", "names", "start"};

bool known(const std::vector<std::string>& keys, const std::string& k) {
  return std::find(keys.begin(), keys.end(), k) != keys.end();
}

}  // namespace

Expander::Expander(const std::vector<Source>& files, const std::map<std::string, int, std::less<>>& byName,
                   Problems& problems, int file, Draft& out)
    : files_(files), byName_(byName), problems_(problems), file_(file), d_(out) {}

// Problems come in two strengths: add() records one and goes on, while abandon() must not return,
// since the code after it relies on the condition just checked.
void Expander::run() {
  const Json& doc = files_[file_].doc;
  Where top{file_, "", -1};
  if (!doc.is_object()) problems_.abandon(top, "expected a template object, got " + describe(doc));
  for (auto& [k, v] : doc.items())
    if (!known(kFileKeys, k))
      problems_.add(top.at(k), "unknown key " + quote(k) + " of a template" + suggest(k, kFileKeys));
  if (auto s = doc.find("stored"); s != doc.end()) {
    if (s->is_boolean()) d_.plan.stored = s->get<bool>();
    else problems_.add(top.at("stored"), "expected true or false, got " + describe(*s));
  }
  // Checked before any node is expanded, because node() looks names up in it as an object.
  if (auto p = doc.find("prefabs"); p != doc.end() && !p->is_object())
    problems_.abandon(top.at("prefabs"), "expected an object of prefabs by name, got " + describe(*p));

  bool hasRoot = doc.contains("root"), hasRoots = doc.contains("roots");
  if (hasRoot && hasRoots) problems_.abandon(top, "a template has \"root\" or \"roots\", not both");
  if (hasRoot) {
    node(doc["root"], top.at("root"), -1);
  } else if (hasRoots) {
    const Json& roots = doc["roots"];
    if (!d_.plan.stored)
      problems_.abandon(top.at("roots"), "only a stored scene (\"stored\": true) has several roots");
    if (!roots.is_array() || roots.empty())
      problems_.abandon(top.at("roots"), "expected a list of root nodes, got " + describe(roots));
    for (size_t i = 0; i < roots.size(); ++i) node(roots[i], top.at("roots").at(i), -1);
  } else {
    problems_.abandon(top, "a template needs \"root\" (or \"roots\" in a stored scene)");
  }

  // This has to follow the expansion, which fills `used_` as it meets each `use`.
  if (auto p = doc.find("prefabs"); p != doc.end())
    for (auto& [name, v] : p->items())
      if (!used_.count(name))
        problems_.add(top.at("prefabs").at(name), "prefab " + quote(name) + " is never used");

  // Depth-first order: a subtree ends where the next node outside it begins.
  size_t n = d_.plan.nodes.size();
  d_.end.assign(n, 0);
  // Children have higher indices than their parent, so going backwards finds their ends already
  // known. If node 0 has children 1 and 3, and 1 has child 2, the ends are 4, 3, 3, 4.
  for (size_t i = n; i-- > 0;) {
    int e = static_cast<int>(i) + 1;
    for (int k : d_.kids[i]) e = std::max(e, d_.end[k]);
    d_.end[i] = e;
  }
}

// Resolves one node object into its chain of layers, then emits it once, or once per copy if it
// repeats. A parent of -1 makes a root.
void Expander::node(const Json& j, const Where& where, int parent) {
  if (!j.is_object()) {
    problems_.add(where, "expected a node object, got " + describe(j));
    return;
  }
  // Follow `use` from this node down to the base layer.
  std::vector<Layer> chain{{&j, where}};
  for (;;) {
    Layer cur = chain.back();
    auto u = cur.obj->find("use");
    if (u == cur.obj->end()) break;
    Where uw = cur.where.at("use");
    if (!u->is_string()) problems_.abandon(uw, "expected a prefab or template name, got " + describe(*u));
    const std::string& name = u->get_ref<const std::string&>();
    // Prefabs are looked up in the file that holds this `use`, which may be another template than
    // the one being expanded. A prefab wins over a template of the same name.
    const Json& doc = files_[cur.where.file].doc;
    auto prefabs = doc.find("prefabs");
    Layer next;
    if (prefabs != doc.end() && prefabs->contains(name)) {
      next = {&(*prefabs)[name], Where{cur.where.file, "/prefabs" + pointerStep(name), cur.where.scope}};
      // Prefabs that other templates use inside themselves do not count here, as the unused check
      // covers this file alone.
      if (cur.where.file == file_) used_.insert(name);
    } else if (auto t = byName_.find(name); t != byName_.end()) {
      const Json& other = files_[t->second].doc;
      if (!other.is_object() || !other.contains("root"))
        problems_.abandon(uw, "template " + quote(name) + " has no single \"root\" to use");
      next = {&other["root"], Where{t->second, "/root", kNewScope}};
    } else {
      std::vector<std::string> names;
      if (prefabs != doc.end())
        for (auto& [k, v] : prefabs->items()) names.push_back(k);
      for (auto& [k, v] : byName_) names.push_back(k);
      problems_.abandon(uw, "no prefab or template " + quote(name) + suggest(name, names));
    }
    if (!next.obj->is_object())
      problems_.abandon(next.where, "expected a node object, got " + describe(*next.obj));
    auto same = [&](const Layer& l) {
      return l.where.file == next.where.file && l.where.ptr == next.where.ptr;
    };
    // The chain catches a `use` that leads back to itself; `open_` catches a node whose children,
    // at some depth, use a layer they are part of. Without this the expansion would never end.
    if (std::any_of(chain.begin(), chain.end(), same) || std::any_of(open_.begin(), open_.end(), same))
      problems_.abandon(uw, "use " + quote(name) + " makes a node that contains itself");
    chain.push_back(next);
  }
  // From here on the base layer is first and the node's own object last. topmost() and the merging
  // of components and children depend on that order.
  std::reverse(chain.begin(), chain.end());

  // Done once per node object and not in emit(), so a repeated node does not report the same key
  // for every copy.
  for (auto& l : chain)
    for (auto& [k, v] : l.obj->items())
      if (!known(kNodeKeys, k))
        problems_.add(l.where.at(k), "unknown key " + quote(k) + " of a node" + suggest(k, kNodeKeys));

  const Layer* rl = topmost(chain, "repeat");
  if (rl) {
    if (parent < 0) problems_.abandon(rl->where.at("repeat"), "a root cannot be repeated");
    Repeat r = repeat((*rl->obj)["repeat"], rl->where.at("repeat"));
    // A count of 0 emits nothing, and the parent simply has no such child.
    for (int i = 0; i < r.count; ++i) emit(chain, parent, &r, i);
  } else {
    emit(chain, parent, nullptr, 0);
  }
}

// Searches from the back, where the uppermost layer is. The result points into `chain`, so it must
// not outlive it.
const Expander::Layer* Expander::topmost(const std::vector<Layer>& chain, const char* key) const {
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (it->obj->contains(key)) return &*it;
  return nullptr;
}

// The number of copies comes from "count", from the length of "names", or from both if they agree.
// Any bad value abandons the expansion, since the number of nodes would be in doubt.
Expander::Repeat Expander::repeat(const Json& j, const Where& w) {
  if (!j.is_object())
    problems_.abandon(w, "expected { \"count\": N, \"step\": [dx, dy] }, got " + describe(j));
  for (auto& [k, v] : j.items())
    if (!known(kRepeatKeys, k))
      problems_.add(w.at(k), "unknown key " + quote(k) + " of a repeat" + suggest(k, kRepeatKeys));
  Repeat r;
  try {
    if (j.contains("names")) {
      const Json& names =
          inside("/names", [&]() -> const Json& { return asArray(j["names"], "a list of names"); });
      for (size_t i = 0; i < names.size(); ++i)
        r.names.push_back(inside("/names/" + std::to_string(i), [&] { return asString(names[i]); }));
      r.count = static_cast<int>(r.names.size());
    }
    if (j.contains("count")) {
      int c = inside("/count", [&] { return asInt(j["count"]); });
      if (c < 0 || c > 10000)
        throw ValueError{"expected a count from 0 to 10000, got " + std::to_string(c), "/count"};
      // A count of 4 with three names is refused here; the check also keeps emit() from indexing
      // past the end of the names.
      if (j.contains("names") && c != r.count)
        throw ValueError{"expected " + std::to_string(c) + " names, got " + std::to_string(r.count),
                         "/names"};
      r.count = c;
    } else if (!j.contains("names")) {
      throw ValueError{"a repeat needs \"count\" or \"names\"", ""};
    }
    if (j.contains("step")) r.step = inside("/step", [&] { return asVec2(j["step"]); });
    if (j.contains("start")) r.start = inside("/start", [&] { return asInt(j["start"]); });
  } catch (const ValueError& e) {
    Where at = w;
    // The suffix says where inside the repeat the value failed, such as "/names/2", and extends
    // the pointer to that spot.
    at.ptr += e.suffix;
    problems_.abandon(at, e.what);
  }
  return r;
}

// Appends one node and, through node(), its whole subtree. The index is taken before any child is
// expanded, which gives the depth-first order that run() relies on.
void Expander::emit(const std::vector<Layer>& chain, int parent, const Repeat* rep, int copy) {
  const int idx = static_cast<int>(d_.plan.nodes.size());
  // These lists share one index, so they must grow together.
  d_.plan.nodes.emplace_back();
  d_.kids.emplace_back();
  d_.raw.emplace_back();
  d_.scopeName.emplace_back();
  if (parent >= 0) d_.kids[parent].push_back(idx);
  // A layer from another template gets this node as its scope; other layers keep the scope they
  // came with.
  auto scopeOf = [&](const Where& w) { return w.scope == kNewScope ? idx : w.scope; };
  // If several layers come from other templates, the uppermost one names the scope.
  for (auto& l : chain)
    if (l.where.scope == kNewScope) d_.scopeName[idx] = files_[l.where.file].name;

  NodePlan s;
  s.parent = parent;
  // Each key from the topmost layer that has it; a bad value is reported and skipped.
  auto key = [&](const char* k, auto&& read) {
    const Layer* l = topmost(chain, k);
    if (!l) return false;
    try {
      read((*l->obj)[k]);
      return true;
    } catch (const ValueError& e) {
      Where at = l->where.at(k);
      at.ptr += e.suffix;
      problems_.add(at, e.what);
      return false;
    }
  };
  if (rep && !rep->names.empty()) {
    s.name = rep->names[copy];
  } else {
    // key() also fails on a bad value, which it has reported already. The second test keeps that
    // case from being reported again as a missing name.
    if (!key("name", [&](const Json& v) { s.name = asString(v); }) && !topmost(chain, "name")) {
      // A template's root is named after its template unless it says otherwise.
      auto root =
          std::find_if(chain.rbegin(), chain.rend(), [](const Layer& l) { return l.where.ptr == "/root"; });
      if (root != chain.rend()) s.name = files_[root->where.file].name;
      else problems_.add(chain.back().where, "a node needs a \"name\"");
    }
    // Copies are numbered from `start`: the name "Slot" with a start of 1 gives Slot1, Slot2 and
    // so on. Names from the "names" list get no number.
    if (rep) s.name += std::to_string(rep->start + copy);
  }
  key("tag", [&](const Json& v) { s.tag = asString(v); });
  key("active", [&](const Json& v) { s.active = asBool(v); });
  key("pos", [&](const Json& v) { s.pos = asVec23(v, 0); });
  // The step is added to the node's own position: pos (5, 0) with step (10, 0) puts copy 3 at (35,
  // 0). Copy 0 stays at pos.
  if (rep) s.pos = s.pos + Vec3{rep->step.x, rep->step.y, 0} * static_cast<float>(copy);
  key("size", [&](const Json& v) { s.size = asVec2(v); });
  // Read before the two separate keys, so "anchorMin" or "anchorMax" overrides it whichever layer
  // each comes from.
  key("anchor", [&](const Json& v) { s.anchorMin = s.anchorMax = asVec2(v); });
  key("anchorMin", [&](const Json& v) { s.anchorMin = asVec2(v); });
  key("anchorMax", [&](const Json& v) { s.anchorMax = asVec2(v); });
  key("pivot", [&](const Json& v) { s.pivot = asVec2(v); });
  // A single number turns the node about z alone.
  key("rot", [&](const Json& v) { s.rot = v.is_number() ? Vec3{0, 0, asNumber(v)} : asVec3(v); });
  key("scale", [&](const Json& v) {
    if (v.is_number()) {
      float k = asNumber(v);
      s.scale = {k, k, k};
    } else {
      s.scale = asVec23(v, 1);
    }
  });
  // Stored before the children are expanded, because that recursion grows the node list and would
  // invalidate a reference into it.
  d_.plan.nodes[idx] = std::move(s);
  d_.raw[idx] = components(chain, idx);

  // Children of all layers are kept, the base layer's first; an upper layer adds to them and does
  // not replace them.
  for (size_t li = 0; li < chain.size(); ++li) {
    const Layer& l = chain[li];
    auto c = l.obj->find("children");
    if (c == l.obj->end()) continue;
    Where cw = l.where.at("children");
    if (!c->is_array()) {
      problems_.add(cw, "expected a list of child nodes, got " + describe(*c));
      continue;
    }
    Where inner{cw.file, cw.ptr, scopeOf(l.where)};
    // These children are part of this layer and of every layer that uses it.
    size_t opened = open_.size();
    // Layers below this one are left out on purpose: a node that uses prefab P may have a child of
    // its own that uses P too, while a child inside P that uses P is a cycle.
    open_.insert(open_.end(), chain.begin() + li, chain.end());
    for (size_t i = 0; i < c->size(); ++i) node((*c)[i], inner.at(i), idx);
    // Restores the list for the next layer and for the caller.
    open_.resize(opened);
  }
}

// Merges the component lists from the base up, keeping for each field the value of the uppermost
// layer that sets it.
std::vector<RawComponent> Expander::components(const std::vector<Layer>& chain, int idx) {
  std::vector<RawComponent> out;
  for (auto& l : chain) {
    auto list = l.obj->find("components");
    if (list == l.obj->end()) continue;
    Where lw{l.where.file, l.where.ptr + "/components", l.where.scope == kNewScope ? idx : l.where.scope};
    if (!list->is_array()) {
      problems_.add(lw, "expected a list of components, got " + describe(*list));
      continue;
    }
    // The k-th component of a class in an upper layer sets fields of the k-th
    // one of that class below it, or adds one when there is none.
    const size_t below = out.size();
    // Counted afresh in each layer, so two components of one class in the same list stay separate.
    std::map<std::string, int> seen;
    for (size_t i = 0; i < list->size(); ++i) {
      const Json& c = (*list)[i];
      Where cw = lw.at(i);
      if (!c.is_object()) {
        problems_.add(cw, "expected a component { \"type\": \"Class\", ... }, got " + describe(c));
        continue;
      }
      auto t = c.find("type");
      if (t == c.end() || !t->is_string()) {
        problems_.add(t == c.end() ? cw : cw.at("type"), "a component needs \"type\": the name of its class");
        continue;
      }
      const std::string& type = t->get_ref<const std::string&>();
      int occurrence = seen[type]++;
      RawComponent* target = nullptr;
      // The type is tested first, so the countdown moves only on components of this class. With
      // two of a class below and three in this layer, the first two are matched and the third is
      // added.
      for (size_t k = 0; k < below && !target; ++k)
        if (out[k].type == type && occurrence-- == 0) target = &out[k];
      if (!target) {
        out.push_back({type, cw, true, {}});
        // Taken after the push, which may have moved the elements. No such pointer is kept past
        // this component.
        target = &out.back();
      }
      // The component's own place becomes that of the uppermost layer touching it, while each
      // field remembers where it was set.
      target->where = cw;
      for (auto& [k, v] : c.items()) {
        if (k == "type") continue;
        if (k == "enabled") {
          if (v.is_boolean()) target->enabled = v.get<bool>();
          else problems_.add(cw.at(k), "expected true or false, got " + describe(v));
          continue;
        }
        // Replaces this field alone: if the lower layer sets two fields and this one sets one of
        // them, the other stays. The entry points into the source document, which must outlive it.
        target->fields[k] = {&v, cw.at(k)};
      }
    }
  }
  return out;
}

}  // namespace pz::tpl
