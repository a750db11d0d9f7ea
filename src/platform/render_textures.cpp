#include "platform/render_textures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <malloc.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/render_fill.h"
#include "platform/sprites.h"

namespace pz {
namespace {

constexpr float kSpriteSlack = 0.10f;  // re-rasterise when the size moves more than this
constexpr float kTextSlack = 0.05f;    // text blurs sooner than artwork
constexpr int kMaxRaster = 4096;
constexpr int kMaxFontPx = 512;
constexpr unsigned kRasterThreads = 6;  // SVGs (or bands of one) made at once before a frame
constexpr int kPrewarmTextsPerCall = 2;
constexpr int kMinBandRows = 128;        // a raster is cut into bands of at least this many rows
constexpr long kBandPixels = 512 * 384;  // ... when it is at least this large

// A texture as the cache keeps it: blended, filtered, with a serial of its own.
Tex cacheTexture(SDL_Texture* tex, int w, int h) {
  static uint64_t serials = 0;
  Tex t;
  if (!tex) return t;
  t.tex = tex;
  t.w = w;
  t.h = h;
  t.serial = ++serials;
  SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
  return t;
}

Tex upload(SDL_Renderer* r, SDL_Surface* s) {
  if (!s) return {};
  Tex t = cacheTexture(SDL_CreateTextureFromSurface(r, s), s->w, s->h);
  SDL_FreeSurface(s);
  return t;
}

// A white square texture whose alpha is coverage(distance from the centre in pixels).
template <class F>
Tex shape(SDL_Renderer* r, int size, F coverage) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return {};
  float c = size * 0.5f;
  for (int y = 0; y < size; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
      float a = std::clamp(coverage(d), 0.f, 1.f);
      row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
      row[x * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255.f));
    }
  }
  return upload(r, s);
}

}  // namespace

// The octagon of eight support lines around the pixels with any alpha, in
// texel units, cut out of the texture's square.
namespace {

// The support lines of the pixels with any alpha, gathered over one surface
// or over the bands of one, in the whole's texel rows.
struct OutlineScan {
  static constexpr float kBig = 1e9f;
  float lo[4] = {kBig, kBig, kBig, kBig}, hi[4] = {-kBig, -kBig, -kBig, -kBig};  // x, y, x+y, x-y
  bool opaque = true;
  bool usable = true;  // every part had 32 bits with alpha

  // The first `cols` x `rows` pixels of `s`, as rows from `row0` of the whole.
  void add(SDL_Surface* s, int row0, int cols, int rows) {
    if (s->format->BytesPerPixel != 4 || s->format->Amask == 0) {
      usable = false;
      return;
    }
    const uint32_t amask = s->format->Amask;
    SDL_LockSurface(s);
    for (int y = 0; y < rows; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
      int first = -1, last = -1;
      uint32_t all = amask;
      for (int x = 0; x < cols; ++x) {
        all &= row[x];
        if (row[x] & amask) {
          if (first < 0) first = x;
          last = x;
        }
      }
      opaque = opaque && (all & amask) == amask;
      if (first < 0) continue;
      // Pixel (x, y) covers [x, x+1] x [y, y+1].
      float f = static_cast<float>(first), l = static_cast<float>(last) + 1, t = static_cast<float>(row0 + y);
      lo[0] = std::min(lo[0], f), hi[0] = std::max(hi[0], l);
      lo[1] = std::min(lo[1], t), hi[1] = std::max(hi[1], t + 1);
      lo[2] = std::min(lo[2], f + t), hi[2] = std::max(hi[2], l + t + 1);
      lo[3] = std::min(lo[3], f - t - 1), hi[3] = std::max(hi[3], l - t);
    }
    SDL_UnlockSurface(s);
  }

  void finish(int w, int h, SpriteTex& out) const;
};

}  // namespace

void traceOutline(SDL_Surface* s, SpriteTex& out) {
  OutlineScan scan;
  scan.add(s, 0, s->w, s->h);
  scan.finish(s->w, s->h, out);
}

