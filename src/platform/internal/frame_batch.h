// One frame's drawing, recorded before any of it is sent: vertices and
// indices in runs of one texture, and where each node's part begins together
// with a hash of exactly what it draws, so that the renderer can tell which
// leading nodes look the same as in an earlier frame and send any stretch of
// nodes on its own.
#pragma once
#include <cstdint>
#include <vector>

#include <SDL.h>

#include "platform/internal/fill_geometry.h"
#include "platform/internal/texture.h"

namespace pz {

/// The pixel format of the offscreen target's surface.
inline constexpr Uint32 kOffscreenFormat = SDL_PIXELFORMAT_RGBA32;
/// The format of a frame kept in a texture: the output's own, since SDL's
/// software blitters round differently from one format to another.
Uint32 keptFrameFormat(SDL_Renderer* r, bool software);

class FrameBatch {
 public:
  FrameBatch(SDL_Renderer* r, bool software);

  void begin(float outW, float outH);
  /// Everything recorded between these two belongs to one node.
  void beginNode();
  void endNode();

  /// Draws that follow use `t`; `exact` when it is shown texel for pixel.
  void use(const Tex& t, bool exact);
  /// A convex polygon in local units, through P into pixels.
  void poly(const Poly& p, const Affine& P, SDL_Color c);

  size_t nodeCount() const { return nodes_.size(); }
  uint64_t nodeHash(size_t i) const { return nodes_[i].hash; }
  /// Pixels the node's triangles cover: what drawing it costs.
  float nodeArea(size_t i) const { return nodes_[i].area; }
  /// The pixel box holding every vertex the node drew, as x0, y0, x1, y1.
  const float* nodeBox(size_t i) const { return nodes_[i].box; }
  /// Whether the pixel boxes of nodes a and b (a pixel wider all round) meet:
  /// where they do not, the two may draw in either order.
  bool boxesMeet(size_t a, size_t b) const {
    const float* p = nodes_[a].box;
    const float* q = nodes_[b].box;
    return p[0] <= q[2] + 1 && q[0] <= p[2] + 1 && p[1] <= q[3] + 1 && q[1] <= p[3] + 1;
  }
  /// Sends the draws of nodes [from, to) to the SDL renderer.
  void submit(size_t from, size_t to);
  /// Sends, in order, each stretch of nodes whose flag is `want`.
  void submitWhere(const std::vector<uint8_t>& flags, uint8_t want);

 private:
  struct Run {
    SDL_Texture* tex;
    bool exact;
    int first, count;  // a stretch of indices_
    // On the software renderer an upright rectangle is copied, not filled
    // as triangles: its filler maps each triangle a texel apart from the next.
    bool copy = false;
    SDL_Rect src{};
    SDL_FRect dst{};
    int flip = SDL_FLIP_NONE;
    SDL_Color color{};
  };
  struct Mark {
    int firstIndex;
    uint64_t hash;
    float area;
    float box[4];
  };
  void emit(const Poly& px, SDL_Color c, bool copy = false);
  void copyRun(const Poly& px, SDL_Color c);
  static bool uprightRect(const Poly& px);
  void emitInCells(const Poly& px, SDL_Color c, int depth);
  void mix(const void* data, size_t bytes);

  SDL_Renderer* r_;
  bool software_;
  float outW_ = 0, outH_ = 0;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
  std::vector<int> local_;  // one stretch's indices, from its first vertex
  std::vector<Run> runs_;
  std::vector<Mark> nodes_;
  SDL_Texture* tex_ = nullptr;
  int texW_ = 1, texH_ = 1;
  uint64_t serial_ = 0;
  bool exact_ = false;
  bool texUsed_ = false;  // the current texture is in this node's hash
  uint64_t hash_ = 0;
  float area_ = 0;
  float box_[4] = {0, 0, 0, 0};
  int nodeStart_ = 0;
};

}  // namespace pz
