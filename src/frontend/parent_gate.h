// ParentGate: the grown-ups' gate in front of every way out of the game (a
// link, the promotion page, quitting). It asks for one of nine numbered keys,
// named in a word ("Press and hold seven"), to be held for a few seconds: a
// reader passes it at once, a small child does not. A wrong key, letting go
// early, sliding off the key, a tap beside the card, the close button or the
// back key all take the gate away and nothing happens. Under child mode the
// gate never opens, and so nothing behind it is ever done.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/component.h"

class ParentGate : public pz::ComponentOf<ParentGate> {
 public:
  static constexpr const char* kTemplate = "parentGate";
  /// The tag of the key that passes the gate (scripts hold it).
  static constexpr const char* kAnswerTag = "gateAnswer";

  /// Shows the gate on top of everything; `passed` runs once it is passed,
  /// never otherwise. While a gate is open a second ask is ignored.
  /// Returns false when no gate could open (no template, or child mode for
  /// a way out of the game; the parents' own settings still open).
  static bool ask(pz::World& world, std::function<void()> passed, bool leavesGame = true);
  /// The open gate, or nullptr.
  static ParentGate* open(pz::World& world);
  /// The back key is the gate's in this frame: a gate is open, or the key
  /// just closed one. Nothing else should answer it then.
  static bool backKeyTaken(pz::World& world);

  // From the template.
  std::string prompt;              // "{number}" stands for the word
  std::vector<std::string> words;  // "one" .. "nine"
  float holdSeconds = 3;
  pz::Node* promptText = nullptr;
  std::vector<pz::Node*> keys;  // nine keys, each with a "label" and a "ring" child

  void fields(pz::FieldVisitor& v) override;
  void update() override;

  /// The number asked for (1 .. 9).
  int answer() const { return answer_; }
  /// Bound to the close button and the dim behind the card.
  void Close();
  void keyDown(pz::Node& key);
  void keyUp(pz::Node& key);

 private:
  void setUp(uint32_t seed);
  void pass();
  void setRing(float fill);

  std::function<void()> passed_;
  int answer_ = 0;
  pz::Node* held_ = nullptr;
  int64_t heldSince_ = 0;
  bool done_ = false;
};

/// On each of the gate's keys: reports its press and release to the gate.
class GateKey : public pz::ComponentOf<GateKey> {
 public:
  bool handlesPress() const override { return true; }
  void onPointerDown() override;
  void onPointerUp() override;
};
