// One line per thing the player would notice, as the behaviour tests log
// them: "scene:LEVEL0", "sound:PlayClickSound", "ad:ShowInterstitial",
// "progress:<bar>:<actions left>:<fill>:<extra>".
#pragma once
#include <cstdio>
#include <string>

#include "platform/services.h"

namespace pztest {

inline std::string describe(const pz::Observed& o) {
  switch (o.kind) {
    case pz::Observed::Scene:
      return "scene:" + o.text;
    case pz::Observed::Sound:
      return "sound:" + o.text;
    case pz::Observed::Ad:
      return "ad:" + o.text;
    case pz::Observed::Progress: {
      char fill[16];
      std::snprintf(fill, sizeof fill, "%.2f", o.f);
      return "progress:" + o.text + ":" + std::to_string(o.a) + ":" + fill + ":" + o.extra;
    }
    default:
      return "other:" + o.text;
  }
}

}  // namespace pztest
