// A CPU rasteriser compiles its code for blending a texture at the first
// draw that needs it: 10-20 ms, which held up the first frame. Drawing once
// ahead of it, while the threads rasterise, takes that out of the frame.
#pragma once

struct SDL_Renderer;

namespace pz {

/// Draws what the frames draw (art and text formats, exact and smooth
/// sampling) once, in fully transparent pixels.
void warmDrawing(SDL_Renderer* r);

}  // namespace pz
