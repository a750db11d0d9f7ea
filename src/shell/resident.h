// The registration rule the three resident managers share: the first one
// created becomes the single instance and marks its node resident; a later
// duplicate destroys its own node. `instance` accessors find the live one
// again when the cached pointer is gone.
#pragma once
#include "platform/component.h"
#include "platform/node.h"
#include "platform/world.h"

template <class T>
T* findResidentInstance(pz::Ref<T>& cache) {
  if (T* p = cache.get()) return p;
  if (!pz::World::hasCurrent()) return nullptr;
  T* found = pz::World::current().template findFirst<T>();
  if (found) {
    cache = pz::Ref<T>(found);
    found->node().setResident(true);
  }
  return found;
}

/// True when `self` is (now) the registered instance; false when it was a
/// duplicate and has destroyed its node.
template <class T>
bool registerResident(pz::Ref<T>& cache, T& self) {
  T* current = cache.get();
  if (!current) {
    cache = pz::Ref<T>(&self);
    self.node().setResident(true);
    return true;
  }
  if (current == &self) return true;
  self.world().destroy(&self.node());
  return false;
}
