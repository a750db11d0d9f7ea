/*
 * Copies the configured URLs into the world's shared link list as key and URL pairs on awake.
 */
#include "shell/store_links.h"

#include "platform/world.h"

static const pz::Register<StoreLinks> reg("StoreLinks");

void StoreLinks::fields(pz::FieldVisitor& v) {
  v.visit("rateUsUrl", rateUsUrl);
  v.visit("moreAppsUrl", moreAppsUrl);
  v.visit("privacyPolicyUrl", privacyPolicyUrl);
  v.visit("developerPageUrl", developerPageUrl);
  v.visit("gamePageUrl", gamePageUrl);
  v.visit("promo", promo);
}

void StoreLinks::awake() {
  auto& links = world().services().links;
  auto put = [&links](std::string key, const std::string& url) {
    // A key already in the list keeps its entry and only its URL changes, so waking again adds no
    // duplicates.
    for (auto& [k, v] : links)
      if (k == key) {
        v = url;
        return;
      }
    links.emplace_back(std::move(key), url);
  };
  put("rateUsUrl", rateUsUrl);
  put("moreAppsUrl", moreAppsUrl);
  put("privacyPolicyUrl", privacyPolicyUrl);
  put("developerPageUrl", developerPageUrl);
  put("gamePageUrl", gamePageUrl);
  // Keys count from 1, so promo[0] becomes "promo1"; an empty list publishes none.
  for (size_t i = 0; i < promo.size(); ++i) put("promo" + std::to_string(i + 1), promo[i]);
}
