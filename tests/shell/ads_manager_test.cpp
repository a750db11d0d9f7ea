// The ad facade against fake networks: what starts, the order each show
// operation tries the networks in, reloads on close, no retry after a failed
// load, nothing when nothing is ready; then the demo backend end to end.
#include "shell/ads_manager.h"

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/ad_backends.h"
#include "shell/ad_demo_panel.h"
#include "shell/child_mode.h"
#include "shell_fakes.h"
#include "support/gate.h"

namespace {

using shelltest::FakePlatform;

// Runs an AdsManager inside a test World and compares two records: log, the calls that reach the
// three fake networks, and seen, the ad events published through services.observers. The AdFacade
// tests configure a manager, usually swap in the fakes before the first tick, and then fill each
// fake's ready set to steer which network a show operation picks. DemoAds leaves the fakes out and
// builds a panel through world->instantiate, so ads are closed by pointer events. Forced switches
// are kept outside the World, so whoever forces one has to release it again.
const char* kindName(AdKind k) {
  switch (k) {
    case AdKind::Banner:
      return "banner";
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::RewardedVideo:
      return "rewarded";
    case AdKind::Video:
      return "video";
  }
  // Reached just for a value outside the enumerators; it gives such a value a printable name and
  // the function a result on every path.
  return "?";
}

/// Records every call as "nK verb ..." into a log shared by the three networks.
class FakeNetwork : public AdNetwork {
 public:
  // The log is held by reference, so the three fakes interleave their entries in real call order.
  // The vector has to outlive them.
  FakeNetwork(int index, std::vector<std::string>& log) : n_("n" + std::to_string(index)), log_(log) {}
  // Written directly by the tests, read by isReady and used up by show.
  std::set<AdKind> ready;
  void start(std::string_view id, std::string_view sig, bool test) override {
    // An empty signature still leaves its separating space, so network 3 with an id, no signature
    // and test mode on logs "n3 start game3  test" with two spaces.
    log_.push_back(n_ + " start " + std::string(id) + " " + std::string(sig) + (test ? " test" : ""));
  }
  void requestBanner(std::string_view unit, BannerPosition pos) override {
    log_.push_back(n_ + " banner " + std::string(unit) +
                   (pos == BannerPosition::Bottom ? " bottom" : " top"));
  }
  void load(AdKind k, std::string_view unit) override {
    // An empty unit adds no trailing space: network 2 logs "n2 load interstitial", network 1 "n1
    // load interstitial int1".
    log_.push_back(n_ + " load " + kindName(k) + (unit.empty() ? "" : " " + std::string(unit)));
  }
  // Readiness goes by kind alone; the unit is ignored.
  bool isReady(AdKind k, std::string_view) const override { return ready.count(k) > 0; }
  bool show(AdKind k, std::string_view placement) override {
    log_.push_back(n_ + " show " + kindName(k) + (placement.empty() ? "" : " " + std::string(placement)));
    // Showing uses the ad up, so a second show needs the test to fill ready again. The result is
    // true even for a kind that was not ready, which lets a show without a readiness check be seen
    // in the log.
    ready.erase(k);
    return true;
  }

 private:
  std::string n_;
  std::vector<std::string>& log_;
};

// One published ad event: the operation's name and the network that showed it, such as "network1",
// or "" when none did. The defaulted comparison lets whole vectors be compared, so an extra or
// missing event fails too.
struct Seen {
  std::string op, network;
  bool operator==(const Seen&) const = default;
};

class AdFacade : public ::testing::Test {
 protected:
  // Declared before the world, which is built on it, so it is also destroyed after the world.
  pz::Services services;
  FakePlatform platform;
  std::unique_ptr<pz::World> world;
  std::vector<std::string> log;  // network calls
  std::vector<Seen> seen;        // observed ad calls
  // Borrowed pointers, null until withFakes runs; the manager owns the fakes. Element 0 stays
  // unused so that the index equals the network's number.
  FakeNetwork* net[4] = {};
  AdsManager* ads = nullptr;

  void SetUp() override {
    forceSwitch(kParentGateKey, true);  // the links' tests pass the gate as a grown-up
    services.platform = &platform;
    world = std::make_unique<pz::World>(services, 60.0);
    services.observers.subscribe([this](const pz::Observed& o) {
      // Events of other kinds are dropped, so the exact comparisons of seen are about ads alone.
      if (o.kind == pz::Observed::Ad) seen.push_back({o.text, o.extra});
    });
  }
  void TearDown() override {
    // Members are destroyed in reverse order of declaration, so without this reset log and seen
    // would go before the world, whose manager still owns fakes that refer to log.
    world.reset();
    releaseSwitch(kParentGateKey);
  }

