#include "platform/internal/texture_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/internal/prewarm.h"
#include "platform/internal/svg_band.h"
#include "platform/sprites.h"

namespace pz {
namespace {

constexpr float kSpriteSlack = 0.10f;  // re-rasterise when the size moves more than this
constexpr int kMaxRaster = 4096;

// A white square texture whose alpha is coverage(distance from the centre in pixels).
template <class F>
Tex shape(SDL_Renderer* r, int size, F coverage) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return {};
  float c = size * 0.5f;
  for (int y = 0; y < size; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < size; ++x) {
      // Measured from pixel centres: at size 4 the centre is 2 and the first pixel lies at -1.5.
      float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
      float a = std::clamp(coverage(d), 0.f, 1.f);
      row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
      row[x * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255.f));
    }
  }
  return upload(r, s);
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* r, size_t byteBudget, size_t maxEntries)
    : r_(r), budget_(byteBudget), maxEntries_(maxEntries) {
  ttfInit_ = TTF_Init() == 0;
  makeShapes();
  assetRevision_ = assetDirRevision();
}

TextureCache::~TextureCache() {
  stopPrewarm();
  dropAll();
  for (TTF_Font* f : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttfInit_) TTF_Quit();
}

void TextureCache::makeShapes() {
  white_ = shape(r_, 4, [](float) { return 1.f; });
  // Amounts to 64 - d: solid up to 63, half at 63.5, gone at 64, so the edge fades over one pixel.
  disc_ = shape(r_, 128, [](float d) { return 63.5f - d + 0.5f; });
  // Solid out to a distance of 8, then a smoothstep down to nothing at 32; at 20, t is 0.5 and so
  // is the alpha.
  dot_ = shape(r_, 64, [](float d) {
    float t = std::clamp((d / 32.f - 0.25f) / 0.75f, 0.f, 1.f);
    return 1.f - t * t * (3.f - 2.f * t);
  });
}

void TextureCache::reset() {
  dropAll();
  makeShapes();
}

void TextureCache::dropAll() {
  clearSprites();
  for (auto& [s, list] : texts_)
    for (auto& e : list) release(e.out.tex);
  texts_.clear();
  // The shapes were never counted by track, so they are destroyed directly: release would take
  // their bytes off the totals.
  for (Tex* t : {&white_, &disc_, &dot_}) {
    if (t->tex) SDL_DestroyTexture(t->tex);
    *t = {};
  }
}

void TextureCache::beginFrame() {
  ++clock_;
  // Idle art is looked for only on multiples of kTextIdleFrames: a raster last used at clock 1 is
  // dropped at 330, not at 302.
  if (clock_ % kTextIdleFrames == 0) dropIdle();
  if (assetRevision_ != assetDirRevision()) {
    assetRevision_ = assetDirRevision();
    clearSprites();
  }
}

void TextureCache::clearSprites() {
  ++generation_;  // a prewarm under way made its rasters for these
  pendingSprites_.clear();
  for (auto& [name, s] : sprites_)
    for (auto& ra : s.rasters) release(ra.tex);
  sprites_.clear();
}

void TextureCache::release(const Tex& t) {
  track(t, -1);
  SDL_DestroyTexture(t.tex);
}

void TextureCache::track(const Tex& t, int sign) {
  if (sign > 0) {
    bytes_ += texBytes(t);
    ++entries_;
  } else {
    // Clamped, because the totals are unsigned and would wrap below zero.
    bytes_ -= std::min(bytes_, texBytes(t));
    entries_ -= std::min<size_t>(entries_, 1);
  }
}

TextureCache::Sprite& TextureCache::load(const std::string& name) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second;
  Sprite& s = sprites_[name];
  // A sprite no template check saw (one code sets) is held to the same budget.
  s.ok = readSvg(name, s.svg) && svgSize(s.svg, s.native) && svgSegments(s.svg) <= kMaxSvgSegments;
  if (!s.ok)
    SDL_Log("sprite \"%s\": not a readable SVG with a size under %s", name.c_str(), spritePath(name).c_str());
  return s;
}

// The sprite's file, or only some columns of it: the part of a wide picture
// that the canvas shows.
bool TextureCache::readSvg(const std::string& name, std::string& out) {
  std::string file = name;
  float u0 = 0, u1 = 0;
  bool columns = splitColumnsName(name, file, u0, u1);
  if (!readFile(spritePath(file), FileKind::Sprite, out)) return false;
  if (columns) out = svgColumns(out, u0, u1);
  return !out.empty();
}

