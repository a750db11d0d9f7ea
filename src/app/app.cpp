#include "app/app.h"

#include <SDL.h>

#include <sys/resource.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "app/deferred_audio.h"
#include "app/desktop_platform.h"
#include "app/observed_prefs.h"
#include "app/scenario.h"
#include "app/trace.h"
#include "app/window.h"
#include "platform/audio.h"
#include "platform/i18n.h"
#include "platform/node.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/sprites.h"
#include "platform/templates.h"
#include "platform/world.h"
#include "shell/child_mode.h"
#include "shell/game_scene.h"
#include "shell/navigation.h"

namespace fs = std::filesystem;

namespace pz::app {

namespace {

// Steps run together after a stall at most (then the clock skips ahead), and
// on a still screen between two wake-ups.
constexpr int kMaxStepsAtOnce = 5;

double clockSeconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

void say(const std::string& s) { std::fprintf(stderr, "pizzaiolo: %s\n", s.c_str()); }

// The GameScene whose template is `name`, as the navigation's fields name them.
bool sceneOfTemplate(const NavigationManager& nav, const std::string& name, GameScene& out) {
  for (int i = 0; i < kGameSceneCount; ++i)
    if (const TemplateRef* t = nav.templateFor(GameScene(i)); t && t->name == name)
      return out = GameScene(i), true;
  return false;
}

// The stored scenes a child can be shown: every one but the app scene
// itself, which holds the residents and would make them twice.
std::vector<std::string> storedPages(const TemplateLibrary& library) {
  std::vector<std::string> pages;
  for (const std::string& n : library.names())
    if (library.isStored(n) && n != "app") pages.push_back(n);
  return pages;
}

// What a name that is no screen is told: the screens there are. The other
// templates (the app scene, the loading cover, the gate, the ad panel) are
// parts of screens and, shown alone, leave a child no way on.
std::string notAScreen(const TemplateLibrary& library, const std::string& name) {
  std::string shown = name.size() > 80 ? name.substr(0, 80) + "..." : name;
  std::string line =
      library.has(name) ? "'" + shown + "' is not a screen" : "no screen named '" + shown + "'";
  line += "; the screens are " + gameSceneList() + " (or their templates), and the pages";
  std::vector<std::string> pages = storedPages(library);
  for (size_t i = 0; i < pages.size(); ++i) line += (i ? ", " : " ") + pages[i];
  return line;
}

}  // namespace

App::App(Options options) : opts_(std::move(options)) {}

App::~App() {
  if (world_ && sceneSub_) services_.observers.unsubscribe(sceneSub_);
  trace_.reset();
  offscreenRenderer_.reset();
  renderer_.reset();
  world_.reset();
  library_.reset();
  offscreen_.reset();
  window_.reset();
  audio_.reset();
#if defined(__SANITIZE_ADDRESS__)
  // The leak checker runs after this: quitting video would unload Mesa, and
  // what its start-up keeps would look leaked once its globals are unmapped.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
#else
  SDL_Quit();
#endif
}

// Start-up in named stages, each returning 0 or the exit code after saying
// why. The templates are read and checked on a thread of their own while the
// window opens (mostly the GL driver starting); a fault still stops the game
// before any frame.
int App::boot() {
  platform_ = std::make_unique<DesktopPlatform>(services_, !opts_.headless);
  services_.platform = platform_.get();
  if (int rc = openDataFolder()) return rc;
  openPreferences();
  if (int rc = loadScenario()) return rc;
  if (int rc = prepareScreenshots()) return rc;
  TemplateCheck check(*this);
  if (int rc = openOutput()) return rc;
  if (int rc = check.finish()) return rc;
  if (int rc = makeWorld()) return rc;
  return launch();
}

int App::openDataFolder() {
  if (opts_.dataDir.empty()) {
    // A child still plays where the progress cannot be kept (a read-only home).
    DataDir d = defaultDataDir();
    if (d.problem.empty()) dataDir_ = d.path;
    else
      say("progress cannot be kept: the data folder " + (d.path.empty() ? std::string() : d.path + " ") +
          "cannot be made (" + d.problem + "); playing without saving");
    return 0;
  }
  dataDir_ = opts_.dataDir;
  std::error_code ec;
  fs::create_directories(dataDir_, ec);
  if (!fs::is_directory(dataDir_)) {
    say("cannot use the data folder " + dataDir_ +
        (ec ? " (" + ec.message() + ")" : " (it is not a folder)"));
    return 2;
  }
  return 0;
}

void App::openPreferences() {
  auto log = [p = platform_.get()](std::string_view l) { p->log(l); };
  auto file = [this](const char* name) {
    return dataDir_.empty() ? std::string() : (fs::path(dataDir_) / name).string();
  };
  unlockFile_ = std::make_unique<FilePrefStore>(file("prefs.json"), log);
  settingsFile_ = std::make_unique<FilePrefStore>(file("settings.json"), log);
  unlock_ = std::make_unique<ObservedPrefStore>(*unlockFile_, services_.observers);
  services_.prefs = unlock_.get();
  // A household's defaults and locks come first, the child's own settings over them.
  household_ = std::make_unique<HouseholdPrefStore>(*settingsFile_,
                                                    householdFile(std::getenv("XDG_CONFIG_DIRS")), log);
  services_.settings = household_.get();
  if (opts_.childMode) forceSwitch(kChildModeKey, true);
  if (opts_.parentGate) forceSwitch(kParentGateKey, true);
  if (opts_.noParentGate) forceSwitch(kParentGateKey, false);
  if (opts_.shortStory) forceSwitch(kShortStoryKey, true);
  i18n::startLanguage(opts_.language, services_.settings, log);
}

int App::loadScenario() {
  scripted_ = opts_.autoplay || !opts_.script.empty();
  if (!scripted_) return 0;
  std::string path = opts_.autoplay ? assetPath("scenarios/autoplay.txt") : opts_.script;
  try {
    script_ = loadScript(path);
  } catch (const ScriptError& e) {
    say(e.what());
    return 2;
  }
  return 0;
}

int App::prepareScreenshots() {
  if (opts_.screenshots.empty()) return 0;
  std::error_code ec;
  fs::create_directories(opts_.screenshots, ec);
  if (!fs::is_directory(opts_.screenshots)) {
    say("cannot use the screenshots folder " + opts_.screenshots);
    return 2;
  }
  return 0;
}

App::TemplateCheck::TemplateCheck(App& app) {
  app.library_ = std::make_unique<TemplateLibrary>();
  auto check = [this, &library = *app.library_] {
    try {
      library.loadDir(assetPath("scenes"));
    } catch (const std::exception& e) {  // a TemplateError, or a folder that cannot be read
      error_ = e.what();
      if (error_.empty()) error_ = "unreadable";
    }
  };
  try {
    thread_ = std::thread(check);
  } catch (const std::system_error&) {
    check();  // no threads to be had (a web page): read here, before the window
  }
}

App::TemplateCheck::~TemplateCheck() {
  if (thread_.joinable()) thread_.join();
}

int App::TemplateCheck::finish() {
  if (thread_.joinable()) thread_.join();
  if (error_.empty()) return 0;
  say("the screen templates are broken:\n" + error_);
  return 3;
}

int App::openOutput() {
  if (opts_.headless) {
    audio_ = std::make_unique<NullAudio>();
  } else {
    std::string error;
    window_ = GameWindow::open(opts_.windowed, error, opts_.width > 0 ? opts_.width : 1024,
                               opts_.height > 0 ? opts_.height : 768);
    if (!window_) {
      say(error + " (try --headless)");
      return 1;
    }
    platform_->setWindow(window_->window(), opts_.windowed);
    renderer_ = std::make_unique<Renderer>(window_->renderer());
    renderer_->setPartialRedraw(window_->keepsPixels() || webCanvasKeepsPixels());
    // The sounds are synthesised when the output opens: after the first frame.
    auto deferred = std::make_unique<DeferredAudio>();
    deferredAudio_ = deferred.get();
    audio_ = std::move(deferred);
  }
  services_.audio = audio_.get();
  return 0;
}

int App::makeWorld() {
  world_ = std::make_unique<World>(services_, opts_.fps);
  // The screens are built in the screen's own shape from the first frame.
  if (window_) world_->setCanvasWidth(window_->canvasWidth());
  else world_->setCanvasWidth(canvasWidthFor(shotWidth(), shotHeight()));
  library_->installInto(*world_);
  if (!opts_.trace.empty()) {
    trace_ = std::make_unique<TraceWriter>(opts_.trace, *world_);
    if (!trace_->ok()) {
      say("cannot write the trace file " + opts_.trace);
      return 2;
    }
  }
  sceneSub_ = services_.observers.subscribe([this](const Observed& o) {
    if (o.kind == Observed::Scene) pendingSceneShot_ = o.text;
  });
  if (!library_->isStored("app")) {
    say("the stored scene 'app' is missing from " + assetPath("scenes"));
    return 3;
  }
  try {
    for (auto& root : library_->instantiateStored("app")) world_->addRoot(std::move(root), true);
  } catch (const TemplateError& e) {
    say(e.what());
    return 3;
  }
  if (!window_) fitShape(shotWidth(), shotHeight());
  return 0;
}

void App::fitShape(int ow, int oh) {
  world_->setCanvasWidth(canvasWidthFor(ow, oh));
  showTurnHint(oh > ow);
}

void App::showTurnHint(bool on) {
  if (on == (turnHint_ != nullptr) || !library_->has("turnDevice")) return;
  if (on) {
    std::unique_ptr<Node> n = library_->instantiate("turnDevice");
    n->setResident(true);  // above every screen, whatever changes under it
    turnHint_ = world_->addRoot(std::move(n), true);
    turnTablet(0);
  } else {
    world_->destroy(turnHint_);
    turnHint_ = nullptr;
  }
}

// Upright, a quarter turn to the side, a rest there, and back: over and over.
void App::turnTablet(double clock) {
  Node* tablet = turnHint_ ? turnHint_->findChild("tablet") : nullptr;
  if (!tablet) return;
  constexpr double kLoop = 3.2;
  double t = std::fmod(clock, kLoop);
  auto ease = [](double x) { return x * x * (3 - 2 * x); };
  double turned = t < 0.8 ? 0 : t < 1.6 ? ease((t - 0.8) / 0.8) : t < 2.8 ? 1 : 1 - ease((t - 2.8) / 0.4);
  float z = static_cast<float>(-90 * turned);
  if (tablet->localEuler().z != z) {
    tablet->setLocalEuler({0, 0, z});
    world_->touch();
  }
}

// A window held in portrait (a tablet or phone turned, a window made tall): the
// game waits under the picture that asks to turn it back, its sound too, and a
// press held at the turn is let go. A script's clock is its own: it plays on.
bool App::holdWhileTurned() {
  bool turned = turnHint_ != nullptr && !scripted_;
  if (turned != turned_) {
    turned_ = turned;
    audio_->setPaused(turned_ || paused_);
    platform_->log(std::string(turned_ ? "held upright at frame " : "turned back at frame ") +
                   std::to_string(world_->frame()) + (turned_ ? ": the game waits" : ": playing on"));
    if (turned_) {
      SDL_Event lost{};
      lost.type = SDL_WINDOWEVENT;
      lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      window_->handle(lost, world_->events());
    } else {
      nextTick_ = clockSeconds();
    }
  }
  return turned_;
}

int App::launch() {
  if (auto error = applyLaunch(); !error.empty()) {
    say(error);
    return 2;
  }
  return 0;
}

// --launch: a GameScene, the template of one, a stored scene or any other
// template. The navigation has not started yet, so its launch screen can
// still be changed; anything else replaces the screen after the first frame.
std::string App::applyLaunch() {
  const std::string& name = opts_.launch;
  if (name.empty()) return {};
  dismissLoadingScreen();
  NavigationManager* nav = NavigationManager::instance();
  GameScene scene;
  if (nav && (gameSceneFromName(name, scene) || sceneOfTemplate(*nav, name, scene))) {
    nav->launchScene = scene;
    return {};
  }
  if (!library_->isStored(name) || name == "app") return "--launch: " + notAScreen(*library_, name);
  world_->defer([this, name] { world_->loadStoredScene(name); });
  return {};
}

#ifndef __EMSCRIPTEN__
bool App::webCanvasKeepsPixels() { return false; }
#endif

bool App::quitRequested() const { return platform_->quitRequested(); }

std::string App::sceneName() {
  NavigationManager* nav = NavigationManager::instance();
  if (!nav || nav->history().empty() || !nav->runningScene()) return {};
  return std::string(gameSceneName(nav->history().back()));
}

int App::historySize() {
  NavigationManager* nav = NavigationManager::instance();
  return nav ? static_cast<int>(nav->history().size()) : -1;
}

// The loading screen covers the game for its first twelve seconds. Asking for
// a screen by name (--launch, a scenario's goto) means the game is already
// under way, so the cover goes.
void App::dismissLoadingScreen() {
  const ClassInfo* cls = ClassRegistry::get().find("loading");
  Component* c = cls ? world_->findFirst(*cls) : nullptr;
  if (!c) return;
  Node* root = &c->node();
  while (root->parent()) root = root->parent();
  if (!root->resident()) world_->destroy(root);
}

std::string App::gotoScene(const std::string& name) {
  dismissLoadingScreen();
  GameScene scene;
  if (gameSceneFromName(name, scene)) {
    NavigationManager* nav = NavigationManager::instance();
    if (!nav) return "there is no NavigationManager to change the screen";
    // Before the first frame the navigation has not started: let it show its
    // launch screen first, or its start would orphan this one.
    if (nav->history().empty()) advance();
    nav->SetGameScene(scene);
    return {};
  }
  if (library_ && library_->isStored(name) && name != "app" && world_->loadStoredScene) {
    world_->loadStoredScene(name);
    return {};
  }
  if (!library_) return "no screen named '" + name + "' (" + gameSceneList() + ")";
  return notAScreen(*library_, name);
}

bool App::savePng(const std::string& path) {
  if (renderer_) return renderer_->savePng(*world_, path);
  if (!offscreen_) {
    offscreen_ = std::make_unique<OffscreenTarget>(shotWidth(), shotHeight());
    if (!offscreen_->ok()) return false;
    offscreenRenderer_ = std::make_unique<Renderer>(offscreen_->renderer());
  }
  return offscreenRenderer_ && offscreenRenderer_->savePng(*world_, path);
}

std::string App::shot(const std::string& name) {
  fs::path dir = opts_.screenshots.empty() ? fs::path(".") : fs::path(opts_.screenshots);
  fs::path file = dir / (name + ".png");
  if (!savePng(file.string())) return "cannot save the screenshot " + file.string();
  return {};
}

void App::afterTick() {
  if (window_) window_->frameDone(world_->events());
  if (turnHint_ && !turned_) turnTablet(world_->time());
  // A screen change under --autoplay --screenshots: shoot the new screen once it has run a frame.
  if (!opts_.autoplay || opts_.screenshots.empty() || pendingSceneShot_.empty()) return;
  std::string scene = std::exchange(pendingSceneShot_, {});
  char name[64];
  std::snprintf(name, sizeof name, "screen_%03d_", ++sceneShots_);
  if (auto e = shot(name + scene); !e.empty()) platform_->log(e);
}

bool App::pumpEvents() {
  SDL_Event e;
  bool any = false;
  while (SDL_PollEvent(&e)) {
    any = true;
    // Held upright, the game under the picture takes no input.
    bool input = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION ||
                 e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION ||
                 e.type == SDL_KEYDOWN || e.type == SDL_KEYUP;
    if (turned_ && input) continue;
    if (!window_->handle(e, world_->events())) platform_->quit();
  }
  // A resized window takes its new shape before the next step.
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(window_->renderer(), &ow, &oh);
  fitShape(ow, oh);
  return any;
}

bool App::drawIfNeeded() {
  switch (window_->takeReset()) {
    case 1:
      renderer_->targetsReset();
      break;
    case 2:
      renderer_->deviceReset();
      break;
    default:
      break;
  }
  bool damaged = window_->takeDamage();
  if (!damaged && !renderer_->needsRedraw(*world_)) return false;
  if (damaged) renderer_->outputDamaged();
  renderer_->draw(*world_);
  SDL_RenderPresent(window_->renderer());
  if (!opts_.benchPeakArt.empty()) notePeakArt();
  if (firstFramePending_) {
    firstFramePending_ = false;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
#ifdef __EMSCRIPTEN__
    webOpenAudio_ = true;  // a page shows the frame only once this callback returns: a frame later
#else
    deferredAudio_->attach(
        std::make_unique<SdlAudio>([p = platform_.get()](std::string_view l) { p->log(l); }));
#endif
    // After the first frame too: nothing on screen waits for it.
    if (!window_->setIcon(assetPath(kWindowIcon)))
      platform_->log("window: no icon (" + std::string(SDL_GetError()) + ")");
    if (opts_.benchFirstFrame) {
      rusage ru{};  // after the audio opened: the memory of the running game
      getrusage(RUSAGE_SELF, &ru);
      std::printf("first-frame-unix-ns %lld\npeak-rss-kb %ld\n",
                  static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec, ru.ru_maxrss);
      std::fflush(stdout);
      platform_->quit();
    }
  }
  return true;
}

// The memory benchmark's floor is an empty window holding the pictures the
// game held at its peak: whenever the peak rose, the textures held then go
// to the file (written whole and renamed: the bench may stop the game at any
// moment).
void App::notePeakArt() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  if (ru.ru_maxrss <= peakArtKb_) return;
  peakArtKb_ = ru.ru_maxrss;
  std::string art = renderer_->heldTextures();
  if (art == peakArt_) return;
  peakArt_ = art;
  std::string part = opts_.benchPeakArt + ".part";
  FILE* f = std::fopen(part.c_str(), "w");
  if (!f) return;
  bool ok = std::fprintf(f, "peak-rss-kb %ld\npeak-art %s\n", peakArtKb_, art.c_str()) > 0;
  ok = std::fclose(f) == 0 && ok;
  if (ok) std::rename(part.c_str(), opts_.benchPeakArt.c_str());
}

