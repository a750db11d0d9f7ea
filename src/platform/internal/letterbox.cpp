#include "platform/internal/letterbox.h"

#include <algorithm>
#include <cmath>

#include "platform/internal/cover_culling.h"

namespace pz {

bool Letterbox::Picture::operator==(const Picture& o) const {
  return tex == o.tex && serial == o.serial && texW == o.texW && texH == o.texH && dst.x == o.dst.x &&
         dst.y == o.dst.y && dst.w == o.dst.w && dst.h == o.dst.h && color.r == o.color.r &&
         color.g == o.color.g && color.b == o.color.b && color.a == o.color.a && veil == o.veil;
}

// Only a picture over the whole canvas; a pixel short at an edge, as the
// snapping to whole pixels may leave it, still is one.
bool Letterbox::spansClip(const Affine& P, float x0, float y0, float x1, float y1) const {
  if (std::fabs(P.b) > 1e-4f || std::fabs(P.c) > 1e-4f) return coversCanvas(P, x0, y0, x1, y1, clip_);
  Vec2 a = P.apply({x0, y0}), z = P.apply({x1, y1});
  constexpr float kSlack = 1.5f;
  return !(std::min(a.x, z.x) > clip_.x + kSlack || std::max(a.x, z.x) < clip_.x + clip_.w - kSlack ||
           std::min(a.y, z.y) > clip_.y + kSlack || std::max(a.y, z.y) < clip_.y + clip_.h - kSlack);
}

bool Letterbox::spansWidth(const Affine& P, float x0, float x1) const {
  if (std::fabs(P.b) > 1e-4f || std::fabs(P.c) > 1e-4f) return false;
  constexpr float kSlack = 1.5f;
  float a = P.a * x0 + P.tx, z = P.a * x1 + P.tx;
  return std::min(a, z) <= clip_.x + kSlack && std::max(a, z) >= clip_.x + clip_.w - kSlack;
}

void Letterbox::notePicture(const Affine& P, float x0, float y0, float x1, float y1, const Tex* t,
                            SDL_Color c) {
  // Few enough to keep the bars cheap; more than any screen lays.
  constexpr size_t kMostOver = 8;
  if (!spansClip(P, x0, y0, x1, y1)) {
    if (t && t->tex && P.a > 0 && P.d < 0 && spansWidth(P, x0, x1) && over_.size() < kMostOver) {
      Vec2 a = P.apply({x0, y0}), z = P.apply({x1, y1});
      Picture strip;
      strip.tex = t->tex;
      strip.serial = t->serial;
      strip.texW = t->w;
      strip.texH = t->h;
      strip.dst = {std::min(a.x, z.x), std::min(a.y, z.y), std::fabs(z.x - a.x), std::fabs(z.y - a.y)};
      over_.push_back(strip);
    }
    return;
  }
  over_.clear();  // under this picture now
  Picture b;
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
  if (t) b.color = Picture{}.color;  // under art, or in place of art that cannot be continued
  picture_ = b;                      // drawn later, so on top: the last one wins
}

void Letterbox::noteVeil(const Affine& P, float x0, float y0, float x1, float y1, SDL_Color c) {
  constexpr size_t kMostOver = 8;
  if (c.a == 0 || over_.size() >= kMostOver || !spansClip(P, x0, y0, x1, y1)) return;
  Picture v;
  v.veil = true;
  v.color = c;
  over_.push_back(v);
}

void Letterbox::present(int ow, int oh, const SDL_Rect& canvas, bool partial,
                        const std::vector<SDL_Rect>& dirty) {
  bool hasBars = canvas.x > 0 || canvas.y > 0 || canvas.x + canvas.w < ow || canvas.y + canvas.h < oh;
  if (!hasBars) return;
  bool seamTouched = false;  // a redrawn rectangle reached a bare edge pixel the bars cover
  if (partial) {
    SDL_Rect e = seamless(canvas);
    for (const SDL_Rect& d : dirty)
      seamTouched = seamTouched || d.x < e.x || d.y < e.y || d.x + d.w > e.x + e.w || d.y + d.h > e.y + e.h;
  }
  if (!partial || seamTouched || !shownValid_ || shownW_ != ow || shownH_ != oh || !(shown_ == picture_) ||
      !(shownOver_ == over_))
    drawBars(ow, oh, canvas);
}

// The canvas without the edge columns and rows its picture leaves bare: snapped
// to whole pixels, a full-canvas picture may start a pixel inside the clip,
// and that pixel would show as a dark line beside the bar.
SDL_Rect Letterbox::seamless(const SDL_Rect& c) const {
  const Picture& b = picture_;
  if (!(b.dst.w > 0 && b.dst.h > 0)) return c;
  int x0 = std::clamp(static_cast<int>(std::ceil(b.dst.x - 0.5f)), c.x, c.x + 2);
  int y0 = std::clamp(static_cast<int>(std::ceil(b.dst.y - 0.5f)), c.y, c.y + 2);
  int x1 = std::clamp(static_cast<int>(std::floor(b.dst.x + b.dst.w - 0.5f)) + 1, c.x + c.w - 2, c.x + c.w);
  int y1 = std::clamp(static_cast<int>(std::floor(b.dst.y + b.dst.h - 0.5f)) + 1, c.y + c.h - 2, c.y + c.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Past the canvas's widest or tallest shape, a bar draws the picture's edge
// columns or rows out, so the screen's own background runs on (a mirror
// doubled whatever stood near the edge); it is darkened a little more
// towards the outer edge, so the play area still reads as the middle.
void Letterbox::drawBars(int ow, int oh, const SDL_Rect& c) {
  SDL_RenderSetClipRect(r_, nullptr);
  const Picture& b = picture_;
  SDL_Rect e = seamless(c);
  const Bar bars[4] = {{{0, 0, e.x, oh}, true, true},
                       {{e.x + e.w, 0, ow - e.x - e.w, oh}, true, false},
                       {{e.x, 0, e.w, e.y}, false, true},
                       {{e.x, e.y + e.h, e.w, oh - e.y - e.h}, false, false}};
  for (const Bar& bar : bars) {
    const SDL_Rect& a = bar.area;
    if (a.w <= 0 || a.h <= 0) continue;
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, b.color.r, b.color.g, b.color.b, 255);
    SDL_RenderFillRect(r_, &a);
    if (b.tex && b.dst.w > 0 && b.dst.h > 0) continuePicture(bar, e, b);
    for (const Picture& o : over_) {
      if (o.veil) {
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r_, o.color.r, o.color.g, o.color.b, o.color.a);
        SDL_RenderFillRect(r_, &a);
      } else if (bar.sideways) {
        continuePicture(bar, e, o);
      }
    }
    shade(bar);
  }
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  shown_ = picture_;
  shownOver_ = over_;
  shownW_ = ow, shownH_ = oh;
  shownValid_ = true;
}

// The picture's few pixels along the seam, stretched over the bar; beside
// the canvas, only the rows the picture covers (all of them for the one
// that covers the canvas).
void Letterbox::continuePicture(const Bar& bar, const SDL_Rect& e, const Picture& b) {
  const SDL_Rect& a = bar.area;
  constexpr float kEdge = 3;
  SDL_FRect strip, to;
  if (bar.sideways) {
    float y0 = std::max(static_cast<float>(e.y), b.dst.y),
          y1 = std::min(static_cast<float>(e.y + e.h), b.dst.y + b.dst.h);
    if (!(y1 > y0)) return;
    strip = {bar.before ? static_cast<float>(e.x) : static_cast<float>(e.x + e.w) - kEdge, y0, kEdge,
             y1 - y0};
    to = {static_cast<float>(a.x), y0, static_cast<float>(a.w), y1 - y0};
  } else {
    strip = {static_cast<float>(e.x),
             bar.before ? static_cast<float>(e.y) : static_cast<float>(e.y + e.h) - kEdge,
             static_cast<float>(e.w), kEdge};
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
  SDL_RenderCopyF(r_, b.tex, &src, &to);
}

// The shade: from clear at the seam to a soft dusk at the far edge, in steps
// of two alpha levels or so, so that neither the seam nor a band shows as a
// stripe.
void Letterbox::shade(const Bar& bar) {
  const SDL_Rect& a = bar.area;
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  int depth = bar.sideways ? a.w : a.h;
  const int bands = std::max(2, std::min(depth, 51));
  for (int k = 0; k < bands; ++k) {
    int from = depth * k / bands, to = depth * (k + 1) / bands;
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
    SDL_SetRenderDrawColor(r_, 40, 24, 16, static_cast<Uint8>(2 + 108 * k / (bands - 1)));
    SDL_RenderFillRect(r_, &band);
  }
}

}  // namespace pz
