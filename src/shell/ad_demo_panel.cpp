/*
 * Checks on each update for a back press meant for this panel and sends it through the same
 * Close() as the button.
 */
#include "shell/ad_demo_panel.h"

#include "platform/node.h"
#include "platform/world.h"
#include "shell/ads_manager.h"
#include "shell/back_press.h"

static const pz::Register<AdDemoPanel> reg("AdDemoPanel", {{"Close", &AdDemoPanel::Close}});

void AdDemoPanel::fields(pz::FieldVisitor& v) {
  v.visit("network", network);
  v.visit("kind", kind);
}

void AdDemoPanel::update() {
  if (back_press::takenBy(*this)) Close();
}

void AdDemoPanel::Close() {
  // Copied before destroy() takes this panel's node away.
  int net = network;
  auto k = static_cast<AdKind>(kind);
  world().destroy(&node());
  if (AdsManager* ads = AdsManager::instance()) ads->adClosed(net, k);
}