  // Adds the manager to the world but does not tick. The networks start on the first tick, so a
  // caller can still change fields or swap in fakes between the two. The name is a parameter so
  // that a test can add a second manager and find it by name.
  AdsManager* configured(const std::string& name = "AdsManager") {
    auto n = std::make_unique<pz::Node>(name);
    auto* a = n->add<AdsManager>();
    a->enableNetwork1 = a->enableNetwork2 = a->enableNetwork3 = true;
    a->setupNetwork1Banner = a->setupNetwork1Interstitial = a->setupNetwork1RewardedVideo = true;
    // Each id and signature is a different string, so a value handed to the wrong network shows up
    // in the log.
    a->network2AppId = "app2", a->network2AppSignature = "sig2";
    a->network1BannerID = "ban1", a->network1InterstitialID = "int1", a->network1RewardedVideoID = "rew1";
    a->bannerPosition = BannerPosition::Bottom;
    a->network3GameId = "game3", a->testMode = true;
    a->rateUsUrl = "https://example.com/rate", a->moreAppsUrl = "https://example.com/more";
    a->privacyPolicyUrl = "https://example.com/privacy";
    world->addRoot(std::move(n));
    return a;
  }
  void withFakes(AdsManager* a) {
    auto n1 = std::make_unique<FakeNetwork>(1, log), n2 = std::make_unique<FakeNetwork>(2, log),
         n3 = std::make_unique<FakeNetwork>(3, log);
    // The raw pointers must be taken before the moves below, which leave the three unique_ptrs
    // empty.
    net[1] = n1.get(), net[2] = n2.get(), net[3] = n3.get();
    a->useNetworks(std::move(n1), std::move(n2), std::move(n3));
  }
  /// Configured, with fakes, started; the start-up calls are cleared.
  void started(void (*tweak)(AdsManager&) = nullptr) {
    ads = configured();
    // Runs before the tick, while nothing has started. A plain function pointer takes only lambdas
    // without captures, so the tweak gets the manager as its argument.
    if (tweak) tweak(*ads);
    withFakes(ads);
    world->tick();
    log.clear();
  }
  void allReady() {
    // Makes every network claim every full-screen kind, so what is then shown or skipped follows
    // from the manager's own flags and order.
    for (int i = 1; i <= 3; ++i) net[i]->ready = {AdKind::Interstitial, AdKind::RewardedVideo, AdKind::Video};
  }
};

TEST_F(AdFacade, StartRequestsWhatEachEnabledNetworkIsSetUpFor) {
  ads = configured();
  withFakes(ads);
  world->tick();
  // The expected order is network 2, then 1, then 3. Network 1 gets its requests without a start
  // call, and network 3 gets a start without any load.
  EXPECT_EQ(log, (std::vector<std::string>{"n2 start app2 sig2", "n2 load interstitial",
                                           "n1 banner ban1 bottom", "n1 load interstitial int1",
                                           "n1 load rewarded rew1", "n3 start game3  test"}));
  world->tick();
  EXPECT_EQ(log.size(), 6u);  // once only
}

TEST_F(AdFacade, DisabledNetworksAreNeitherStartedNorTried) {
  ads = configured();
  ads->enableNetwork1 = ads->enableNetwork3 = false;
  withFakes(ads);
  world->tick();
  EXPECT_EQ(log, (std::vector<std::string>{"n2 start app2 sig2", "n2 load interstitial"}));
  log.clear();
  allReady();
  ads->ShowInterstitial();
  EXPECT_EQ(log, std::vector<std::string>{"n2 show interstitial"});
  ads->ShowRewardedVideo();  // only networks 1 and 3 have rewarded videos
  // The log was not cleared in between, so the same single entry means that the rewarded operation
  // reached no network.
  EXPECT_EQ(log, std::vector<std::string>{"n2 show interstitial"});
}

TEST_F(AdFacade, Network1WithoutAnInterstitialSetUpIsSkipped) {
  started([](AdsManager& a) { a.setupNetwork1Interstitial = false; });
  // Network 1 says it is ready too, so being passed over can only come from its set-up flag.
  allReady();
  ads->ShowInterstitial();
  EXPECT_EQ(log, std::vector<std::string>{"n2 show interstitial"});
}

TEST_F(AdFacade, EachShowOperationTriesTheNetworksInItsOrder) {
  // The pairs give a network's number and a kind it has ready; shown is the one log line expected
  // from the operation.
  struct Row {
    const char* op;
    std::vector<std::pair<int, AdKind>> ready;
    const char* shown;  // "" for nothing
  };
  const AdKind I = AdKind::Interstitial, R = AdKind::RewardedVideo, V = AdKind::Video;
  // The digits in an operation's name are its order: with all three ready Order213 shows network
  // 2, and with 2 missing it falls to 1. Network 3 takes part in the interstitial orders with its
  // plain video, never with a rewarded one, as the row with only rewarded videos ready shows.
  const std::vector<Row> table = {
      {"ShowInterstitial", {{1, I}, {2, I}, {3, V}}, "n1 show interstitial"},
      {"ShowInterstitial", {{2, I}, {3, V}}, "n2 show interstitial"},
      {"ShowInterstitial", {{3, V}}, "n3 show video"},
      {"ShowInterstitial", {{3, R}, {1, R}}, ""},
      {"ShowInterstitialOrder213", {{1, I}, {2, I}, {3, V}}, "n2 show interstitial"},
      {"ShowInterstitialOrder213", {{1, I}, {3, V}}, "n1 show interstitial"},
      {"ShowInterstitialOrder231", {{1, I}, {3, V}}, "n3 show video"},
      {"ShowInterstitialOrder231", {{1, I}}, "n1 show interstitial"},
      {"ShowInterstitialOrder132", {{2, I}, {3, V}}, "n3 show video"},
      {"ShowInterstitialOrder132", {{2, I}}, "n2 show interstitial"},
      {"ShowNetwork2Interstitial", {{1, I}, {2, I}}, "n2 show interstitial"},
      {"ShowNetwork2Interstitial", {{1, I}, {3, V}}, ""},
      {"ShowNetwork1Interstitial", {{1, I}, {2, I}}, "n1 show interstitial"},
      {"ShowNetwork1Interstitial", {{2, I}}, ""},
      {"ShowRewardedVideo", {{1, R}, {3, R}}, "n1 show rewarded"},
      {"ShowRewardedVideo", {{3, R}}, "n3 show rewarded rewardedVideo"},
      {"ShowRewardedVideo", {{1, I}, {2, I}, {3, V}}, ""},
      {"ShowNetwork3RewardedVideo", {{1, R}, {3, R}}, "n3 show rewarded rewardedVideo"},
      {"ShowNetwork3RewardedVideo", {{1, R}}, "n1 show rewarded"},
      {"ShowNetwork3RewardedVideo", {}, ""},
      {"ShowNetwork3Video", {{3, V}}, "n3 show video"},
      {"ShowNetwork3Video", {}, "n3 show video"},  // shown without a readiness check
  };
  started();
  for (const Row& row : table) {
    SCOPED_TRACE(std::string(row.op) + " -> " + row.shown);
    // One manager serves all rows. A show uses up one kind at most, so what the row before left
    // ready has to be removed.
    for (int i = 1; i <= 3; ++i) net[i]->ready.clear();
    for (auto [i, k] : row.ready) net[i]->ready.insert(k);
    log.clear();
    seen.clear();
    // Calls by name, as a scene's button does, so a name that is not registered stops the test
    // here.
    ASSERT_TRUE(ads->call(row.op));
    std::string shown = row.shown;
    EXPECT_EQ(log, shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{shown});
    // The character after the "n" is the network's number: "n3 show video" gives "network3".
    std::string network = shown.empty() ? "" : "network" + shown.substr(1, 1);
    // One event is due per call even when nothing was shown; its network is then empty.
    EXPECT_EQ(seen, (std::vector<Seen>{{row.op, network}}));
  }
}

TEST_F(AdFacade, NothingReadyShowsNothingAndSaysSoInTheLog) {
  started();
  // Drops what start-up may have logged, so the last line has to come from the show.
  platform.logs.clear();
  ads->ShowInterstitial();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(seen, (std::vector<Seen>{{"ShowInterstitial", ""}}));
  ASSERT_FALSE(platform.logs.empty());
  EXPECT_NE(platform.logs.back().find("ShowInterstitial"), std::string::npos);
}

TEST_F(AdFacade, AClosedInterstitialOrRewardedVideoIsReplacedAtOnce) {
  struct Row {
    int net;
    AdKind kind;
    const char* reload;  // "" for none
  };
  // Network 1 reloads with its unit id, network 2 without one.
  const Row table[] = {
      {1, AdKind::Interstitial, "n1 load interstitial int1"},
      {2, AdKind::Interstitial, "n2 load interstitial"},
      {1, AdKind::RewardedVideo, "n1 load rewarded rew1"},
      {3, AdKind::Video, ""},  // network 3 keeps its own cache
      {3, AdKind::RewardedVideo, ""},
  };
  started();
  for (const Row& row : table) {
    SCOPED_TRACE(row.reload);
    log.clear();
    // Fires the callback inherited from AdNetwork directly, as if an ad had just closed; nothing
    // needs to be shown first.
    net[row.net]->onClosed(row.kind);
    std::string r = row.reload;
    EXPECT_EQ(log, r.empty() ? std::vector<std::string>{} : std::vector<std::string>{r});
  }
}

TEST_F(AdFacade, AFailedLoadIsLoggedAndNotRetried) {
  started();
  platform.logs.clear();
  net[1]->onLoadFailed(AdKind::Interstitial, "no fill");
  // Gives a delayed retry 120 frames in which to appear in the log.
  for (int i = 0; i < 120; ++i) world->tick();
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(platform.logs.size(), 1u);
  EXPECT_NE(platform.logs[0].find("no fill"), std::string::npos);
}

TEST_F(AdFacade, RewardedVideoResultsAreOnlyLogged) {
  started();
  platform.logs.clear();
  for (RewardResult r : {RewardResult::Finished, RewardResult::Skipped, RewardResult::Failed})
    net[3]->onRewardResult(r);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(seen.empty());
  // One line for each of the three results, and by the two checks above neither a network call nor
  // an ad event.
  EXPECT_EQ(platform.logs.size(), 3u);
}

TEST_F(AdFacade, LinksOpenTheConfiguredUrls) {
  // The gate is built through this hook, so it has to be in place before the first link is asked
  // for.
  world->instantiate = pztest::buildGate;
  started();
  platform.calls.clear();
  // Lambdas, not a braced list of member pointers: GCC 12's UBSan misreads
  // a call through one as a misaligned access of the fixture.
  const std::function<void()> links[] = {[this] { ads->RateUs(); }, [this] { ads->MoreApps(); },
                                         [this] { ads->PrivacyPolicy(); }};
  for (const auto& link : links) {
    // The count is taken for each link because the calls of the links before it stay in the list,
    // which the final comparison needs in order.
    size_t before = platform.calls.size();
    link();
    EXPECT_EQ(platform.calls.size(), before) << "not before the parent gate";
    pztest::passGate(*world);
  }
  EXPECT_EQ(platform.calls,
            (std::vector<std::string>{"url https://example.com/rate", "url https://example.com/more",
                                      "url https://example.com/privacy"}));
}

TEST_F(AdFacade, ADuplicateRemovesItsOwnNodeAndStartsNothing) {
  started();
  AdsManager* dup = configured("second AdsManager");
  (void)dup;
  // The duplicate gives way during this tick and its node goes with it, so dup must not be used
  // after this line.
  world->tick();
  EXPECT_EQ(world->findByName("second AdsManager"), nullptr);
  EXPECT_EQ(AdsManager::instance(), ads);
  EXPECT_TRUE(log.empty());
}

TEST_F(AdFacade, TheOfflineBackendNeverHasAnAd) {
  ads = configured();  // no fakes: the built-in backends
  world->tick();
  for (const char* op :
       {"ShowInterstitial", "ShowRewardedVideo", "ShowNetwork3Video", "ShowNetwork2Interstitial"})
    ads->call(op);
  // An operation that finds no ad still publishes its event, hence four events, all without a
  // network.
  ASSERT_EQ(seen.size(), 4u);
  for (const Seen& s : seen) EXPECT_EQ(s.network, "") << s.op;
}

// The demo backend with a hand-built "adDemo" panel: shown on top, one at a
// time, and closing it brings the next ad.
class DemoAds : public AdFacade {
 protected:
  int panelsBuilt = 0;
  void SetUp() override {
    AdFacade::SetUp();
    world->instantiate = [this](std::string_view name) -> std::unique_ptr<pz::Node> {
      // Any other template name gets null and is not counted, so panelsBuilt is the number of ad
      // panels.
      if (name != DemoAdNetwork::kTemplate) return nullptr;
      ++panelsBuilt;
      auto root = std::make_unique<pz::Node>("adDemo");
      root->sizeDelta = {pz::kCanvasWidth, pz::kCanvasHeight};
      // The size above is in canvas units; this scale brings it down to world units.
      root->setLocalScale({1 / pz::kCanvasPerWorld, 1 / pz::kCanvasPerWorld, 1});
      root->add<pz::Canvas>()->sortOrder = 1000;
      root->add<AdDemoPanel>();
      auto close = std::make_unique<pz::Node>("closeButton");
      close->sizeDelta = {120, 120};
      close->add<pz::Image>();
      // The handler holds a raw pointer to the root. That holds because the root owns the button
      // and so lives at least as long.
      close->add<pz::Button>()->clickHandlers.push_back({root.get(), "AdDemoPanel", "Close"});
      root->addChild(std::move(close));
      return root;
    };
    ads = configured();
    ads->demoAds = true;
    world->tick();
  }
  // Presses and releases in separate frames at the origin, where the close button lies because it
  // was given no position; its square of 120 by 120 covers the point.
  void tapClose() {
    world->events().pointerDown({0, 0});
    world->tick();
    world->events().pointerUp({0, 0});
    world->tick();
  }
};

TEST_F(DemoAds, ThePanelShowsOnceAndItsCloseBringsTheNextAd) {
  ads->ShowInterstitial();
  EXPECT_EQ(seen.back(), (Seen{"ShowInterstitial", "network1"}));
  pz::Node* panel = world->findByName("adDemo");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->resident());
  EXPECT_EQ(panel->get<AdDemoPanel>()->network, 1);

