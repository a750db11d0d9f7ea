// Internal to the template loader: where each JSON value was written, the
// merged raw form of a template being checked, and the problem list. The
// expansion (templates.cpp) fills a Draft; the field reader
// (template_fields.cpp) turns its raw components into checked ones.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/internal/template_plan.h"

namespace pz::tpl {

using Json = nlohmann::json;

/// Where a value was written: a file, a JSON pointer into it, and the node its
/// paths start from (-1: the top of the template being checked).
struct Where {
  int file = 0;
  std::string ptr;
  int scope = -1;
  Where at(std::string_view key) const;
  Where at(size_t index) const;
};

struct RawField {
  const Json* value = nullptr;
  Where where;
};

/// A component after `use` layers are merged: the topmost value of each key.
struct RawComponent {
  std::string type;
  Where where;  // the topmost component object
  bool enabled = true;
  std::map<std::string, RawField, std::less<>> fields;
};

/// Thrown after a problem that leaves the rest of a file meaningless.
struct Abandon {};

/// The list of problems; each line names the file and the place in it.
class Problems {
 public:
  explicit Problems(const std::vector<std::string>& paths) : paths_(paths) {}
  void add(const Where& w, const std::string& what);
  [[noreturn]] void abandon(const Where& w, const std::string& what);
  void addLine(std::string line);
  const std::vector<std::string>& lines() const { return lines_; }
  /// Every problem raised, repeats included: a file is faulty when this grew.
  size_t raised() const { return raised_; }

 private:
  const std::vector<std::string>& paths_;
  std::vector<std::string> lines_;
  size_t raised_ = 0;
};

/// A template under construction, with what checking its fields needs.
struct Draft {
  TemplatePlan plan;
  std::vector<std::vector<int>> kids;
  std::vector<std::vector<RawComponent>> raw;
  std::vector<int> end;                // one past the last node of each subtree
  std::vector<std::string> scopeName;  // template name where a node starts another file's scope
  const std::vector<std::string>* templates = nullptr;  // every known template name, sorted
  const std::string& templateOf(int scope) const { return scope < 0 ? plan.name : scopeName[scope]; }
};

/// Checks and converts the raw components of every node into plan.nodes.
void readComponents(Draft& d, Problems& problems);

/// A value that does not fit its place; `suffix` points inside the value.
struct ValueError {
  std::string what;
  std::string suffix;
};
[[noreturn]] void expected(const std::string& what, const Json& got);
/// Runs f on the element at pointer step `step`, so a problem inside points there.
template <class F>
auto inside(const std::string& step, F&& f) {
  try {
    return f();
  } catch (ValueError& e) {
    e.suffix = step + e.suffix;
    throw;
  }
}
// Limits no real template comes near; beyond them a file is refused before
// it can stall or overflow the loader, the text renderer or the rasteriser.
inline constexpr int kMaxNesting = 128;          // levels of objects and arrays
inline constexpr size_t kMaxString = 4096;       // characters of any string value
inline constexpr size_t kMaxSuggestedWord = 64;  // longer unknown words get no "did you mean"

/// The sprite's file is a regular file within the sprite limit, an SVG with a
/// size and within the segment budget; throws ValueError otherwise. An empty
/// name means no sprite.
void checkSprite(const std::string& sprite);

// Checked conversions; each throws ValueError.
float asNumber(const Json& j);
int asInt(const Json& j);
const std::string& asString(const Json& j);
bool asBool(const Json& j);
const Json& asArray(const Json& j, const char* what);
Vec2 asVec2(const Json& j);
Vec3 asVec3(const Json& j);
/// [x, y] (third axis `z`) or [x, y, z].
Vec3 asVec23(const Json& j, float z);
Color asColour(const Json& j);
AnimStates asAnimStates(const Json& j);
/// Throws for the first key of `obj` not among `keys`; `of` names the object.
void onlyKeys(const Json& obj, std::initializer_list<const char*> keys, const char* of);

// Shared wording.
/// One step of a JSON pointer: "/" and the key with "~" and "/" escaped.
std::string pointerStep(std::string_view key);
std::string quote(std::string_view s);
std::string describe(const Json& j);  // "a string", "an array", "null", ...
/// "; did you mean "color"?" when a candidate is close to `word`, else "".
std::string suggest(std::string_view word, const std::vector<std::string>& candidates);
/// Every registered component class name.
std::vector<std::string> classNames();

}  // namespace pz::tpl