void OutlineScan::finish(int w, int h, SpriteTex& out) const {
  out.outlineCorners = 0;
  out.empty = false;
  out.opaque = false;
  if (!usable) return;
  out.empty = lo[0] > hi[0];
  if (out.empty) return;
  out.opaque = opaque;
  const float margin = 1.5f;  // what bilinear filtering may still pull in
  const float a[4] = {1, 0, 1, 1}, b[4] = {0, 1, 1, -1};
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const Vec2 corners[4] = {{0, 0}, {fw, 0}, {0, fh}, {fw, fh}};
  Poly square = rectPoly(0, 0, 1, 1, 0, 0, 1, 1), cut = square;
  bool cuts = false;
  for (int k = 0; k < 4; ++k)
    for (float sign : {1.f, -1.f}) {
      // sign * (a x + b y) >= sign * bound, in texels; x = u w and y = v h.
      float bound = sign > 0 ? lo[k] - margin : hi[k] + margin;
      bool cutsHere = false;
      for (Vec2 q : corners) cutsHere |= sign * (a[k] * q.x + b[k] * q.y) < sign * bound;
      if (cutsHere) cut = clipUv(cut, {sign * a[k] * fw, sign * b[k] * fh}, sign * bound);
      cuts |= cutsHere;
    }
  if (!cuts || cut.n < 3 || cut.n > 8) return;
  out.outlineCorners = cut.n;
  for (int i = 0; i < cut.n; ++i) out.outline[i] = cut.v[i].uv;
}

// The rows [row0, row1) of `svg` rasterised w x h (as IMG_LoadSizedSVG_RW
// sizes it), as an SVG of their own: the root's viewBox narrowed to them.
// Empty when the root is not simple enough to cut (no viewBox, a width or
// height other than the viewBox's, an aspect rule).
std::string svgBand(const std::string& svg, int w, int h, int row0, int row1, int* wholeRows,
                    int* wholeCols) {
  size_t open = svg.find("<svg");
  if (open == std::string::npos) return {};
  size_t close = svg.find('>', open);
  if (close == std::string::npos) return {};
  std::string tag = svg.substr(open, close - open);
  for (char& c : tag)
    if (c == '\n' || c == '\t' || c == '\r') c = ' ';
  if (tag.find("preserveAspectRatio") != std::string::npos) return {};
  auto attr = [&tag](const char* name, std::string& value) {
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
  };
  std::string box, width, height;
  if (!attr("viewBox", box)) return {};
  bool hasW = attr("width", width), hasH = attr("height", height);
  for (char& c : box)
    if (c == ',') c = ' ';
  float vx, vy, vw, vh;
  std::istringstream in(box);
  if (!(in >> vx >> vy >> vw >> vh) || !(vw > 0 && vh > 0)) return {};
  auto same = [](const std::string& v, float want) {
    char* end = nullptr;
    float f = std::strtof(v.c_str(), &end);
    std::string rest(end);
    return (rest.empty() || rest == "px") && f == want;
  };
  if ((hasW && !same(width, vw)) || (hasH && !same(height, vh))) return {};
  if (tag.find(" width=") != std::string::npos || tag.find(" height=") != std::string::npos ||
      tag.find("viewBox") != std::string::npos)
    return {};
  // SDL_image's own scale: the smaller of the two.
  float k = std::min(static_cast<float>(w) / vw, static_cast<float>(h) / vh);
  if (wholeRows) *wholeRows = static_cast<int>(std::ceil(vh * k));
  if (wholeCols) *wholeCols = static_cast<int>(std::ceil(vw * k));
  float top = vy + static_cast<float>(row0) / k, rows = static_cast<float>(row1 - row0) / k;
  char head[256];
  std::snprintf(head, sizeof head, " width=\"%.9g\" height=\"%.9g\" viewBox=\"%.9g %.9g %.9g %.9g\"", vw,
                rows, vx, top, vw, rows);
  tag.insert(4, head);
  return svg.substr(0, open) + tag + svg.substr(close);
}

