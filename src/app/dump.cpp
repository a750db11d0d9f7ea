#include "app/dump.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"

namespace pz::app {

namespace {

using Json = nlohmann::ordered_json;

Json vec3(Vec3 v) { return {{"x", v.x}, {"y", v.y}, {"z", v.z}}; }

Json nodeJson(const Node& n) {
  Json j;
  j["name"] = n.name();
  j["tag"] = n.tag();
  j["active"] = n.activeSelf();
  j["activeInHierarchy"] = n.activeInHierarchy();
  Vec3 w = n.worldPosition();
  j["world"] = {{"x", w.x}, {"y", w.y}};
  j["localPosition"] = vec3(n.localPosition());
  j["localScale"] = vec3(n.localScale());
  j["localRotation"] = vec3(n.localEuler());
  if (n.resident()) j["resident"] = true;
  // The rectangle as drawn and hit, in canvas units (centre origin, y up): its
  // bounding box after every scale and turn.
  Vec2 c[4];
  n.worldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec2& p : c) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  j["rect"] = {{"x", x0 * kCanvasPerWorld},
               {"y", y0 * kCanvasPerWorld},
               {"w", (x1 - x0) * kCanvasPerWorld},
               {"h", (y1 - y0) * kCanvasPerWorld}};
  if (n.get<Canvas>() && n.world())
    j["canvas"] = {{"width", n.world()->canvasWidth()}, {"height", kCanvasHeight}};
  if (auto* img = n.get<Image>()) {
    Color c = img->color;
    j["image"] = {{"enabled", img->enabled()},
                  {"fill", img->fillAmount},
                  {"color", {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}},
                  {"sprite", img->sprite}};
  }
  if (auto* anim = n.get<Animator>()) j["animator"] = {{"state", anim->state}};
  if (auto* text = n.get<Text>()) j["text"] = text->shown();  // what a reader sees, as typed so far
  Json comps = Json::array();
  for (auto& c : n.components()) comps.push_back(c->info().name);
  j["components"] = std::move(comps);
  Json kids = Json::array();
  for (auto& c : n.children()) kids.push_back(nodeJson(*c));
  j["children"] = std::move(kids);
  return j;
}

}  // namespace

std::string dumpTree(const World& world) {
  Json roots = Json::array();
  for (auto& r : world.roots())
    if (r->alive()) roots.push_back(nodeJson(*r));
  // A string that is not UTF-8 is written with replacement characters, not thrown on.
  return roots.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace pz::app
