#include "platform/render.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/components.h"
#include "platform/events.h"
#include "platform/node.h"
#include "platform/internal/fill_geometry.h"
#include "platform/internal/frame_batch.h"
#include "platform/internal/texture_cache.h"
#include "platform/world.h"

namespace pz {
namespace {

bool hasAnimOffsets(const Node& n) {
  return !(n.animOffset == Vec3{0, 0, 0} && n.animEuler == Vec3{0, 0, 0} &&
           n.animScale == Vec3{1, 1, 1});
}

SDL_Color tint(Color c, float alpha) {
  float a = std::clamp(c.a / 255.f * alpha, 0.f, 1.f);
  return {c.r, c.g, c.b, static_cast<Uint8>(std::lround(a * 255.f))};
}

Color mix(Color a, Color b, float t) {
  auto ch = [t](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(std::lround(x + (static_cast<float>(y) - x) * t));
  };
  return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// When a quad is axis-aligned and its texture is meant to be shown one texel
// to one pixel, move (and stretch by under a pixel) the mapping so texels sit
// exactly on pixels: artwork and text stay crisp instead of resampled, and
// `exact` says nearest sampling gives the same picture for less work.
Affine snapToPixels(Affine p, float x0, float y0, float x1, float y1, int texW, int texH,
                    bool& exact) {
  exact = false;
  if (std::fabs(p.b) > 1e-4f || std::fabs(p.c) > 1e-4f) return p;
  float pw = std::fabs(p.a) * (x1 - x0), ph = std::fabs(p.d) * (y1 - y0);
  bool fitsX = pw > 0 && std::fabs(pw - texW) < 0.5f, fitsY = ph > 0 && std::fabs(ph - texH) < 0.5f;
  if (fitsX) {
    p.a *= texW / pw;
    float left = std::min(p.a * x0, p.a * x1) + p.tx;
    p.tx += std::round(left) - left;
  }
  if (fitsY) {
    p.d *= texH / ph;
    float top = std::min(p.d * y0, p.d * y1) + p.ty;
    p.ty += std::round(top) - top;
  }
  exact = fitsX && fitsY;
  return p;
}

}  // namespace

struct Renderer::Impl {
  explicit Impl(SDL_Renderer* r) : r(r), software(isSoftware(r)), cache(r), batch(r, software) {
    SDL_RendererInfo info;
    bool targets = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE);
    // A software renderer pays a full copy for the cached layer and only
    // draws for screenshots; there the cache is off unless asked for.
    layerCache = targets && !software;
  }
  ~Impl() {
    if (layer) SDL_DestroyTexture(layer);
    if (whole) SDL_DestroyTexture(whole);
  }
  static bool isSoftware(SDL_Renderer* r) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  }

  SDL_Renderer* r;
  bool software;
  TextureCache cache;
  FrameBatch batch;
  std::vector<Node*> order;
  uint64_t drawnRevision = 0;
  Affine view;
  float pixelsPerCanvas = 1;
  Vec2 centre;

  // The static layer: the leading nodes that looked the same for two frames,
  // drawn once into a texture; later frames copy it and draw only the rest.
  bool layerCache = false;
  SDL_Texture* layer = nullptr;
  int layerW = 0, layerH = 0;
  // The nodes inside the layer (ascending) and their hashes: the still
  // nodes that meet no node outside it drawn before them.
  std::vector<size_t> layerNodes;
  std::vector<uint64_t> layerHashes;
  std::vector<uint64_t> lastHashes;    // every node of the previous frame
  std::vector<uint64_t> hashes;
  std::vector<uint8_t> stableNow, prevStable;  // per node: the same as the frame before
  std::vector<uint8_t> inLayer, candidate;
  mutable std::vector<size_t> others;
  size_t fromLayer = 0;

  // Partial redraw: the output still holds the last frame (of this size),
  // whose nodes drew inside these pixel boxes.
  bool partial = false, outputKept = false;
  int keptW = 0, keptH = 0;
  std::vector<std::array<float, 4>> lastBoxes;
  long long redrawn = 0;
  SDL_Texture* whole = nullptr;  // a software renderer's own frame
  int wholeW = 0, wholeH = 0;
  std::vector<SDL_Rect> dirty;  // this frame's changed pixels, in a few rectangles
  std::vector<uint8_t> reaching;  // per node: it draws into the rectangle at hand
  bool changedPixels(const SDL_Rect& canvas);

  // Nodes hidden under an opaque node that covers the whole canvas, drawn
  // after them, are not drawn (nor rasterised for). Nodes are numbered in
  // drawing order as they are walked.
  struct Cover {
    size_t index;
    int state;  // 1 opaque, 0 not, -1 its raster is not made yet
  };
  std::vector<Cover> covers;
  size_t visit = 0, current = 0;
  size_t drawFrom = 0;   // nodes before this one draw nothing
  std::vector<size_t> rootStarts;  // the index of each root, in drawing order
  // Under a cover only the screens below the cover's own are kept ready (the
  // title under the loading screen). What a screen hides under its own panel
  // (the title under its story) may never show again: it is left to age out.
  size_t keepReadyBefore() const;
  size_t collectBefore = 0;
  bool collect = false;  // a walk over the hidden nodes: note what they need, draw nothing
  SDL_Rect canvasPx{};
  float batchW = 0, batchH = 0;

