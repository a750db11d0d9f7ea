/*
 * Counts button clicks for the test controller and registers the three test components under names
 * that scripts can use.
 */
#include "test_world.h"

namespace pz::app::testing {

void Kitchen::onbtn() {
  ++clicks;
  lastClicked = world().events().selectedName();
}

namespace {
const Register<Kitchen> regKitchen("AppTestKitchen", {{"onbtn", &Kitchen::onbtn}});
const Register<Follow> regFollow("AppTestFollow");
const Register<Touches> regTouches("AppTestTouches");
}  // namespace

}  // namespace pz::app::testing
