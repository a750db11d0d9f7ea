// Contact rows of the knife and the peeler: the vegetable and chicken cutting
// screens. Each is one row of the ordered contact table.
#pragma once

namespace pz {
class Node;
}
class ApplicatorListener;

namespace cutting {
void knifeOnHead(ApplicatorListener& tool, pz::Node& touched);      // row 8
void knifeOnTail(ApplicatorListener& tool, pz::Node& touched);      // row 9
void peelerOnPeel(ApplicatorListener& tool, pz::Node& touched);     // row 10
void knifeOnOnion(ApplicatorListener& tool, pz::Node& touched);     // row 11
void knifeOnCapsicum(ApplicatorListener& tool, pz::Node& touched);  // row 12
void knifeOnOlive(ApplicatorListener& tool, pz::Node& touched);     // row 13
void knifeOnArm(ApplicatorListener& tool, pz::Node& touched);       // row 14
void knifeOnLeg(ApplicatorListener& tool, pz::Node& touched);       // row 15
void knifeOnLeg2(ApplicatorListener& tool, pz::Node& touched);      // row 16
void knifeOnP2(ApplicatorListener& tool, pz::Node& touched);        // row 17
void knifeOnChicken(ApplicatorListener& tool, pz::Node& touched);   // row 18
}  // namespace cutting
