// A node's own drawing, recorded into the frame's batch: its Image (a flat
// or rounded rectangle, or a sprite trimmed to its outline), its Text, its
// particles, then its children, depth-first in child order. Notes the covers
// the culling needs and the picture the letterbox continues.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/internal/fill_geometry.h"
#include "platform/internal/texture.h"
#include "platform/math.h"

namespace pz {

class CoverCulling;
class FrameBatch;
class Image;
class Letterbox;
class Node;
class ParticleSystem;
class Text;
class TextureCache;

class NodeDrawer {
 public:
  NodeDrawer(TextureCache& cache, FrameBatch& batch, Letterbox& letterbox, CoverCulling& culling,
             bool software);

  /// World units to output pixels, the clip, and the output's size.
  void setView(const Affine& view, const SDL_Rect& clip, float outW, float outH);
  /// One walk over `roots` in order, recorded into a batch begun afresh.
  void walk(const std::vector<Node*>& roots);
  /// A walk that only notes what the nodes the culling collects need.
  void collect(const std::vector<Node*>& roots);

 private:
  void drawNode(Node& n, const Affine* correction);
  void image(const Node& n, Image& img, const Affine& P);
  std::string visibleColumns(const Image& img, const Affine& P, Vec2& native, float& x0, float& x1) const;
  void flatImage(Image& img, bool solid, float x0, float y0, float x1, float y1, const Affine& P,
                 SDL_Color c);
  void roundedRect(float x0, float y0, float x1, float y1, float radius, const Fill& f, const Affine& P,
                   SDL_Color c);
  void text(const Node& n, const Text& t, const Affine& P);
  void particles(const Node& n, const ParticleSystem& ps, const Affine& P);
  void filled(const Poly& p, const Fill& f, const Affine& P, SDL_Color c);
  Poly trimmed(const Poly& q, const SpriteTex& st) const;

  TextureCache& cache_;
  FrameBatch& batch_;
  Letterbox& letterbox_;
  CoverCulling& culling_;
  bool software_;
  Affine view_;
  SDL_Rect clip_{};
  float outW_ = 0, outH_ = 0;
  size_t visit_ = 0, current_ = 0;  // nodes are numbered in drawing order as they are walked
};

}  // namespace pz
