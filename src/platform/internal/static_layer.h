// The static layer: the leading nodes that looked the same for two frames,
// drawn once into a texture; later frames copy it and draw only the rest.
// A node joins it when it drew the same as the frame before and meets no
// node outside the layer drawn before it (draw order matters only where
// pixels meet, so still art after a bobbing character joins it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <SDL.h>

namespace pz {

class FrameBatch;

class StaticLayer {
 public:
  StaticLayer(SDL_Renderer* r, bool software);
  ~StaticLayer();
  StaticLayer(const StaticLayer&) = delete;
  StaticLayer& operator=(const StaticLayer&) = delete;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on) {
    enabled_ = on;
    forget();
  }
  /// Its pixels are gone (or are to be): the next frame makes it again.
  void forget() {
    nodes_.clear();
    hashes_.clear();
  }
  /// Frees the texture too (the device lost it).
  void destroy();

  /// For a frame of `hashes` (the last frame's in `lastHashes`) on an ow x oh
  /// output: keeps the layer, makes it anew when that saves well over a copy
  /// a frame, or drops it. `cheapCopies`: the output keeps its pixels, so
  /// the layer is copied only where they changed.
  void update(FrameBatch& batch, const std::vector<uint64_t>& hashes, const std::vector<uint64_t>& lastHashes,
              int ow, int oh, const SDL_Rect& canvas, bool cheapCopies);
  /// Whether this frame draws from the layer; its texture and, per node, whether it is in it.
  bool valid() const { return valid_; }
  SDL_Texture* texture() const { return layer_; }
  int textureWidth() const { return layer_ ? layerW_ : 0; }
  int textureHeight() const { return layer_ ? layerH_ : 0; }
  bool holds(size_t node) const { return valid_ && inLayer_[node]; }
  size_t size() const { return nodes_.size(); }

  /// Everything over the whole target: the layer (or black) and the nodes outside it.
  void drawFrame(FrameBatch& batch, const SDL_Rect& canvas) const;

 private:
  bool stillValid(const FrameBatch& batch, const std::vector<uint64_t>& hashes, int ow, int oh);
  void findCandidates(const FrameBatch& batch, float& area, float& layerArea);
  bool drawsFirst(const FrameBatch& batch, const std::vector<uint8_t>& member) const;
  bool makeTexture(int ow, int oh);
  void build(FrameBatch& batch, const std::vector<uint64_t>& hashes, const SDL_Rect& canvas);

  SDL_Renderer* r_;
  bool software_;
  bool enabled_ = false;
  bool valid_ = false;
  SDL_Texture* layer_ = nullptr;
  int layerW_ = 0, layerH_ = 0;
  // The nodes inside the layer (ascending) and their hashes: the still
  // nodes that meet no node outside it drawn before them.
  std::vector<size_t> nodes_;
  std::vector<uint64_t> hashes_;
  std::vector<uint8_t> stableNow_, prevStable_;  // per node: the same as the frame before
  std::vector<uint8_t> inLayer_, candidate_;
  mutable std::vector<size_t> others_;
};

}  // namespace pz
