// Full-cover culling: nodes drawn before an opaque node that covers the
// whole canvas cannot show, and are neither drawn nor rasterised for. A
// frame is walked until the walk needed nothing new; a walk that finds such
// a cover starts again from it. Under a cover, the screens below the cover's
// own are kept ready in idle time.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/math.h"

struct SDL_Rect;

namespace pz {

class Node;
class NodeDrawer;
class TextureCache;

enum class CoverLook {
  Opaque,      // hides everything drawn before it
  SeeThrough,  // its raster lets some of what is under it show
  NotMadeYet,  // its raster is only noted: made with what is drawn over it, then looked at again
};

struct Cover {
  size_t node;  // in drawing order
  CoverLook look;
};

/// Every pixel of the clip lies inside the quad [x0, x1] x [y0, y1] through P.
bool coversCanvas(const Affine& P, float x0, float y0, float x1, float y1, const SDL_Rect& clip);

class CoverCulling {
 public:
  /// Whether the walk under way draws node `index` (or, collecting, notes what it needs).
  bool draws(size_t index) const { return collecting_ ? index < collectBefore_ : index >= drawFrom_; }
  /// A walk over the hidden nodes: note what they need, draw nothing.
  bool collecting() const { return collecting_; }
  void addCover(size_t node, CoverLook look) { covers_.push_back({node, look}); }
  void beginWalk() {
    covers_.clear();
    rootStarts_.clear();
  }
  void rootStartsAt(size_t node) { rootStarts_.push_back(node); }

  /// Walks `roots` until the walk needed nothing new: what a walk lacks is
  /// noted and made at once, and a walk that finds a cover starts again from it.
  void walkFrame(NodeDrawer& drawer, TextureCache& cache, const std::vector<Node*>& roots);
  /// After a frame is drawn: from the second frame under a cover, what the
  /// hidden screens need is made in idle time.
  void afterFrame(NodeDrawer& drawer, TextureCache& cache, const std::vector<Node*>& roots);

 private:
  const Cover* topCover() const;
  bool nextWalk(TextureCache& cache);
  size_t keepReadyBefore() const;
  void collectHidden(NodeDrawer& drawer, TextureCache& cache, const std::vector<Node*>& roots);

  std::vector<Cover> covers_;
  size_t drawFrom_ = 0;             // nodes before this one draw nothing
  std::vector<size_t> rootStarts_;  // the index of each root, in drawing order
  bool collecting_ = false;
  size_t collectBefore_ = 0;
  unsigned long long framesDrawn_ = 0;
};

}  // namespace pz
