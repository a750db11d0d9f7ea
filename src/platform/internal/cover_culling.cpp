#include "platform/internal/cover_culling.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/internal/node_drawing.h"
#include "platform/internal/texture_cache.h"

namespace pz {

bool coversCanvas(const Affine& P, float x0, float y0, float x1, float y1, const SDL_Rect& clip) {
  Affine inv = P.inverse();
  float ex = 1e-4f * std::fabs(x1 - x0), ey = 1e-4f * std::fabs(y1 - y0);
  // The centres of the clip's corner pixels: what a quad must contain to fill them.
  float l = static_cast<float>(clip.x) + 0.5f, t = static_cast<float>(clip.y) + 0.5f;
  float r = l + static_cast<float>(clip.w) - 1.f, b = t + static_cast<float>(clip.h) - 1.f;
  for (Vec2 corner : {Vec2{l, t}, Vec2{r, t}, Vec2{l, b}, Vec2{r, b}}) {
    Vec2 q = inv.apply(corner);
    if (q.x < std::min(x0, x1) - ex || q.x > std::max(x0, x1) + ex || q.y < std::min(y0, y1) - ey ||
        q.y > std::max(y0, y1) + ey)
      return false;
  }
  return true;
}

void CoverCulling::walkFrame(NodeDrawer& drawer, TextureCache& cache, const std::vector<Node*>& roots) {
  constexpr int kMaxWalks = 8;
  cache.setDeferring(true);
  for (int pass = 0;; ++pass) {
    if (pass == kMaxWalks) {  // never expected: draw everything, making what is missing as it comes
      cache.setDeferring(false);
      drawFrom_ = 0;
    }
    drawer.walk(roots);
    if (pass == kMaxWalks || !nextWalk(cache)) break;
  }
  cache.setDeferring(false);
}

// The topmost cover that hides what is under it, or may once its raster is made.
const Cover* CoverCulling::topCover() const {
  for (auto it = covers_.rbegin(); it != covers_.rend(); ++it)
    if (it->look != CoverLook::SeeThrough) return &*it;
  return nullptr;
}

// After a walk: makes what it lacked, and says whether to walk again.
bool CoverCulling::nextWalk(TextureCache& cache) {
  const Cover* top = topCover();
  if (top && top->look == CoverLook::NotMadeYet) {
    cache.makePending(top->node);  // the cover and what is drawn over it
    return true;
  }
  if (top && top->node > drawFrom_) {
    drawFrom_ = top->node;
    return true;
  }
  if (!top && drawFrom_ > 0) {  // last frame's cover is gone
    drawFrom_ = 0;
    return true;
  }
  if (!cache.hasPending()) return false;
  cache.makePending(drawFrom_);
  return true;
}

void CoverCulling::afterFrame(NodeDrawer& drawer, TextureCache& cache, const std::vector<Node*>& roots) {
  if (drawFrom_ > 0 && ++framesDrawn_ > 1) collectHidden(drawer, cache, roots);
  else if (drawFrom_ == 0) cache.prewarm();  // takes what the background thread finished after the cover went
}

// Under a cover only the screens below the cover's own are kept ready (the
// title under the loading screen). What a screen hides under its own panel
// (the title under its story) may never show again: it is left to age out.
size_t CoverCulling::keepReadyBefore() const {
  size_t start = 0;
  for (size_t s : rootStarts_)
    if (s <= drawFrom_) start = s;
  return start;
}

void CoverCulling::collectHidden(NodeDrawer& drawer, TextureCache& cache, const std::vector<Node*>& roots) {
  collectBefore_ = keepReadyBefore();
  if (collectBefore_ == 0) return;
  cache.setDeferring(true);
  cache.setKeepingReady(true);
  cache.forgetPending();
  collecting_ = true;
  drawer.collect(roots);
  collecting_ = false;
  cache.setKeepingReady(false);
  cache.setDeferring(false);
  cache.prewarm();
}

}  // namespace pz
