// Checked conversions of JSON values into the field kinds: each names what it
// expected and points at the part of the value that did not fit.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/internal/template_json.h"
#include "platform/sprites.h"

namespace pz::tpl {

// Leaves the pointer empty, which stands for the value `got` itself; callers that descend into an
// array or object wrap the conversion in `inside` with the step taken. Since it does not return,
// functions may end on a call to it without a return value.
[[noreturn]] void expected(const std::string& what, const Json& got) {
  throw ValueError{"expected " + what + ", got " + describe(got), ""};
}

float asNumber(const Json& j) {
  if (!j.is_number()) expected("a number", j);
  return j.get<float>();
}

// Takes whole numbers written either way: 3 and 3.0 both give 3, while 3.5 is refused.
int asInt(const Json& j) {
  if (j.is_number_integer() || j.is_number_unsigned()) {
    // Unsigned values are compared as unsigned: 18446744073709551615 read as int64_t would become
    // -1 and pass the range test.
    if (j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())
                               : j.get<int64_t>() < std::numeric_limits<int>::min() ||
                                     j.get<int64_t>() > std::numeric_limits<int>::max())
      expected("an integer that fits 32 bits", j);
    return static_cast<int>(j.get<int64_t>());
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // The bound lies below 2147483647, so the cast cannot overflow, which would be undefined for a
    // double.
    if (std::floor(d) == d && std::fabs(d) < 2e9) return static_cast<int>(d);
  }
  expected("an integer", j);
}

// The result refers to the text held inside `j`, so it must not be kept longer than that value.
const std::string& asString(const Json& j) {
  if (!j.is_string()) expected("a string", j);
  const std::string& s = j.get_ref<const std::string&>();
  if (s.size() > kMaxString) expected("a string of at most " + std::to_string(kMaxString) + " characters", j);
  return s;
}

// An empty name passes unchecked, so a template may write "" for a sprite.
void checkSprite(const std::string& sprite) {
  if (sprite.empty()) return;
  if (std::string problem = spriteProblem(sprite); !problem.empty()) throw ValueError{problem, ""};
}

bool asBool(const Json& j) {
  if (!j.is_boolean()) expected("true or false", j);
  return j.get<bool>();
}

// Hands back the same value, so a caller can test and use it in one expression; `what` is the
// wording for the message.
const Json& asArray(const Json& j, const char* what) {
  if (!j.is_array()) expected(what, j);
  return j;
}

// The length must match exactly. Braces evaluate from left to right, so with two bad entries x is
// the one reported; [1, "a"] fails at "/1".
Vec2 asVec2(const Json& j) {
  if (!j.is_array() || j.size() != 2) expected("[x, y]", j);
  return {inside("/0", [&] { return asNumber(j[0]); }), inside("/1", [&] { return asNumber(j[1]); })};
}

Vec3 asVec3(const Json& j) {
  if (!j.is_array() || j.size() != 3) expected("[x, y, z]", j);
  return {inside("/0", [&] { return asNumber(j[0]); }), inside("/1", [&] { return asNumber(j[1]); }),
          inside("/2", [&] { return asNumber(j[2]); })};
}

// `z` fills the third component when two are given: [4, 5] with z = 0 becomes {4, 5, 0}. Three
// numbers ignore it.
Vec3 asVec23(const Json& j, float z) {
  if (j.is_array() && j.size() == 2) {
    Vec2 v = asVec2(j);
    return {v.x, v.y, z};
  }
  if (j.is_array() && j.size() == 3) return asVec3(j);
  expected("[x, y] or [x, y, z]", j);
}

namespace {

const char* kColour = "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]";

// Returns -1 for a character that is no hex digit, which the colour parser tests before combining
// two digits.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Alpha is 255 when left out, in both the text and the array form. A string of the wrong shape or
// with a bad digit falls through to the general message at the end.
Color asColour(const Json& j) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      uint8_t c[4] = {0, 0, 0, 255};
      bool ok = true;
      // Steps over the digit pairs after '#'. "#ff8000" has size 7, so i takes 0, 2 and 4 and
      // gives 255, 128, 0. Once `ok` turns false it stays so, and no later pair is stored.
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        ok = ok && hi >= 0 && lo >= 0;
        if (ok) c[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
      }
      if (ok) return {c[0], c[1], c[2], c[3]};
    }
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    uint8_t c[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < j.size(); ++i) {
      int v = inside("/" + std::to_string(i), [&] { return asInt(j[i]); });
      // This throw happens outside `inside`, so it has to name the array index itself.
      if (v < 0 || v > 255)
        throw ValueError{"expected a colour channel 0..255, got " + describe(j[i]), "/" + std::to_string(i)};
      c[i] = static_cast<uint8_t>(v);
    }
    return {c[0], c[1], c[2], c[3]};
  }
  expected(kColour, j);
}

