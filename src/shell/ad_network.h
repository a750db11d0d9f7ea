// AdNetwork: what the ad facade needs of one advertising network.
//
// A network starts once, loads ads on request, says whether one is ready and
// shows it. It reports back through the three callbacks the facade sets: an
// ad was closed, a load failed, a rewarded video ended. The facade decides
// what to show, in which order, and when to load the next one.
#pragma once
#include <functional>
#include <string_view>

enum class AdKind { Banner, Interstitial, RewardedVideo, Video };
enum class BannerPosition { Top = 0, Bottom = 1 };
enum class RewardResult { Finished, Skipped, Failed };

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  /// Starts the network with its credentials (an app id and signature, or a game id).
  virtual void start(std::string_view appId, std::string_view signature, bool testMode) = 0;
  virtual void requestBanner(std::string_view unitId, BannerPosition position) = 0;
  /// Requests an ad of `kind` from ad unit `unitId` ("" for the network's default).
  virtual void load(AdKind kind, std::string_view unitId) = 0;
  /// True when an ad of `kind` is loaded or cached for `placement` ("" default).
  virtual bool isReady(AdKind kind, std::string_view placement) const = 0;
  /// Shows an ad of `kind` and returns at once; false when nothing could be shown.
  virtual bool show(AdKind kind, std::string_view placement) = 0;

  std::function<void(AdKind)> onClosed;
  std::function<void(AdKind, std::string_view reason)> onLoadFailed;
  std::function<void(RewardResult)> onRewardResult;
};

const char* adKindName(AdKind kind);
