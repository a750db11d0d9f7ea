// Contact rows of the sauce spoons and the topping pieces on the pizza
// dough. Each is one row of the ordered contact table.
#pragma once

namespace pz {
class Node;
}
class ApplicatorListener;

namespace pizza {
void spoonOnDough(ApplicatorListener& tool, pz::Node& touched);     // row 19
void spoon1OnDough(ApplicatorListener& tool, pz::Node& touched);    // row 20
void mashroomOnDough(ApplicatorListener& tool, pz::Node& touched);  // row 21
void capsicumOnDough(ApplicatorListener& tool, pz::Node& touched);  // row 22
void onionOnDough(ApplicatorListener& tool, pz::Node& touched);     // row 23
void chilliOnDough(ApplicatorListener& tool, pz::Node& touched);    // row 24
void tomatoOnDough(ApplicatorListener& tool, pz::Node& touched);    // row 25
void cheeseOnDough(ApplicatorListener& tool, pz::Node& touched);    // row 26
void meatOnDough(ApplicatorListener& tool, pz::Node& touched);      // row 27

/// While a piece that already lies on the pizza is still dragged on, it
/// stays within the pizza: a piece that counts is never carried off it.
void keepOnPizza(ApplicatorListener& tool);
}  // namespace pizza