// A minimised or hidden window: the game stops where it is, its sound too, and
// goes on from there when it is back (its clock starts again, nothing is
// caught up). True while it is held.
bool App::holdWhileHidden() {
  if (window_->hidden() == paused_) return paused_;
  paused_ = window_->hidden();
  audio_->setPaused(paused_);
  platform_->log(std::string(paused_ ? "window hidden at frame " : "window back at frame ") +
                 std::to_string(world_->frame()) +
                 (paused_ ? ": the game and its sound pause" : ": playing on"));
  if (!paused_) {
    nextTick_ = clockSeconds();
#ifdef __EMSCRIPTEN__
    webClock_ = 0;
#endif
  }
  return paused_;
}

// Sleeps until `until`, waking early for input; true when input came.
bool App::pace(double until) {
  double wait = until - clockSeconds();
  if (wait <= 0) return false;
  SDL_Event e;
  if (!SDL_WaitEventTimeout(&e, static_cast<int>(wait * 1000.0) + 1)) return false;
  if (!window_->handle(e, world_->events())) platform_->quit();
  return true;
}

void App::advance() {
#ifdef __EMSCRIPTEN__
  if (window_) return webAdvance();
#endif
  if (!window_) {
    world_->tick();
    afterTick();
    return;
  }
  // A scripted frame in a window: shown at the simulation rate.
  double step = 1.0 / world_->fps();
  if (nextTick_ == 0) nextTick_ = clockSeconds();
  while (clockSeconds() < nextTick_ && !quitRequested()) pace(nextTick_);
  nextTick_ = std::max(nextTick_ + step, clockSeconds() - step);
  pumpEvents();
  world_->tick();
  afterTick();
  drawIfNeeded();
}

