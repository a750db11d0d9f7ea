// The yardstick of bench/web_startup.py: a page on SDL2 alone, built with the
// game's toolchain and page, that draws one black frame and says so.
#include <SDL.h>
#include <emscripten.h>

#include <cstdio>

namespace {
SDL_Renderer* renderer = nullptr;

void frame() {
  static bool told = false;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  if (!told) {
    told = true;
    std::printf("first-frame\n");
    std::fflush(stdout);
  }
}
}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  renderer = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!renderer) return 1;
  emscripten_set_main_loop(frame, 0, 0);
  return 0;
}
