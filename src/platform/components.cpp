/*
 * Implements the components that templates place on nodes: images, text, buttons, press triggers,
 * clip animation, particles, sound and scrolling. fields() names each type's settings, and a
 * static Register object ties the type to its class name. The setters for colour, fill, sprite and
 * text touch the world only when the value differs, so writing a public field directly tells it
 * nothing. Button and Animator share the node's anim values, so on one node the later write wins.
 * Bound handlers may tear down the screen that called them, which is why lists are copied before
 * they run.
 */
#include "platform/components.h"

#include <algorithm>
#include <cmath>

#include "platform/events.h"
#include "platform/i18n.h"
#include "platform/node.h"
#include "platform/services.h"
#include "platform/world.h"

namespace pz {

// The compiler cannot compare this with the definition: a change of parameters there shows only
// when linking.
bool spriteNativeSize(const std::string& sprite, Vec2& out);  // sprites.cpp

namespace {
const EnumNames kFillNames = {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial360", 3}};
void touch(Component& c) {
  if (c.node().world()) c.node().world()->touch();
}
}  // namespace

// Canvas ---------------------------------------------------------------------

void Canvas::fields(FieldVisitor& v) {
  v.visit("sortOrder", sortOrder);
  v.visit("boundToCamera", boundToCamera);
}
static const Register<Canvas> regCanvas("Canvas");

// Image ----------------------------------------------------------------------

void Image::fields(FieldVisitor& v) {
  v.visitSprite("sprite", sprite);
  v.visit("color", color);
  v.visit("fillMethod", fillMethod, kFillNames);
  v.visit("fillOrigin", fillOrigin);
  v.visit("fillAmount", fillAmount);
  v.visit("raycastTarget", raycastTarget);
  v.visit("preserveAspect", preserveAspect);
  v.visit("cornerRadius", cornerRadius);
}
void Image::setColor(Color c) {
  if (c == color) return;
  color = c;
  touch(*this);
}
void Image::setFill(float f) {
  // Clamped before the comparison, so a value running on from 1 to 1.3 counts as no change.
  f = std::clamp(f, 0.f, 1.f);
  if (f == fillAmount) return;
  fillAmount = f;
  touch(*this);
}
void Image::setSprite(std::string s) {
  if (s == sprite) return;
  sprite = std::move(s);
  touch(*this);
}
void Image::setNativeSize() {
  Vec2 size;
  if (sprite.empty() || !spriteNativeSize(sprite, size)) return;
  node().sizeDelta = size;
  touch(*this);
}
static const Register<Image> regImage("Image");

// Text -----------------------------------------------------------------------

void Text::fields(FieldVisitor& v) {
  v.visit("text", text);
  v.visit("fontSize", fontSize);
  v.visit("color", color);
  v.visit("align", align);
  v.visit("bold", bold);
  v.visit("raycastTarget", raycastTarget);
}
void Text::awake() {
  if (!localised_) setMessage(text);
}
// Clearing msgid_ makes the text literal, so relocalise() passes over it. This comes before the
// equality test because the same letters may have been a translation until now.
void Text::setText(std::string t) {
  localised_ = true;
  msgid_.clear();
  if (t == text) return;
  text = std::move(t);
  touch(*this);
}
// msgid_ must be stored after setText(), which clears it. The parameter is a separate string, so
// relocalise() can move msgid_ in and get it back here.
void Text::setMessage(std::string msgid) {
  std::string t = i18n::translate(msgid);
  setText(std::move(t));
  msgid_ = std::move(msgid);
}
std::string Text::shown() const { return localised_ ? text : i18n::translate(text); }
void Text::relocalise() {
  if (!msgid_.empty()) setMessage(std::move(msgid_));
}
static const Register<Text> regText("Text");

// Buttons and press triggers -------------------------------------------------

void invokeBinding(const Binding& b) {
  if (!b.target || !b.target->alive()) return;
  Component* c = b.target->getByClass(b.cls);
  if (c) c->call(b.method);
}

namespace {
void invokeAll(const std::vector<Binding>& list) {
  // A handler may destroy the screen that holds this list: copy it first.
  std::vector<Binding> copy = list;
  for (auto& b : copy) invokeBinding(b);
}
}  // namespace

void Button::fields(FieldVisitor& v) {
  v.visit("interactable", interactable);
  v.visit("onClick", clickHandlers);
  v.visit("clickOnPress", clickOnPress);
}
// Template handlers run first, then listeners added by code. Either may destroy this button, so
// the listeners are copied beforehand and no member is read once the handlers have run. Each
// listener's id is checked just before its call, since an earlier one may have destroyed it.
void Button::click() {
  auto listeners = listeners_;
  invokeAll(clickHandlers);
  for (auto& [id, l] : listeners)
    if (Component::isLive(id)) l.first->call(l.second);
}
void Button::onClick() {
  if (!clickOnPress) click();
}
void Button::onPointerDown() {
  pressedLook = true;
  node().animScale = {0.94f, 0.94f, 1};
  touch(*this);
  // Comes last because the click may destroy this button; onClick() then skips the release.
  if (clickOnPress) click();
}
void Button::onPointerUp() {
  pressedLook = false;
  node().animScale = {1, 1, 1};
  touch(*this);
}
void Button::addListener(Component* c, std::string op) {
  if (c) listeners_.push_back({c->id(), {c, std::move(op)}});
}
static const Register<Button> regButton("Button");

void PressTrigger::fields(FieldVisitor& v) {
  v.visit("onPress", onPress);
  v.visit("onRelease", onRelease);
}
void PressTrigger::onPointerDown() { invokeAll(onPress); }
void PressTrigger::onPointerUp() { invokeAll(onRelease); }
static const Register<PressTrigger> regPress("PressTrigger");

// Animator -------------------------------------------------------------------

void Animator::fields(FieldVisitor& v) {
  v.visit("states", states);
  v.visit("defaultState", defaultState);
  v.visit("ambient", ambient);
  v.visit("restAfter", restAfter);
}

// A state that code has already played wins over the default. Reduced motion holds back only this
// automatic start; play() does not ask.
void Animator::start() {
  if (ambient && world().services().reducedMotion()) return;
  if (state.empty() && !defaultState.empty()) play(defaultState);
}

void Animator::play(const std::string& s) {
  // Asking for the state already playing changes nothing, even once a one-shot
  // clip has ended: the map and the rolling pin ask again on every frame.
  if (s == state && time > 0) return;
  state = s;
  time = 0;
  resting_ = false;
  touch(*this);
}

bool Animator::animating() const {
  if (!isActiveAndEnabled() || resting_) return false;
  auto it = states.find(state);
  if (it == states.end() || it->second.keys.size() < 2) return false;
  return it->second.loop || time <= it->second.length();
}

void Animator::update() {
  auto it = states.find(state);
  if (it == states.end() || it->second.keys.empty()) return;
  const AnimClip& clip = it->second;
  float len = clip.length();
  // Taken before time advances, so the frame that passes the end still draws the last pose. With
  // length 0.5, time 0.49 and a step of 0.02, time becomes 0.51 and t is cut to 0.5; later frames
  // return early without touching the world.
  bool wasDone = !clip.loop && time > len;
  bool restNow = false;
  if (restAfter > 0 && clip.loop && len > 0) {
    // Any press, anywhere, is someone at the screen.
    quiet_ = world().events().pointerIsDown() ? 0 : quiet_ + world().dt();
    if (resting_) {
      // quiet_ is 0 here only while the pointer is down, which restarts the loop; otherwise the
      // resting pose stays.
      if (quiet_ > 0) return;
      resting_ = false;
      time = 0;
    }
    // Rests only in a frame that crosses a loop boundary, so motion never stops halfway. With
    // length 2, time 3.99 and a step of 0.02, the quotient's floor goes from 1 to 2.
    restNow = quiet_ >= restAfter && std::floor((time + world().dt()) / len) > std::floor(time / len);
  }
  time += world().dt();
  if (wasDone) return;
  if (restNow) {
    time = 0;  // the loop's own start: it rests where it begins
    resting_ = true;
  }
  float t = time;
  if (clip.loop && len > 0) t = std::fmod(time, len);
  if (!clip.loop) t = std::min(t, len);
  Node& n = node();
  // Each channel interpolates between the keys that set it.
  auto channel = [&](auto has, auto get, auto setFn) {
    // a becomes the last key at or before t, b the first at or after it; keys at 0 and 2 with t
    // 0.5 give f = 0.25. Outside the keys the missing side borrows the other, so the pose holds. A
    // channel without keys keeps its value.
    const Keyframe* a = nullptr;
    const Keyframe* b = nullptr;
    for (auto& k : clip.keys) {
      if (!has(k)) continue;
      if (k.t <= t) a = &k;
      if (k.t >= t && !b) b = &k;
    }
    if (!a && !b) return;
    if (!a) a = b;
    if (!b) b = a;
    float f = b->t > a->t ? (t - a->t) / (b->t - a->t) : 0;
    setFn(get(*a), get(*b), f);
  };
  channel([](const Keyframe& k) { return k.hasPos; }, [](const Keyframe& k) { return k.pos; },
          [&](Vec3 a, Vec3 b, float f) { n.animOffset = lerp(a, b, f); });
  channel([](const Keyframe& k) { return k.hasRot; }, [](const Keyframe& k) { return k.rot; },
          [&](Vec3 a, Vec3 b, float f) { n.animEuler = lerp(a, b, f); });
  channel([](const Keyframe& k) { return k.hasScale; }, [](const Keyframe& k) { return k.scale; },
          [&](Vec3 a, Vec3 b, float f) { n.animScale = lerp(a, b, f); });
  channel([](const Keyframe& k) { return k.hasAlpha; }, [](const Keyframe& k) { return k.alpha; },
          [&](float a, float b, float f) { n.animAlpha = a + (b - a) * f; });
  // The break relies on keys in ascending time, as length() does. Sprites do not blend: the latest
  // key passed remains.
  for (auto& k : clip.keys) {
    if (k.t > t) break;
    if (k.hasSprite)
      if (auto* img = n.get<Image>()) img->setSprite(k.sprite);
  }
  touch(*this);
}

// A node switched off in mid-clip would otherwise keep a shifted or faded look. state and time
// stay as they are, and a swapped sprite is not put back.
void Animator::onDisable() {
  Node& n = node();
  n.animOffset = {0, 0, 0};
  n.animEuler = {0, 0, 0};
  n.animScale = {1, 1, 1};
  n.animAlpha = 1;
}
static const Register<Animator> regAnimator("Animator");

// Particles ------------------------------------------------------------------

void ParticleSystem::fields(FieldVisitor& v) {
  v.visit("rate", rate);
  v.visit("burst", burst);
  v.visit("lifetime", lifetime);
  v.visit("speed", speed);
  v.visit("spread", spread);
  v.visit("direction", direction);
  v.visit("gravity", gravity);
  v.visit("size", size);
  v.visit("sizeEnd", sizeEnd);
  v.visit("color", color);
  v.visit("colorEnd", colorEnd);
  v.visitSprite("sprite", sprite);
  v.visit("area", area);
  v.visit("playOnAwake", playOnAwake);
  v.visit("loop", loop);
  v.visit("duration", duration);
}

void ParticleSystem::awake() {
  if (playOnAwake) play();
}

// Directions reach half of spread to either side: 90 with spread 180 covers 0 to 180 degrees.
// Speed is 60 to 100 percent of its setting, life 70 to 100 percent. Braced initialisers run left
// to right, so the random draws keep a fixed order.
void ParticleSystem::spawn() {
  std::uniform_real_distribution<float> u(-0.5f, 0.5f), u01(0.f, 1.f);
  float ang = (direction + u(rng_) * spread) * 3.14159265f / 180.f;
  float sp = speed * (0.6f + 0.4f * u01(rng_));
  ps_.push_back({{u(rng_) * area.x, u(rng_) * area.y},
                 {std::cos(ang) * sp, std::sin(ang) * sp},
                 0,
                 lifetime * (0.7f + 0.3f * u01(rng_)),
                 size,
                 u(rng_) * 4,
                 0});
}

// Restarts the emission clock but keeps particles already in flight. The burst is not held to the
// limit of 400 in update().
void ParticleSystem::play() {
  emitting_ = true;
  emitTime_ = 0;
  for (int i = 0; i < burst; ++i) spawn();
  if (node().world()) node().world()->touch();
}

void ParticleSystem::stop() { emitting_ = false; }

void ParticleSystem::update() {
  float dt = world().dt();
  if (emitting_) {
    // Carries fractions between frames: 20 a second at 60 frames a second adds a third each time,
    // so about one particle appears every third frame.
    acc_ += rate * dt;
    while (acc_ >= 1 && ps_.size() < 400) {
      acc_ -= 1;
      spawn();
    }
    // Still 1 or more only when the limit ended the loop. The backlog is dropped, or it would
    // burst out once there was room.
    if (acc_ >= 1) acc_ = 0;
    if (!loop) {
      emitTime_ += dt;
      if (emitTime_ >= duration) emitting_ = false;
    }
  }
  if (ps_.empty()) return;
  for (auto& p : ps_) {
    p.vel.y += gravity * dt;
    p.pos = p.pos + p.vel * dt;
    p.age += dt;
    p.rot += p.spin * dt;
  }
  std::erase_if(ps_, [](const P& p) { return p.age >= p.life; });
  // Also reached in the frame that removes the last particle, so the world is told of its going;
  // an idle system returns above.
  touch(*this);
}
static const Register<ParticleSystem> regParticles("ParticleSystem");

// Audio source ---------------------------------------------------------------

void AudioSource::fields(FieldVisitor& v) {
  v.visit("clip", clip);
  v.visit("volume", volume);
  v.visit("pitch", pitch);
  v.visit("loop", loop);
  v.visit("playOnAwake", playOnAwake);
  v.visit("music", music);
  v.visit("group", group);
}

// Null when the node is in no world or the services hold no audio. Callers then make no sound,
// though setVolume() and setPitch() still store their value.
static AudioOut* audioOf(Component& c) {
  World* w = c.node().world();
  return w ? w->services().audio : nullptr;
}

void AudioSource::start() {
  if (playOnAwake) play();
}
void AudioSource::play() {
  AudioOut* a = audioOf(*this);
  if (!a || clip.empty()) return;
  if (music) a->playMusic(clip, volume, loop);
  else a->playOneShot(group, clip, volume);
}
void AudioSource::playOneShot(const std::string& c, float volumeScale) {
  if (AudioOut* a = audioOf(*this)) a->playOneShot(group, c, volume * volumeScale);
}
void AudioSource::stop() {
  AudioOut* a = audioOf(*this);
  if (!a) return;
  if (music) a->stopMusic();
  else a->stopGroup(group);
}
// Only music is adjusted on the spot; a one-shot is given the volume when it starts.
void AudioSource::setVolume(float v) {
  volume = v;
  if (AudioOut* a = audioOf(*this); a && music) a->setMusicVolume(v);
}
void AudioSource::setPitch(float p) {
  pitch = p;
  if (AudioOut* a = audioOf(*this); a && music) a->setMusicPitch(p);
}
static const Register<AudioSource> regAudio("AudioSource");

// Scroll view ----------------------------------------------------------------

void ScrollRect::fields(FieldVisitor& v) {
  v.visit("content", content);
  v.visit("horizontal", horizontal);
  v.visit("vertical", vertical);
}
void ScrollRect::onBeginDrag() {
  // The drag begins on its first movement: measure from the press.
  lastPointer_ = world().events().pressPosition();
  velocity = {0, 0};
}
void ScrollRect::onDrag() {
  Vec2 p = world().events().pointerCanvas();
  Vec2 d = p - lastPointer_;
  // Updated even without content, so content assigned during a drag does not jump by the whole
  // distance.
  lastPointer_ = p;
  if (!content) return;
  Vec2 a = content->anchoredPosition();
  if (horizontal) a.x += d.x;
  if (vertical) a.y += d.y;
  content->setAnchoredPosition(a);
  // A step of 5 units at 60 frames a second gives 300 units a second. Both axes are kept,
  // whichever may scroll.
  velocity = d * static_cast<float>(world().fps());
}
void ScrollRect::onEndDrag() {}
static const Register<ScrollRect> regScroll("ScrollRect");

}  // namespace pz
