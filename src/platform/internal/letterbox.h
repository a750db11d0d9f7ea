// The letterbox: past 21:9, or taller than 4:3, the bars beside (or above and
// below) the canvas show the picture that covers it continued, its edge drawn
// out and softly shaded, not black. The picture is the topmost opaque node over the whole
// canvas; beside it, the pictures drawn over it across the canvas's whole
// width (a tablecloth) run on too, and a darkening over the whole canvas
// darkens the bars as well. The bars are drawn again only when one of them,
// the output or the whole frame changes.
#pragma once
#include <vector>

#include <SDL.h>

#include "platform/internal/texture.h"
#include "platform/math.h"

namespace pz {

class Letterbox {
 public:
  explicit Letterbox(SDL_Renderer* r) : r_(r) {}

  /// A walk begins: no picture yet.
  void forgetPicture() {
    picture_ = {};
    over_.clear();
  }
  /// An opaque quad through P, its texture `t` (null: flat colour `c`): the
  /// picture the bars continue when it covers the canvas `clip`, as the last
  /// one drawn does.
  void notePicture(const Affine& P, float x0, float y0, float x1, float y1, const Tex* t, SDL_Color c);
  /// A see-through flat quad through P in colour `c`: a darkening the bars
  /// take on when it covers the canvas.
  void noteVeil(const Affine& P, float x0, float y0, float x1, float y1, SDL_Color c);
  void setClip(const SDL_Rect& clip) { clip_ = clip; }

  /// Draws the bars of an ow x oh output if they need it: after a whole frame
  /// (`partial` false), or when a redrawn rectangle of `dirty` reached the
  /// seam or the picture they continue changed.
  void present(int ow, int oh, const SDL_Rect& canvas, bool partial, const std::vector<SDL_Rect>& dirty);

 private:
  struct Picture {
    SDL_Texture* tex = nullptr;
    uint64_t serial = 0;
    int texW = 0, texH = 0;
    SDL_FRect dst{};                   // where the texture lies, in output pixels
    SDL_Color color{90, 62, 44, 255};  // a warm wood, where nothing covers the canvas
    bool veil = false;                 // a see-through colour laid over, not a picture
    bool operator==(const Picture& o) const;
  };
  struct Bar {
    SDL_Rect area;
    bool sideways;  // beside the canvas (else above or below it)
    bool before;    // left of it, or above it
  };
  bool spansClip(const Affine& P, float x0, float y0, float x1, float y1) const;
  /// An upright picture from the canvas's left edge to its right one.
  bool spansWidth(const Affine& P, float x0, float x1) const;
  SDL_Rect seamless(const SDL_Rect& canvas) const;
  void drawBars(int ow, int oh, const SDL_Rect& canvas);
  void continuePicture(const Bar& bar, const SDL_Rect& edges, const Picture& b);
  void shade(const Bar& bar);

  SDL_Renderer* r_;
  SDL_Rect clip_{};
  Picture picture_, shown_;
  // Drawn over the picture in this order: pictures across the canvas's width
  // (beside it only) and darkenings over the whole canvas.
  std::vector<Picture> over_, shownOver_;
  int shownW_ = 0, shownH_ = 0;
  bool shownValid_ = false;
};

}  // namespace pz
