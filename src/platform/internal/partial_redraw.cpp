#include "platform/internal/partial_redraw.h"

#include <algorithm>
#include <cmath>

#include "platform/internal/frame_batch.h"
#include "platform/internal/static_layer.h"

namespace pz {

PartialRedraw::~PartialRedraw() {
  if (whole_) SDL_DestroyTexture(whole_);
}

void PartialRedraw::destroy() {
  outputKept_ = false;
  if (whole_) SDL_DestroyTexture(whole_);
  whole_ = nullptr;
}

void PartialRedraw::draw(FrameBatch& batch, const StaticLayer& layer, const std::vector<uint64_t>& hashes,
                         const std::vector<uint64_t>& lastHashes, int ow, int oh, const SDL_Rect& canvas) {
  // Mesa gives a resized window its new buffer only at the swap after the
  // change, empty: the frame after a resize is drawn whole too, or most of
  // the window stayed black until something drew over all of it.
  bool resized = keptW_ != ow || keptH_ != oh;
  part_ =
      enabled_ && outputKept_ && !resized && settle_ == 0 && changedPixels(batch, hashes, lastHashes, canvas);
  settle_ = resized && keptW_ > 0 ? 1 : std::max(0, settle_ - 1);
  if (part_) {
    drawPart(batch, layer, ow, oh, canvas);
  } else {
    redrawn_ = static_cast<long long>(ow) * oh;
    layer.drawFrame(batch, canvas);
  }
  remember(batch, ow, oh);
}

void PartialRedraw::remember(const FrameBatch& batch, int ow, int oh) {
  outputKept_ = enabled_;
  keptW_ = ow, keptH_ = oh;
  size_t n = batch.nodeCount();
  lastBoxes_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const float* b = batch.nodeBox(i);
    lastBoxes_[i] = {b[0], b[1], b[2], b[3]};
  }
}

// The pixels where this frame may differ from the last: the old and new boxes
// of every node that drew differently (of all between the nodes both frames
// begin and end with, when their numbers differ), a pixel
// wider all round, within the canvas; boxes whose joint box is not much
// bigger than both become one. False when that is most of the canvas, which
// is then drawn whole.
bool PartialRedraw::changedPixels(const FrameBatch& batch, const std::vector<uint64_t>& hashes,
                                  const std::vector<uint64_t>& lastHashes, const SDL_Rect& canvas) {
  dirty_.clear();
  size_t n = hashes.size(), m = lastHashes.size();
  if (n == m) {
    for (size_t i = 0; i < n; ++i)
      if (hashes[i] != lastHashes[i]) {
        addBox(batch.nodeBox(i), canvas);
        addBox(lastBoxes_[i].data(), canvas);
      }
  } else {
    // Nodes came or went: what lies between the leading and the trailing
    // nodes both frames share, old and new.
    size_t lead = 0, tail = 0;
    while (lead < n && lead < m && hashes[lead] == lastHashes[lead]) ++lead;
    while (tail < n - lead && tail < m - lead && hashes[n - 1 - tail] == lastHashes[m - 1 - tail]) ++tail;
    for (size_t i = lead; i < n - tail; ++i) addBox(batch.nodeBox(i), canvas);
    for (size_t i = lead; i < m - tail; ++i) addBox(lastBoxes_[i].data(), canvas);
  }
  mergeDirty();
  long long total = 0;
  for (const SDL_Rect& d : dirty_) total += static_cast<long long>(d.w) * d.h;
  return total * 2 < static_cast<long long>(canvas.w) * canvas.h;
}

void PartialRedraw::addBox(const float* b, const SDL_Rect& canvas) {
  int x0 = std::max(canvas.x, static_cast<int>(std::floor(b[0])) - 2);
  int y0 = std::max(canvas.y, static_cast<int>(std::floor(b[1])) - 2);
  int x1 = std::min(canvas.x + canvas.w, static_cast<int>(std::ceil(b[2])) + 2);
  int y1 = std::min(canvas.y + canvas.h, static_cast<int>(std::ceil(b[3])) + 2);
  if (x1 > x0 && y1 > y0) dirty_.push_back({x0, y0, x1 - x0, y1 - y0});
}

