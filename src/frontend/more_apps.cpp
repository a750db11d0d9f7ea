/*
 * Handles the buttons of a promotion page. The registration ties each handler's name to its
 * method, and the app buttons all go through way_out::openPromoLink, differing only in the number
 * they pass. The page's own node is touched only by skipbutton, while start and next reach for the
 * platform service and the scene loader through the world, and do nothing when those are not
 * there.
 */
#include "frontend/more_apps.h"

#include "platform/node.h"
#include "platform/world.h"
#include "shell/way_out.h"

// A name here and its method must stay paired: swapping two entries would make a button open
// another app's link, although the handlers themselves were unchanged.
static const pz::Register<moreAPPs> reg(
    "moreAPPs",
    {{"skipbutton", &moreAPPs::skipbutton}, {"next", &moreAPPs::next},     {"game1", &moreAPPs::game1},
     {"game2", &moreAPPs::game2},           {"game3", &moreAPPs::game3},   {"game4", &moreAPPs::game4},
     {"game5", &moreAPPs::game5},           {"game6", &moreAPPs::game6},   {"game7", &moreAPPs::game7},
     {"game8", &moreAPPs::game8},           {"game9", &moreAPPs::game9},   {"game10", &moreAPPs::game10},
     {"game11", &moreAPPs::game11},         {"game12", &moreAPPs::game12}, {"game13", &moreAPPs::game13},
     {"game14", &moreAPPs::game14},         {"game15", &moreAPPs::game15}, {"game16", &moreAPPs::game16},
     {"game17", &moreAPPs::game17},         {"game18", &moreAPPs::game18}, {"game19", &moreAPPs::game19},
     {"game20", &moreAPPs::game20},         {"game21", &moreAPPs::game21}, {"game22", &moreAPPs::game22},
     {"game23", &moreAPPs::game23},         {"game24", &moreAPPs::game24}, {"game25", &moreAPPs::game25},
     {"game26", &moreAPPs::game26},         {"game27", &moreAPPs::game27}, {"game28", &moreAPPs::game28}});

// Nothing in this class assigns moregame, which begins null; it is offered to the visitor under
// this name.
void moreAPPs::fields(pz::FieldVisitor& v) { v.visit("moregame", moregame); }

// Asks once, when the component starts, for full screen at 1024 x 768; without a platform service
// the request is skipped.
void moreAPPs::start() {
  if (auto* p = world().services().platform) p->requestFullscreen(1024, 768);
}

// Only switches the node off, loading no scene; moregame must be set by then.
void moreAPPs::skipbutton() { moregame->setActive(false); }

// loadStoredScene is a callable that may be empty, so it is tested before the call; when it is
// empty the press has no effect.
void moreAPPs::next() {
  if (world().loadStoredScene) world().loadStoredScene("more game scene");
}

// The numbers are shared with the loading panel's buttons, so game12 here and onbtnAD5 there both
// open link 12.
void moreAPPs::game1() { way_out::openPromoLink(world(), 1); }
void moreAPPs::game2() { way_out::openPromoLink(world(), 2); }
void moreAPPs::game3() { way_out::openPromoLink(world(), 3); }
void moreAPPs::game4() { way_out::openPromoLink(world(), 4); }
void moreAPPs::game5() { way_out::openPromoLink(world(), 5); }
void moreAPPs::game6() { way_out::openPromoLink(world(), 6); }
void moreAPPs::game7() { way_out::openPromoLink(world(), 7); }
void moreAPPs::game8() { way_out::openPromoLink(world(), 8); }
void moreAPPs::game9() { way_out::openPromoLink(world(), 9); }
void moreAPPs::game10() { way_out::openPromoLink(world(), 10); }
void moreAPPs::game11() { way_out::openPromoLink(world(), 11); }
void moreAPPs::game12() { way_out::openPromoLink(world(), 12); }
void moreAPPs::game13() { way_out::openPromoLink(world(), 13); }
void moreAPPs::game14() { way_out::openPromoLink(world(), 14); }
void moreAPPs::game15() { way_out::openPromoLink(world(), 15); }
void moreAPPs::game16() { way_out::openPromoLink(world(), 16); }
void moreAPPs::game17() { way_out::openPromoLink(world(), 17); }
void moreAPPs::game18() { way_out::openPromoLink(world(), 18); }
void moreAPPs::game19() { way_out::openPromoLink(world(), 19); }
void moreAPPs::game20() { way_out::openPromoLink(world(), 20); }
void moreAPPs::game21() { way_out::openPromoLink(world(), 21); }
void moreAPPs::game22() { way_out::openPromoLink(world(), 22); }
void moreAPPs::game23() { way_out::openPromoLink(world(), 23); }
void moreAPPs::game24() { way_out::openPromoLink(world(), 24); }
void moreAPPs::game25() { way_out::openPromoLink(world(), 25); }
void moreAPPs::game26() { way_out::openPromoLink(world(), 26); }
void moreAPPs::game27() { way_out::openPromoLink(world(), 27); }
// The last button here is not the highest link number in use: the loading panel also opens 29 and
// 30, which have no button on this page.
void moreAPPs::game28() { way_out::openPromoLink(world(), 28); }
