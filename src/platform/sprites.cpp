/*
 * Locates the asset folder and answers questions about sprite files: their paths, their native
 * size and whether they can be drawn. The folder, its revision and the findings so far sit in one
 * shared state, built on first use. Size and problem queries both go through the same lookup,
 * which reads a sprite's file once, parses its size, counts its segments and remembers the result.
 * Changing the folder changes the paths that findings are filed under, so results from the former
 * folder no longer match.
 */
#include "platform/sprites.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string_view>

namespace pz {
namespace {

// The error_code overload makes a missing or unreadable folder count as no, where the other
// overload would throw.
bool holdsScenes(const std::filesystem::path& dir) {
  std::error_code ec;
  return std::filesystem::is_directory(dir / "scenes", ec);
}

// Where /proc/self/exe cannot be read the result is an empty path, which makes findAssetDir skip
// both of its candidates.
std::filesystem::path executableDir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

// What one read of a sprite's file found: why it cannot be drawn, or its size.
struct SpriteFacts {
  std::string problem;  // "" when it can be drawn
  // Stays true for a sprite past the segment limit: it has a size and a problem at once.
  bool sized = false;
  Vec2 size;
};

struct AssetState {
  std::string dir;
  // Starts at 1, so it differs from a cache whose remembered revision begins at 0.
  uint64_t revision = 1;
  std::map<std::string, SpriteFacts, std::less<>> sprites;  // by full path
};

}  // namespace

std::string findAssetDir(const std::filesystem::path& exeDir) {
  // Beside the binary in a build tree (a link to the sources' assets), or
  // under share/ of whatever prefix it was installed into (bin/ or games/).
  if (!exeDir.empty()) {
    // For a binary in /usr/bin the second candidate is /usr/share/pizzaiolo/assets.
    for (auto dir : {exeDir / "assets", exeDir.parent_path() / "share" / "pizzaiolo" / "assets"})
      if (holdsScenes(dir)) return dir.lexically_normal().string();
  }
#ifdef PZ_ASSET_DIR
  return PZ_ASSET_DIR;  // a platform whose files sit at a fixed place (the web page's)
#else
  return "assets";
#endif
}

namespace {

AssetState& state() {
  // Initialised on the first call, so the environment variable counts only if set by then; an
  // empty value is treated as unset.
  static AssetState s = [] {
    AssetState a;
    const char* env = std::getenv("PIZZAIOLO_ASSETS");
    a.dir = env && *env ? std::string(env) : findAssetDir(executableDir());
    return a;
  }();
  return s;
}

// Keeps a lone "/", so the root folder does not become an empty string.
std::string trimSlash(std::string d) {
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

// The value of attribute `name` inside one tag, or empty.
std::string_view attribute(std::string_view tag, std::string_view name) {
  size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    size_t end = at + name.size();
    // Without this, looking for "width" would stop at the end of "stroke-width".
    bool startsWord =
        at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t' || tag[at - 1] == '\r');
    size_t eq = end;
    while (eq < tag.size() && tag[eq] == ' ') ++eq;
    if (startsWord && eq < tag.size() && tag[eq] == '=') {
      size_t q = eq + 1;
      while (q < tag.size() && tag[q] == ' ') ++q;
      if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
        size_t close = tag.find(tag[q], q + 1);
        if (close == std::string_view::npos) return {};
        return tag.substr(q + 1, close - q - 1);
      }
    }
    // Not the attribute itself, so the search goes on behind this hit.
    at = end;
  }
  return {};
}

// A length such as "120", "120px" or "120.5"; percentages and other units are refused.
bool length(std::string_view s, float& out) {
  std::string str(s);
  char* end = nullptr;
  out = std::strtof(str.c_str(), &end);
  if (end == str.c_str()) return false;
  // What follows the number decides: "50%" leaves "%" and is refused, "120px" leaves "px" and
  // passes.
  std::string_view rest(end);
  return (rest.empty() || rest == "px") && out > 0;
}

}  // namespace

std::string assetDir() { return state().dir; }

void setAssetDir(std::string dir) {
  AssetState& s = state();
  s.dir = trimSlash(std::move(dir));
  // Counts up even when the same folder is set again, which lets a caller force caches to forget.
  ++s.revision;
}

uint64_t assetDirRevision() { return state().revision; }

std::string assetPath(const std::string& rel) { return state().dir + "/" + rel; }

std::string spritePath(const std::string& sprite) { return state().dir + "/art/" + sprite; }

bool svgSize(const std::string& svg, Vec2& out) {
  size_t open = svg.find("<svg");
  if (open == std::string::npos) return false;
  size_t close = svg.find('>', open);
  if (close == std::string::npos) return false;
  std::string_view tag(svg.data() + open, close - open);

  std::string_view box = attribute(tag, "viewBox");
  if (!box.empty()) {
    std::string nums(box);
    // The list may be separated by commas or spaces: "0,0,120,80" becomes "0 0 120 80" and gives
    // 120 x 80.
    for (char& ch : nums)
      if (ch == ',') ch = ' ';
    std::istringstream in(nums);
    float x, y, w, h;
    // A malformed viewBox, or one without a positive size, falls through to width and height.
    if (in >> x >> y >> w >> h && w > 0 && h > 0) {
      out = {w, h};
      return true;
    }
  }
  float w, h;
  if (length(attribute(tag, "width"), w) && length(attribute(tag, "height"), h)) {
    out = {w, h};
    return true;
  }
  return false;
}