namespace {

size_t texBytes(const Tex& t) { return static_cast<size_t>(t.w) * t.h * 4; }


float ratioOff(float a, float b) { return std::fabs(a / b - 1.f); }

}  // namespace

// Rasters made on a background thread in idle time, handed back when done.
// The background thread runs at most kAhead rasters ahead of what the
// renderer's thread has taken, so that a screen's art is never held twice
// over, as surfaces and as textures.
struct TextureCache::Prewarm {
  static constexpr size_t kAhead = 2;
  std::vector<Job> jobs;
  uint64_t generation = 0;
  std::atomic<size_t> finished{0}, taken{0};
  std::atomic<bool> stop{false};
  std::thread thread;

  void run() {
    for (size_t i = 0; i < jobs.size(); ++i) {
      for (size_t t; !stop.load() && i >= (t = taken.load()) + kAhead;) taken.wait(t);
      if (stop.load()) break;
      rasterise(jobs[i]);
      finished.store(i + 1);
    }
  }
  void take(size_t n) {
    taken.store(n);
    taken.notify_one();
  }
};

TextureCache::TextureCache(SDL_Renderer* r, size_t byteBudget, size_t maxEntries)
    : r_(r), budget_(byteBudget), maxEntries_(maxEntries) {
  ttfInit_ = TTF_Init() == 0;
  makeShapes();
  assetRevision_ = assetDirRevision();
}

void TextureCache::makeShapes() {
  white_ = shape(r_, 4, [](float) { return 1.f; });
  disc_ = shape(r_, 128, [](float d) { return 63.5f - d + 0.5f; });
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
    for (auto& e : list) {
      release(e.out.tex);
    }
  texts_.clear();
  for (Tex* t : {&white_, &disc_, &dot_}) {
    if (t->tex) SDL_DestroyTexture(t->tex);
    *t = {};
  }
}

TextureCache::~TextureCache() {
  stopPrewarm();
  dropAll();
  for (TTF_Font* f : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttfInit_) TTF_Quit();
}

void TextureCache::beginFrame() {
  ++clock_;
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
    for (auto& ra : s.rasters) {
      release(ra.tex);
    }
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
    bytes_ -= std::min(bytes_, texBytes(t));
    entries_ -= std::min<size_t>(entries_, 1);
  }
}

TextureCache::Sprite& TextureCache::load(const std::string& name) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second;
  Sprite& s = sprites_[name];
  if (readFile(spritePath(name), s.svg)) s.ok = svgSize(s.svg, s.native);
  if (!s.ok) SDL_Log("sprite \"%s\": not a readable SVG with a size under %s", name.c_str(),
                     spritePath(name).c_str());
  return s;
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

  Raster* best = nullptr;
  for (auto& ra : s.rasters)
    if (ratioOff(ra.scale, scale) <= kSpriteSlack &&
        (!best || ratioOff(ra.scale, scale) < ratioOff(best->scale, scale)))
      best = &ra;
  if (best) {
    // Which nodes asked this frame: those before a cover found later in the
    // walk will not be drawn after all (the title's under its story).
    size_t tag = keepingReady_ ? SIZE_MAX : tag_;
    best->tagUsed = best->used == clock_ ? std::max(best->tagUsed, tag) : tag;
    best->used = useMark();
    out = best->look;
    return true;
  }
  Job j;
  j.name = name;
  j.w = std::max(1, static_cast<int>(std::lround(s.native.x * scale)));
  j.h = std::max(1, static_cast<int>(std::lround(s.native.y * scale)));
  j.scale = scale;
  j.tag = tag_;
  if (deferring_) {
    for (auto& p : pendingSprites_)
      if (p.name == name && ratioOff(p.scale, scale) <= kSpriteSlack) {
        p.tag = std::max(p.tag, tag_);
        out.deferred = true;
        return false;
      }
    j.svg = s.svg;
    pendingSprites_.push_back(std::move(j));
    out.deferred = true;
    return false;
  }
  j.svg = s.svg;
  makeRoom({jobBytes(j), jobBytes(j)});
  rasterise(j);
  ++rasterisations_;
  const Raster* made = adopt(j);
  trimIfAsked();
  if (!made) return false;
  out = made->look;
  evict();
  return true;
}

