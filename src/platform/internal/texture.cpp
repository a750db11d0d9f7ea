/*
 * Readies SDL textures for the cache: a surface becomes a texture, then a Tex with blending and a
 * fresh serial; null at either step yields an empty Tex.
 */
#include "platform/internal/texture.h"

#include <SDL.h>

namespace pz {

Tex cacheTexture(SDL_Texture* tex, int w, int h) {
  static uint64_t serials = 0;
  Tex t;
  if (!tex) return t;
  t.tex = tex;
  t.w = w;
  t.h = h;
  t.serial = ++serials;
  SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
  return t;
}

Tex upload(SDL_Renderer* r, SDL_Surface* s) {
  if (!s) return {};
  Tex t = cacheTexture(SDL_CreateTextureFromSurface(r, s), s->w, s->h);
  SDL_FreeSurface(s);
  return t;
}

}  // namespace pz
