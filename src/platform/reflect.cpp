/*
 * Maps class names to descriptions that registrations add and lookups borrow.
 */
#include "platform/reflect.h"

namespace pz {

// Built on first use, so static registrations work in any order.
ClassRegistry& ClassRegistry::get() {
  static ClassRegistry r;
  return r;
}

// A repeated name replaces the earlier pointer.
void ClassRegistry::add(ClassInfo* info) { classes_[info->name] = info; }

const ClassInfo* ClassRegistry::find(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> ClassRegistry::all() const {
  std::vector<const ClassInfo*> out;
  for (auto& [n, c] : classes_) out.push_back(c);
  return out;
}

}  // namespace pz
