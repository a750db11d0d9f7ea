// An in-memory preference store for tests: the values are open to look at,
// and each write can be logged in order with the test's other events.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace pztest {

class MemPrefs : public pz::PrefStore {
 public:
  std::map<std::string, int, std::less<>> values;
  std::vector<std::string>* log = nullptr;  // "pref:key=value" per write, when set

  int getInt(std::string_view key, int fallback = 0) const override {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }
  void setInt(std::string_view key, int value) override {
    values[std::string(key)] = value;
    if (log) log->push_back("pref:" + std::string(key) + "=" + std::to_string(value));
  }
  bool has(std::string_view key) const override { return values.find(key) != values.end(); }
};

}  // namespace pztest
