// ApplicatorListener: the component of every kitchen tool the player moves by
// hand (flour, sieve, jug, rolling pin, cheese slice, knife, peeler, spoons,
// toppings, the kneading dough) and of a few nodes whose contacts matter.
//
// Tools are told apart by node name (toppings by tag), compared exactly on
// every event. A drag makes the tool follow the pointer within its limits and
// changes its look while held (drag_rows.cpp); a contact begin walks the
// ordered contact table (contact_table.h); the rows start the follow-up
// sequences below (tool_sequences.cpp). While disabled the tool takes no
// drags and no contacts.
#pragma once
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/tween.h"

class ApplicatorListener : public pz::ComponentOf<ApplicatorListener> {
 public:
  /// The tool's own node, looked up when the screen creates the tool.
  pz::Node* rectTransform = nullptr;
  /// Anchored position saved when a drag begins, for the tools put back at its end.
  pz::Vec2 anchorPos{0, 0};
  /// Contact counter shared by all of this tool's contact rows.
  int Collision = 0;
  /// Peel pieces this tool has detached.
  int peelarCount = 0;
  /// A hint hand, or the knife's holding hand.
  pz::Node* hand = nullptr;
  /// Auxiliary nodes; each row and sequence names the elements it uses.
  std::vector<pz::Node*> obj;
  /// False for a node that has a listener only for its contacts (a folding
  /// piece): a finger on it never carries it off where it cannot land.
  bool draggable = true;

  void fields(pz::FieldVisitor& v) override;
  void awake() override;

  bool handlesDrag() const override { return enabled() && draggable; }
  void onBeginDrag() override;
  void onDrag() override;
  void onEndDrag() override;
  void onContactBegin(pz::Node& other) override;

  /// Scale tween to (scaleLevel, scaleLevel, 0); with a speed the duration
  /// follows from the distance and `time` is not used.
  void ScaleToFunction(pz::Node* target, float speed, float time, float scaleLevel, pz::Ease easing,
                       pz::Loop loop);
  /// Tweens target's world x and y to place's current world x and y.
  void MoveAction(pz::Node* target, pz::Node* place, float time, pz::Ease easing);

  // Delayed actions, scheduled by name.
  void Restart();
  void complete();
  void peeling();
  void cutting();
  void LegCutting();
  void legCutting();
  void chopping();
  void skinPeeling();

  // Timed routines.
  /// Flour poured: the sieve becomes the tool 6 s later.
  pz::Routine wait();
  /// Jug poured: bowl and mixer move into place, then the mixer control shows.
  pz::Routine wait1();
  // The two below move CuttingIngredients' pieces; they are defined with the
  // cutting step, whose controller holds those pieces.
  /// Onion sliced: it moves aside and the capsicum comes in.
  pz::Routine nextContent();
  /// Capsicum sliced: it moves aside and the olives come in.
  pz::Routine nextContent1();

  /// The world position the tool takes at the pointer: x, y kept, z 0.
  pz::Vec3 pointerWorld() const;
};
