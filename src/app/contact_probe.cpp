/*
 * Registers the probe and counts matching contact begins.
 */
#include "app/contact_probe.h"

#include "platform/node.h"

namespace pz::app {

namespace {
const Register<ContactProbe> reg("ScenarioContactProbe");
}

void ContactProbe::onContactBegin(Node& other) {
  // A zero target switches off the tag match too.
  if (target != 0 && (other.id() == target || (!tag.empty() && other.tag() == tag))) ++count;
}

}  // namespace pz::app
