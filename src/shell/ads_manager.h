// AdsManager: the resident ad facade, the game's only path to advertising.
//
// It starts the enabled networks once, shows at most one ad per show
// operation from the first network in the operation's order that has one
// ready (nothing when none has), loads the next interstitial or rewarded
// video as soon as one is closed and never retries a failed load. Callers
// never wait: every operation returns at once. It also opens the rate, more
// apps and privacy links.
#pragma once
#include <array>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/component.h"
#include "shell/ad_network.h"

class AdsManager : public pz::ComponentOf<AdsManager> {
 public:
  /// The registered facade, found again when the cached one is gone; nullptr when none lives.
  static AdsManager* instance();

  bool enableNetwork1 = false, enableNetwork2 = false, enableNetwork3 = false;
  std::string network2AppId, network2AppSignature;
  bool setupNetwork1Banner = false, setupNetwork1Interstitial = false, setupNetwork1RewardedVideo = false;
  BannerPosition bannerPosition = BannerPosition::Top;
  std::string network1BannerID, network1InterstitialID, network1RewardedVideoID;
  std::string network3GameId;
  bool testMode = false;
  std::string moreAppsUrl, rateUsUrl, privacyPolicyUrl;
  /// Use the local demo panel instead of the offline backends.
  bool demoAds = false;

  void fields(pz::FieldVisitor& v) override;
  void awake() override;
  void start() override;

  void ShowInterstitial();
  void ShowNetwork2Interstitial();
  void ShowRewardedVideo();
  void ShowNetwork3RewardedVideo();
  void ShowNetwork1Interstitial();
  void ShowNetwork3Video();
  void ShowInterstitialOrder213();
  void ShowInterstitialOrder231();
  void ShowInterstitialOrder132();
  void RateUs();
  void MoreApps();
  void PrivacyPolicy();

  /// Puts these backends in place of the built-in ones; call before start().
  void useNetworks(std::unique_ptr<AdNetwork> n1, std::unique_ptr<AdNetwork> n2,
                   std::unique_ptr<AdNetwork> n3);
  /// Network 1..3 (nullptr before start()).
  AdNetwork* network(int index) const;
  /// An ad of network 1..3 was closed: the next one is requested at once where that applies.
  void adClosed(int index, AdKind kind);

  static constexpr const char* kRewardedPlacement = "rewardedVideo";

 private:
  struct Try {
    int net;
    AdKind kind;
    const char* placement;
  };
  bool allowed(int net, AdKind kind) const;
  std::string unitFor(int net, AdKind kind) const;
  void load(int net, AdKind kind);
  bool showAt(const Try& t, bool checkReady);
  void showFirst(const char* op, std::initializer_list<Try> order);
  void openLink(const std::string& url);
  void log(const std::string& line);
  void wire(int index);

  std::array<std::unique_ptr<AdNetwork>, 3> networks_;
  static pz::Ref<AdsManager> _instance;
};
