// Renders an SVG to a square PNG of a given size: the game's icon in the
// sizes a desktop's icon theme looks for, made at build time from the one
// picture the game already draws, with the library the game draws it with.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SVG SIZE PNG\n", argv[0]);
    return 2;
  }
  int size = std::atoi(argv[2]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "svg_icon: a size from 16 to 1024, not %s\n", argv[2]);
    return 2;
  }
  SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
  SDL_Surface* s = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
  if (in) SDL_RWclose(in);
  if (!s || IMG_SavePNG(s, argv[3]) != 0) {
    std::fprintf(stderr, "svg_icon: %s -> %s: %s\n", argv[1], argv[3], SDL_GetError());
    return 1;
  }
  SDL_FreeSurface(s);
  return 0;
}
