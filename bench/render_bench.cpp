// Time to draw one frame of a busy screen: a full-screen background and 299
// blended 128-unit sprites, through SDL's OpenGL renderer (a hidden window)
// and through the software renderer. Textures are cached before timing, as
// they are in the steady state of a screen. Three kinds of frame: nothing
// moved (the static layer is copied), the top sprite moved (copy plus one
// sprite), the background moved (everything is drawn again).
//
//   Xvfb :99 & DISPLAY=:99 LP_NUM_THREADS=1 taskset -c 0 ./pz_bench --benchmark_filter=Draw
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/window.h"
#include "platform/components.h"
#include "platform/render.h"
#include "platform/sprites.h"
#include "platform/world.h"

namespace {

namespace fs = std::filesystem;
using namespace pz;

constexpr const char* kBackground =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 768">)"
    R"(<rect width="1024" height="768" fill="#fff3d6"/>)"
    R"(<rect x="620" y="60" width="300" height="220" rx="16" fill="#bbdefb" stroke="#4a2c17" stroke-width="6"/>)"
    R"(<rect y="500" width="1024" height="268" fill="#d9a066"/>)"
    R"(<rect y="500" width="1024" height="24" fill="#b97a45"/></svg>)";

// A topping: outlined, shaded, with a highlight, like the game's art.
std::string topping(const char* fill, const char* shade) {
  return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 128 128">)") +
         R"(<circle cx="64" cy="64" r="56" fill=")" + fill +
         R"(" stroke="#4a2c17" stroke-width="5"/><path d="M30 80 Q64 118 98 80 Q64 100 30 80Z" fill=")" +
         shade + R"("/><ellipse cx="46" cy="42" rx="14" ry="9" fill="#ffffff" opacity="0.5"/></svg>)";
}

enum class Motion { Still, TopMoves, BackgroundMoves };

struct Scene {
  fs::path dir;
  Services services;
  std::unique_ptr<World> world;
  Node* background = nullptr;
  Node* top = nullptr;

  Scene() {
    dir = fs::temp_directory_path() / ("pz_render_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "art" / "bench");
    std::ofstream(dir / "art" / "bench" / "kitchen.svg") << kBackground;
    const char* looks[][2] = {{"#e53935", "#b71c1c"}, {"#43a047", "#1b5e20"}, {"#ffd54f", "#f9a825"},
                              {"#ab47bc", "#6a1b9a"}, {"#37474f", "#212121"}, {"#d7ccc8", "#8d6e63"}};
    for (int i = 0; i < 6; ++i)
      std::ofstream(dir / "art" / "bench" / ("topping" + std::to_string(i) + ".svg"))
          << topping(looks[i][0], looks[i][1]);
    setAssetDir(dir.string());

    world = std::make_unique<World>(services);
    auto root = std::make_unique<Node>("LEVEL5");
    root->add<Canvas>();
    root->setLocalScale({1 / kCanvasPerWorld, 1 / kCanvasPerWorld, 1 / kCanvasPerWorld});
    root->sizeDelta = {kCanvasWidth, kCanvasHeight};
    Node* canvas = world->addRoot(std::move(root));

    Node* bg = background = canvas->addChild(std::make_unique<Node>("background"));
    bg->sizeDelta = {kCanvasWidth, kCanvasHeight};
    bg->add<Image>()->sprite = "bench/kitchen.svg";
    for (int i = 0; i < 299; ++i) {
      Node* n = canvas->addChild(std::make_unique<Node>("piece"));
      n->sizeDelta = {128, 128};
      n->setAnchoredPosition(
          {static_cast<float>((i * 37) % 900 - 450), static_cast<float>((i * 53) % 640 - 320)});
      n->setLocalEuler({0, 0, static_cast<float>(i % 4 == 0 ? i * 7 % 360 : 0)});
      Image* img = n->add<Image>();
      img->sprite = "bench/topping" + std::to_string(i % 6) + ".svg";
      img->color = {255, 255, 255, static_cast<uint8_t>(i % 3 == 0 ? 200 : 255)};
      top = n;
    }
  }
  ~Scene() {
    world.reset();
    fs::remove_all(dir);
  }
};

void drawFrames(benchmark::State& state, SDL_Renderer* sdl, bool present) {
  Scene scene;
  Renderer renderer(sdl);
  // As the game draws where the output keeps its pixels (Mesa's CPU rasteriser on X11).
  bool partial = state.range(1) != 0;
  renderer.setPartialRedraw(partial);
  renderer.draw(*scene.world);  // rasterise everything once
  Motion motion = static_cast<Motion>(state.range(0));
  long long pixels = 0;
  Uint32 pixel;
  SDL_Rect one{0, 0, 1, 1};
  int frame = 0;
  for (auto _ : state) {
    float step = static_cast<float>(++frame % 2);
    if (motion == Motion::TopMoves) scene.top->setAnchoredPosition({step * 4, 0});
    if (motion == Motion::BackgroundMoves) scene.background->setAnchoredPosition({step * 4, 0});
    renderer.draw(*scene.world);
    pixels += renderer.pixelsRedrawn();
    // Reading a pixel waits for the frame to be finished, not just queued.
    SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    if (present) SDL_RenderPresent(sdl);
  }
  state.counters["redrawn_px"] =
      benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kAvgIterations);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(sdl, &info) == 0) state.SetLabel(info.name);
}

