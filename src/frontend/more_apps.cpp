/*
 * Handles the buttons of a promotion page, with no state beyond the page node that skip hides.
 * Starting the page asks the platform for full screen, and after that everything happens in answer
 * to a button. The numbered handlers all go through openPromoLink, and next goes through a
 * scene-loading hook held by the world.
 */
#include "frontend/more_apps.h"

#include "frontend/promo_links.h"
#include "platform/node.h"
#include "platform/world.h"

// The string is the name a handler is registered under and is separate from the method's own name,
// so renaming one does not rename the other.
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

// The pointer starts null and nothing else in the class sets it, so it has to be bound before
// skipbutton is pressed.
void moreAPPs::fields(pz::FieldVisitor& v) { v.visit("moregame", moregame); }

// The size asked for matches the 1024 x 768 canvas. With no platform service the request is
// skipped and the page works as before.
void moreAPPs::start() {
  if (auto* p = world().services().platform) p->requestFullscreen(1024, 768);
}

void moreAPPs::skipbutton() { moregame->setActive(false); }

// The hook is optional: in a world where loadStoredScene is not set, the button does nothing and
// the page stays up.
void moreAPPs::next() {
  if (world().loadStoredScene) world().loadStoredScene("more game scene");
}

// Here the handler's number is the link's number throughout, unlike the loading panel's buttons:
// link 12 is game12 here but onbtnAD5 there. The loading panel also uses links 29 and 30, which
// this page does not reach.
void moreAPPs::game1() { openPromoLink(world(), 1); }
void moreAPPs::game2() { openPromoLink(world(), 2); }
void moreAPPs::game3() { openPromoLink(world(), 3); }
void moreAPPs::game4() { openPromoLink(world(), 4); }
void moreAPPs::game5() { openPromoLink(world(), 5); }
void moreAPPs::game6() { openPromoLink(world(), 6); }
void moreAPPs::game7() { openPromoLink(world(), 7); }
void moreAPPs::game8() { openPromoLink(world(), 8); }
void moreAPPs::game9() { openPromoLink(world(), 9); }
void moreAPPs::game10() { openPromoLink(world(), 10); }
void moreAPPs::game11() { openPromoLink(world(), 11); }
void moreAPPs::game12() { openPromoLink(world(), 12); }
void moreAPPs::game13() { openPromoLink(world(), 13); }
void moreAPPs::game14() { openPromoLink(world(), 14); }
void moreAPPs::game15() { openPromoLink(world(), 15); }
void moreAPPs::game16() { openPromoLink(world(), 16); }
void moreAPPs::game17() { openPromoLink(world(), 17); }
void moreAPPs::game18() { openPromoLink(world(), 18); }
void moreAPPs::game19() { openPromoLink(world(), 19); }
void moreAPPs::game20() { openPromoLink(world(), 20); }
void moreAPPs::game21() { openPromoLink(world(), 21); }
void moreAPPs::game22() { openPromoLink(world(), 22); }
void moreAPPs::game23() { openPromoLink(world(), 23); }
void moreAPPs::game24() { openPromoLink(world(), 24); }
void moreAPPs::game25() { openPromoLink(world(), 25); }
void moreAPPs::game26() { openPromoLink(world(), 26); }
void moreAPPs::game27() { openPromoLink(world(), 27); }
void moreAPPs::game28() { openPromoLink(world(), 28); }
