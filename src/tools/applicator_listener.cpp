/*
 * Ties a tool to the platform: it registers the actions that can be called by name, exposes the
 * stored fields to a visitor, passes each contact to the shared table and wraps the tweens that
 * the table's rows use.
 */
#include "tools/applicator_listener.h"

#include "platform/node.h"
#include "platform/world.h"
#include "tools/contact_table.h"

// The strings must match, case included, those the contact rows schedule: the arm's cut invokes
// "LegCutting", the first leg's cut "legCutting", and these are two separate actions.
static const pz::Register<ApplicatorListener> reg("ApplicatorListener",
                                                  {{"Restart", &ApplicatorListener::Restart},
                                                   {"complete", &ApplicatorListener::complete},
                                                   {"peeling", &ApplicatorListener::peeling},
                                                   {"cutting", &ApplicatorListener::cutting},
                                                   {"LegCutting", &ApplicatorListener::LegCutting},
                                                   {"legCutting", &ApplicatorListener::legCutting},
                                                   {"chopping", &ApplicatorListener::chopping},
                                                   {"skinPeeling", &ApplicatorListener::skinPeeling}});

// rectTransform is left out because awake sets it from the tool's own node.
void ApplicatorListener::fields(pz::FieldVisitor& v) {
  v.visit("anchorPos", anchorPos);
  v.visit("Collision", Collision);
  v.visit("peelarCount", peelarCount);
  v.visit("hand", hand);
  v.visit("obj", obj);
  v.visit("draggable", draggable);
}

void ApplicatorListener::awake() { rectTransform = &node(); }

void ApplicatorListener::onContactBegin(pz::Node& other) { dispatchContact(contactTable(), *this, other); }

void ApplicatorListener::ScaleToFunction(pz::Node* target, float speed, float time, float scaleLevel,
                                         pz::Ease easing, pz::Loop loop) {
  pz::Vec3 to{scaleLevel, scaleLevel, 0};
  // A positive speed wins over time: a rolling stage passes speed 0.5 and time 1, so the 1 is
  // ignored. Zero or a negative speed selects the timed tween.
  if (speed > 0) world().tweens().scaleAtSpeed(*target, to, speed, easing, loop);
  else world().tweens().scale(*target, to, time, easing, loop);
}

void ApplicatorListener::MoveAction(pz::Node* target, pz::Node* place, float time, pz::Ease easing) {
  world().tweens().moveTo(*target, *place, time, easing);
}

pz::Vec3 ApplicatorListener::pointerWorld() const {
  pz::Vec3 p = world().events().pointerWorld();
  return {p.x, p.y, 0};
}
