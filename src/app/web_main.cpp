// pizzaiolo in a web page: main() and the frame loop of the browser.
//
// The page (web/pizzaiolo-shell.js) turns its query into the command line,
// fills /data from the browser's storage and prints the trace device's lines
// to the console. Here the game runs one frame per animation frame of the
// browser, `--speed N` times as many simulated steps as real time asks for;
// a script runs on the same clock, giving the browser its turn between
// frames (Asyncify), and prints "pizzaiolo-exit N" when it ends.
#include <SDL.h>
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/cli.h"
#include "app/deferred_audio.h"
#include "app/desktop_platform.h"
#include "app/window.h"
#include "platform/audio.h"
#include "platform/events.h"
#include "platform/world.h"

namespace {

std::unique_ptr<pz::app::App> gApp;
double gSpeed = 1;
bool gBackPending = false;  // the browser's back, until a frame has seen it
bool gLooping = false;

double realSeconds() { return emscripten_get_now() / 1000.0; }

// The browser's turn: until its next animation frame, or 50 ms where there
// is none (a hidden page) so that a script still ends.
EM_ASYNC_JS(void, pz_web_yield, (), {
  await new Promise(function(done) {
    var t = setTimeout(done, 50);
    requestAnimationFrame(function() {
      clearTimeout(t);
      done();
    });
  });
});

// The store's files in /data, copied to the browser's storage when changed.
EM_JS(void, pz_web_sync_store, (), {
  if (Module.pzSyncStore) Module.pzSyncStore();
});

// The game could not start (a bad query, a broken asset): the page says so.
EM_JS(void, pz_web_failed, (), {
  if (Module.pzFailed) Module.pzFailed();
});

// The game asked to quit: the page leaves as an app closes.
EM_JS(void, pz_web_leave, (), {
  if (Module.pzLeave) Module.pzLeave();
});

// The canvas's WebGL context keeps its drawing buffer between frames.
EM_JS(int, pz_web_canvas_keeps_pixels, (), {
  var attributes = Module.ctx && Module.ctx.getContextAttributes ? Module.ctx.getContextAttributes() : null;
  return attributes && attributes.preserveDrawingBuffer ? 1 : 0;
});

}  // namespace

// The page's history entry was popped: the browser's back button or gesture.
extern "C" EMSCRIPTEN_KEEPALIVE void pz_web_back() { gBackPending = true; }

// How often the audio device has called the game for sound: the page's test
// sees a hidden page fall silent.
extern "C" EMSCRIPTEN_KEEPALIVE double pz_web_sound_callbacks() {
  return static_cast<double>(pz::SdlAudio::callbacks());
}

namespace pz::app {

bool App::webCanvasKeepsPixels() { return pz_web_canvas_keeps_pixels() != 0; }

// A back press lasts one step, as a key tapped faster than a frame does.
void App::webStep() {
  bool back = std::exchange(gBackPending, false);
  if (back) world_->events().setBackKey(true);
  world_->tick();
  afterTick();
  if (back) world_->events().setBackKey(false);
}

// The sound opens (its cues synthesised, the browser's audio started: 0.1 s)
// after the first frame is on the screen, not before it is shown.
void App::webOpenAudio() {
  if (!std::exchange(webOpenAudio_, false)) return;
  deferredAudio_->attach(
      std::make_unique<SdlAudio>([p = platform_.get()](std::string_view l) { p->log(l); }));
}

void App::webAdvance() {
  webOpenAudio();
  const double step = 1.0 / world_->fps();
  double now = realSeconds();
  if (webClock_ == 0) webClock_ = now, webLastYield_ = now;
  pumpEvents();
  webStep();
  webClock_ += step / gSpeed;
  // Ahead of the clock, or long without the browser's turn: draw and yield.
  // Behind by more than a few frames, the clock skips rather than races.
  if (webClock_ > now || now - webLastYield_ > 0.05) {
    drawIfNeeded();
    pz_web_sync_store();
    pz_web_yield();
    webLastYield_ = realSeconds();
    if (webClock_ < webLastYield_ - 5 * step) webClock_ = webLastYield_;
  }
}

void App::webFrame() {
  if (quitRequested()) {
    emscripten_cancel_main_loop();
    pz_web_sync_store();
    pz_web_leave();
    return;
  }
  webOpenAudio();
  pumpEvents();
  if (holdWhileHidden()) return;
  if (holdWhileTurned()) {  // upright: only the tablet turns; the clock starts again after
    turnTablet(realSeconds());
    drawIfNeeded();
    webClock_ = 0;
    return;
  }
  const double step = 1.0 / world_->fps();
  double now = realSeconds();
  if (webClock_ == 0) webClock_ = now;
  // Fixed steps against the clock; after a stall (a hidden page) it skips ahead.
  int steps = 0;
  const int most = std::max(5, static_cast<int>(std::ceil(5 * gSpeed)));
  while (webClock_ <= now && steps < most && !quitRequested()) {
    webStep();
    webClock_ += step / gSpeed;
    ++steps;
  }
  if (webClock_ <= now) webClock_ = now + step / gSpeed;
  drawIfNeeded();
  pz_web_sync_store();
}

void App::webStartLoop() {
  if (gLooping || !window_) return;
  gLooping = true;
  webClock_ = 0;
  emscripten_set_main_loop_arg([](void* app) { static_cast<App*>(app)->webFrame(); }, this, 0, 0);
}

}  // namespace pz::app

int main(int argc, char** argv) {
  // SDL built with Asyncify gives the browser its turn inside every present
  // (and every SDL_Delay): the stack unwound and wound again, with a timer
  // between, on each frame. The browser already has its turn when the frame
  // returns, and a script yields by itself (pz_web_yield).
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
  std::vector<std::string> args(argv + 1, argv + argc);
  // --speed is the page's own: the simulation runs that many times faster than real time.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--speed") continue;
    char* end = nullptr;
    double v = i + 1 < args.size() ? std::strtod(args[i + 1].c_str(), &end) : 0;
    if (i + 1 >= args.size() || end == args[i + 1].c_str() || *end || !std::isfinite(v) || v < 0.1 ||
        v > 1000) {
      std::fprintf(stderr, "pizzaiolo: speed must be a number from 0.1 to 1000\n");
      std::printf("pizzaiolo-exit 2\n");
      pz_web_failed();
      return 2;
    }
    gSpeed = v;
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    --i;
  }
  pz::app::ParsedArgs parsed = pz::app::parseArgs(args);
  const bool scripted = parsed.options.autoplay || !parsed.options.script.empty();
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "pizzaiolo: %s\n", parsed.error.c_str());
    std::printf("pizzaiolo-exit 2\n");
    pz_web_failed();
    return 2;
  }
  gApp = std::make_unique<pz::app::App>(parsed.options);
  if (int code = gApp->boot(); code != 0) {
    if (scripted) std::printf("pizzaiolo-exit %d\n", code);
    pz_web_failed();
    return code;
  }
  int code = gApp->run();
  pz_web_sync_store();  // what the last frames wrote is kept before anyone hears of the end
  if (scripted) {
    std::printf("pizzaiolo-exit %d\n", code);
    std::fflush(stdout);
  }
  // After a script the game stays to be played on, as in a window; a quit stops it.
  if (!gApp->quitRequested()) gApp->webStartLoop();
  return 0;
}
