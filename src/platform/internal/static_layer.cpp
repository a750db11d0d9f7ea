#include "platform/internal/static_layer.h"

#include "platform/internal/frame_batch.h"

namespace pz {

StaticLayer::StaticLayer(SDL_Renderer* r, bool software) : r_(r), software_(software) {
  SDL_RendererInfo info;
  bool targets = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE);
  // A software renderer pays a full copy for the cached layer and only
  // draws for screenshots; there the cache is off unless asked for.
  enabled_ = targets && !software;
}

StaticLayer::~StaticLayer() {
  if (layer_) SDL_DestroyTexture(layer_);
}

void StaticLayer::destroy() {
  forget();
  if (layer_) SDL_DestroyTexture(layer_);
  layer_ = nullptr;
}

void StaticLayer::update(FrameBatch& batch, const std::vector<uint64_t>& hashes,
                         const std::vector<uint64_t>& lastHashes, int ow, int oh, const SDL_Rect& canvas,
                         bool cheapCopies) {
  size_t n = hashes.size();
  stableNow_.assign(n, 0);
  for (size_t i = 0; i < n && i < lastHashes.size(); ++i) stableNow_[i] = hashes[i] == lastHashes[i];
  valid_ = stillValid(batch, hashes, ow, oh);
  float area = 0, layerArea = 0;
  findCandidates(batch, area, layerArea);
  // A layer costs a full copy a frame: make one when it saves well over that.
  // Redrawing only changed pixels, it costs a copy of those alone, in place
  // of clearing them and drawing every node over them.
  float screen = static_cast<float>(ow) * static_cast<float>(oh);
  float need = cheapCopies ? 0.5f : 1.5f;
  bool make = enabled_ && area >= need * screen && (!valid_ || area - layerArea >= 0.5f * screen);
  if (make && makeTexture(ow, oh)) {
    build(batch, hashes, canvas);
    valid_ = true;
  }
  if (!valid_) forget();
  prevStable_.swap(stableNow_);
}

// The layer still holds nodes of this frame if each of them is where and
// as it was, and may still be drawn before every node outside it.
bool StaticLayer::stillValid(const FrameBatch& batch, const std::vector<uint64_t>& hashes, int ow, int oh) {
  size_t n = hashes.size();
  bool valid = enabled_ && layer_ && layerW_ == ow && layerH_ == oh && !nodes_.empty() && nodes_.back() < n;
  if (!valid) return false;
  inLayer_.assign(n, 0);
  for (size_t k = 0; k < nodes_.size() && valid; ++k) {
    valid = hashes[nodes_[k]] == hashes_[k];
    inLayer_[nodes_[k]] = 1;
  }
  return valid && drawsFirst(batch, inLayer_);
}

// What could go into a layer: the nodes that stayed the same (for two
// frames once a layer exists, so a node that changes every other frame does
// not have it rebuilt every frame) and meet no node before them that stays
// outside. Draw order only matters where pixels meet.
void StaticLayer::findCandidates(const FrameBatch& batch, float& area, float& layerArea) {
  size_t n = stableNow_.size();
  candidate_.assign(n, 0);
  others_.clear();
  for (size_t i = 0; i < n; ++i) {
    bool still = stableNow_[i] && (!valid_ || (i < prevStable_.size() && prevStable_[i]));
    if (still)
      for (size_t o : others_)
        if (batch.boxesMeet(o, i)) {
          still = false;
          break;
        }
    if (still) {
      candidate_[i] = 1;
      area += batch.nodeArea(i);
    } else {
      others_.push_back(i);
    }
    if (valid_ && inLayer_[i]) layerArea += batch.nodeArea(i);
  }
}

// Whether `member` can be drawn first, before all the other nodes: none of
// them meets any other node that comes earlier.
bool StaticLayer::drawsFirst(const FrameBatch& batch, const std::vector<uint8_t>& member) const {
  others_.clear();
  for (size_t i = 0; i < member.size(); ++i) {
    if (!member[i]) {
      others_.push_back(i);
      continue;
    }
    for (size_t o : others_)
      if (batch.boxesMeet(o, i)) return false;
  }
  return true;
}

// A texture of the output's size to draw the layer into; false (and the
// layer off) where the renderer has no render targets after all.
bool StaticLayer::makeTexture(int ow, int oh) {
  if (layer_ && layerW_ == ow && layerH_ == oh) return true;
  if (layer_) SDL_DestroyTexture(layer_);
  layer_ = SDL_CreateTexture(r_, keptFrameFormat(r_, software_), SDL_TEXTUREACCESS_TARGET, ow, oh);
  layerW_ = ow, layerH_ = oh;
  if (!layer_) {
    enabled_ = false;
    return false;
  }
  SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(layer_, SDL_ScaleModeNearest);
  return true;
}

// The candidates drawn into the layer, over black, clipped to the canvas.
void StaticLayer::build(FrameBatch& batch, const std::vector<uint64_t>& hashes, const SDL_Rect& canvas) {
  SDL_Texture* target = SDL_GetRenderTarget(r_);
  SDL_SetRenderTarget(r_, layer_);
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
  SDL_RenderClear(r_);
  SDL_RenderSetClipRect(r_, &canvas);
  batch.submitWhere(candidate_, 1);
  SDL_SetRenderTarget(r_, target);
  nodes_.clear();
  hashes_.clear();
  for (size_t i = 0; i < candidate_.size(); ++i)
    if (candidate_[i]) {
      nodes_.push_back(i);
      hashes_.push_back(hashes[i]);
    }
  inLayer_.swap(candidate_);
}

void StaticLayer::drawFrame(FrameBatch& batch, const SDL_Rect& canvas) const {
  SDL_RenderSetClipRect(r_, nullptr);
  if (valid_) {
    SDL_RenderCopy(r_, layer_, nullptr, nullptr);
  } else {
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
  }
  SDL_RenderSetClipRect(r_, &canvas);
  if (valid_) batch.submitWhere(inLayer_, 0);
  else batch.submit(0, batch.nodeCount());
}

}  // namespace pz
