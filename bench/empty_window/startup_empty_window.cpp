// The yardstick for the game's start-up: an empty SDL2 window with a
// renderer, opened like the game opens its own. Prints the wall-clock time of
// its first presented frame and its peak memory, then exits.
//   --windowed      a 1024x768 window instead of the whole display
//   --opengl        makes the window for OpenGL from the start, as the game
//                   does (SDL otherwise makes it again for the renderer)
//   --sprite        also draws one blended, scaled texture: what the first
//                   picture of any game costs on top of an empty window
//   --pictures WxH[,WxH...]
//                   also draws one blended texture of each size: the floor
//                   that a screen's artwork alone puts under any game
//   --open SECONDS  then stays open, presenting 60 frames a second, and
//                   prints its peak memory over that time as well
#include <SDL.h>

#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

long peakKb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// "640x480,320x200" -> sizes; false on anything else.
bool parseSizes(const char* text, std::vector<SDL_Point>& out) {
  for (const char* p = text; *p;) {
    int w = 0, h = 0, used = 0;
    if (std::sscanf(p, "%dx%d%n", &w, &h, &used) != 2 || w <= 0 || h <= 0) return false;
    out.push_back({w, h});
    p += used;
    if (*p == ',') ++p;
    else if (*p) return false;
  }
  return !out.empty();
}

SDL_Texture* makeSprite(SDL_Renderer* r, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 229, 57, 53, 200));
  SDL_Texture* tex = SDL_CreateTextureFromSurface(r, s);
  SDL_FreeSurface(s);
  if (tex) {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  }
  return tex;
}

}  // namespace

int main(int argc, char** argv) {
  bool windowed = false, sprite = false, opengl = false;
  double openFor = 0;
  std::vector<SDL_Point> sizes;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--windowed") == 0) windowed = true;
    else if (std::strcmp(argv[i], "--sprite") == 0) sprite = true;
    else if (std::strcmp(argv[i], "--opengl") == 0) opengl = true;
    else if (std::strcmp(argv[i], "--open") == 0 && i + 1 < argc) openFor = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--pictures") == 0 && i + 1 < argc && parseSizes(argv[++i], sizes))
      continue;
    else {
      std::fprintf(
          stderr, "usage: %s [--windowed] [--opengl] [--sprite] [--pictures WxH[,WxH...]] [--open SECONDS]\n",
          argv[0]);
      return 2;
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE |
                 (windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) | (opengl ? SDL_WINDOW_OPENGL : 0);
  SDL_Window* w = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768, flags);
  if (!w) return 1;
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED);
  if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!r) return 1;
  SDL_Texture* tex = sprite ? makeSprite(r, 128, 128) : nullptr;
  std::vector<SDL_Texture*> pictures;
  for (SDL_Point size : sizes)
    if (SDL_Texture* t = makeSprite(r, size.x, size.y)) pictures.push_back(t);
  auto frame = [&] {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (tex) {
      SDL_Rect d{100, 100, 150, 140};
      SDL_RenderCopy(r, tex, nullptr, &d);
    }
    for (SDL_Texture* t : pictures) SDL_RenderCopy(r, t, nullptr, nullptr);
    SDL_RenderPresent(r);
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  frame();
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  std::printf("first-frame-unix-ns %lld\npeak-rss-kb %ld\n",
              static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec, peakKb());
  if (openFor > 0) {
    Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(openFor * 1000);
    while (SDL_GetTicks64() < end) {
      while (SDL_PollEvent(&e)) {
      }
      frame();
      SDL_Delay(16);
    }
    std::printf("peak-rss-kb-open %ld\n", peakKb());
  }
  if (tex) SDL_DestroyTexture(tex);
  for (SDL_Texture* t : pictures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
