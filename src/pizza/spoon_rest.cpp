#include "pizza/spoon_rest.h"

#include "platform/components.h"
#include "platform/node.h"

static const pz::Register<SpoonRest> reg("SpoonRest");

void SpoonRest::fields(pz::FieldVisitor& v) { v.visit("spoon", spoon); }

// A drag turns the spoon opaque and its end turns it clear again; a spoon
// that has spread its sauce hides itself, and then nothing rests in the bowl.
bool SpoonRest::spoonResting() const {
  if (!spoon || !spoon->activeSelf()) return false;
  const pz::Image* look = spoon->get<pz::Image>();
  return look && look->color.a == 0;
}

// Checked every frame after the drag events, so a drawn frame never shows
// the drawing and the held spoon together.
void SpoonRest::update() {
  pz::Image* drawn = node().get<pz::Image>();
  if (drawn) drawn->setEnabled(spoonResting());
}
