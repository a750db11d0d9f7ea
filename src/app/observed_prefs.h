// A preference store that reports every write to the observers (the trace's
// `pref` lines) and passes everything on to the store it wraps.
#pragma once
#include "platform/services.h"

namespace pz::app {

class ObservedPrefStore : public PrefStore {
 public:
  ObservedPrefStore(PrefStore& inner, Observers& observers) : inner_(inner), observers_(observers) {}
  int getInt(std::string_view key, int fallback = 0) const override { return inner_.getInt(key, fallback); }
  bool has(std::string_view key) const override { return inner_.has(key); }
  void setInt(std::string_view key, int value) override {
    inner_.setInt(key, value);
    observers_.emit({Observed::Pref, std::string(key), {}, value, 0.f});
  }

 private:
  PrefStore& inner_;
  Observers& observers_;
};

}  // namespace pz::app
