#include "platform/internal/draw_warmup.h"

#include <SDL.h>

#include <initializer_list>

namespace pz {

void warmDrawing(SDL_Renderer* r) {
  const Uint32 clear[9] = {};
  const SDL_Color white{255, 255, 255, 255};
  const SDL_Vertex corner[3] = {{{0, 0}, white, {0, 0}}, {{1, 0}, white, {1, 0}}, {{0, 1}, white, {0, 1}}};
  for (Uint32 format : {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888}) {
    SDL_Texture* t =
        SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, 3, 3);  // not a power of two, as art is
    if (!t) continue;
    SDL_UpdateTexture(t, nullptr, clear, 3 * sizeof(Uint32));
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    for (SDL_ScaleMode mode : {SDL_ScaleModeNearest, SDL_ScaleModeLinear}) {
      SDL_SetTextureScaleMode(t, mode);
      SDL_RenderGeometry(r, t, corner, 3, nullptr, 0);
      SDL_RenderFlush(r);  // the compiling happens as the draw goes out
    }
    SDL_DestroyTexture(t);
  }
}

}  // namespace pz
