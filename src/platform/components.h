// The engine's built-in components: what a screen template puts on nodes to
// draw, take input, animate, emit particles, play sound and collide. Game
// code changes them through these fields and methods only.
#pragma once
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace pz {

/// Marks a screen root: its subtree is drawn in canvas units. The root's own
/// scale maps canvas units to world units.
class Canvas : public ComponentOf<Canvas> {
 public:
  int sortOrder = 0;
  bool boundToCamera = false;
  void fields(FieldVisitor& v) override;
};

enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial360 = 3 };

/// A sprite (an SVG under assets/art) drawn into the node's rectangle.
class Image : public ComponentOf<Image> {
 public:
  std::string sprite;  // path under assets/art, "" draws a flat colour
  Color color{255, 255, 255, 255};
  FillMethod fillMethod = FillMethod::None;
  int fillOrigin = 0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: start angle / 90
  float fillAmount = 1.f;
  bool raycastTarget = true;
  bool preserveAspect = false;
  float cornerRadius = 0;  // for flat colour rectangles

  void fields(FieldVisitor& v) override;
  void setColor(Color c);
  void setFill(float f);
  void setSprite(std::string s);
  /// Resizes the node's rectangle to the sprite's own size (its SVG viewBox).
  void setNativeSize();
};

/// Text drawn in Andika. The template's text is a message in English: from
/// the first time its node is active the text shows its translation, and
/// shows it again whenever the language changes.
class Text : public ComponentOf<Text> {
 public:
  std::string text;  // what it shows
  float fontSize = 32;
  Color color{74, 44, 23, 255};
  int align = 1;  // 0 left, 1 centre, 2 right
  bool bold = true;
  bool raycastTarget = false;
  void fields(FieldVisitor& v) override;
  void awake() override;
  /// Shows `t` as it is (a number, a caption's typed part): no language changes it.
  void setText(std::string t);
  /// Shows the translation of the English `msgid`, now and after every change of language.
  void setMessage(std::string msgid);
  /// The English message it shows (the template's text until code set
  /// another), or its literal text.
  const std::string& message() const { return localised_ && !msgid_.empty() ? msgid_ : text; }
  /// What it shows, or will show once its node is first active.
  std::string shown() const;
  /// Shows its message in the current language again (a literal text stays).
  void relocalise();

 private:
  std::string msgid_;  // "" for a literal text
  bool localised_ = false;
};

/// A tappable control. A click calls the bound handlers after making this
/// node the selected control.
class Button : public ComponentOf<Button> {
 public:
  bool interactable = true;
  std::vector<Binding> clickHandlers;  // "onClick" in templates
  /// Clicked as the finger goes down rather than when it lifts (a switch
  /// that a child holds down flips at once).
  bool clickOnPress = false;
  void fields(FieldVisitor& v) override;
  bool handlesClick() const override { return interactable; }
  bool handlesPress() const override { return interactable; }
  void onClick() override;
  void onPointerDown() override;
  void onPointerUp() override;
  /// Extra listeners added by code (page-turn buttons of a scroll view).
  void addListener(Component* c, std::string op);
  bool pressedLook = false;

 private:
  void click();
  std::vector<std::pair<uint64_t, std::pair<Component*, std::string>>> listeners_;
};

/// Calls bound handlers on pointer press and release (the dough, the mixer).
class PressTrigger : public ComponentOf<PressTrigger> {
 public:
  std::vector<Binding> onPress, onRelease;
  void fields(FieldVisitor& v) override;
  bool handlesPress() const override { return true; }
  void onPointerDown() override;
  void onPointerUp() override;
};

/// Calls a binding's operation now (the event system and Button use it).
void invokeBinding(const Binding& b);

/// One keyframe of an animator clip; unset channels keep their value.
struct Keyframe {
  float t = 0;
  bool hasPos = false, hasRot = false, hasScale = false, hasAlpha = false, hasSprite = false;
  Vec3 pos, rot, scale{1, 1, 1};
  float alpha = 1;
  std::string sprite;
};
struct AnimClip {
  std::vector<Keyframe> keys;
  bool loop = false;
  float length() const { return keys.empty() ? 0 : keys.back().t; }
};

/// Named states, each a short clip that offsets the node's look while drawing
/// (position, rotation, scale, alpha) or swaps its sprite.
class Animator : public ComponentOf<Animator> {
 public:
  std::map<std::string, AnimClip> states;
  std::string defaultState;
  std::string state;  // last state played
  float time = 0;
  /// Decoration only: under reduced motion the default state is not played.
  bool ambient = false;
  /// Seconds without a press after which a looping state rests at the end of
  /// a loop, so that a screen nobody touches goes still; the next press plays
  /// it on. 0: it loops for as long as it plays.
  float restAfter = 0;

