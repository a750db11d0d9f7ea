// One SVG rasterisation to be made, on any thread: a sprite's whole raster,
// or a band of rows of one that is put together with its other bands.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/internal/texture.h"

struct SDL_Surface;

namespace pz {

struct RasterJob {
  enum class Kind {
    Whole,  // a sprite's raster, its outline traced with it
    Band,   // rows [row0, row0 + h) of the whole `whole`: pixels only
  };
  Kind kind = Kind::Whole;
  std::string sprite;  // a whole's sprite name
  std::string svg;     // what is rasterised: the sprite's file, or the band's own SVG
  int w = 0, h = 0;    // asked for w x h
  float scale = 0;     // a whole's pixels per native unit
  /// A whole: the last node in drawing order that asked for it, so that
  /// what only nodes under a cover asked for is not made.
  size_t node = 0;
  int cols = 0;                 // a whole made in bands: its width
  size_t whole = 0;             // a band: its whole's index among the jobs it was cut from
  int row0 = 0;                 // a band: its first row in its whole
  SDL_Surface* surf = nullptr;  // the result, until it is uploaded
  SpriteTex look;               // a whole's outline
};

/// Rasterises `j` into `j.surf` (and a whole's outline into `j.look`).
/// Touches nothing but the job: safe on any thread.
void rasterise(RasterJob& j);

/// `j` cut into `bands` bands of rows, each an SVG of its own; empty when its
/// SVG cannot be cut so. Sets `j.cols`; the bands name `wholeIndex`.
std::vector<RasterJob> cutIntoBands(RasterJob& j, size_t wholeIndex, size_t bands);

}  // namespace pz