void PartialRedraw::mergeDirty() {
  auto area = [](const SDL_Rect& a) { return static_cast<long long>(a.w) * a.h; };
  constexpr long long kSlack = 64 * 64;  // a rectangle's cost beyond its pixels
  constexpr size_t kMost = 16;
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t a = 0; a < dirty_.size() && !merged; ++a)
      for (size_t b = a + 1; b < dirty_.size() && !merged; ++b) {
        SDL_Rect u;
        SDL_UnionRect(&dirty_[a], &dirty_[b], &u);
        if (dirty_.size() > kMost || area(u) <= area(dirty_[a]) + area(dirty_[b]) + kSlack) {
          dirty_[a] = u;
          dirty_.erase(dirty_.begin() + static_cast<long>(b));
          merged = true;
        }
      }
  }
}

void PartialRedraw::drawPart(FrameBatch& batch, const StaticLayer& layer, int ow, int oh,
                             const SDL_Rect& canvas) {
  redrawn_ = 0;
  for (const SDL_Rect& d : dirty_) redrawn_ += static_cast<long long>(d.w) * d.h;
  if (redrawn_ > 0 && software_) {
    if (!drawThroughOwnFrame(batch, layer, ow, oh, canvas)) {
      redrawn_ = static_cast<long long>(ow) * oh;
      layer.drawFrame(batch, canvas);
    }
    return;
  }
  // Each rectangle starts again from what is under every node, so where
  // two overlap their pixels come out the same.
  for (const SDL_Rect& d : dirty_) drawRect(batch, layer, d);
}

// SDL's software renderer drops triangles that cross a clip of part of the
// output: it draws whole into a frame of its own and copies the parts.
// False when it has no such frame.
bool PartialRedraw::drawThroughOwnFrame(FrameBatch& batch, const StaticLayer& layer, int ow, int oh,
                                        const SDL_Rect& canvas) {
  if (!whole_ || wholeW_ != ow || wholeH_ != oh) {
    if (whole_) SDL_DestroyTexture(whole_);
    whole_ = SDL_CreateTexture(r_, keptFrameFormat(r_, software_), SDL_TEXTUREACCESS_TARGET, ow, oh);
    wholeW_ = ow, wholeH_ = oh;
    if (whole_) SDL_SetTextureBlendMode(whole_, SDL_BLENDMODE_NONE);
  }
  if (!whole_) return false;
  SDL_Texture* target = SDL_GetRenderTarget(r_);
  SDL_SetRenderTarget(r_, whole_);
  layer.drawFrame(batch, canvas);
  SDL_SetRenderTarget(r_, target);
  SDL_RenderSetClipRect(r_, nullptr);
  for (const SDL_Rect& d : dirty_) SDL_RenderCopy(r_, whole_, &d, &d);
  return true;
}

// Only the nodes that reach the rectangle are sent for it: each draw costs
// a software rasteriser a state change even where the clip leaves no pixel.
void PartialRedraw::drawRect(FrameBatch& batch, const StaticLayer& layer, const SDL_Rect& d) {
  SDL_RenderSetClipRect(r_, &d);
  size_t n = batch.nodeCount();
  reaching_.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const float* b = batch.nodeBox(i);
    reaching_[i] = !layer.holds(i) && b[0] <= d.x + d.w + 1 && b[2] + 1 >= d.x && b[1] <= d.y + d.h + 1 &&
                   b[3] + 1 >= d.y;
  }
  if (layer.valid()) {
    SDL_RenderCopy(r_, layer.texture(), &d, &d);
  } else {
    // Opaque black over the changed pixels, as a clear would leave them.
    SDL_Color black{0, 0, 0, 255};
    float x0 = static_cast<float>(d.x), y0 = static_cast<float>(d.y);
    float x1 = x0 + static_cast<float>(d.w), y1 = y0 + static_cast<float>(d.h);
    const SDL_Vertex quad[4] = {{{x0, y0}, black, {0, 0}},
                                {{x1, y0}, black, {0, 0}},
                                {{x1, y1}, black, {0, 0}},
                                {{x0, y1}, black, {0, 0}}};
    const int corners[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, nullptr, quad, 4, corners, 6);
  }
  batch.submitWhere(reaching_, 1);
}

}  // namespace pz