  void fields(FieldVisitor& v) override;
  void play(const std::string& s);
  void update() override;
  void onDisable() override;
  void start() override;
  bool animating() const;

 private:
  float quiet_ = 0;
  bool resting_ = false;
};

/// Simple CPU particles: bursts and a steady rate of coloured dots or sprites.
class ParticleSystem : public ComponentOf<ParticleSystem> {
 public:
  struct P {
    Vec2 pos, vel;
    float age, life, size, spin, rot;
  };
  // Settings.
  float rate = 20;        // particles a second while emitting
  int burst = 0;          // particles at each play()
  float lifetime = 1.2f;  // seconds
  float speed = 120;      // canvas units a second
  float spread = 180;     // degrees around `direction`
  float direction = 90;   // degrees, 90 = up
  float gravity = -200;   // canvas units a second squared (negative falls)
  float size = 14, sizeEnd = 4;
  Color color{255, 250, 240, 255};
  Color colorEnd{255, 250, 240, 0};
  std::string sprite;
  Vec2 area{20, 20};  // emission box
  bool playOnAwake = false;
  bool loop = true;
  float duration = 1.0f;  // when not looping: emission time after play()

  void fields(FieldVisitor& v) override;
  void awake() override;
  void play();
  void stop();
  bool isEmitting() const { return emitting_; }
  void update() override;
  const std::vector<P>& particles() const { return ps_; }
  bool alive() const { return emitting_ || !ps_.empty(); }

 private:
  void spawn();
  std::vector<P> ps_;
  bool emitting_ = false;
  float acc_ = 0, emitTime_ = 0;
  std::minstd_rand rng_{12345};
};

/// A sound source: one-shot cues play on its channel group.
class AudioSource : public ComponentOf<AudioSource> {
 public:
  std::string clip;
  float volume = 1, pitch = 1;
  bool loop = false, playOnAwake = false, music = false;
  int group = 0;
  void fields(FieldVisitor& v) override;
  void start() override;
  void playOneShot(const std::string& c, float volumeScale = 1.f);
  void play();
  void stop();
  void setVolume(float v);
  void setPitch(float p);
};

enum class BodyType { Dynamic = 0, Kinematic = 1, Static = 2 };

/// A Box2D body for this node, in world units.
class RigidBody2D : public ComponentOf<RigidBody2D> {
 public:
  BodyType bodyType = BodyType::Dynamic;
  float gravityScale = 1;
  bool freezeX = false, freezeY = false, freezeRotation = true;
  bool sleepingAllowed = true;
  void fields(FieldVisitor& v) override;
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  void setGravityScale(float g);
  void freezeAll();
  /// Moves the body to `p` at the next physics step.
  void movePosition(Vec2 p);
  /// Is its body awake? A sleeping body reports no contacts until something
  /// moves or appears where it lies. False while it has no body.
  bool bodyAwake() const;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend struct PhysicsBridge;
  // The physics world's working state (physics.cpp): the body, and what
  // waits for the next step or for a body to exist.
  struct Bridge {
    void* body = nullptr;  // its b2Body
    Vec2 pendingVelocity{0, 0};
    bool hasPendingVelocity = false;
    bool hasMove = false;
    Vec2 move{0, 0};
    Vec2 lastVelocity{0, 0};  // kept while the body is gone (disabled node)
  } bridge_;
};

/// A box collider in the node's own units; a trigger senses without pushing.
class BoxCollider2D : public ComponentOf<BoxCollider2D> {
 public:
  Vec2 size{100, 100};
  Vec2 offset{0, 0};
  bool isTrigger = false;
  /// On a held tool: while it stays on what it touches, each turn of its
  /// stroke after at least this distance (its own units) begins a contact
  /// again, so rubbing back and forth counts. 0: only real contact begins.
  float stroke = 0;
  void fields(FieldVisitor& v) override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend struct PhysicsBridge;
  struct Bridge {
    void* fixture = nullptr;  // its b2Fixture, on the node's body
  } bridge_;
};

/// The platform's scroll view: while dragged it moves its content.
class ScrollRect : public ComponentOf<ScrollRect> {
 public:
  Node* content = nullptr;
  bool horizontal = true, vertical = false;
  Vec2 velocity{0, 0};
  void fields(FieldVisitor& v) override;
  bool handlesDrag() const override { return true; }
  void onBeginDrag() override;
  void onDrag() override;
  void onEndDrag() override;

 private:
  Vec2 lastPointer_{0, 0};
};

}  // namespace pz
