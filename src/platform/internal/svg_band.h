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

/// The columns [u0, u1) of `svg`, in its own units from the viewBox's left,
/// as an SVG of their own: what shows of a picture wider than the canvas.
/// Empty when the root cannot be cut so.
std::string svgColumns(const std::string& svg, float u0, float u1);

/// A sprite's name for the columns [u0, u1) of it ("kitchen.svg#cols=384,1408"),
/// and the other way; false for a plain name.
std::string columnsName(const std::string& sprite, int u0, int u1);
bool splitColumnsName(const std::string& name, std::string& sprite, float& u0, float& u1);

}  // namespace pz
