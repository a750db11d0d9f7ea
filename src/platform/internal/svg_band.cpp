#include "platform/internal/svg_band.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace pz {
namespace {

// Removes ` name="value"` from `tag` and gives its value; false when absent or unquoted.
bool takeAttr(std::string& tag, const char* name, std::string& value) {
  std::string key = std::string(" ") + name + "=";
  size_t at = tag.find(key);
  if (at == std::string::npos) return false;
  size_t q = at + key.size();
  if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) return false;
  size_t end = tag.find(tag[q], q + 1);
  if (end == std::string::npos) return false;
  value = tag.substr(q + 1, end - q - 1);
  tag.erase(at, end + 1 - at);
  return true;
}

// A width or height that says no more than the viewBox does.
bool sameLength(const std::string& v, float want) {
  char* end = nullptr;
  float f = std::strtof(v.c_str(), &end);
  std::string rest(end);
  return (rest.empty() || rest == "px") && f == want;
}

// The root element, once its size attributes are taken out of it.
struct Root {
  size_t open = 0, close = 0;  // where `<svg` starts and its `>` is
  std::string tag;             // the text between them, without viewBox, width and height
  float vx = 0, vy = 0, vw = 0, vh = 0;
};

bool readRoot(const std::string& svg, Root& root) {
  root.open = svg.find("<svg");
  if (root.open == std::string::npos) return false;
  root.close = svg.find('>', root.open);
  if (root.close == std::string::npos) return false;
  std::string& tag = root.tag = svg.substr(root.open, root.close - root.open);
  for (char& c : tag)
    if (c == '\n' || c == '\t' || c == '\r') c = ' ';
  if (tag.find("preserveAspectRatio") != std::string::npos) return false;
  std::string box, width, height;
  if (!takeAttr(tag, "viewBox", box)) return false;
  bool hasW = takeAttr(tag, "width", width), hasH = takeAttr(tag, "height", height);
  std::replace(box.begin(), box.end(), ',', ' ');
  std::istringstream in(box);
  if (!(in >> root.vx >> root.vy >> root.vw >> root.vh) || !(root.vw > 0 && root.vh > 0)) return false;
  if ((hasW && !sameLength(width, root.vw)) || (hasH && !sameLength(height, root.vh))) return false;
  // A second of any of them: not a root simple enough to cut.
  return tag.find(" width=") == std::string::npos && tag.find(" height=") == std::string::npos &&
         tag.find("viewBox") == std::string::npos;
}

}  // namespace

std::string svgBand(const std::string& svg, int w, int h, int row0, int row1, int* wholeRows,
                    int* wholeCols) {
  Root root;
  if (!readRoot(svg, root)) return {};
  // SDL_image's own scale: the smaller of the two.
  float k = std::min(static_cast<float>(w) / root.vw, static_cast<float>(h) / root.vh);
  if (wholeRows) *wholeRows = static_cast<int>(std::ceil(root.vh * k));
  if (wholeCols) *wholeCols = static_cast<int>(std::ceil(root.vw * k));
  float top = root.vy + static_cast<float>(row0) / k, rows = static_cast<float>(row1 - row0) / k;
  char head[256];
  std::snprintf(head, sizeof head, " width=\"%.9g\" height=\"%.9g\" viewBox=\"%.9g %.9g %.9g %.9g\"", root.vw,
                rows, root.vx, top, root.vw, rows);
  root.tag.insert(4, head);
  return svg.substr(0, root.open) + root.tag + svg.substr(root.close);
}

std::string svgColumns(const std::string& svg, float u0, float u1) {
  Root root;
  if (!readRoot(svg, root) || !(u1 > u0)) return {};
  char head[256];
  std::snprintf(head, sizeof head, " width=\"%.9g\" height=\"%.9g\" viewBox=\"%.9g %.9g %.9g %.9g\"", u1 - u0,
                root.vh, root.vx + u0, root.vy, u1 - u0, root.vh);
  root.tag.insert(4, head);
  return svg.substr(0, root.open) + root.tag + svg.substr(root.close);
}

std::string columnsName(const std::string& sprite, int u0, int u1) {
  return sprite + "#cols=" + std::to_string(u0) + "," + std::to_string(u1);
}

bool splitColumnsName(const std::string& name, std::string& sprite, float& u0, float& u1) {
  size_t at = name.rfind("#cols=");
  if (at == std::string::npos) return false;
  int a = 0, b = 0;
  if (std::sscanf(name.c_str() + at + 6, "%d,%d", &a, &b) != 2 || b <= a) return false;
  sprite = name.substr(0, at);
  u0 = static_cast<float>(a), u1 = static_cast<float>(b);
  return true;
}

}  // namespace pz