// Runs on any thread: touches nothing but the job. SDL_image parses and
// rasterises each call on its own (nanosvg keeps no shared state) and SDL
// guards its table of pixel formats.
void TextureCache::rasteriseOnly(Job& j) {
  SDL_RWops* rw = SDL_RWFromConstMem(j.svg.data(), static_cast<int>(j.svg.size()));
  j.surf = rw ? IMG_LoadSizedSVG_RW(rw, j.w, j.h) : nullptr;
  if (rw) SDL_RWclose(rw);
}

void TextureCache::rasterise(Job& j) {
  rasteriseOnly(j);
  if (j.surf) traceOutline(j.surf, j.look);
}

// The bands of a raster, top first, straight into one texture of its whole,
// so that the whole is never one more surface beside them. A band may come
// out a row or a column larger (its scale is the whole's to a rounding): that
// is the next band's. False when one came out smaller than it was cut. Frees
// the bands.
bool TextureCache::adoptBands(Job& j, const std::vector<Job*>& bands) {
  auto it = sprites_.find(j.name);
  bool wanted = it != sprites_.end() && it->second.ok;
  const int cols = j.cols;
  int rows = 0;
  bool fits = cols > 0;
  for (const Job* b : bands) {
    fits = fits && b->surf && b->surf->w >= cols && b->surf->h >= b->h &&
           b->surf->format->format == SDL_PIXELFORMAT_RGBA32;
    rows += b->h;
  }
  SDL_Texture* tex = wanted && fits && rows > 0
                         ? SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, cols, rows)
                         : nullptr;
  OutlineScan scan;
  int y = 0;
  for (Job* b : bands) {
    if (tex) {
      scan.add(b->surf, y, cols, b->h);
      SDL_Rect part{0, y, cols, b->h};
      if (SDL_UpdateTexture(tex, &part, b->surf->pixels, b->surf->pitch) != 0) {
        SDL_DestroyTexture(tex);
        tex = nullptr;
      }
      y += b->h;
    }
    if (b->surf) SDL_FreeSurface(b->surf);
    b->surf = nullptr;
  }
  if (!wanted) return true;  // its sprite went meanwhile: nothing to keep
  if (!tex) return false;
  scan.finish(cols, rows, j.look);
  keep(it->second, j, cacheTexture(tex, cols, rows));
  return true;
}

// On the renderer's thread: the raster becomes a texture of the cache.
const TextureCache::Raster* TextureCache::adopt(Job& j) {
  SDL_Surface* surf = std::exchange(j.surf, nullptr);
  auto it = sprites_.find(j.name);
  if (it == sprites_.end() || !it->second.ok) {
    if (surf) SDL_FreeSurface(surf);
    return nullptr;
  }
  return keep(it->second, j, upload(r_, surf));
}

const TextureCache::Raster* TextureCache::keep(Sprite& s, const Job& j, Tex tex) {
  if (!tex.tex) {
    s.failed = true;
    return nullptr;
  }
  SpriteTex look = j.look;
  look.native = s.native;
  look.deferred = false;
  look.tex = tex;
  track(tex, +1);
  s.rasters.push_back({tex, j.scale, useMark(), look});
  return &s.rasters.back();
}

bool TextureCache::hasRaster(const std::string& name, float scale) const {
  auto it = sprites_.find(name);
  if (it == sprites_.end()) return false;
  for (const auto& ra : it->second.rasters)
    if (ratioOff(ra.scale, scale) <= kSpriteSlack) return true;
  return false;
}

