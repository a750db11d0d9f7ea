// The launch cover: the picture that hides the game for its first seconds
// (the loading screen's panel). What plays under it goes unseen and input
// meant for it would act out of sight, so the navigation and the title ask
// whether it still covers, without knowing which screen it belongs to.
#pragma once

namespace pz {
class Component;
class Node;
class World;
}  // namespace pz

namespace launch_cover {

/// `panel`, kept by `owner`, is the cover of owner's world while owner lives.
void set(pz::Component& owner, pz::Node* panel);
/// The cover of `w` is up: set, its owner alive and its panel shown.
bool covering(const pz::World& w);

}  // namespace launch_cover
