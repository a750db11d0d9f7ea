#include "platform/internal/node_drawing.h"

#include <algorithm>
#include <cmath>

#include "platform/components.h"
#include "platform/internal/cover_culling.h"
#include "platform/internal/frame_batch.h"
#include "platform/internal/letterbox.h"
#include "platform/internal/svg_band.h"
#include "platform/internal/texture_cache.h"
#include "platform/node.h"

namespace pz {
namespace {

bool hasAnimOffsets(const Node& n) {
  return !(n.animOffset == Vec3{0, 0, 0} && n.animEuler == Vec3{0, 0, 0} && n.animScale == Vec3{1, 1, 1});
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
Affine snapToPixels(Affine p, float x0, float y0, float x1, float y1, int texW, int texH, bool& exact) {
  exact = false;
  if (std::fabs(p.b) > 1e-4f || std::fabs(p.c) > 1e-4f) return p;
  float pw = std::fabs(p.a) * (x1 - x0), ph = std::fabs(p.d) * (y1 - y0);
  bool fitsX = pw > 0 && std::fabs(pw - texW)<0.5f, fitsY = ph> 0 && std::fabs(ph - texH) < 0.5f;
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

// A particle's quad around its position, turned by its spin when it is a sprite.
Poly particleQuad(Vec2 pos, float half, Vec2 extent, float rot) {
  Vec2 ex{half * extent.x, 0}, ey{0, half * extent.y};
  if (rot != 0) {  // radians: the emitter spins them a couple a second
    float cs = std::cos(rot), sn = std::sin(rot);
    ex = {ex.x * cs, ex.x * sn};
    ey = {-ey.y * sn, ey.y * cs};
  }
  Poly q;
  q.n = 4;
  q.v[0] = {pos - ex - ey, {0, 1}};
  q.v[1] = {pos + ex - ey, {1, 1}};
  q.v[2] = {pos + ex + ey, {1, 0}};
  q.v[3] = {pos - ex + ey, {0, 0}};
  return q;
}

}  // namespace

NodeDrawer::NodeDrawer(TextureCache& cache, FrameBatch& batch, Letterbox& letterbox, CoverCulling& culling,
                       bool software)
    : cache_(cache), batch_(batch), letterbox_(letterbox), culling_(culling), software_(software) {}

void NodeDrawer::setView(const Affine& view, const SDL_Rect& clip, float outW, float outH) {
  view_ = view;
  clip_ = clip;
  outW_ = outW;
  outH_ = outH;
}

void NodeDrawer::walk(const std::vector<Node*>& roots) {
  cache_.forgetPending();
  culling_.beginWalk();
  letterbox_.forgetPicture();
  visit_ = 0;
  batch_.begin(outW_, outH_);
  for (Node* root : roots) {
    culling_.rootStartsAt(visit_);
    drawNode(*root, nullptr);
  }
}

void NodeDrawer::collect(const std::vector<Node*>& roots) {
  visit_ = 0;
  for (Node* root : roots) drawNode(*root, nullptr);
}

void NodeDrawer::drawNode(Node& n, const Affine* correction) {
  size_t index = visit_++;
  Affine world = n.worldMatrix();
  Affine m = correction ? *correction * world : world;
  bool anim = hasAnimOffsets(n);
  if (anim) m = m * localAffine(n.animOffset, n.animEuler, n.animScale);
  if (m.det() == 0) return;  // collapsed to a line: neither it nor its subtree shows
  Affine P = view_ * m;

  if (culling_.draws(index)) {
    bool collecting = culling_.collecting();
    current_ = index;
    cache_.setAskingNode(index);
    if (!collecting) batch_.beginNode();
    if (Image* img = n.get<Image>(); img && img->enabled()) image(n, *img, P);
    if (Text* t = n.get<Text>(); t && t->enabled()) text(n, *t, P);
    if (ParticleSystem* ps = n.get<ParticleSystem>(); ps && !ps->particles().empty()) particles(n, *ps, P);
    if (!collecting) batch_.endNode();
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

void NodeDrawer::image(const Node& n, Image& img, const Affine& P) {
  Vec2 size = n.rectSize(), mn = n.rectMin();
  if (!(size.x > 0 && size.y > 0)) return;
  SDL_Color c = tint(img.color, n.animAlpha);
  if (c.a == 0) return;
  float x0 = mn.x, y0 = mn.y, x1 = mn.x + size.x, y1 = mn.y + size.y;
  // Opaque throughout, if its texture is: a cover candidate when it spans the canvas.
  bool solid = c.a == 255 && (img.fillMethod == FillMethod::None || img.fillAmount >= 1.f);
  if (img.sprite.empty()) {
    if (!culling_.collecting()) flatImage(img, solid, x0, y0, x1, y1, P, c);
    return;
  }

  Vec2 native;
  if (!cache_.native(img.sprite, native)) return;
  if (img.preserveAspect) {
    float s = std::min(size.x / native.x, size.y / native.y);
    float w = native.x * s, h = native.y * s;
    x0 += (size.x - w) * n.pivot.x;
    y0 += (size.y - h) * n.pivot.y;
    x1 = x0 + w;
    y1 = y0 + h;
  }
  std::string columns = visibleColumns(img, P, native, x0, x1);
  const std::string& name = columns.empty() ? img.sprite : columns;
  float pw = P.applyLinear({x1 - x0, 0}).length(), ph = P.applyLinear({0, y1 - y0}).length();
  SpriteTex st;
  bool have = cache_.sprite(name, pw, ph, st);
  if (culling_.collecting()) return;
  if (!have) {
    if (st.deferred && solid && coversCanvas(P, x0, y0, x1, y1, clip_))
      culling_.addCover(current_, CoverLook::NotMadeYet);
    return;
  }
  if (st.empty) return;
  bool exact;
  Affine snapped = snapToPixels(P, x0, y0, x1, y1, st.tex.w, st.tex.h, exact);
  if (solid && coversCanvas(snapped, x0, y0, x1, y1, clip_))
    culling_.addCover(current_, st.opaque ? CoverLook::Opaque : CoverLook::SeeThrough);
  if (solid)
    letterbox_.notePicture(snapped, x0, y0, x1, y1, &st.tex, c);  // a texel left clear shows the bar's colour
  batch_.use(st.tex, exact);
  Fill f{img.fillMethod, img.fillOrigin, img.fillAmount, x0, y0, x1, y1};
  filled(trimmed(rectPoly(x0, y0, x1, y1, 0, 0, 1, 1), st), f, snapped, c);
}

// A picture wider than the canvas (a background drawn for 21:9 shown on a
// narrower screen) is rasterised only in the columns the canvas shows, in
// steps of 64 of its own units so that a still screen keeps one raster:
// "" for one drawn whole, else the columns' sprite name, with x0 and x1
// narrowed to them. Only a still, upright picture at least as wide as the
// canvas: a tool sliding in would be made again at every step.
std::string NodeDrawer::visibleColumns(const Image& img, const Affine& P, Vec2& native, float& x0,
                                       float& x1) const {
  if (img.fillMethod != FillMethod::None || std::fabs(P.b) > 1e-4f || std::fabs(P.c) > 1e-4f ||
      std::fabs(P.a) < 1e-6f || !(x1 > x0))
    return {};
  float px0 = P.a * x0 + P.tx, px1 = P.a * x1 + P.tx;
  if (px0 > px1) return {};  // mirrored: drawn whole
  if (px1 - px0 < static_cast<float>(clip_.w)) return {};
  float lx0 = (static_cast<float>(clip_.x) - P.tx) / P.a,
        lx1 = (static_cast<float>(clip_.x + clip_.w) - P.tx) / P.a;
  float k = native.x / (x1 - x0);  // sprite units per local unit
  constexpr float kStep = 64;
  float u0 = std::max(0.f, std::floor((lx0 - x0) * k / kStep) * kStep);
  float u1 = std::min(native.x, std::ceil((lx1 - x0) * k / kStep) * kStep);
  if (!(u1 > u0) || u1 - u0 > 0.9f * native.x) return {};
  float n0 = x0 + u0 / k, n1 = x0 + u1 / k;
  x0 = n0, x1 = n1;
  native.x = u1 - u0;
  return columnsName(img.sprite, static_cast<int>(u0), static_cast<int>(u1));
}

// An Image without a sprite: a flat rectangle, its corners rounded or not.
void NodeDrawer::flatImage(Image& img, bool solid, float x0, float y0, float x1, float y1, const Affine& P,
                           SDL_Color c) {
  if (solid && img.cornerRadius <= 0 && coversCanvas(P, x0, y0, x1, y1, clip_))
    culling_.addCover(current_, CoverLook::Opaque);
  if (solid && img.cornerRadius <= 0) letterbox_.notePicture(P, x0, y0, x1, y1, nullptr, c);
  if (!solid && img.cornerRadius <= 0 && img.fillMethod == FillMethod::None)
    letterbox_.noteVeil(P, x0, y0, x1, y1, c);
  Fill f{img.fillMethod, img.fillOrigin, img.fillAmount, x0, y0, x1, y1};
  if (img.cornerRadius > 0) {
    roundedRect(x0, y0, x1, y1, img.cornerRadius, f, P, c);
  } else {
    batch_.use(cache_.white(), true);
    filled(rectPoly(x0, y0, x1, y1, 0, 0, 1, 1), f, P, c);
  }
}

// Nine slices of the disc texture: its quarters are the corners, its middle
// row and column stretch along the edges.
void NodeDrawer::roundedRect(float x0, float y0, float x1, float y1, float radius, const Fill& f,
                             const Affine& P, SDL_Color c) {
  float r = std::min({radius, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
  const float xs[4] = {x0, x0 + r, x1 - r, x1}, us[4] = {0, 0.5f, 0.5f, 1};
  const float ys[4] = {y0, y0 + r, y1 - r, y1}, vs[4] = {1, 0.5f, 0.5f, 0};
  batch_.use(cache_.disc(), false);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
        filled(rectPoly(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j + 1], us[i + 1], vs[j]), f, P, c);
}

void NodeDrawer::text(const Node& n, const Text& t, const Affine& P) {
  if (t.text.empty()) return;
  SDL_Color c = tint(t.color, n.animAlpha);
  if (c.a == 0) return;
  Vec2 size = n.rectSize(), mn = n.rectMin();
  float ppu = P.applyLinear({0, 1}).length();  // font pixels per local unit
  TextTex tt;
  if (!cache_.text(t.text, t.bold, t.align, t.fontSize, std::max(0.f, size.x), ppu, tt) ||
      culling_.collecting())
    return;
  float w = tt.tex.w / tt.pixelsPerUnit, h = tt.tex.h / tt.pixelsPerUnit;
  float x0 = t.align == 0 ? mn.x : t.align == 2 ? mn.x + size.x - w : mn.x + (size.x - w) * 0.5f;
  float y0 = mn.y + (size.y - h) * 0.5f;
  bool exact;
  Affine snapped = snapToPixels(P, x0, y0, x0 + w, y0 + h, tt.tex.w, tt.tex.h, exact);
  batch_.use(tt.tex, exact);
  batch_.poly(rectPoly(x0, y0, x0 + w, y0 + h, 0, 0, 1, 1), snapped, c);
}

void NodeDrawer::particles(const Node& n, const ParticleSystem& ps, const Affine& P) {
  Tex tex = cache_.dot();
  SpriteTex st;
  Vec2 extent{1, 1};  // half-extent per unit of size, across and up
  bool sprite = !ps.sprite.empty();
  if (culling_.collecting() && !sprite) return;
  if (sprite) {
    Vec2 native;
    if (!cache_.native(ps.sprite, native)) return;
    float big = std::max(native.x, native.y);
    extent = {native.x / big, native.y / big};
    float px = std::max(ps.size, ps.sizeEnd) * P.applyLinear({0, 1}).length();
    if (!cache_.sprite(ps.sprite, px * extent.x, px * extent.y, st) || st.empty || culling_.collecting())
      return;
    tex = st.tex;
  }
  batch_.use(tex, false);
  for (const auto& p : ps.particles()) {
    float t = p.life > 0 ? std::clamp(p.age / p.life, 0.f, 1.f) : 1.f;
    float half = 0.5f * (ps.size + (ps.sizeEnd - ps.size) * t);
    if (!(half > 0)) continue;
    SDL_Color c = tint(mix(ps.color, ps.colorEnd, t), n.animAlpha);
    if (c.a == 0) continue;
    Poly q = particleQuad(p.pos, half, extent, sprite ? p.rot : 0.f);
    batch_.poly(sprite ? trimmed(q, st) : q, P, c);
  }
}

void NodeDrawer::filled(const Poly& p, const Fill& f, const Affine& P, SDL_Color c) {
  Poly pieces[4];
  int k = clipToFill(p, f, pieces);
  for (int i = 0; i < k; ++i) batch_.poly(pieces[i], P, c);
}

// Skipping transparent corners saves fill on a GPU or llvmpipe; SDL's
// software renderer blits whole rectangles far faster than any polygon.
// `q` is a whole sprite quad (corners as rectPoly makes them), so texture
// coordinates map linearly onto it.
Poly NodeDrawer::trimmed(const Poly& q, const SpriteTex& st) const {
  if (software_ || st.outlineCorners == 0) return q;
  Vec2 origin = q.v[3].pos, across = q.v[2].pos - q.v[3].pos, down = q.v[0].pos - q.v[3].pos;
  Poly p;
  p.n = st.outlineCorners;
  for (int i = 0; i < p.n; ++i) {
    Vec2 uv = st.outline[i];
    p.v[i] = {origin + across * uv.x + down * uv.y, uv};
  }
  return p;
}

}  // namespace pz
