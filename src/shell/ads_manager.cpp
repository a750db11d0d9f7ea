/*
 * Picks which of three ad networks serves a show request and keeps ads loaded for the next one.
 * start() fills empty slots with demo or offline backends, connects their callbacks and requests
 * the first ads. The show operations mostly pass an ordered list to showFirst(), which tries
 * entries through showAt() until one shows; a closed ad comes back through adClosed(), which may
 * load a replacement. Networks are numbered 1 to 3 in calls but stored from index 0. In child mode
 * no show operation reaches a network.
 */
#include "shell/ads_manager.h"

#include "platform/node.h"
#include "platform/world.h"
#include "shell/ad_backends.h"
#include "shell/child_mode.h"
#include "shell/observe.h"
#include "shell/resident.h"
#include "shell/way_out.h"

namespace {
const char* const kNetworkNames[] = {"network1", "network2", "network3"};
}

pz::Ref<AdsManager> AdsManager::_instance;

static const pz::Register<AdsManager> reg(
    "AdsManager", {{"ShowInterstitial", &AdsManager::ShowInterstitial},
                   {"ShowNetwork2Interstitial", &AdsManager::ShowNetwork2Interstitial},
                   {"ShowRewardedVideo", &AdsManager::ShowRewardedVideo},
                   {"ShowNetwork3RewardedVideo", &AdsManager::ShowNetwork3RewardedVideo},
                   {"ShowNetwork1Interstitial", &AdsManager::ShowNetwork1Interstitial},
                   {"ShowNetwork3Video", &AdsManager::ShowNetwork3Video},
                   {"ShowInterstitialOrder213", &AdsManager::ShowInterstitialOrder213},
                   {"ShowInterstitialOrder231", &AdsManager::ShowInterstitialOrder231},
                   {"ShowInterstitialOrder132", &AdsManager::ShowInterstitialOrder132},
                   {"RateUs", &AdsManager::RateUs},
                   {"MoreApps", &AdsManager::MoreApps},
                   {"PrivacyPolicy", &AdsManager::PrivacyPolicy}});

AdsManager* AdsManager::instance() { return findResidentInstance(_instance); }

void AdsManager::fields(pz::FieldVisitor& v) {
  // These numbers must match the values of BannerPosition.
  static const pz::EnumNames positions = {{"Top", 0}, {"Bottom", 1}};
  v.visit("enableNetwork1", enableNetwork1);
  v.visit("enableNetwork2", enableNetwork2);
  v.visit("enableNetwork3", enableNetwork3);
  v.visit("network2AppId", network2AppId);
  v.visit("network2AppSignature", network2AppSignature);
  v.visit("setupNetwork1Banner", setupNetwork1Banner);
  v.visit("setupNetwork1Interstitial", setupNetwork1Interstitial);
  v.visit("setupNetwork1RewardedVideo", setupNetwork1RewardedVideo);
  v.visit("bannerPosition", bannerPosition, positions);
  v.visit("network1BannerID", network1BannerID);
  v.visit("network1InterstitialID", network1InterstitialID);
  v.visit("network1RewardedVideoID", network1RewardedVideoID);
  v.visit("network3GameId", network3GameId);
  v.visit("testMode", testMode);
  v.visit("moreAppsUrl", moreAppsUrl);
  v.visit("rateUsUrl", rateUsUrl);
  v.visit("privacyPolicyUrl", privacyPolicyUrl);
  v.visit("demoAds", demoAds);
}

void AdsManager::awake() { registerResident(_instance, *this); }

// Call this before start(), which connects the callbacks. A null argument leaves its slot empty,
// and start() then fills it with a default backend.
void AdsManager::useNetworks(std::unique_ptr<AdNetwork> n1, std::unique_ptr<AdNetwork> n2,
                             std::unique_ptr<AdNetwork> n3) {
  networks_ = {std::move(n1), std::move(n2), std::move(n3)};
}

// Null for a number outside 1..3, and also for a slot that start() has not filled yet.
AdNetwork* AdsManager::network(int index) const {
  return index >= 1 && index <= 3 ? networks_[index - 1].get() : nullptr;
}

