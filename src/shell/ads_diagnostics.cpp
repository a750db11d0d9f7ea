/*
 * Turns a press on a button into the ad operation of the same name, or into a return to the title.
 */
#include "shell/ads_diagnostics.h"

#include "platform/events.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/ads_manager.h"
#include "shell/navigation.h"

static const pz::Register<AdsDiagnostics> reg("AdsDiagnostics", {{"onbtn", &AdsDiagnostics::onbtn}});

void AdsDiagnostics::onbtn() {
  pz::Node* selected = world().events().selected();
  if (!selected) return;
  if (selected->name() == "backButton") {
    // Climbs to the root so that the whole scene goes, not this node alone.
    pz::Node* root = &node();
    while (root->parent()) root = root->parent();
    world().destroy(root);
    if (auto* nav = NavigationManager::instance()) nav->SetGameScene(GameScene::MAINMENU);
    return;
  }
  AdsManager* ads = AdsManager::instance();
  if (ads && ads->info().hasOp(selected->name())) ads->call(selected->name());
}