int App::loop() {
#ifdef __EMSCRIPTEN__
  if (window_) return webStartLoop(), 0;  // the browser runs the frames
#endif
  if (!window_) {
    while (!quitRequested()) advance();
    return 0;
  }
  double step = 1.0 / world_->fps();
  nextTick_ = clockSeconds();
  bool unseenInput = false;  // handed to the world, no step has run since
  while (!quitRequested()) {
    unseenInput = pumpEvents() || unseenInput;
    if (holdWhileHidden()) {
      SDL_Event e;  // nothing runs until the window's state changes (or a quit)
      if (SDL_WaitEvent(&e) && !window_->handle(e, world_->events())) platform_->quit();
      continue;
    }
    if (holdWhileTurned()) {  // no steps: only the tablet turns, on the real clock
      turnTablet(clockSeconds());
      drawIfNeeded();
      SDL_WaitEventTimeout(nullptr, static_cast<int>(1000 * step));
      unseenInput = false;
      continue;
    }
    double now = clockSeconds();
    // Fixed steps against the real clock; after a long stall, skip ahead rather than race.
    int steps = 0;
    while (now >= nextTick_ && steps < kMaxStepsAtOnce && !quitRequested()) {
      world_->tick();
      afterTick();
      nextTick_ += step;
      ++steps;
      unseenInput = false;
    }
    if (now >= nextTick_) nextTick_ = now + step;
    // A still screen shows nothing new until something changes: its steps
    // run five at a time, a fifth of the wake-ups. Input wakes it at once and
    // is stepped on time; a change of its own shows within 70 ms.
    bool still = !drawIfNeeded() && !unseenInput;
    unseenInput = pace(still ? nextTick_ + (kMaxStepsAtOnce - 1) * step : nextTick_) || unseenInput;
  }
  return 0;
}

int App::run() {
  int code = 0;
  if (scripted_) {
    ScenarioRunner runner(*this);
    ScenarioResult r = runner.run(script_);
    code = r.code;
    if (code != 0) say(r.message);
    else if (!opts_.headless) say("scenario " + r.message);
    // A script that passes to its end leaves a window open to play on; `quit`
    // or a failure ends the run there, with its exit code.
    if (opts_.headless || code != 0 || r.quit || quitRequested()) return code;
  }
  loop();
  return code;
}

}  // namespace pz::app
