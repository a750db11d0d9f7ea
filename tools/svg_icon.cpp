// Renders an SVG to a square PNG of a given size: the game's icon in the
// sizes a desktop's icon theme and a web page's manifest look for, made at
// build time from the one picture the game already draws, with the library
// the game draws it with.
//
//   svg_icon SVG SIZE PNG [RRGGBB MARGIN]
//
// With a colour, the picture sits on an opaque square of it, MARGIN percent of
// the size in from each side: a launcher that cuts the icon to its own shape
// (a circle, a rounded square) cuts only the colour, never the picture.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: %s SVG SIZE PNG [RRGGBB MARGIN]\n", argv[0]);
    return 2;
  }
  int size = std::atoi(argv[2]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "svg_icon: a size from 16 to 1024, not %s\n", argv[2]);
    return 2;
  }
  bool backed = argc == 6;
  char* end = nullptr;
  unsigned long rgb = backed ? std::strtoul(argv[4], &end, 16) : 0;
  int margin = backed ? std::atoi(argv[5]) : 0;
  if (backed && (*end || end - argv[4] != 6 || margin < 0 || margin > 40)) {
    std::fprintf(stderr, "svg_icon: a colour as RRGGBB and a margin of 0 to 40 (percent)\n");
    return 2;
  }
  int inner = size - 2 * (size * margin / 100);
  SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
  SDL_Surface* s = in ? IMG_LoadSizedSVG_RW(in, inner, inner) : nullptr;
  if (in) SDL_RWclose(in);
  SDL_Surface* out = s;
  if (s && backed) {
    out = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (out) {
      SDL_FillRect(out, nullptr,
                   SDL_MapRGBA(out->format, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255));
      SDL_Rect at{(size - s->w) / 2, (size - s->h) / 2, s->w, s->h};
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
      SDL_BlitSurface(s, nullptr, out, &at);
    }
  }
  if (!out || IMG_SavePNG(out, argv[3]) != 0) {
    std::fprintf(stderr, "svg_icon: %s -> %s: %s\n", argv[1], argv[3], SDL_GetError());
    return 1;
  }
  if (out != s) SDL_FreeSurface(out);
  SDL_FreeSurface(s);
  return 0;
}
