// StoreLinks: the store links of the configuration (rating, more apps,
// privacy, the developer's and the game's pages, 30 promotion links). On
// awake it publishes them as services().links, so code opens a link by key
// ("rateUsUrl", "promo7") and the platform resolves it.
#pragma once
#include <string>
#include <vector>

#include "platform/component.h"

class StoreLinks : public pz::ComponentOf<StoreLinks> {
 public:
  std::string rateUsUrl, moreAppsUrl, privacyPolicyUrl, developerPageUrl, gamePageUrl;
  std::vector<std::string> promo;  // published as "promo1" .. "promoN"

  void fields(pz::FieldVisitor& v) override;
  void awake() override;
};