// The text a raster job parses: the one read to learn the sprite's size goes
// to its first job, later sizes read the file again (a picture's text stays
// in memory only until its raster is made: held for every sprite shown, the
// texts came to 0.6 MB at the pizza step).
std::string TextureCache::takeSvg(const std::string& name, Sprite& s) {
  if (!s.svg.empty()) return std::exchange(s.svg, {});
  std::string svg;
  if (!readSvg(name, svg)) svg.clear();
  return svg;
}

bool TextureCache::native(const std::string& sprite, Vec2& out) {
  Sprite& s = load(sprite);
  if (s.ok) out = s.native;
  return s.ok;
}

bool TextureCache::sprite(const std::string& name, float pxW, float pxH, SpriteTex& out) {
  out.deferred = false;
  Sprite& s = load(name);
  if (!s.ok || s.failed) return false;
  float scale = std::max(pxW / s.native.x, pxH / s.native.y);
  scale = std::min(scale, kMaxRaster / std::max(s.native.x, s.native.y));
  if (!(scale > 0)) return false;
  if (Raster* best = bestRaster(s, scale)) {
    out = best->look;
    return true;
  }
  RasterJob j;
  j.sprite = name;
  j.w = std::max(1, static_cast<int>(std::lround(s.native.x * scale)));
  j.h = std::max(1, static_cast<int>(std::lround(s.native.y * scale)));
  j.scale = scale;
  j.node = askingNode_;
  if (deferring_) {
    defer(std::move(j), s);
    out.deferred = true;
    return false;
  }
  const Raster* made = makeNow(s, j);
  if (!made) return false;
  out = made->look;
  evict();
  return true;
}

// The raster nearest `scale` within the slack, marked as drawn by the asking node.
TextureCache::Raster* TextureCache::bestRaster(Sprite& s, float scale) {
  Raster* best = nullptr;
  for (auto& ra : s.rasters)
    if (ratioOff(ra.scale, scale) <= kSpriteSlack &&
        (!best || ratioOff(ra.scale, scale) < ratioOff(best->scale, scale)))
      best = &ra;
  if (!best) return nullptr;
  // Which nodes asked this frame: those before a cover found later in the
  // walk will not be drawn after all (the title's under its story).
  size_t node = keepingReady_ ? SIZE_MAX : askingNode_;
  best->lastNode = best->used == clock_ ? std::max(best->lastNode, node) : node;
  best->used = useMark();
  return best;
}

// Noted once per sprite and size, under the last node that asks for it.
void TextureCache::defer(RasterJob j, Sprite& s) {
  for (auto& p : pendingSprites_)
    if (p.sprite == j.sprite && ratioOff(p.scale, j.scale) <= kSpriteSlack) {
      p.node = std::max(p.node, j.node);
      return;
    }
  j.svg = takeSvg(j.sprite, s);
  pendingSprites_.push_back(std::move(j));
}

const TextureCache::Raster* TextureCache::makeNow(Sprite& s, RasterJob& j) {
  j.svg = takeSvg(j.sprite, s);
  makeRoom({jobBytes(j), jobBytes(j)});
  rasterise(j);
  ++rasterisations_;
  const Raster* made = adopt(j);
  trimIfAsked();
  return made;
}

// On the renderer's thread: the raster becomes a texture of the cache.
const TextureCache::Raster* TextureCache::adopt(RasterJob& j) {
  SDL_Surface* surf = std::exchange(j.surf, nullptr);
  auto it = sprites_.find(j.sprite);
  // The sprite may have been cleared since the job was noted; its surface is then freed here, as
  // upload will not do it.
  if (it == sprites_.end() || !it->second.ok) {
    if (surf) SDL_FreeSurface(surf);
    return nullptr;
  }
  return keep(it->second, j, upload(r_, surf));
}

const TextureCache::Raster* TextureCache::keep(Sprite& s, const RasterJob& j, Tex tex) {
  if (!tex.tex) {
    // Blocks the sprite at every size, even those already made, until clearSprites.
    s.failed = true;
    return nullptr;
  }
  SpriteTex look = j.look;
  look.native = s.native;
  look.deferred = false;
  look.tex = tex;
  track(tex, +1);
  // lastNode is left at SIZE_MAX, so a raster made this frame counts as drawn whatever the cover.
  s.rasters.push_back({tex, j.scale, useMark(), look});
  return &s.rasters.back();
}

// Only looks: unlike bestRaster it neither loads the sprite nor renews a raster's use mark.
bool TextureCache::hasRaster(const std::string& name, float scale) const {
  auto it = sprites_.find(name);
  if (it == sprites_.end()) return false;
  for (const auto& ra : it->second.rasters)
    if (ratioOff(ra.scale, scale) <= kSpriteSlack) return true;
  return false;
}

}  // namespace pz