// A CPU rasteriser compiles its code for blending a texture at the first
// draw that needs it: 10-20 ms, which held up the first frame. Drawn once
// here, while the threads rasterise, with what the frames draw (art and text
// formats, exact and smooth sampling), in fully transparent pixels.
void TextureCache::warmDrawing() {
  if (warmed_) return;
  warmed_ = true;
  const Uint32 clear[9] = {};
  const SDL_Color white{255, 255, 255, 255};
  const SDL_Vertex corner[3] = {{{0, 0}, white, {0, 0}}, {{1, 0}, white, {1, 0}}, {{0, 1}, white, {0, 1}}};
  for (Uint32 format : {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888}) {
    SDL_Texture* t = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_STATIC, 3, 3);  // not a power of two, as art is
    if (!t) continue;
    SDL_UpdateTexture(t, nullptr, clear, 3 * sizeof(Uint32));
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    for (SDL_ScaleMode mode : {SDL_ScaleModeNearest, SDL_ScaleModeLinear}) {
      SDL_SetTextureScaleMode(t, mode);
      SDL_RenderGeometry(r_, t, corner, 3, nullptr, 0);
      SDL_RenderFlush(r_);  // the compiling happens as the draw goes out
    }
    SDL_DestroyTexture(t);
  }
}

void TextureCache::makePending(size_t minTag) {
  std::vector<Job> jobs;
  for (auto& j : pendingSprites_)
    if (j.tag >= minTag) jobs.push_back(std::move(j));
  pendingSprites_.clear();
  std::vector<TextJob> texts;
  for (auto& t : pendingTexts_)
    if (t.tag >= minTag) texts.push_back(std::move(t));
  pendingTexts_.clear();

  makeRoom(incoming(jobs), minTag);

  unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  size_t threads = std::min<size_t>(kRasterThreads, hw);
  // A full-screen raster alone takes longer than all the rest: it is cut
  // into bands of rows, one per thread, made as SVGs of their own.
  std::vector<Job> work;
  std::vector<size_t> bandsOf(jobs.size(), 0);
  for (size_t i = 0; i < jobs.size(); ++i) {
    Job& j = jobs[i];
    size_t bands = std::min<size_t>(threads, static_cast<size_t>(j.h / kMinBandRows));
    int rows = 0, cols = 0;  // of the whole, as SDL_image sizes it
    if (bands < 2 || static_cast<long>(j.w) * j.h < kBandPixels ||
        svgBand(j.svg, j.w, j.h, 0, 1, &rows, &cols).empty() || rows < 2)
      continue;
    j.cols = cols;
    std::vector<Job> cut;
    for (size_t b = 0; b < bands; ++b) {
      int r0 = static_cast<int>(rows * b / bands), r1 = static_cast<int>(rows * (b + 1) / bands);
      Job band;
      band.svg = svgBand(j.svg, j.w, j.h, r0, r1);
      if (band.svg.empty()) break;
      band.w = j.w;
      band.h = r1 - r0;
      band.row0 = r0;
      band.tag = i;  // its whole
      cut.push_back(std::move(band));
    }
    if (cut.size() != bands) continue;
    bandsOf[i] = bands;
    for (Job& b : cut) work.push_back(std::move(b));
  }
  for (size_t i = 0; i < jobs.size(); ++i)
    if (!bandsOf[i]) work.push_back(std::move(jobs[i])), jobs[i].tag = SIZE_MAX;

  // The largest first, so that the threads finish together.
  std::sort(work.begin(), work.end(), [](const Job& a, const Job& b) {
    return static_cast<long>(a.w) * a.h > static_cast<long>(b.w) * b.h;
  });
  // The threads rasterise; this one uploads each raster as it is finished,
  // so that a screen's art is never held as surfaces and textures at once.
  std::mutex m;
  std::condition_variable ready;
  std::vector<size_t> finished;
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t i; (i = next.fetch_add(1)) < work.size();) {
      // A whole's outline is traced here too; a band's is gathered as it is uploaded.
      if (work[i].name.empty())
        rasteriseOnly(work[i]);
      else
        rasterise(work[i]);
      std::lock_guard lock(m);
      finished.push_back(i);
      ready.notify_one();
    }
  };
  std::vector<std::thread> pool;
  for (size_t t = 0; t < std::min(work.size(), threads); ++t) {
    try {
      pool.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // no threads to be had: this one does it all
    }
  }
  if (!pool.empty()) warmDrawing();
  // Fonts are not shared across threads: the texts are made here meanwhile.
  for (const TextJob& t : texts) makeText(t, nullptr);
  if (pool.empty()) run();

  std::vector<size_t> bandsLeft = bandsOf;
  for (size_t taken = 0; taken < work.size();) {
    std::vector<size_t> batch;
    {
      std::unique_lock lock(m);
      ready.wait(lock, [&] { return !finished.empty(); });
      batch.swap(finished);
    }
    for (size_t i : batch) {
      ++taken;
      Job& w = work[i];
      if (!w.name.empty()) {
        ++rasterisations_;
        adopt(w);
        continue;
      }
      // A band: its whole is put together once its last band is in.
      size_t whole = w.tag;
      if (--bandsLeft[whole] > 0) continue;
      Job& j = jobs[whole];
      std::vector<Job*> parts;
      for (Job& b : work)
        if (b.name.empty() && b.tag == whole) parts.push_back(&b);
      std::sort(parts.begin(), parts.end(), [](const Job* a, const Job* b) { return a->row0 < b->row0; });
      ++rasterisations_;
      if (!adoptBands(j, parts)) {
        rasterise(j);  // a band came out otherwise than cut: made whole
        adopt(j);
      }
    }
  }
  for (auto& t : pool) t.join();
  evict();
  trimIfAsked();
}