// The slot must already be filled. Each callback captures the network's number, since the networks
// themselves report only a kind or a result.
void AdsManager::wire(int index) {
  AdNetwork& n = *networks_[index - 1];
  // The networks belong to this component, so their callbacks never outlive it.
  n.onClosed = [this, index](AdKind kind) { adClosed(index, kind); };
  n.onLoadFailed = [this, index](AdKind kind, std::string_view reason) {
    log(std::string(kNetworkNames[index - 1]) + " " + adKindName(kind) + " failed to load (" +
        std::string(reason) + "); not retried");
  };
  n.onRewardResult = [this, index](RewardResult r) {
    // In the order of RewardResult, whose value is the index.
    static const char* const names[] = {"finished", "skipped", "failed"};
    log(std::string(kNetworkNames[index - 1]) + " rewarded video " + names[static_cast<int>(r)]);
  };
}

void AdsManager::start() {
  for (int i = 1; i <= 3; ++i) {
    if (!networks_[i - 1]) {
      // Under child mode not even the demo panel shows.
      if (demoAds && !childMode(world()))
        networks_[i - 1] = std::make_unique<DemoAdNetwork>(world(), i, i == 3);
      else networks_[i - 1] = std::make_unique<OfflineAdNetwork>();
    }
    // Connected before any load, because a backend may report failure from inside load(), as the
    // offline one does.
    wire(i);
  }
  if (enableNetwork2) {
    network(2)->start(network2AppId, network2AppSignature, false);
    load(2, AdKind::Interstitial);
  }
  // Network 1 gets no start() call here, only requests for the formats that are set up.
  if (enableNetwork1) {
    if (setupNetwork1Banner) network(1)->requestBanner(network1BannerID, bannerPosition);
    if (setupNetwork1Interstitial) load(1, AdKind::Interstitial);
    if (setupNetwork1RewardedVideo) load(1, AdKind::RewardedVideo);
  }
  if (enableNetwork3) network(3)->start(network3GameId, "", testMode);
}

// Gates both showing and reloading. Network 1 needs its own switch and the one for the format;
// network 2 has interstitials only, network 3 videos only. Banners and unknown numbers give false.
bool AdsManager::allowed(int net, AdKind kind) const {
  switch (net) {
    case 1:
      return enableNetwork1 && ((kind == AdKind::Interstitial && setupNetwork1Interstitial) ||
                                (kind == AdKind::RewardedVideo && setupNetwork1RewardedVideo));
    case 2:
      return enableNetwork2 && kind == AdKind::Interstitial;
    case 3:
      return enableNetwork3 && (kind == AdKind::Video || kind == AdKind::RewardedVideo);
  }
  return false;
}

// Only network 1 uses unit ids; the others get an empty one. Any kind but Interstitial maps to the
// rewarded id, so load network 1 with those two kinds only.
std::string AdsManager::unitFor(int net, AdKind kind) const {
  if (net != 1) return {};
  return kind == AdKind::Interstitial ? network1InterstitialID : network1RewardedVideoID;
}

void AdsManager::load(int net, AdKind kind) {
  if (AdNetwork* n = network(net)) n->load(kind, unitFor(net, kind));
}

// Reached through onClosed and also directly from the demo panel, which knows its network only by
// number.
void AdsManager::adClosed(int index, AdKind kind) {
  if (!network(index)) return;
  log(std::string(kNetworkNames[index - 1]) + " " + adKindName(kind) + " closed");
  // Closing network 2's interstitial requests another if network 2 is still enabled; closing a
  // network 3 video is only logged.
  bool reloads = (index == 1 || index == 2) && kind == AdKind::Interstitial;
  reloads = reloads || (index == 1 && kind == AdKind::RewardedVideo);
  if (reloads && allowed(index, kind)) load(index, kind);
}