// Runs `body` on SDL's OpenGL renderer of a hidden 1024 x 768 window.
template <typename Body>
void onHiddenGlWindow(benchmark::State& state, Body body) {
  pz::app::keepFreedMemoryForCpuRasteriser();  // as the game's window does on llvmpipe
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError((std::string("no display: ") + SDL_GetError()).c_str());
    return;
  }
  SDL_Window* win = SDL_CreateWindow("bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768,
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  SDL_Renderer* sdl = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!sdl) {
    state.SkipWithError((std::string("no OpenGL renderer: ") + SDL_GetError()).c_str());
  } else {
    body(sdl);
    SDL_DestroyRenderer(sdl);
  }
  if (win) SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void BM_DrawFrameOpenGL(benchmark::State& state) {
  onHiddenGlWindow(state, [&](SDL_Renderer* sdl) { drawFrames(state, sdl, true); });
}
BENCHMARK(BM_DrawFrameOpenGL)
    ->ArgNames({"motion", "partial"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DrawFrameSoftware(benchmark::State& state) {
  OffscreenTarget target;
  drawFrames(state, target.renderer(), false);
}
BENCHMARK(BM_DrawFrameSoftware)
    ->ArgNames({"motion", "partial"})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor under any renderer here: SDL alone drawing a full-screen
// background and N blended 128-pixel sprites from six textures, every pixel
// again each frame. What a frame that changes everywhere cannot beat.
void BM_BareSdlFullFrame(benchmark::State& state) {
  onHiddenGlWindow(state, [&](SDL_Renderer* sdl) {
    std::vector<Uint32> disc(128 * 128), wall(1024 * 768, 0xfffff3d6);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x)
        disc[y * 128 + x] = (x - 64) * (x - 64) + (y - 64) * (y - 64) < 56 * 56 ? 0xffe53935 : 0;
    std::vector<SDL_Texture*> sprites;
    for (int i = 0; i < 6; ++i) {
      SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 128, 128);
      SDL_UpdateTexture(t, nullptr, disc.data(), 128 * 4);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      sprites.push_back(t);
    }
    SDL_Texture* bg = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1024, 768);
    SDL_UpdateTexture(bg, nullptr, wall.data(), 1024 * 4);
    auto n = static_cast<int>(state.range(0));
    int frame = 0;
    Uint32 pixel;
    SDL_Rect one{0, 0, 1, 1};
    for (auto _ : state) {
      ++frame;
      SDL_RenderCopy(sdl, bg, nullptr, nullptr);
      for (int i = 0; i < n; ++i) {
        SDL_Rect d{(i * 37) % 900 + frame % 2, (i * 53) % 640, 128, 128};
        SDL_RenderCopy(sdl, sprites[static_cast<size_t>(i % 6)], nullptr, &d);
      }
      SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
      SDL_RenderPresent(sdl);
    }
    for (SDL_Texture* t : sprites) SDL_DestroyTexture(t);
    SDL_DestroyTexture(bg);
  });
}
BENCHMARK(BM_BareSdlFullFrame)
    ->ArgName("sprites")
    ->Arg(0)
    ->Arg(120)
    ->Arg(299)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// pz_bench gathers every bench file; whichever of them brings a main, one is kept.
__attribute__((weak)) int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
