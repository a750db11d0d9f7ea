// The yardstick for the game's start-up: an empty SDL2 window with a
// renderer, opened like the game opens its own. Prints the wall-clock time of
// its first presented frame and its peak memory, then exits.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

int main(int argc, char** argv) {
  bool windowed = argc > 1 && std::strcmp(argv[1], "--windowed") == 0;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE | (windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_Window* w = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768, flags);
  if (!w) return 1;
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
  if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!r) return 1;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("first-frame-unix-ns %lld\npeak-rss-kb %ld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec,
              ru.ru_maxrss);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
