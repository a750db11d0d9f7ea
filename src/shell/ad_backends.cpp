#include "shell/ad_backends.h"

#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/ad_demo_panel.h"
#include "shell/back_press.h"

const char* adKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Banner:
      return "banner";
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::RewardedVideo:
      return "rewarded video";
    case AdKind::Video:
      return "video";
  }
  return "";
}

void OfflineAdNetwork::load(AdKind kind, std::string_view) {
  if (onLoadFailed) onLoadFailed(kind, "no ad network in this build");
}

DemoAdNetwork::DemoAdNetwork(pz::World& world, int index, bool selfCaching)
    : world_(world), index_(index), selfCaching_(selfCaching) {}

void DemoAdNetwork::load(AdKind kind, std::string_view) { loaded_[static_cast<size_t>(kind)] = true; }

bool DemoAdNetwork::isReady(AdKind kind, std::string_view) const {
  if (kind == AdKind::Banner) return false;
  return selfCaching_ ? started_ : loaded_[static_cast<size_t>(kind)];
}

bool DemoAdNetwork::show(AdKind kind, std::string_view placement) {
  // One panel at a time: it covers the screen, so a second would hide nothing new.
  if (!isReady(kind, placement) || world_.findFirst<AdDemoPanel>() || !world_.instantiate) return false;
  std::unique_ptr<pz::Node> root = world_.instantiate(kTemplate);
  if (!root) return false;
  auto* panel = root->get<AdDemoPanel>();
  if (!panel) return false;
  if (!selfCaching_) loaded_[static_cast<size_t>(kind)] = false;
  panel->network = index_;
  panel->kind = static_cast<int>(kind);
  // Resident, like a real network's overlay: a stored-scene load under it must
  // not take away the only way to report the close.
  root->setResident(true);
  world_.addRoot(std::move(root), true);
  back_press::overlay(*panel);
  return true;
}