// True only if the network says it showed the ad. Without `checkReady` the decision is left to the
// network's own show().
bool AdsManager::showAt(const Try& t, bool checkReady) {
  AdNetwork* n = network(t.net);
  if (!n || !allowed(t.net, t.kind)) return false;
  if (checkReady && !n->isReady(t.kind, t.placement)) return false;
  return n->show(t.kind, t.placement);
}

// Every path logs and reports exactly one observation: with the network's name when an ad was
// shown, without it in child mode or when nothing was ready.
void AdsManager::showFirst(const char* op, std::initializer_list<Try> order) {
  if (childMode(world())) {
    log(std::string(op) + ": child mode, no ad");
    observe(world(), pz::Observed::Ad, op);
    return;
  }
  for (const Try& t : order)
    if (showAt(t, true)) {
      log(std::string(op) + ": " + kNetworkNames[t.net - 1] + " " + adKindName(t.kind) + " shown");
      observe(world(), pz::Observed::Ad, op, kNetworkNames[t.net - 1]);
      return;
    }
  log(std::string(op) + ": no ad ready");
  observe(world(), pz::Observed::Ad, op);
}

namespace {
constexpr AdKind kInter = AdKind::Interstitial;
constexpr AdKind kRewarded = AdKind::RewardedVideo;
constexpr AdKind kVideo = AdKind::Video;
}  // namespace

void AdsManager::ShowInterstitial() {
  showFirst("ShowInterstitial", {{1, kInter, ""}, {2, kInter, ""}, {3, kVideo, ""}});
}
// The digits in the name give the order in which the networks are tried.
void AdsManager::ShowInterstitialOrder213() {
  showFirst("ShowInterstitialOrder213", {{2, kInter, ""}, {1, kInter, ""}, {3, kVideo, ""}});
}
// With only network 1 ready, networks 2 and 3 are passed over, network 1 shows, and the log names
// network1.
void AdsManager::ShowInterstitialOrder231() {
  showFirst("ShowInterstitialOrder231", {{2, kInter, ""}, {3, kVideo, ""}, {1, kInter, ""}});
}
void AdsManager::ShowInterstitialOrder132() {
  showFirst("ShowInterstitialOrder132", {{1, kInter, ""}, {3, kVideo, ""}, {2, kInter, ""}});
}
void AdsManager::ShowNetwork2Interstitial() { showFirst("ShowNetwork2Interstitial", {{2, kInter, ""}}); }
void AdsManager::ShowNetwork1Interstitial() { showFirst("ShowNetwork1Interstitial", {{1, kInter, ""}}); }
void AdsManager::ShowRewardedVideo() {
  // Network 1 first; then network 3's own rewarded-video order, which network 1
  // (already not ready) cannot add to.
  showFirst("ShowRewardedVideo", {{1, kRewarded, ""}, {3, kRewarded, kRewardedPlacement}});
}
// The reverse order of ShowRewardedVideo(): despite the name, network 1 serves as the fallback.
void AdsManager::ShowNetwork3RewardedVideo() {
  showFirst("ShowNetwork3RewardedVideo", {{3, kRewarded, kRewardedPlacement}, {1, kRewarded, ""}});
}

// Unlike the other operations it skips the readiness check and has no fallback. Child mode and a
// failed show both end in the same "not shown" line.
void AdsManager::ShowNetwork3Video() {
  const char* op = "ShowNetwork3Video";
  if (!childMode(world()) && showAt({3, kVideo, ""}, false)) {
    log(std::string(op) + ": network3 video shown");
    observe(world(), pz::Observed::Ad, op, kNetworkNames[2]);
  } else {
    log(std::string(op) + ": not shown");
    observe(world(), pz::Observed::Ad, op);
  }
}

void AdsManager::openLink(const std::string& url) { way_out::openLink(world(), url); }
void AdsManager::RateUs() { openLink(rateUsUrl); }
void AdsManager::MoreApps() { openLink(moreAppsUrl); }
void AdsManager::PrivacyPolicy() { openLink(privacyPolicyUrl); }

void AdsManager::log(const std::string& line) {
  // Without a platform service the line is dropped.
  if (auto* p = world().services().platform) p->log("ads: " + line);
}
