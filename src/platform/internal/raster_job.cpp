#include "platform/internal/raster_job.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/internal/outline.h"
#include "platform/internal/svg_band.h"

namespace pz {

// SDL_image parses and rasterises each call on its own (nanosvg keeps no
// shared state) and SDL guards its table of pixel formats.
void rasterise(RasterJob& j) {
  SDL_RWops* rw = SDL_RWFromConstMem(j.svg.data(), static_cast<int>(j.svg.size()));
  j.surf = rw ? IMG_LoadSizedSVG_RW(rw, j.w, j.h) : nullptr;
  if (rw) SDL_RWclose(rw);
  // A band's outline is gathered as it is put into its whole.
  if (j.surf && j.kind == RasterJob::Kind::Whole) traceOutline(j.surf, j.look);
}

std::vector<RasterJob> cutIntoBands(RasterJob& j, size_t wholeIndex, size_t bands) {
  int rows = 0, cols = 0;  // of the whole, as SDL_image sizes it
  if (svgBand(j.svg, j.w, j.h, 0, 1, &rows, &cols).empty() || rows < 2) return {};
  j.cols = cols;
  std::vector<RasterJob> cut;
  for (size_t b = 0; b < bands; ++b) {
    int r0 = static_cast<int>(rows * b / bands), r1 = static_cast<int>(rows * (b + 1) / bands);
    RasterJob band;
    band.kind = RasterJob::Kind::Band;
    band.svg = svgBand(j.svg, j.w, j.h, r0, r1);
    if (band.svg.empty()) return {};
    band.w = j.w;
    band.h = r1 - r0;
    band.row0 = r0;
    band.whole = wholeIndex;
    cut.push_back(std::move(band));
  }
  return cut;
}

}  // namespace pz
