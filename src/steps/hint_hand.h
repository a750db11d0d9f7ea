// HintHand: a step's hint hand that acts out the next move and comes back.
//
// The component sits on a node that stays active while its hint matters (the
// hand's parent or its panel), never on the hand itself: the game hides the
// hand when the child takes the tool, and the hint must be able to bring it
// back. The template names the hand, the tools the move starts from (the
// first one that can be used right now), the targets it goes to (the first
// one showing, or the first of its pieces with a live collider) and the kind
// of move. While the hand shows, it travels from the tool to the target,
// rubs over it, presses it or taps it, in a loop.
//
// The hand hides while the child holds a press or a drag that began on one of
// the tools, for as long as that tool can still be used. Once hidden, it
// shows again after `idle` seconds without progress: a progress action of the
// step, a new tool or target coming up, or the child holding a tool all
// restart the wait. It is hidden, and it waits, while one of `unless` shows
// or one of `when` does not; a hand hidden only for that reason shows again
// as soon as its hint applies. While no tool can be used yet (still sliding
// in, not yet free) a hand that the game has shown stays shown but clear,
// and acts once there is something to act on; the first time, once that has
// come to rest (the screen's first tool and food slide in). A tool that has
// just come up (a new part of the step) gets its first hint after
// `firstIdle` seconds; when the tool the child has been using gets a new
// target (the piece it worked on is done, the next is there), the hand shows
// as soon as the child lets go, without the wait, unless the finger let go
// right on it: the next slice of the same food is no new target.
//
// A hand that drags or rubs carries a see-through copy of the tool along its
// path (a child of the hand, "toolGhost"), so that the child sees what to
// take. After `rounds` rounds of its move the hand rests, shown but clear and
// still, so that an untouched screen goes still: it acts again as soon as the
// child does (any press, any progress), and once more, for one round, when
// `comeBack` seconds have passed without anything happening. The hand is never a raycast target and
// never touches the game: it only moves, fades and squashes its own node and
// its copy of the tool.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace pz {
class Node;
}

enum class HintMove : int32_t {
  Drag = 0,   // take the tool to the target and let go
  Rub = 1,    // take the tool to the target and rub back and forth over it
  Press = 2,  // press the tool and hold a moment
  Tap = 3,    // tap the tool, quickly and again
};

namespace hint {

/// Where the acting hand is at time t of its loop: the fingertip's world
/// position, its alpha (0..1) and its squash (1 at rest, smaller pressed).
struct Pose {
  pz::Vec2 at;
  float alpha;
  float squash;
  float held = 0;  // 0..1: how far it holds the tool (drags and rubs)
};

/// Seconds into a loop at which the hand is fully seen and not yet pressed.
inline constexpr float kShown = 0.25f;
/// Seconds the first round of a showing stays still there, beyond every round's look.
inline constexpr float kFirstLook = 0.8f;
/// Seconds of one loop of a move.
float period(HintMove m);
/// The pose at t seconds into the loop (t wraps). `rub` is half a stroke
/// and `lift` how far below the tool a press starts, both world units.
Pose pose(HintMove m, float t, pz::Vec2 from, pz::Vec2 to, pz::Vec2 rub, float lift);

/// Called with every progress action of a step: each hint waits afresh.
void noteProgress();
/// How many progress actions were noted so far.
uint64_t progressSerial();

}  // namespace hint