namespace {

// Numbers in path data or a points list, as an SVG reader splits them: a
// sign or a second dot starts a new one ("-1.5.5e2" is -1.5 and .5e2).
size_t countNumbers(std::string_view v) {
  size_t n = 0;
  bool in = false, dot = false, exp = false;
  for (size_t i = 0; i < v.size(); ++i) {
    char c = v[i];
    if (c >= '0' && c <= '9') {
      if (!in) ++n, in = true, dot = exp = false;
    } else if (c == '.') {
      // A dot also ends a number that already has an exponent: "1e2.5" counts as 1e2 and .5.
      if (!in || dot || exp) ++n, in = true, exp = false;
      dot = true;
    } else if ((c == 'e' || c == 'E') && in && !exp) {
      exp = true;
    } else if ((c == '-' || c == '+') && in && exp && (v[i - 1] == 'e' || v[i - 1] == 'E')) {
      // the exponent's sign
    } else if (c == '-' || c == '+') {
      // A sign needs no separator before it, so "10-5" is two numbers.
      ++n, in = true, dot = exp = false;
    } else {
      in = false;
    }
  }
  return n;
}

// The quoted values of attribute `name` anywhere in the text.
size_t numbersOfAttribute(std::string_view svg, std::string_view name) {
  size_t total = 0;
  for (size_t at = svg.find(name); at != std::string_view::npos; at = svg.find(name, at + 1)) {
    // Whitespace must come before the name, or "d" would also match the end of "id".
    if (at == 0 || !(svg[at - 1] == ' ' || svg[at - 1] == '\n' || svg[at - 1] == '\t' || svg[at - 1] == '\r'))
      continue;
    size_t q = at + name.size();
    while (q < svg.size() && svg[q] == ' ') ++q;
    if (q >= svg.size() || svg[q] != '=') continue;
    ++q;
    while (q < svg.size() && svg[q] == ' ') ++q;
    if (q >= svg.size() || (svg[q] != '"' && svg[q] != '\'')) continue;
    size_t close = svg.find(svg[q], q + 1);
    // An unclosed value is counted to the end of the text, unlike in attribute(), which gives up.
    if (close == std::string_view::npos) close = svg.size();
    total += countNumbers(svg.substr(q + 1, close - q - 1));
    // Resumes at the closing quote, so text inside a value is not taken for another attribute.
    at = close;
  }
  return total;
}

size_t countElements(std::string_view svg, std::string_view tag) {
  size_t n = 0;
  for (size_t at = svg.find(tag); at != std::string_view::npos; at = svg.find(tag, at + 1)) {
    // The name must end here, or "<line" would also count "<linearGradient".
    size_t end = at + tag.size();
    if (end >= svg.size() || svg[end] == ' ' || svg[end] == '/' || svg[end] == '>' || svg[end] == '\n' ||
        svg[end] == '\t' || svg[end] == '\r')
      ++n;
  }
  return n;
}

// A name in a message, cut: a template string may be 4,096 characters.
std::string shownName(const std::string& s) {
  constexpr size_t kShown = 120;
  if (s.size() <= kShown) return "\"" + s + "\"";
  return "\"" + s.substr(0, kShown) + "...\" (" + std::to_string(s.size()) + " characters)";
}

// Failures are remembered too: a file added after it was found missing stays missing under that
// path. The returned reference stays valid, since map entries do not move and none is erased.
const SpriteFacts& facts(const std::string& sprite) {
  AssetState& s = state();
  std::string path = spritePath(sprite);
  auto it = s.sprites.find(path);
  if (it != s.sprites.end()) return it->second;
  SpriteFacts f;
  std::string text, why;
  switch (readGuarded(path, FileKind::Sprite, text, why)) {
    case ReadOutcome::Missing:
      f.problem = "no sprite file " + shownName(sprite) + " (looked for " + shownName(path) + ")";
      break;
    case ReadOutcome::Refused:
      f.problem = "sprite " + shownName(sprite) + " cannot be used (" + shownName(path) + "): " + why;
      break;
    case ReadOutcome::Read:
      f.sized = svgSize(text, f.size);
      if (!f.sized) {
        f.problem = "sprite " + shownName(sprite) + " is not an SVG with a viewBox or a width and height";
      } else if (size_t n = svgSegments(text); n > kMaxSvgSegments) {
        f.problem = "sprite " + shownName(sprite) + " has " + std::to_string(n) + " segments; at most " +
                    std::to_string(kMaxSvgSegments) + " (its rasterising would stall the screen)";
      }
      break;
  }
  return s.sprites.emplace(std::move(path), std::move(f)).first->second;
}

}  // namespace

size_t svgSegments(std::string_view svg) {
  size_t numbers = numbersOfAttribute(svg, "d") + numbersOfAttribute(svg, "points");
  size_t shapes = countElements(svg, "<circle") + countElements(svg, "<ellipse") +
                  countElements(svg, "<rect") + countElements(svg, "<line");
  // Two numbers make one point: "M0 0L10 0L10 10" holds six, so 3 segments, and one rect beside it
  // brings the total to 7.
  return numbers / 2 + 4 * shapes;
}

bool spriteNativeSize(const std::string& sprite, Vec2& out) {
  // On false `out` is left as it was; true does not mean the sprite can be drawn, which
  // spriteProblem tells.
  const SpriteFacts& f = facts(sprite);
  if (f.sized) out = f.size;
  return f.sized;
}

std::string spriteProblem(const std::string& sprite) { return facts(sprite).problem; }

}  // namespace pz