bool TextureCache::prewarm() {
  if (prewarm_) {
    keepingReady_ = true;  // made for a covered screen
    size_t from = prewarm_->taken.load(), to = prewarm_->finished.load();
    for (size_t i = from; i < to; ++i) {
      Job& j = prewarm_->jobs[i];
      // Made meanwhile when its cover went first: the copy is not kept.
      if (prewarm_->generation == generation_ && !hasRaster(j.name, j.scale)) {
        ++rasterisations_;
        if (adopt(j)) continue;
      } else if (j.surf) {
        SDL_FreeSurface(j.surf);
      }
      j.surf = nullptr;
    }
    keepingReady_ = false;
    prewarm_->take(to);
    if (to == prewarm_->jobs.size()) {
      prewarm_->thread.join();
      prewarm_.reset();
      trimIfAsked();
    }
    if (to > from) evict();
  }
  int made = 0;
  for (const TextJob& t : pendingTexts_)
    if (made < kPrewarmTextsPerCall && makeText(t, nullptr)) ++made;
  bool left = prewarm_ != nullptr || pendingTexts_.size() > static_cast<size_t>(made);
  pendingTexts_.clear();
  std::vector<Job> jobs;
  for (Job& j : pendingSprites_)
    if (!hasRaster(j.name, j.scale)) jobs.push_back(std::move(j));
  pendingSprites_.clear();
  if (prewarm_ || jobs.empty()) return left;
  makeRoom(incoming(jobs));
  auto p = std::make_unique<Prewarm>();
  p->jobs = std::move(jobs);
  p->generation = generation_;
  Prewarm* raw = p.get();
  try {
    p->thread = std::thread([raw] { raw->run(); });
  } catch (const std::system_error&) {
    return left;  // made when they are first drawn instead
  }
  prewarm_ = std::move(p);
  return true;
}

void TextureCache::stopPrewarm() {
  if (!prewarm_) return;
  prewarm_->stop.store(true);
  prewarm_->taken.fetch_add(1);  // a change the waiting thread wakes for
  prewarm_->taken.notify_one();
  prewarm_->thread.join();
  for (Job& j : prewarm_->jobs)
    if (j.surf) SDL_FreeSurface(j.surf);
  prewarm_.reset();
}