  // The letterbox: the bars beside (or above and below) the canvas show the
  // picture that covers it continued, mirrored at the canvas edge and softly
  // shaded, not black. The picture is the topmost opaque node over the whole
  // canvas; drawn again only when it, the output or the whole frame changes.
  struct Backdrop {
    SDL_Texture* tex = nullptr;
    uint64_t serial = 0;
    int texW = 0, texH = 0;
    SDL_FRect dst{};  // where the texture lies, in output pixels
    SDL_Color color{90, 62, 44, 255};  // a warm wood, where nothing covers the canvas
    bool operator==(const Backdrop& o) const {
      return tex == o.tex && serial == o.serial && texW == o.texW && texH == o.texH && dst.x == o.dst.x &&
             dst.y == o.dst.y && dst.w == o.dst.w && dst.h == o.dst.h && color.r == o.color.r &&
             color.g == o.color.g && color.b == o.color.b;
    }
  };
  Backdrop backdrop, barsShown;
  int barsW = 0, barsH = 0;
  bool barsValid = false;
  void noteBackdrop(const Affine& P, float x0, float y0, float x1, float y1, const Tex* t, SDL_Color c);
  void drawBars(int ow, int oh, const SDL_Rect& canvas);
  SDL_Rect seamless(const SDL_Rect& canvas) const;
  unsigned long long framesDrawn = 0;

  void walk();
  void collectHidden();
  bool coversCanvas(const Affine& P, float x0, float y0, float x1, float y1) const;

  void drawNode(Node& n, const Affine* correction);
  void image(const Node& n, Image& img, const Affine& P);
  void roundedRect(float x0, float y0, float x1, float y1, float radius, const Fill& f,
                   const Affine& P, SDL_Color c);
  void text(const Node& n, const Text& t, const Affine& P);
  void particles(const Node& n, const ParticleSystem& ps, const Affine& P);
  void filled(const Poly& p, const Fill& f, const Affine& P, SDL_Color c) {
    Poly pieces[4];
    int k = clipToFill(p, f, pieces);
    for (int i = 0; i < k; ++i) batch.poly(pieces[i], P, c);
  }
  // Skipping transparent corners saves fill on a GPU or llvmpipe; SDL's
  // software renderer blits whole rectangles far faster than any polygon.
  // `q` is a whole sprite quad (corners as rectPoly makes them), so texture
  // coordinates map linearly onto it.
  Poly trimmed(const Poly& q, const SpriteTex& st) const {
    if (software || st.outlineCorners == 0) return q;
    Vec2 origin = q.v[3].pos, across = q.v[2].pos - q.v[3].pos, down = q.v[0].pos - q.v[3].pos;
    Poly p;
    p.n = st.outlineCorners;
    for (int i = 0; i < p.n; ++i) {
      Vec2 uv = st.outline[i];
      p.v[i] = {origin + across * uv.x + down * uv.y, uv};
    }
    return p;
  }
  void present(int ow, int oh, const SDL_Rect& canvas);
  // A frame kept in a texture is in the output's own format: SDL's software
  // blitters round differently from one format to another.
  Uint32 frameFormat() const {
    if (!software) return SDL_PIXELFORMAT_RGB888;
    SDL_Window* w = SDL_RenderGetWindow(r);
    return w ? SDL_GetWindowPixelFormat(w) : kOffscreenFormat;
  }
  bool overlap(size_t a, size_t b) const;
  bool drawsFirst(const std::vector<uint8_t>& member) const;
  void submitRuns(const std::vector<uint8_t>& flags, uint8_t want);
};

void Renderer::Impl::drawNode(Node& n, const Affine* correction) {
  size_t index = visit++;
  Affine world = n.worldMatrix();
  Affine m = correction ? *correction * world : world;
  bool anim = hasAnimOffsets(n);
  if (anim) m = m * localAffine(n.animOffset, n.animEuler, n.animScale);
  if (m.det() == 0) return;  // collapsed to a line: neither it nor its subtree shows
  Affine P = view * m;

  if (collect ? index < collectBefore : index >= drawFrom) {
    current = index;
    cache.setAskingNode(index);
    if (!collect) batch.beginNode();
    if (Image* img = n.get<Image>(); img && img->enabled()) image(n, *img, P);
    if (Text* t = n.get<Text>(); t && t->enabled()) text(n, *t, P);
    if (ParticleSystem* ps = n.get<ParticleSystem>(); ps && !ps->particles().empty())
      particles(n, *ps, P);
    if (!collect) batch.endNode();
  }

  // An animator's offsets move the whole subtree, as a transform would.
  Affine childCorrection;
  const Affine* cc = nullptr;
  if (correction || anim) {
    childCorrection = m * world.inverse();
    cc = &childCorrection;
  }
  for (const auto& c : n.children())
    if (c->activeSelf()) drawNode(*c, cc);
}

// Every pixel of the clip lies inside the quad [x0, x1] x [y0, y1] through P.
bool Renderer::Impl::coversCanvas(const Affine& P, float x0, float y0, float x1, float y1) const {
  Affine inv = P.inverse();
  float ex = 1e-4f * std::fabs(x1 - x0), ey = 1e-4f * std::fabs(y1 - y0);
  // The centres of the clip's corner pixels: what a quad must contain to fill them.
  float l = static_cast<float>(canvasPx.x) + 0.5f, t = static_cast<float>(canvasPx.y) + 0.5f;
  float r = l + static_cast<float>(canvasPx.w) - 1.f, b = t + static_cast<float>(canvasPx.h) - 1.f;
  for (Vec2 corner : {Vec2{l, t}, Vec2{r, t}, Vec2{l, b}, Vec2{r, b}}) {
    Vec2 q = inv.apply(corner);
    if (q.x < std::min(x0, x1) - ex || q.x > std::max(x0, x1) + ex || q.y < std::min(y0, y1) - ey ||
        q.y > std::max(y0, y1) + ey)
      return false;
  }
  return true;
}

