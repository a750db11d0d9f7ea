// The ad networks of this build, which carries no network SDK: an offline
// backend that never has an ad, and a demo backend that shows a local
// full-screen panel (template "adDemo") with a close button.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "shell/ad_network.h"

namespace pz {
class World;
}

/// Never ready; every load fails at once, saying why.
class OfflineAdNetwork : public AdNetwork {
 public:
  void start(std::string_view, std::string_view, bool) override {}
  void requestBanner(std::string_view, BannerPosition) override {}
  void load(AdKind kind, std::string_view) override;
  bool isReady(AdKind, std::string_view) const override { return false; }
  bool show(AdKind, std::string_view) override { return false; }
};

/// Loads succeed at once; a shown ad is used up until loaded again. A
/// self-caching network (network 3) is ready from its start on, as its SDK is.
class DemoAdNetwork : public AdNetwork {
 public:
  /// `index` 1..3 is written on the panel so its close reaches the right network.
  DemoAdNetwork(pz::World& world, int index, bool selfCaching);
  void start(std::string_view, std::string_view, bool) override { started_ = true; }
  void requestBanner(std::string_view, BannerPosition) override {}
  void load(AdKind kind, std::string_view) override;
  bool isReady(AdKind kind, std::string_view placement) const override;
  bool show(AdKind kind, std::string_view placement) override;

  static constexpr const char* kTemplate = "adDemo";

 private:
  pz::World& world_;
  int index_;
  bool selfCaching_;
  bool started_ = false;
  std::array<bool, 4> loaded_{};
};