TTF_Font* TextureCache::font(bool bold) {
  int i = bold ? 1 : 0;
  if (fontTried_[i]) return fonts_[i];
  fontTried_[i] = true;
  const char* file = bold ? "Andika-Bold.ttf" : "Andika-Regular.ttf";
  std::string paths[] = {assetPath(std::string("fonts/") + file),
                         std::string("/usr/share/fonts/truetype/andika/") + file};
  // Opened close-on-exec ("e"): the browser a link starts must not inherit the font.
  for (auto& p : paths)
    if (SDL_RWops* rw = SDL_RWFromFile(p.c_str(), "rbe"); rw && (fonts_[i] = TTF_OpenFontRW(rw, 1, 32))) break;
  if (fonts_[i])
    TTF_SetFontHinting(fonts_[i], TTF_HINTING_LIGHT);
  else
    SDL_Log("font %s: %s", file, TTF_GetError());
  return fonts_[i];
}

const TextureCache::TextEntry* TextureCache::findText(const std::string& s, bool bold, int align,
                                                     float fontSize, float wrapWidth, float ppu) {
  auto it = texts_.find(s);
  if (it == texts_.end()) return nullptr;
  TextEntry* best = nullptr;
  for (auto& e : it->second)
    if (e.bold == bold && e.align == align && e.fontSize == fontSize && e.wrapWidth == wrapWidth &&
        ratioOff(e.out.pixelsPerUnit, ppu) <= kTextSlack &&
        (!best || ratioOff(e.out.pixelsPerUnit, ppu) < ratioOff(best->out.pixelsPerUnit, ppu)))
      best = &e;
  if (best) best->used = useMark();
  return best;
}

bool TextureCache::text(const std::string& s, bool bold, int align, float fontSize, float wrapWidth,
                        float ppu, TextTex& out) {
  if (s.empty() || !(fontSize > 0) || !(ppu > 0)) return false;
  if (const TextEntry* e = findText(s, bold, align, fontSize, wrapWidth, ppu)) {
    out = e->out;
    return true;
  }
  TextJob j{s, bold, align, fontSize, wrapWidth, ppu, tag_};
  if (deferring_) {
    for (auto& p : pendingTexts_)
      if (p.s == s && p.bold == bold && p.align == align && p.fontSize == fontSize &&
          p.wrapWidth == wrapWidth && ratioOff(p.ppu, ppu) <= kTextSlack) {
        p.tag = std::max(p.tag, tag_);
        return false;
      }
    pendingTexts_.push_back(std::move(j));
    return false;
  }
  return makeText(j, &out);
}

bool TextureCache::makeText(const TextJob& j, TextTex* out) {
  if (const TextEntry* e = findText(j.s, j.bold, j.align, j.fontSize, j.wrapWidth, j.ppu)) {
    if (out) *out = e->out;
    return false;
  }
  TTF_Font* f = font(j.bold);
  if (!f) return false;
  int px = std::clamp(static_cast<int>(std::lround(j.fontSize * j.ppu)), 1, kMaxFontPx);
  TTF_SetFontSize(f, px);
  TTF_SetFontWrappedAlign(f, j.align == 0 ? TTF_WRAPPED_ALIGN_LEFT
                             : j.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                            : TTF_WRAPPED_ALIGN_CENTER);
  Uint32 wrap = j.wrapWidth > 0 ? static_cast<Uint32>(std::ceil(j.wrapWidth * j.ppu)) : 0;
  Tex t = upload(r_, TTF_RenderUTF8_Blended_Wrapped(f, j.s.c_str(), SDL_Color{255, 255, 255, 255}, wrap));
  if (!t.tex) return false;
  track(t, +1);
  auto& list = texts_[j.s];
  list.push_back({j.bold, j.align, j.fontSize, j.wrapWidth, {t, j.ppu}, clock_});
  if (out) *out = list.back().out;
  evict();
  return true;
}