void Renderer::Impl::image(const Node& n, Image& img, const Affine& P) {
  Vec2 size = n.rectSize(), mn = n.rectMin();
  if (!(size.x > 0 && size.y > 0)) return;
  SDL_Color c = tint(img.color, n.animAlpha);
  if (c.a == 0) return;
  float x0 = mn.x, y0 = mn.y, x1 = mn.x + size.x, y1 = mn.y + size.y;
  // Opaque throughout, if its texture is: a cover candidate when it spans the canvas.
  bool solid = c.a == 255 && (img.fillMethod == FillMethod::None || img.fillAmount >= 1.f);

  if (img.sprite.empty()) {
    if (collect) return;
    if (solid && img.cornerRadius <= 0 && coversCanvas(P, x0, y0, x1, y1))
      covers.push_back({current, 1});
    if (solid && img.cornerRadius <= 0) noteBackdrop(P, x0, y0, x1, y1, nullptr, c);
    Fill f{img.fillMethod, img.fillOrigin, img.fillAmount, x0, y0, x1, y1};
    if (img.cornerRadius > 0) {
      roundedRect(x0, y0, x1, y1, img.cornerRadius, f, P, c);
    } else {
      batch.use(cache.white(), true);
      filled(rectPoly(x0, y0, x1, y1, 0, 0, 1, 1), f, P, c);
    }
    return;
  }

  Vec2 native;
  if (!cache.native(img.sprite, native)) return;
  if (img.preserveAspect) {
    float s = std::min(size.x / native.x, size.y / native.y);
    float w = native.x * s, h = native.y * s;
    x0 += (size.x - w) * n.pivot.x;
    y0 += (size.y - h) * n.pivot.y;
    x1 = x0 + w;
    y1 = y0 + h;
  }
  float pw = P.applyLinear({x1 - x0, 0}).length(), ph = P.applyLinear({0, y1 - y0}).length();
  SpriteTex st;
  bool have = cache.sprite(img.sprite, pw, ph, st);
  if (collect) return;
  if (!have) {
    if (st.deferred && solid && coversCanvas(P, x0, y0, x1, y1)) covers.push_back({current, -1});
    return;
  }
  if (st.empty) return;
  bool exact;
  Affine snapped = snapToPixels(P, x0, y0, x1, y1, st.tex.w, st.tex.h, exact);
  if (solid && coversCanvas(snapped, x0, y0, x1, y1)) covers.push_back({current, st.opaque ? 1 : 0});
  if (solid) noteBackdrop(snapped, x0, y0, x1, y1, &st.tex, c);  // a texel left clear shows the bar's colour
  batch.use(st.tex, exact);
  Fill f{img.fillMethod, img.fillOrigin, img.fillAmount, x0, y0, x1, y1};
  filled(trimmed(rectPoly(x0, y0, x1, y1, 0, 0, 1, 1), st), f, snapped, c);
}

