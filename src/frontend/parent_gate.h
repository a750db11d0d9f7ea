// ParentGate: the grown-ups' gate in front of every way out of the game (a
// link, the promotion page, quitting). It asks a sum of two two-digit numbers
// written in words ("What is forty-seven plus twenty-eight?") and shows four
// answers in digits, the right one to be held for a few seconds: a grown-up
// passes it at once; a child who reads a word or two, or knows a digit, does
// not. A wrong answer, letting go early, sliding off the key, a tap beside the
// card, the close button or the back key all take the gate away and nothing
// happens. Under child mode the gate never opens for a way out, and so
// nothing behind it is ever done.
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
  /// Each number of the sum lies in this range (two digits, no round ten).
  static constexpr int kLeast = 11, kMost = 49;

  /// Shows the gate on top of everything; `passed` runs once it is passed,
  /// never otherwise. While a gate is open a second ask is ignored.
  /// Returns false when no gate could open (no template, or child mode for
  /// a way out of the game; the parents' own settings still open).
  static bool ask(pz::World& world, std::function<void()> passed, bool leavesGame = true);
  /// The open gate, or nullptr.
  static ParentGate* open(pz::World& world);

  // From the template.
  std::string prompt;  // "{a}" and "{b}" stand for the two numbers in words
  float holdSeconds = 3;
  pz::Node* promptText = nullptr;
  std::vector<pz::Node*> keys;  // the answers, each with a "label" and a "ring" child

  void fields(pz::FieldVisitor& v) override;
  void update() override;

  /// The sum asked for.
  int answer() const { return answer_; }
  /// The sentence for a + b in the language shown.
  std::string question(int a, int b) const;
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
