// The UI event system: pointer and back-key input, hit testing, clicks with
// the selected control, press and release, drags.
//
// Input is queued (canvas units, origin at the centre, y up) and delivered in
// the first phase of the frame. A press goes to the first node from the one
// hit up through its ancestors that handles presses; the release goes to the
// node that got the press. A press on a node with a drag handler followed by
// movement begins a drag. A click is a press and release on the same button.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/math.h"

namespace pz {

class Node;
class World;

class EventSystem {
 public:
  explicit EventSystem(World& w);

  /// `scripted`: a scenario's press, which acts exactly as its command
  /// says; a second tap across a screen change is held back only for a player.
  void pointerDown(Vec2 canvas, bool scripted = false);
  void pointerMove(Vec2 canvas);
  void pointerUp(Vec2 canvas);
  void setBackKey(bool down);

  /// Delivers queued input (the world's first phase).
  void process();

  /// The control last clicked: button handlers read its name.
  Node* selected() const;
  /// The selected control's name, or "" when nothing is selected.
  std::string selectedName() const;
  Vec2 pointerCanvas() const { return pointer_; }
  /// Where the current press went down, canvas units.
  Vec2 pressPosition() const { return downAt_; }
  /// The pointer in world units through the main camera (z = 0), held to the
  /// canvas: what follows it never leaves the picture. pointerCanvas() is not
  /// held, so a swipe that runs past the edge keeps its whole length.
  Vec3 pointerWorld() const;
  bool pointerIsDown() const { return down_; }
  bool backWentDown() const { return backDownFrame_ == frameSeen_; }
  bool backHeld() const { return backHeld_; }

  /// Topmost active raycast target under a canvas point, or nullptr.
  Node* hitTest(Vec2 canvas) const;
  /// A press at this canvas point would reach something that takes presses
  /// or drags (not the bare background, nor the letterbox).
  bool reaches(Vec2 canvas) const;
  void dropNode(const Node& n);
  /// The node being dragged right now, if any.
  Node* dragging() const;
  /// A new screen or overlay (`screen` and what lies in it; a stored page's
  /// roots one by one in the frame they come) came up over the old. A press
  /// on it that follows the last release closely, near where it was, is that
  /// finger's second tap of the old screen: it reaches nothing.
  void screenChanged(const Node* screen);
  /// How close, in time and canvas units, such a second tap is.
  static constexpr double kSecondTapSeconds = 0.3;
  static constexpr float kSecondTapReach = 80;

 private:
  struct Input {
    enum Kind { Down, Move, Up, BackDown, BackUp } kind;
    Vec2 p;
    bool scripted = false;
  };
  void deliver(const Input& in);
  bool secondTapOnNewScreen(Vec2 canvas) const;
  World& world_;
  std::deque<Input> queue_;
  Vec2 pointer_{0, 0};
  bool down_ = false;
  Node* pressPtr_ = nullptr;
  Node* dragPtr_ = nullptr;
  Node* selectedPtr_ = nullptr;
  Node* hitPtr_ = nullptr;
  bool dragging_ = false;
  bool pressOutside_ = false;  // the pointer went down beside the canvas
  Vec2 downAt_{0, 0};
  Vec2 upAt_{0, 0};
  int64_t upFrame_ = -1, screenFrame_ = -1;
  std::vector<uint64_t> screenIds_;  // the roots that came up in screenFrame_
  bool backHeld_ = false;
  int64_t backDownFrame_ = -100, frameSeen_ = -1;
};

/// Canvas units per world unit: a 768-unit canvas seen by a camera whose
/// half-height is 5.
constexpr float kCanvasPerWorld = 76.8f;
/// The canvas is 768 units high and as wide as the screen's shape: from the
/// 4:3 picture that every screen is laid out for (its safe area, where all a
/// child must see or touch stands) up to 21:9.
constexpr float kCanvasWidth = 1024.f, kCanvasHeight = 768.f;
constexpr float kMaxCanvasWidth = 1792.f;
/// The canvas width an output of ow x oh pixels takes.
float canvasWidthFor(int ow, int oh);

/// The point lies on a canvas of that width (edges included), not in the letterbox.
bool onCanvas(Vec2 canvas, float width = kCanvasWidth);
/// The nearest point of a canvas of that width.
Vec2 clampToCanvas(Vec2 canvas, float width = kCanvasWidth);

}  // namespace pz
