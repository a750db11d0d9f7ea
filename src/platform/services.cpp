#include "platform/services.h"

#include <algorithm>

namespace pz {

int Observers::subscribe(Fn fn) {
  subs_.emplace_back(next_, std::move(fn));
  return next_++;
}

void Observers::unsubscribe(int id) {
  std::erase_if(subs_, [id](auto& s) { return s.first == id; });
}

void Observers::emit(const Observed& o) const {
  // A subscriber may subscribe or unsubscribe while we call it.
  auto copy = subs_;
  for (auto& [id, fn] : copy) fn(o);
}

std::string Services::linkUrl(std::string_view key) const {
  for (auto& [k, v] : links)
    if (k == key) return v;
  return {};
}

}  // namespace pz
