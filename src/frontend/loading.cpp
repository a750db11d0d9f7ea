/*
 * Runs a timed cover over the game and routes its buttons to links. The cover panel is registered
 * with launch_cover in awake; start then takes out two tiles under child mode and launches the
 * loadScene routine, which moves the bar and finally swaps the panel for the game play. The button
 * handlers take no part in that sequence: each passes the world and a link key or number to
 * way_out.
 */
#include "frontend/loading.h"

#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"
#include "shell/child_mode.h"
#include "shell/launch_cover.h"
#include "shell/way_out.h"

static const pz::Register<loading> reg("loading", {{"onbtnmoregame", &loading::onbtnmoregame},
                                                   {"onbtnAD1", &loading::onbtnAD1},
                                                   {"onbtnAD2", &loading::onbtnAD2},
                                                   {"onbtnAD3", &loading::onbtnAD3},
                                                   {"onbtnAD4", &loading::onbtnAD4},
                                                   {"onbtnAD5", &loading::onbtnAD5},
                                                   {"onbtnAD6", &loading::onbtnAD6},
                                                   {"onbtnAD7", &loading::onbtnAD7},
                                                   {"onbtnAD8", &loading::onbtnAD8},
                                                   {"onbtnAD9", &loading::onbtnAD9},
                                                   {"onbtnAD10", &loading::onbtnAD10},
                                                   {"onbtnAD11", &loading::onbtnAD11},
                                                   {"onbtnAD12", &loading::onbtnAD12},
                                                   {"onbtnAD13", &loading::onbtnAD13},
                                                   {"onbtnAD14", &loading::onbtnAD14}});

void loading::fields(pz::FieldVisitor& v) {
  v.visit("loadingPanel", loadingPanel);
  v.visit("gamePlay", gamePlay);
  v.visit("slider", slider);
}

void loading::awake() { launch_cover::set(*this, loadingPanel); }

void loading::start() {
  // Child mode is read once, here; a later change of it does not bring these tiles back or hide
  // them.
  if (childMode(world()) && loadingPanel) {
    // No tiles that lead out of the game.
    for (const char* name : {"apps", "moreByUs"})
      if (pz::Node* n = loadingPanel->findChild(name)) n->setActive(false);
  }
  // Runs in child mode too, where only the tiles differ and the timing is the same.
  startRoutine(loadScene());
}

// Needs all three nodes set and a pz::Image on slider, since it uses them without a test.
pz::Routine loading::loadScene() {
  pz::Image* bar = slider->get<pz::Image>();
  // The template's fill amount shows for the first two seconds.
  co_await pz::wait(2);
  // Each value is set and then held for two seconds: 0.2 at 2 s, 0.5 at 4 s, 0.7 at 6 s, 0.8 at 8
  // s, 0.9 at 10 s, and the full bar at 12 s.
  for (float fill : {0.2f, 0.5f, 0.7f, 0.8f, 0.9f}) {
    bar->setFill(fill);
    co_await pz::wait(2);
  }
  bar->setFill(1.0f);
  co_await pz::wait(0);  // the full bar shows for exactly one frame
  // No wait stands between these two calls, so no frame falls between the panel going and the game
  // play coming.
  loadingPanel->setActive(false);
  gamePlay->setActive(true);
}

void loading::onbtnmoregame() { way_out::openLink(world(), "developerPageUrl"); }

void loading::onbtnAD1() { way_out::openPromoLink(world(), 1); }
void loading::onbtnAD2() { way_out::openPromoLink(world(), 2); }
void loading::onbtnAD3() { way_out::openPromoLink(world(), 3); }
void loading::onbtnAD4() { way_out::openPromoLink(world(), 4); }
// From here on button and link numbers part: button 5 opens link 12, button 14 opens link 9.
void loading::onbtnAD5() { way_out::openPromoLink(world(), 12); }
void loading::onbtnAD6() { way_out::openPromoLink(world(), 7); }
void loading::onbtnAD7() { way_out::openPromoLink(world(), 15); }
void loading::onbtnAD8() { way_out::openPromoLink(world(), 10); }
void loading::onbtnAD9() { way_out::openPromoLink(world(), 28); }
void loading::onbtnAD10() { way_out::openPromoLink(world(), 27); }
void loading::onbtnAD11() { way_out::openPromoLink(world(), 29); }
void loading::onbtnAD12() { way_out::openPromoLink(world(), 20); }
void loading::onbtnAD13() { way_out::openPromoLink(world(), 30); }
void loading::onbtnAD14() { way_out::openPromoLink(world(), 9); }
