// A large raster made in bands at once: a stretch of an SVG's rows as an SVG
// of its own, the root's viewBox narrowed to them.
#pragma once
#include <string>

namespace pz {

/// The rows [row0, row1) of `svg` as SDL_image rasterises it asked for w x h,
/// as an SVG of their own (the root's viewBox narrowed to them), so that a
/// large raster is made in bands at once. `wholeRows` and `wholeCols` get the
/// whole's size; a band may come out a row or a column larger (that is the
/// next band's).
/// Empty when the root cannot be cut so (no viewBox, a width or height other
/// than the viewBox's, an aspect rule).
std::string svgBand(const std::string& svg, int w, int h, int row0, int row1, int* wholeRows = nullptr,
                    int* wholeCols = nullptr);

}  // namespace pz
