#include "tools/pizza_rows.h"

#include "platform/node.h"
#include "tools/applicator_listener.h"

// The pizza screen is not built yet: these rows do nothing until it is.
namespace pizza {
void spoonOnDough(ApplicatorListener&, pz::Node&) {}
void spoon1OnDough(ApplicatorListener&, pz::Node&) {}
void mashroomOnDough(ApplicatorListener&, pz::Node&) {}
void capsicumOnDough(ApplicatorListener&, pz::Node&) {}
void onionOnDough(ApplicatorListener&, pz::Node&) {}
void chilliOnDough(ApplicatorListener&, pz::Node&) {}
void tomatoOnDough(ApplicatorListener&, pz::Node&) {}
void cheeseOnDough(ApplicatorListener&, pz::Node&) {}
void meatOnDough(ApplicatorListener&, pz::Node&) {}
}  // namespace pizza