  ads->ShowInterstitial();  // the panel is still up: nothing more
  // The event still comes, but without a network: while a panel is up, no network's ad is shown.
  EXPECT_EQ(seen.back(), (Seen{"ShowInterstitial", ""}));
  EXPECT_EQ(panelsBuilt, 1);

  tapClose();
  EXPECT_EQ(world->findByName("adDemo"), nullptr);
  ads->ShowInterstitial();  // network 1 loaded its next one when the first closed
  EXPECT_EQ(seen.back(), (Seen{"ShowInterstitial", "network1"}));
  EXPECT_EQ(panelsBuilt, 2);
}

TEST_F(DemoAds, Network3IsReadyFromItsStartOn) {
  ads->ShowNetwork3RewardedVideo();
  EXPECT_EQ(seen.back(), (Seen{"ShowNetwork3RewardedVideo", "network3"}));
  // The first panel has to go before another ad can be shown.
  tapClose();
  ads->ShowNetwork3Video();
  EXPECT_EQ(seen.back(), (Seen{"ShowNetwork3Video", "network3"}));
}

}  // namespace

namespace {
// Under child mode not even the demo panel shows, whether the mode was on
// when the facade started or was turned on later.
struct ChildModeDemo : DemoAds {
  void TearDown() override {
    // Released here and not at the end of the test, so that a failed ASSERT, which leaves the test
    // early, cannot carry child mode into the next one.
    releaseSwitch(kChildModeKey);
    DemoAds::TearDown();
  }
};
}  // namespace

