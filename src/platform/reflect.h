// Class registry and field reflection for components.
//
// Every component class registers its name, a factory, its named operations
// (the handlers buttons bind to, the delayed calls, the tween callbacks) and a
// `fields` visitor. The template loader fills fields through the visitor, the
// scenario runner reads node fields through it, and delayed calls look their
// operation up here, so one description serves all three.
#pragma once
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace pz {

class Component;
class Node;
struct ClassInfo;
struct AnimClip;

/// The name of a screen template or stored scene; the loader checks it exists.
struct TemplateRef {
  std::string name;
};

/// A handler bound in a template: operation `method` of the component of
/// class `cls` on node `target`.
struct Binding {
  Node* target = nullptr;
  std::string cls;
  std::string method;
};

/// Named integer values of an enumeration field, for templates and dumps.
using EnumNames = std::vector<std::pair<const char*, int>>;

/// Visits a component's fields by name. Overloads cover every field kind the
/// game uses; a visitor that does not care about a kind ignores it.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void visit(const char* name, Node*& ref) = 0;
  virtual void visit(const char* name, std::vector<Node*>& refs) = 0;
  virtual void visit(const char* name, int& v) = 0;
  virtual void visit(const char* name, float& v) = 0;
  virtual void visit(const char* name, bool& v) = 0;
  virtual void visit(const char* name, std::string& v) = 0;
  virtual void visit(const char* name, std::vector<std::string>& v) = 0;
  virtual void visit(const char* name, Color& v) = 0;
  virtual void visit(const char* name, Vec2& v) = 0;
  virtual void visit(const char* name, Vec3& v) = 0;
  virtual void visit(const char* name, std::vector<Binding>& v) = 0;
  virtual void visit(const char* name, TemplateRef& v) = 0;
  virtual void visit(const char* name, std::vector<TemplateRef>& v) = 0;
  virtual void visit(const char* name, std::map<std::string, AnimClip>& states) = 0;
  virtual void visitEnum(const char* name, int& v, const EnumNames& names) = 0;
  virtual void visitComponent(const char* name, const ClassInfo& cls, Component*& ref) = 0;
  /// A string that names a picture (a sprite under assets/art): the template
  /// check reads the file; every other visitor sees a string.
  virtual void visitSprite(const char* name, std::string& v) { visit(name, v); }

  template <class T>
  requires std::derived_from<T, Component>
  void visit(const char* name, T*& ref) {
    Component* c = ref;
    visitComponent(name, T::classInfo(), c);
    ref = static_cast<T*>(c);
  }
  template <class E>
  requires std::is_enum_v<E>
  void visit(const char* name, E& v, const EnumNames& names) {
    int i = static_cast<int>(v);
    visitEnum(name, i, names);
    v = static_cast<E>(i);
  }
};

struct ClassInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::map<std::string, std::function<void(Component&)>, std::less<>> ops;
  bool hasOp(std::string_view op) const { return ops.find(op) != ops.end(); }
};

/// All registered component classes by name.
class ClassRegistry {
 public:
  static ClassRegistry& get();
  void add(ClassInfo* info);
  const ClassInfo* find(std::string_view name) const;
  std::vector<const ClassInfo*> all() const;

 private:
  std::map<std::string, ClassInfo*, std::less<>> classes_;
};

/// Registers component class T under `name` with its operations:
///   static const pz::Register<KneadFlour> reg("KneadFlour",
///       {{"onbtn", &KneadFlour::onbtn}, {"nextstep", &KneadFlour::nextstep}});
template <class T>
struct Register {
  Register(const char* name, std::initializer_list<std::pair<const char*, void (T::*)()>> ops = {}) {
    ClassInfo& ci = T::classInfo();
    ci.name = name;
    ci.create = [] { return std::make_unique<T>(); };
    for (auto& [op, fn] : ops) {
      auto f = fn;
      ci.ops[op] = [f](Component& c) { (static_cast<T&>(c).*f)(); };
    }
    ClassRegistry::get().add(&ci);
  }
};

}  // namespace pz