void TextureCache::dropIdle() {
  uint64_t since = clock_ > kIdleFrames ? clock_ - kIdleFrames : 0;
  uint64_t textSince = clock_ > kTextIdleFrames ? clock_ - kTextIdleFrames : 0;
  for (auto& [name, s] : sprites_)
    std::erase_if(s.rasters, [&](const Raster& ra) {
      if (ra.used >= since) return false;
      release(ra.tex);
      return true;
    });
  for (auto it = texts_.begin(); it != texts_.end();) {
    std::erase_if(it->second, [&](const TextEntry& t) {
      if (t.used >= textSince) return false;
      release(t.out.tex);
      return true;
    });
    it = it->second.empty() ? texts_.erase(it) : std::next(it);
  }
}

size_t TextureCache::jobBytes(const Job& j) { return static_cast<size_t>(j.w) * static_cast<size_t>(j.h) * 4; }

TextureCache::Incoming TextureCache::incoming(const std::vector<Job>& jobs) {
  Incoming in;
  in.batch = true;
  for (const Job& j : jobs) {
    in.bytes += jobBytes(j);
    in.largest = std::max(in.largest, jobBytes(j));
  }
  return in;
}

// Making a large raster parses and scans a whole picture in many small
// pieces; the heap keeps what they freed (see keepFreedMemoryForCpuRasteriser)
// and would grow by a little more with each picture. Handing it back after
// the few large rasters a screen makes costs a millisecond, not a frame.
void TextureCache::trimIfAsked() {
  if (!trimAfter_) return;
  trimAfter_ = false;
  malloc_trim(0);
}

// Room first, so that the old and the new never peak together. A new screen,
// panel or zoom frees all that the frame no longer draws (the pizza at its
// old size beside the oven's); only a whole frame's batch knows all that the
// frame draws, so a lone raster frees only large ones (a story's pictures),
// and a pulse's few new sizes free nothing. Beyond the budget the longest
// unused go.
void TextureCache::makeRoom(Incoming in, size_t minTag) {
  bool newScreen = in.batch && in.bytes >= kLargeRaster;
  if (newScreen || in.largest >= kLargeRaster) {
    trimAfter_ = true;
    for (auto& [name, s] : sprites_)
      std::erase_if(s.rasters, [&](const Raster& ra) {
        bool drawn = ra.used > clock_ || (ra.used == clock_ && ra.tagUsed >= minTag);
        if (drawn || (!newScreen && texBytes(ra.tex) < kLargeRaster)) return false;
        release(ra.tex);
        return true;
      });
  }
  evict(in.bytes);
}

void TextureCache::evict(size_t incoming) {
  while (bytes_ + incoming > budget_ || entries_ > maxEntries_) {
    // Oldest first; whatever was drawn a moment ago stays (a pulsing
    // button's sizes, a panel just closed, what is kept ready under a cover).
    uint64_t oldest = clock_ > kRecentFrames ? clock_ - kRecentFrames : 0;
    Sprite* sp = nullptr;
    size_t index = 0;
    std::vector<TextEntry>* tl = nullptr;
    for (auto& [name, s] : sprites_)
      for (size_t i = 0; i < s.rasters.size(); ++i)
        if (s.rasters[i].used < oldest) oldest = s.rasters[i].used, sp = &s, tl = nullptr, index = i;
    auto textKey = texts_.end();
    for (auto it = texts_.begin(); it != texts_.end(); ++it)
      for (size_t i = 0; i < it->second.size(); ++i)
        if (it->second[i].used < oldest)
          oldest = it->second[i].used, tl = &it->second, sp = nullptr, index = i, textKey = it;
    if (sp) {
      release(sp->rasters[index].tex);
      sp->rasters.erase(sp->rasters.begin() + static_cast<long>(index));
    } else if (tl) {
      release((*tl)[index].out.tex);
      tl->erase(tl->begin() + static_cast<long>(index));
      if (tl->empty()) texts_.erase(textKey);
    } else {
      break;
    }
  }
}

}  // namespace pz
