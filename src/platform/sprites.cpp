/*
 * Locates the asset folder, turns relative names into paths under it and works out how large each
 * SVG sprite is. Folder, revision counter and size cache sit in one function-local static, built
 * on first use from the environment or the executable's location. A size lookup builds the
 * sprite's path, tries the cache, and on a miss reads the whole file and parses its opening svg
 * tag. The shared state has no lock.
 */
#include "platform/sprites.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

namespace pz {
namespace {

bool holdsScenes(const std::filesystem::path& dir) {
  std::error_code ec;
  // The error_code overload turns a missing or unreadable folder into false instead of an
  // exception.
  return std::filesystem::is_directory(dir / "scenes", ec);
}

std::filesystem::path executableDir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An empty path means the link could not be read; findAssetDir then skips both candidates next
  // to the binary.
  return ec ? std::filesystem::path() : exe.parent_path();
}

struct AssetState {
  std::string dir;
  uint64_t revision = 1;
  // Full paths as keys keep entries from a previous folder from matching after setAssetDir, so the
  // map needs no clearing. The bool is false for a sprite whose size could not be found.
  std::map<std::string, std::pair<bool, Vec2>, std::less<>> sizes;  // by full path
};

}  // namespace

std::string findAssetDir(const std::filesystem::path& exeDir) {
  // Beside the binary in a build tree (a link to the sources' assets), or
  // under share/ of whatever prefix it was installed into (bin/ or games/).
  if (!exeDir.empty()) {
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
  static AssetState s = [] {
    AssetState a;
    const char* env = std::getenv("PIZZAIOLO_ASSETS");
    a.dir = env && *env ? std::string(env) : findAssetDir(executableDir());
    return a;
  }();
  return s;
}

std::string trimSlash(std::string d) {
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

// The value of attribute `name` inside one tag, or empty.
std::string_view attribute(std::string_view tag, std::string_view name) {
  size_t at = 0;
  while ((at = tag.find(name, at)) != std::string_view::npos) {
    size_t end = at + name.size();
    // Whitespace must precede the name, so a search for "width" passes over the one inside
    // "stroke-width" and goes on after it.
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
    at = end;
  }
  return {};
}

// A length such as "120", "120px" or "120.5"; percentages and other units are refused.
bool length(std::string_view s, float& out) {
  std::string str(s);
  char* end = nullptr;
  // strtof stops at the first character that is not part of the number: "120px" leaves "px" and
  // passes, "50%" leaves "%" and is refused.
  out = std::strtof(str.c_str(), &end);
  if (end == str.c_str()) return false;
  std::string_view rest(end);
  return (rest.empty() || rest == "px") && out > 0;
}

}  // namespace

std::string assetDir() { return state().dir; }

void setAssetDir(std::string dir) {
  AssetState& s = state();
  s.dir = trimSlash(std::move(dir));
  ++s.revision;
}

uint64_t assetDirRevision() { return state().revision; }

std::string assetPath(const std::string& rel) { return state().dir + "/" + rel; }

bool readFile(const std::string& path, std::string& out) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rbe");
  if (!f) return false;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  // fread returns 0 at end of file and on error alike; after an error, out keeps what was read so
  // far.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

std::string spritePath(const std::string& sprite) { return state().dir + "/art/" + sprite; }

bool svgSize(const std::string& svg, Vec2& out) {
  size_t open = svg.find("<svg");
  if (open == std::string::npos) return false;
  size_t close = svg.find('>', open);
  if (close == std::string::npos) return false;
  std::string_view tag(svg.data() + open, close - open);

  std::string_view box = attribute(tag, "viewBox");
  if (!box.empty()) {
    // Stream extraction would stop at a comma, so "0,0,120,80" becomes "0 0 120 80" and yields 120
    // by 80.
    std::string nums(box);
    for (char& ch : nums)
      if (ch == ',') ch = ' ';
    std::istringstream in(nums);
    float x, y, w, h;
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

bool spriteNativeSize(const std::string& sprite, Vec2& out) {
  AssetState& s = state();
  std::string path = spritePath(sprite);
  auto it = s.sizes.find(path);
  if (it == s.sizes.end()) {
    std::pair<bool, Vec2> entry{false, {}};
    // A failure is cached too, so a missing file is tried once per path and edits to a file go
    // unnoticed afterwards.
    if (std::string text; readFile(path, text)) entry.first = svgSize(text, entry.second);
    it = s.sizes.emplace(std::move(path), entry).first;
  }
  if (it->second.first) out = it->second.second;
  return it->second.first;
}

}  // namespace pz