// Nine slices of the disc texture: its quarters are the corners, its middle
// row and column stretch along the edges.
void Renderer::Impl::roundedRect(float x0, float y0, float x1, float y1, float radius, const Fill& f,
                                 const Affine& P, SDL_Color c) {
  float r = std::min({radius, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
  const float xs[4] = {x0, x0 + r, x1 - r, x1}, us[4] = {0, 0.5f, 0.5f, 1};
  const float ys[4] = {y0, y0 + r, y1 - r, y1}, vs[4] = {1, 0.5f, 0.5f, 0};
  batch.use(cache.disc(), false);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
        filled(rectPoly(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j + 1], us[i + 1], vs[j]), f,
               P, c);
}

void Renderer::Impl::text(const Node& n, const Text& t, const Affine& P) {
  if (t.text.empty()) return;
  SDL_Color c = tint(t.color, n.animAlpha);
  if (c.a == 0) return;
  Vec2 size = n.rectSize(), mn = n.rectMin();
  float ppu = P.applyLinear({0, 1}).length();  // font pixels per local unit
  TextTex tt;
  if (!cache.text(t.text, t.bold, t.align, t.fontSize, std::max(0.f, size.x), ppu, tt) || collect) return;
  float w = tt.tex.w / tt.pixelsPerUnit, h = tt.tex.h / tt.pixelsPerUnit;
  float x0 = t.align == 0 ? mn.x : t.align == 2 ? mn.x + size.x - w : mn.x + (size.x - w) * 0.5f;
  float y0 = mn.y + (size.y - h) * 0.5f;
  bool exact;
  Affine snapped = snapToPixels(P, x0, y0, x0 + w, y0 + h, tt.tex.w, tt.tex.h, exact);
  batch.use(tt.tex, exact);
  batch.poly(rectPoly(x0, y0, x0 + w, y0 + h, 0, 0, 1, 1), snapped, c);
}

void Renderer::Impl::particles(const Node& n, const ParticleSystem& ps, const Affine& P) {
  Tex tex = cache.dot();
  SpriteTex st;
  Vec2 extent{1, 1};  // half-extent per unit of size, across and up
  bool sprite = !ps.sprite.empty();
  if (collect && !sprite) return;
  if (sprite) {
    Vec2 native;
    if (!cache.native(ps.sprite, native)) return;
    float big = std::max(native.x, native.y);
    extent = {native.x / big, native.y / big};
    float px = std::max(ps.size, ps.sizeEnd) * P.applyLinear({0, 1}).length();
    if (!cache.sprite(ps.sprite, px * extent.x, px * extent.y, st) || st.empty || collect) return;
    tex = st.tex;
  }
  batch.use(tex, false);
  for (const auto& p : ps.particles()) {
    float t = p.life > 0 ? std::clamp(p.age / p.life, 0.f, 1.f) : 1.f;
    float half = 0.5f * (ps.size + (ps.sizeEnd - ps.size) * t);
    if (!(half > 0)) continue;
    SDL_Color c = tint(mix(ps.color, ps.colorEnd, t), n.animAlpha);
    if (c.a == 0) continue;
    Vec2 ex{half * extent.x, 0}, ey{0, half * extent.y};
    if (sprite && p.rot != 0) {  // radians: the emitter spins them a couple a second
      float cs = std::cos(p.rot), sn = std::sin(p.rot);
      ex = {ex.x * cs, ex.x * sn};
      ey = {-ey.y * sn, ey.y * cs};
    }
    Poly q;
    q.n = 4;
    q.v[0] = {p.pos - ex - ey, {0, 1}};
    q.v[1] = {p.pos + ex - ey, {1, 1}};
    q.v[2] = {p.pos + ex + ey, {1, 0}};
    q.v[3] = {p.pos - ex + ey, {0, 0}};
    batch.poly(sprite ? trimmed(q, st) : q, P, c);
  }
}

Renderer::Renderer(SDL_Renderer* r) : impl_(std::make_unique<Impl>(r)) {}
Renderer::~Renderer() = default;

void Renderer::draw(World& w) {
  Impl& im = *impl_;
  im.cache.beginFrame();
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(im.r, &ow, &oh);
  float s = std::min(ow / kCanvasWidth, oh / kCanvasHeight);
  im.pixelsPerCanvas = s;
  im.centre = {ow * 0.5f, oh * 0.5f};
  // World units to pixels: y flips so that up is up.
  im.view = {s * kCanvasPerWorld, 0, 0, -s * kCanvasPerWorld, im.centre.x, im.centre.y};
  im.batchW = static_cast<float>(ow);
  im.batchH = static_cast<float>(oh);
  // The clip: exactly the pixels whose centres lie on the canvas, as a quad
  // over the whole canvas fills them.
  float halfW = kCanvasWidth * s * 0.5f, halfH = kCanvasHeight * s * 0.5f;
  int cx0 = static_cast<int>(std::ceil(im.centre.x - halfW - 0.5f));
  int cx1 = static_cast<int>(std::floor(im.centre.x + halfW - 0.5f)) + 1;
  int cy0 = static_cast<int>(std::ceil(im.centre.y - halfH - 0.5f));
  int cy1 = static_cast<int>(std::floor(im.centre.y + halfH - 0.5f)) + 1;
  SDL_Rect canvas{cx0, cy0, std::max(0, cx1 - cx0), std::max(0, cy1 - cy0)};
  im.canvasPx = canvas;

  // Roots by Canvas sort order, stable; an insertion sort allocates nothing.
  im.order.clear();
  for (const auto& root : w.roots())
    if (root->activeSelf()) im.order.push_back(root.get());
  auto sortOrder = [](const Node* n) {
    const Canvas* c = n->get<Canvas>();
    return c ? c->sortOrder : 0;
  };
  for (size_t i = 1; i < im.order.size(); ++i)
    for (size_t j = i; j > 0 && sortOrder(im.order[j - 1]) > sortOrder(im.order[j]); --j)
      std::swap(im.order[j - 1], im.order[j]);

  // Walks until the walk needed nothing new: what a walk lacks is noted and
  // made at once (the sprites on a few threads), and a walk that finds an
  // opaque node over the whole canvas starts again from it.
  constexpr int kMaxWalks = 8;
  im.cache.setDeferring(true);
  for (int pass = 0;; ++pass) {
    if (pass == kMaxWalks) {  // never expected: draw everything, making what is missing as it comes
      im.cache.setDeferring(false);
      im.drawFrom = 0;
    }
    im.walk();
    if (pass == kMaxWalks) break;
    const Impl::Cover* top = nullptr;
    for (auto it = im.covers.rbegin(); it != im.covers.rend() && !top; ++it)
      if (it->state != 0) top = &*it;
    if (top && top->state < 0) {
      im.cache.makePending(top->index);  // the cover and what is drawn over it
      continue;
    }
    if (top && top->index > im.drawFrom) {
      im.drawFrom = top->index;
      continue;
    }
    if (!top && im.drawFrom > 0) {  // last frame's cover is gone
      im.drawFrom = 0;
      continue;
    }
    if (!im.cache.hasPending()) break;
    im.cache.makePending(im.drawFrom);
  }
  im.cache.setDeferring(false);
  im.present(ow, oh, canvas);
  im.drawnRevision = w.revision();
  // From the second frame on, what the hidden nodes need is made in idle time.
  if (im.drawFrom > 0 && ++im.framesDrawn > 1)
    im.collectHidden();
  else if (im.drawFrom == 0)
    im.cache.prewarm();  // takes what the background thread finished after the cover went
}

void Renderer::Impl::walk() {
  cache.forgetPending();
  covers.clear();
  backdrop = {};
  visit = 0;
  rootStarts.clear();
  batch.begin(batchW, batchH);
  for (Node* root : order) {
    rootStarts.push_back(visit);
    drawNode(*root, nullptr);
  }
}

size_t Renderer::Impl::keepReadyBefore() const {
  size_t start = 0;
  for (size_t s : rootStarts)
    if (s <= drawFrom) start = s;
  return start;
}

void Renderer::Impl::collectHidden() {
  collectBefore = keepReadyBefore();
  if (collectBefore == 0) return;
  cache.setDeferring(true);
  cache.setKeepingReady(true);
  cache.forgetPending();
  collect = true;
  visit = 0;
  for (Node* root : order) drawNode(*root, nullptr);
  collect = false;
  cache.setKeepingReady(false);
  cache.setDeferring(false);
  cache.prewarm();
}

// Two nodes whose pixel boxes (a pixel wider all round) do not meet may
// draw in either order: no pixel sees both.
bool Renderer::Impl::overlap(size_t a, size_t b) const {
  const float* p = batch.nodeBox(a);
  const float* q = batch.nodeBox(b);
  return p[0] <= q[2] + 1 && q[0] <= p[2] + 1 && p[1] <= q[3] + 1 && q[1] <= p[3] + 1;
}

// Whether `members` (ascending) can be drawn first, before all the other
// nodes: none of them meets any other node that comes earlier.
bool Renderer::Impl::drawsFirst(const std::vector<uint8_t>& member) const {
  others.clear();
  for (size_t i = 0; i < member.size(); ++i) {
    if (!member[i]) {
      others.push_back(i);
      continue;
    }
    for (size_t o : others)
      if (overlap(o, i)) return false;
  }
  return true;
}

// The canvas without the edge columns and rows its picture leaves bare: snapped
// to whole pixels, a full-canvas picture may start a pixel inside the clip,
// and that pixel would show as a dark line beside the bar.
SDL_Rect Renderer::Impl::seamless(const SDL_Rect& c) const {
  const Backdrop& b = backdrop;
  if (!(b.dst.w > 0 && b.dst.h > 0)) return c;
  int x0 = std::clamp(static_cast<int>(std::ceil(b.dst.x - 0.5f)), c.x, c.x + 2);
  int y0 = std::clamp(static_cast<int>(std::ceil(b.dst.y - 0.5f)), c.y, c.y + 2);
  int x1 = std::clamp(static_cast<int>(std::floor(b.dst.x + b.dst.w - 0.5f)) + 1, c.x + c.w - 2, c.x + c.w);
  int y1 = std::clamp(static_cast<int>(std::floor(b.dst.y + b.dst.h - 0.5f)) + 1, c.y + c.h - 2, c.y + c.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

void Renderer::Impl::noteBackdrop(const Affine& P, float x0, float y0, float x1, float y1, const Tex* t,
                                  SDL_Color c) {
  // Only a picture over the whole canvas; a pixel short at an edge, as the
  // snapping to whole pixels may leave it, still is one.
  if (std::fabs(P.b) > 1e-4f || std::fabs(P.c) > 1e-4f) {
    if (!coversCanvas(P, x0, y0, x1, y1)) return;
  } else {
    Vec2 a = P.apply({x0, y0}), z = P.apply({x1, y1});
    constexpr float kSlack = 1.5f;
    if (std::min(a.x, z.x) > canvasPx.x + kSlack || std::max(a.x, z.x) < canvasPx.x + canvasPx.w - kSlack ||
        std::min(a.y, z.y) > canvasPx.y + kSlack || std::max(a.y, z.y) < canvasPx.y + canvasPx.h - kSlack)
      return;
  }
  Backdrop b;
  b.color = c;
  // Only an upright picture can be continued by copying its edge.
  if (t && t->tex && std::fabs(P.b) < 1e-4f && std::fabs(P.c) < 1e-4f) {
    Vec2 a = P.apply({x0, y0}), z = P.apply({x1, y1});
    b.tex = t->tex;
    b.serial = t->serial;
    b.texW = t->w;
    b.texH = t->h;
    // Which way the texture runs on screen: its first row is the quad's top.
    b.dst = {std::min(a.x, z.x), std::min(a.y, z.y), std::fabs(z.x - a.x), std::fabs(z.y - a.y)};
    if (P.a < 0 || P.d > 0) b.tex = nullptr;  // mirrored art: fall back to its colour
  }
  if (t) b.color = Backdrop{}.color;  // under art, or in place of art that cannot be continued
  backdrop = b;  // drawn later, so on top: the last one wins
}

// A bar beside the canvas is the strip of the picture next to it turned over
// at the canvas edge, so the scene runs on without a seam; a bar above or
// below draws the edge rows out. Either is darkened a little more towards
// the outer edge, so the play area still reads as the middle.
void Renderer::Impl::drawBars(int ow, int oh, const SDL_Rect& c) {
  SDL_RenderSetClipRect(r, nullptr);
  struct Bar {
    SDL_Rect area;
    bool sideways;  // beside the canvas (else above or below it)
    bool before;    // left of it, or above it
  };
  const Backdrop& b = backdrop;
  SDL_Rect e = seamless(c);
  const Bar bars[4] = {{{0, 0, e.x, oh}, true, true},
                       {{e.x + e.w, 0, ow - e.x - e.w, oh}, true, false},
                       {{e.x, 0, e.w, e.y}, false, true},
                       {{e.x, e.y + e.h, e.w, oh - e.y - e.h}, false, false}};
  for (const Bar& bar : bars) {
    const SDL_Rect& a = bar.area;
    if (a.w <= 0 || a.h <= 0) continue;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, b.color.r, b.color.g, b.color.b, 255);
    SDL_RenderFillRect(r, &a);
    if (b.tex && b.dst.w > 0 && b.dst.h > 0) {
      // The strip of the canvas beside the bar, as wide as the bar (at most
      // the canvas), in output pixels and then in texels.
      SDL_FRect strip, to;
      if (bar.sideways) {
        float w = static_cast<float>(std::min(a.w, e.w));
        strip = {bar.before ? static_cast<float>(e.x) : static_cast<float>(e.x + e.w) - w, static_cast<float>(e.y), w,
                 static_cast<float>(e.h)};
        to = {bar.before ? static_cast<float>(e.x) - w : static_cast<float>(e.x + e.w), static_cast<float>(e.y), w,
              static_cast<float>(e.h)};
      } else {
        // Above and below, a mirror would stand the scene on its head (windows,
        // shelves): the edge's own few rows are drawn out instead, so the wall
        // or the floor runs on.
        constexpr float kRows = 3;
        strip = {static_cast<float>(e.x), bar.before ? static_cast<float>(e.y) : static_cast<float>(e.y + e.h) - kRows,
                 static_cast<float>(e.w), kRows};
        to = {static_cast<float>(e.x), static_cast<float>(a.y), static_cast<float>(e.w), static_cast<float>(a.h)};
      }
      float sx = b.texW / b.dst.w, sy = b.texH / b.dst.h;
      SDL_Rect src{static_cast<int>(std::lround((strip.x - b.dst.x) * sx)),
                   static_cast<int>(std::lround((strip.y - b.dst.y) * sy)),
                   std::max(1, static_cast<int>(std::lround(strip.w * sx))),
                   std::max(1, static_cast<int>(std::lround(strip.h * sy)))};
      src.x = std::clamp(src.x, 0, std::max(0, b.texW - src.w));
      src.y = std::clamp(src.y, 0, std::max(0, b.texH - src.h));
      SDL_SetTextureColorMod(b.tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(b.tex, 255);
      SDL_RenderCopyExF(r, b.tex, &src, &to, 0, nullptr, bar.sideways ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
    // The shade: bands from clear at the seam to a soft dusk at the far edge.
    constexpr int kBands = 12;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    int depth = bar.sideways ? a.w : a.h;
    for (int k = 0; k < kBands; ++k) {
      int from = depth * k / kBands, to = depth * (k + 1) / kBands;
      if (to <= from) continue;
      // Bands counted from the seam outwards.
      SDL_Rect band = a;
      if (bar.sideways) {
        band.w = to - from;
        band.x = bar.before ? a.x + a.w - to : a.x + from;
      } else {
        band.h = to - from;
        band.y = bar.before ? a.y + a.h - to : a.y + from;
      }
      SDL_SetRenderDrawColor(r, 40, 24, 16, static_cast<Uint8>(10 + 100 * k / (kBands - 1)));
      SDL_RenderFillRect(r, &band);
    }
  }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  barsShown = backdrop;
  barsW = ow, barsH = oh;
  barsValid = true;
}

void Renderer::Impl::present(int ow, int oh, const SDL_Rect& canvas) {
  size_t n = batch.nodeCount();
  hashes.resize(n);
  for (size_t i = 0; i < n; ++i) hashes[i] = batch.nodeHash(i);
  stableNow.assign(n, 0);
  for (size_t i = 0; i < n && i < lastHashes.size(); ++i) stableNow[i] = hashes[i] == lastHashes[i];

  // The layer still holds nodes of this frame if each of them is where and
  // as it was, and may still be drawn before every node outside it.
  bool valid = layerCache && layer && layerW == ow && layerH == oh && !layerNodes.empty() &&
               layerNodes.back() < n;
  if (valid) {
    inLayer.assign(n, 0);
    for (size_t k = 0; k < layerNodes.size() && valid; ++k) {
      valid = hashes[layerNodes[k]] == layerHashes[k];
      inLayer[layerNodes[k]] = 1;
    }
    valid = valid && drawsFirst(inLayer);
  }
  // What could go into a layer: the nodes that stayed the same (for two
  // frames once a layer exists, so a node that changes every other frame does
  // not have it rebuilt every frame) and meet no node before them that stays
  // outside. Draw order only matters where pixels meet.
  candidate.assign(n, 0);
  others.clear();
  float area = 0, layerArea = 0;
  for (size_t i = 0; i < n; ++i) {
    bool still = stableNow[i] && (!valid || (i < prevStable.size() && prevStable[i]));
    if (still)
      for (size_t o : others)
        if (overlap(o, i)) {
          still = false;
          break;
        }
    if (still) {
      candidate[i] = 1;
      area += batch.nodeArea(i);
    } else {
      others.push_back(i);
    }
    if (valid && inLayer[i]) layerArea += batch.nodeArea(i);
  }
  // A layer costs a full copy a frame: make one when it saves well over that.
  // Redrawing only changed pixels, it costs a copy of those alone, in place
  // of clearing them and drawing every node over them.
  float screen = static_cast<float>(ow) * static_cast<float>(oh);
  float need = partial && outputKept ? 0.5f : 1.5f;
  bool build =
      layerCache && area >= need * screen && (!valid || area - layerArea >= 0.5f * screen);
  SDL_Texture* target = SDL_GetRenderTarget(r);
  if (build && (!layer || layerW != ow || layerH != oh)) {
    if (layer) SDL_DestroyTexture(layer);
    layer = SDL_CreateTexture(r, frameFormat(), SDL_TEXTUREACCESS_TARGET, ow, oh);
    layerW = ow, layerH = oh;
    if (layer) {
      SDL_SetTextureBlendMode(layer, SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(layer, SDL_ScaleModeNearest);
    } else {
      layerCache = build = false;  // no render targets after all
    }
  }
  if (build) {
    SDL_SetRenderTarget(r, layer);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderSetClipRect(r, &canvas);
    submitRuns(candidate, 1);
    SDL_SetRenderTarget(r, target);
    layerNodes.clear();
    layerHashes.clear();
    for (size_t i = 0; i < n; ++i)
      if (candidate[i]) {
        layerNodes.push_back(i);
        layerHashes.push_back(hashes[i]);
      }
    inLayer.swap(candidate);
    valid = true;
  }
  if (!valid) {
    layerNodes.clear();
    layerHashes.clear();
  }

  bool part = partial && outputKept && keptW == ow && keptH == oh && changedPixels(canvas);
  fromLayer = layerNodes.size();
  // Everything, over the whole output.
  auto drawWhole = [&] {
    SDL_RenderSetClipRect(r, nullptr);
    if (valid) {
      SDL_RenderCopy(r, layer, nullptr, nullptr);
    } else {
      SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
      SDL_RenderClear(r);
    }
    SDL_RenderSetClipRect(r, &canvas);
    if (valid)
      submitRuns(inLayer, 0);
    else
      batch.submit(0, n);
  };
  if (part) {
    redrawn = 0;
    for (const SDL_Rect& d : dirty) redrawn += static_cast<long long>(d.w) * d.h;
    if (redrawn > 0 && software) {
      // SDL's software renderer drops triangles that cross a clip of part of
      // the output: it draws whole into a frame of its own and copies the parts.
      if (!whole || wholeW != ow || wholeH != oh) {
        if (whole) SDL_DestroyTexture(whole);
        whole = SDL_CreateTexture(r, frameFormat(), SDL_TEXTUREACCESS_TARGET, ow, oh);
        wholeW = ow, wholeH = oh;
        if (whole) SDL_SetTextureBlendMode(whole, SDL_BLENDMODE_NONE);
      }
      if (whole) {
        SDL_SetRenderTarget(r, whole);
        drawWhole();
        SDL_SetRenderTarget(r, target);
        SDL_RenderSetClipRect(r, nullptr);
        for (const SDL_Rect& d : dirty) SDL_RenderCopy(r, whole, &d, &d);
      } else {
        redrawn = static_cast<long long>(ow) * oh;
        drawWhole();
      }
    } else {
      // Each rectangle starts again from what is under every node, so where
      // two overlap their pixels come out the same.
      // Only the nodes that reach a rectangle are sent for it: each draw costs
      // a software rasteriser a state change even where the clip leaves no pixel.
      for (const SDL_Rect& d : dirty) {
        SDL_RenderSetClipRect(r, &d);
        reaching.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
          const float* b = batch.nodeBox(i);
          reaching[i] = !(valid && inLayer[i]) && b[0] <= d.x + d.w + 1 && b[2] + 1 >= d.x &&
                        b[1] <= d.y + d.h + 1 && b[3] + 1 >= d.y;
        }
        if (valid) {
          SDL_RenderCopy(r, layer, &d, &d);
          submitRuns(reaching, 1);
          continue;
        }
        // Opaque black over the changed pixels, as a clear would leave them.
        SDL_Color black{0, 0, 0, 255};
        float x0 = static_cast<float>(d.x), y0 = static_cast<float>(d.y);
        float x1 = x0 + static_cast<float>(d.w), y1 = y0 + static_cast<float>(d.h);
        const SDL_Vertex quad[4] = {{{x0, y0}, black, {0, 0}}, {{x1, y0}, black, {0, 0}},
                                    {{x1, y1}, black, {0, 0}}, {{x0, y1}, black, {0, 0}}};
        const int corners[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(r, nullptr, quad, 4, corners, 6);
        submitRuns(reaching, 1);
      }
    }
  } else {
    redrawn = static_cast<long long>(ow) * oh;
    drawWhole();
  }
  // Bars, where there are any: after every whole frame (which painted them
  // black), and on a kept output whenever the picture they continue changed.
  bool hasBars = canvas.x > 0 || canvas.y > 0 || canvas.x + canvas.w < ow || canvas.y + canvas.h < oh;
  bool seamTouched = false;  // a redrawn rectangle reached a bare edge pixel the bars cover
  if (hasBars && part) {
    SDL_Rect e = seamless(canvas);
    for (const SDL_Rect& d : dirty)
      seamTouched = seamTouched || d.x < e.x || d.y < e.y || d.x + d.w > e.x + e.w || d.y + d.h > e.y + e.h;
  }
  if (hasBars && (!part || seamTouched || !barsValid || barsW != ow || barsH != oh || !(barsShown == backdrop)))
    drawBars(ow, oh, canvas);
  SDL_RenderSetClipRect(r, nullptr);
  outputKept = partial;
  keptW = ow, keptH = oh;
  lastBoxes.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const float* b = batch.nodeBox(i);
    lastBoxes[i] = {b[0], b[1], b[2], b[3]};
  }
  lastHashes.swap(hashes);
  prevStable.swap(stableNow);
}

// The pixels where this frame may differ from the last: the old and new boxes
// of every node that drew differently (of all between the nodes both frames
// begin and end with, when their numbers differ), a pixel
// wider all round, within the canvas; boxes whose joint box is not much
// bigger than both become one. False when that is most of the canvas, which
// is then drawn whole.
bool Renderer::Impl::changedPixels(const SDL_Rect& canvas) {
  dirty.clear();
  auto add = [&](const float* b) {
    int x0 = std::max(canvas.x, static_cast<int>(std::floor(b[0])) - 2);
    int y0 = std::max(canvas.y, static_cast<int>(std::floor(b[1])) - 2);
    int x1 = std::min(canvas.x + canvas.w, static_cast<int>(std::ceil(b[2])) + 2);
    int y1 = std::min(canvas.y + canvas.h, static_cast<int>(std::ceil(b[3])) + 2);
    if (x1 > x0 && y1 > y0) dirty.push_back({x0, y0, x1 - x0, y1 - y0});
  };
  size_t n = hashes.size(), m = lastHashes.size();
  if (n == m) {
    for (size_t i = 0; i < n; ++i)
      if (hashes[i] != lastHashes[i]) {
        add(batch.nodeBox(i));
        add(lastBoxes[i].data());
      }
  } else {
    // Nodes came or went: what lies between the leading and the trailing
    // nodes both frames share, old and new.
    size_t lead = 0, tail = 0;
    while (lead < n && lead < m && hashes[lead] == lastHashes[lead]) ++lead;
    while (tail < n - lead && tail < m - lead && hashes[n - 1 - tail] == lastHashes[m - 1 - tail])
      ++tail;
    for (size_t i = lead; i < n - tail; ++i) add(batch.nodeBox(i));
    for (size_t i = lead; i < m - tail; ++i) add(lastBoxes[i].data());
  }
  auto area = [](const SDL_Rect& a) { return static_cast<long long>(a.w) * a.h; };
  constexpr long long kSlack = 64 * 64;  // a rectangle's cost beyond its pixels
  constexpr size_t kMost = 16;
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t a = 0; a < dirty.size() && !merged; ++a)
      for (size_t b = a + 1; b < dirty.size() && !merged; ++b) {
        SDL_Rect u;
        SDL_UnionRect(&dirty[a], &dirty[b], &u);
        if (dirty.size() > kMost || area(u) <= area(dirty[a]) + area(dirty[b]) + kSlack) {
          dirty[a] = u;
          dirty.erase(dirty.begin() + static_cast<long>(b));
          merged = true;
        }
      }
  }
  long long total = 0;
  for (const SDL_Rect& d : dirty) total += area(d);
  return total * 2 < static_cast<long long>(canvas.w) * canvas.h;
}

// Sends, in order, each stretch of nodes whose flag is `want`.
void Renderer::Impl::submitRuns(const std::vector<uint8_t>& flags, uint8_t want) {
  size_t n = flags.size();
  for (size_t i = 0; i < n;) {
    if (flags[i] != want) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && flags[j] == want) ++j;
    batch.submit(i, j);
    i = j;
  }
}

void Renderer::setLayerCache(bool on) {
  impl_->layerCache = on;
  impl_->layerNodes.clear();
  impl_->layerHashes.clear();
}
size_t Renderer::nodesFromLayer() const { return impl_->fromLayer; }

void Renderer::setPartialRedraw(bool on) {
  impl_->partial = on;
  impl_->outputKept = false;
}
void Renderer::outputDamaged() { impl_->outputKept = false; }
long long Renderer::pixelsRedrawn() const { return impl_->redrawn; }

void Renderer::targetsReset() {
  impl_->outputKept = false;
  impl_->layerNodes.clear();
  impl_->layerHashes.clear();
}

void Renderer::deviceReset() {
  impl_->outputKept = false;
  impl_->layerNodes.clear();
  impl_->layerHashes.clear();
  if (impl_->layer) SDL_DestroyTexture(impl_->layer);
  impl_->layer = nullptr;
  if (impl_->whole) SDL_DestroyTexture(impl_->whole);
  impl_->whole = nullptr;
  impl_->cache.reset();
}

bool Renderer::savePng(World& w, const std::string& path) {
  draw(w);
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(impl_->r, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_RGBA32);
  if (!shot) return false;
  bool ok = SDL_RenderReadPixels(impl_->r, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                 shot->pitch) == 0;
  if (ok) {
    // A window's back buffer may carry no alpha: a screenshot is opaque.
    for (int y = 0; y < oh; ++y) {
      auto* row = static_cast<uint8_t*>(shot->pixels) + y * shot->pitch;
      for (int x = 0; x < ow; ++x) row[x * 4 + 3] = 255;
    }
    ok = IMG_SavePNG(shot, path.c_str()) == 0;
  }
  if (!ok) SDL_Log("screenshot %s: %s", path.c_str(), SDL_GetError());
  SDL_FreeSurface(shot);
  return ok;
}

namespace {
bool animates(const Node& n) {
  if (!n.activeSelf()) return false;
  if (const auto* ps = n.get<ParticleSystem>(); ps && ps->isActiveAndEnabled() && ps->alive())
    return true;
  if (const auto* an = n.get<Animator>(); an && an->isActiveAndEnabled() && an->animating())
    return true;
  for (const auto& c : n.children())
    if (animates(*c)) return true;
  return false;
}
}  // namespace

bool Renderer::needsRedraw(World& w) const {
  if (w.revision() != impl_->drawnRevision || w.tweens().count() > 0) return true;
  for (const auto& root : w.roots())
    if (animates(*root)) return true;
  return false;
}

float Renderer::pixelsPerCanvasUnit() const { return impl_->pixelsPerCanvas; }
Vec2 Renderer::canvasCentrePixels() const { return impl_->centre; }
unsigned long long Renderer::rasterisations() const { return impl_->cache.rasterisations(); }

OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kOffscreenFormat);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) SDL_Log("offscreen target %dx%d: %s", width, height, SDL_GetError());
}

OffscreenTarget::~OffscreenTarget() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

Color OffscreenTarget::pixel(int x, int y) const {
  if (!renderer_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  SDL_RenderFlush(renderer_);
  const auto* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace pz