TEST_F(ChildModeDemo, NoShowOperationBuildsAPanel) {
  // The fixture has already ticked with the mode off, so the demo networks exist by now; this
  // covers turning the mode on later.
  forceSwitch(kChildModeKey, true);
  for (const char* show :
       {"ShowInterstitial", "ShowNetwork2Interstitial", "ShowRewardedVideo", "ShowNetwork3RewardedVideo",
        "ShowNetwork1Interstitial", "ShowNetwork3Video", "ShowInterstitialOrder213",
        "ShowInterstitialOrder231", "ShowInterstitialOrder132"}) {
    ASSERT_TRUE(ads->call(show)) << show;
    world->tick();
    EXPECT_EQ(seen.back().network, "");
  }
  EXPECT_EQ(panelsBuilt, 0);
  EXPECT_EQ(world->findByName("adDemo"), nullptr);
}

// Does without the fixture because the switch has to be on before the facade's first tick.
TEST(ChildModeAds, FromTheStartTheDemoNetworksAreNotEvenMade) {
  pz::Services services;
  FakePlatform platform;
  services.platform = &platform;
  pz::World world(services, 60.0);
  int built = 0;
  // Counts every request for a template, whatever its name, so any attempt to build a panel is
  // noticed.
  world.instantiate = [&built](std::string_view) -> std::unique_ptr<pz::Node> {
    ++built;
    return nullptr;
  };
  forceSwitch(kChildModeKey, true);
  auto n = std::make_unique<pz::Node>("AdsManager");
  auto* ads = n->add<AdsManager>();
  ads->enableNetwork1 = ads->setupNetwork1Interstitial = true;
  ads->demoAds = true;
  world.addRoot(std::move(n));
  world.tick();
  releaseSwitch(kChildModeKey);  // a later change of mind brings no demo network back
  ads->ShowInterstitial();
  EXPECT_EQ(built, 0);
  // The cast gives null both for a network of another type and for no network at all, so this
  // rules out the demo one and says nothing more.
  EXPECT_EQ(dynamic_cast<DemoAdNetwork*>(ads->network(1)), nullptr);
}