class HintHand : public pz::ComponentOf<HintHand> {
 public:
  pz::Node* hand = nullptr;
  std::vector<pz::Node*> tools;       // candidates in order; the first usable one is taken
  std::vector<pz::Node*> toolsUnder;  // the children of these are candidates too
  std::vector<pz::Node*> targets;     // none: the move is on the tool itself
  std::vector<pz::Node*> when;        // all must show for the hint to apply
  std::vector<pz::Node*> unless;      // none may show
  HintMove move = HintMove::Drag;
  pz::Vec2 rub{70, 0};      // canvas units: half a rubbing stroke
  pz::Vec2 toOffset{0, 0};  // canvas units from the target's centre
  /// Aim at the middle of the `targets` entry the target was found under
  /// (the whole skin) rather than at the piece itself, while it has one.
  bool toMiddle = false;
  pz::Vec2 fromOffset{0, 0};  // canvas units from the tool's centre
  float lift = 50;            // canvas units below the tool a press reaches up from
  float idle = 5;             // seconds without progress before it shows again
  float firstIdle = 2;        // seconds before the first hint for a tool just come up
  int rounds = 3;             // rounds of the move before the hand rests
  float comeBack = 20;        // seconds without anything happening that bring it back once
  /// Its move ends with the step's next progress action (the sieve: the flour
  /// is through), after which the tool may still be moved but is done with.
  bool doneAtProgress = false;
  /// A candidate farther than this from its parent (canvas units) is taken
  /// first: a piece dropped beside the pizza rather than one in its tray.
  float stray = 0;
  /// Tools among the candidates that rub rather than `move` (the sauce spoons).
  std::vector<pz::Node*> rubWith;

  void fields(pz::FieldVisitor& v) override;
  void start() override;
  void update() override;

  /// The tool and target the hand acts on now (nullptr: none applies).
  pz::Node* tool() const { return tool_; }
  pz::Node* target() const { return target_; }
  /// Has it rested after its rounds, until the child acts or it comes back?
  bool resting() const { return resting_; }
  /// The see-through copy of the tool that the hand carries (nullptr until it first does).
  pz::Node* ghost() const { return ghost_; }

 private:
  pz::Node* pickTool();
  /// The candidate tool that is n or one of its ancestors.
  pz::Node* candidateAt(const pz::Node* n) const;
  bool isCandidate(const pz::Node* n) const;
  pz::Node* pickTarget();
  bool blocked() const;
  bool engaged();
  /// The finger that pressed one of the tools is still down, and that tool is done with.
  bool fingerOnDoneTool() const;
  void show();
  void hide();
  void fade();
  /// Where the move goes: the target (or its entry's middle) and `toOffset`, world units.
  pz::Vec2 aimAt() const;
  void act(float dt);
  void carry(const hint::Pose& p, HintMove m);
  void rest();
  /// Starts a showing of `n` rounds from where the move is now.
  void roundsFromNow(int n);

  pz::Node* tool_ = nullptr;
  pz::Node* target_ = nullptr;
  pz::Vec3 restScale_{1, 1, 1};
  uint64_t serial_ = 0;
  float idle_ = 0, phase_ = 0;
  bool wasShown_ = false;
  bool done_ = false;
  bool hiddenIdle_ = false;            // hidden because its hint did not apply
  std::vector<pz::Node*> candidates_;  // the tools usable this frame
  pz::Node* pressedTool_ = nullptr;    // compared, never followed: it may be gone
  bool pressWasDown_ = false;
  bool anyDown_ = false;   // the pointer was down last frame, wherever
  bool fresh_ = false;     // a tool has just come up: its first hint comes sooner
  bool resting_ = false;   // done with its rounds, hidden until something happens
  bool cameBack_ = false;  // it came back once since the last thing that happened
  float quiet_ = 0;        // seconds since anything happened
  float restAt_ = 0;       // the phase at which this showing's rounds end
  float firstLook_ = 0;    // seconds the first round still waits, seen and still
  pz::Node* ghost_ = nullptr;
  pz::Node* entry_ = nullptr;               // the entry of `targets` that target_ was found under
  bool due_ = false;                        // something new to do with the same tool: show once it is free
  float sinceHeld_ = 1e9f;                  // seconds since the child last held the tool
  pz::Vec2 lastFrom_{0, 0}, lastTo_{0, 0};  // where the first tool and target were last frame
  float sinceMoved_ = 1e9f;                 // seconds since either last moved
  bool watched_ = false;                    // their positions were seen a frame before
  float settling_ = 0;                      // seconds a shown hand has waited for them
  bool actedOnce_ = false;                  // it has acted since the screen began
};
