#include "tools/cutting_rows.h"

#include "platform/node.h"
#include "tools/applicator_listener.h"

// The cutting screens are not built yet: these rows do nothing until they are.
namespace cutting {
void knifeOnHead(ApplicatorListener&, pz::Node&) {}
void knifeOnTail(ApplicatorListener&, pz::Node&) {}
void peelerOnPeel(ApplicatorListener&, pz::Node&) {}
void knifeOnOnion(ApplicatorListener&, pz::Node&) {}
void knifeOnCapsicum(ApplicatorListener&, pz::Node&) {}
void knifeOnOlive(ApplicatorListener&, pz::Node&) {}
void knifeOnArm(ApplicatorListener&, pz::Node&) {}
void knifeOnLeg(ApplicatorListener&, pz::Node&) {}
void knifeOnLeg2(ApplicatorListener&, pz::Node&) {}
void knifeOnP2(ApplicatorListener&, pz::Node&) {}
void knifeOnChicken(ApplicatorListener&, pz::Node&) {}
}  // namespace cutting