// Stops at the first key not in the list. The vector of names is built just for the message, so
// objects with correct keys do not pay for it.
void onlyKeys(const Json& obj, std::initializer_list<const char*> keys, const char* of) {
  for (auto& item : obj.items()) {
    const std::string& k = item.key();  // not a structured binding: lambdas capture it (clang 14)
    bool known = std::any_of(keys.begin(), keys.end(), [&](const char* n) { return k == n; });
    if (!known) {
      std::vector<std::string> names(keys.begin(), keys.end());
      throw ValueError{"unknown key " + quote(k) + " of " + of + suggest(k, names), pointerStep(k)};
    }
  }
}

namespace {

// The has... flags record which fields were written, so an explicit 0 differs from a field left
// out. The "active" test must come before `onlyKeys`, which would otherwise reject it as a plain
// unknown key.
Keyframe keyframe(const Json& j) {
  if (!j.is_object()) expected("a keyframe object", j);
  // An animator only offsets the look: a hidden node's animator would stop
  // with it, so showing and hiding stays with the game's code.
  if (j.contains("active"))
    throw ValueError{
        "a keyframe cannot set \"active\"; an animator moves, turns, scales, fades and swaps the "
        "sprite, and the game's code shows and hides nodes",
        pointerStep("active")};
  onlyKeys(j, {"t", "pos", "rot", "scale", "alpha", "sprite"}, "a keyframe");
  Keyframe k;
  if (!j.contains("t")) throw ValueError{"a keyframe needs \"t\"", ""};
  // `j` is const, and operator[] on a const object must not be given a missing key; the test above
  // guarantees it.
  k.t = inside("/t", [&] { return asNumber(j["t"]); });
  if (auto it = j.find("pos"); it != j.end())
    k.hasPos = true, k.pos = inside("/pos", [&] { return asVec23(*it, 0); });
  if (auto it = j.find("rot"); it != j.end()) {
    k.hasRot = true;
    // A single number is a turn about z: 90 becomes {0, 0, 90}. Two numbers are refused here,
    // unlike for "pos" and "scale".
    k.rot = inside("/rot", [&] { return it->is_number() ? Vec3{0, 0, asNumber(*it)} : asVec3(*it); });
  }
  if (auto it = j.find("scale"); it != j.end()) {
    k.hasScale = true;
    // One number scales all three axes: 1.5 gives {1.5, 1.5, 1.5}. With two numbers z becomes 1,
    // not 0, so depth is not flattened.
    k.scale = inside("/scale", [&] {
      if (it->is_number()) {
        float s = asNumber(*it);
        return Vec3{s, s, s};
      }
      return asVec23(*it, 1);
    });
  }
  if (auto it = j.find("alpha"); it != j.end())
    k.hasAlpha = true, k.alpha = inside("/alpha", [&] { return asNumber(*it); });
  if (auto it = j.find("sprite"); it != j.end())
    k.hasSprite = true, k.sprite = inside("/sprite", [&] {
                          const std::string& s = asString(*it);
                          checkSprite(s);
                          // The lambda's deduced return type drops the reference, so the keyframe
                          // receives its own copy of the text.
                          return s;
                        });
  return k;
}

}  // namespace

// Nested `inside` calls build up the place of a fault, for example the state's name, then "/keys",
// "/2" and "/t". A state without "keys" is accepted and yields a clip with no keyframes.
AnimStates asAnimStates(const Json& j) {
  if (!j.is_object()) expected("an object of animator states", j);
  AnimStates out;
  for (auto& item : j.items()) {
    const std::string& name = item.key();  // not structured bindings: lambdas capture them (clang 14)
    const Json& st = item.value();
    inside(pointerStep(name), [&] {
      if (!st.is_object()) expected("a state { \"loop\": ..., \"keys\": [...] }", st);
      onlyKeys(st, {"loop", "keys"}, "an animator state");
      AnimClip clip;
      if (auto it = st.find("loop"); it != st.end()) clip.loop = inside("/loop", [&] { return asBool(*it); });
      if (auto it = st.find("keys"); it != st.end()) {
        inside("/keys", [&] {
          asArray(*it, "a list of keyframes");
          for (size_t i = 0; i < it->size(); ++i) {
            Keyframe k = inside("/" + std::to_string(i), [&] { return keyframe((*it)[i]); });
            // Equal times are allowed: 0, 0.5, 0.5 passes, while 0, 0.5, 0.4 fails at "/2/t".
            // Comparing with the last stored key is enough to keep the whole list in order.
            if (!clip.keys.empty() && k.t < clip.keys.back().t)
              throw ValueError{"keyframe times must not decrease", "/" + std::to_string(i) + "/t"};
            clip.keys.push_back(std::move(k));
          }
          // A dummy result; the caller ignores it.
          return 0;
        });
      }
      out.states[name] = std::move(clip);
      return 0;
    });
  }
  return out;
}

}  // namespace pz::tpl
