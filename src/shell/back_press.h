// The back press acts once, on what is on top in the frame it goes down. A
// panel over the screens (the grown-ups' gate, the demo ad) takes the press
// for itself and closes on it; the launch cover hides the screens. While an
// overlay is up or the cover covers, and in the frame an overlay closed on
// the press, the screens under it leave the press alone, however long it is
// held. The screens ask here without knowing which overlays there are.
#pragma once

namespace pz {
class Component;
class World;
}  // namespace pz

namespace back_press {

/// `overlay` lies over the screens from now until its node is destroyed.
void overlay(pz::Component& overlay);
/// For an overlay's update: this frame's back press went down and `overlay`
/// is the topmost of its world (one that closed on it this frame stays on top).
bool takenBy(pz::Component& overlay);
/// The screens leave this frame's press alone: an overlay or the cover is up,
/// or an overlay closed on it.
bool taken(const pz::World& w);

}  // namespace back_press
