// The application: boots the services, the world, the templates and the
// stored app scene, then runs the frame loop in a window or headless. It is
// also the scenario runner's host, so scripts drive exactly this game.
//
// In a window the simulation runs at a fixed step against a real clock,
// draws only when the renderer says something changed and otherwise sleeps
// until the next step. Headless there is no window, no audio device and no
// sleeping: frames run as fast as the CPU allows.
#pragma once
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/cli.h"
#include "app/scenario_host.h"
#include "app/script.h"
#include "platform/services.h"

namespace pz {
class World;
class Node;
class Renderer;
class OffscreenTarget;
class TemplateLibrary;
class FilePrefStore;
class HouseholdPrefStore;
}  // namespace pz

namespace pz::app {

class DeferredAudio;
class DesktopPlatform;
class GameWindow;
class ObservedPrefStore;
class TraceWriter;

class App : public ScenarioHost {
 public:
  explicit App(Options options);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  /// Everything before the first frame. 0, or the exit code after printing why
  /// (2 a bad value or script, 3 a broken template, 1 no window).
  int boot();
  /// The frame loop, with the script when one was given; the exit code.
  int run();

  Services& services() { return services_; }
  DesktopPlatform& platform() { return *platform_; }

  // ScenarioHost.
  World& world() override { return *world_; }
  void advance() override;
  bool quitRequested() const override;
  std::string sceneName() override;
  int historySize() override;
  std::string gotoScene(const std::string& scene) override;
  std::string shot(const std::string& name) override;

 private:
  // The start-up stages, in the order boot runs them.
  int openDataFolder();
  void openPreferences();
  int loadScenario();
  int prepareScreenshots();
  int openOutput();
  int makeWorld();
  int launch();
  /// The template folder read and checked beside the window's opening.
  class TemplateCheck {
   public:
    explicit TemplateCheck(App& app);
    ~TemplateCheck();
    /// Waits for the check: 0, or 3 after printing the fault.
    int finish();

   private:
    std::thread thread_;
    std::string error_;
  };

  std::string applyLaunch();
  void dismissLoadingScreen();
  int loop();
  bool pumpEvents();
  bool pace(double until);
  bool drawIfNeeded();
  void notePeakArt();
  bool holdWhileHidden();
  void afterTick();
  bool savePng(const std::string& path);
  // The output's shape: the canvas's width, and in portrait the picture that
  // asks to turn the device back (turnDevice), its tablet turning on `clock`.
  void fitShape(int ow, int oh);
  void showTurnHint(bool on);
  void turnTablet(double clock);
  bool holdWhileTurned();
  // Headless: the screen shape --size asks for.
  int shotWidth() const { return opts_.width > 0 ? opts_.width : 1024; }
  int shotHeight() const { return opts_.height > 0 ? opts_.height : 768; }
  /// A web page's canvas keeps its pixels from one frame to the next (its
  /// WebGL context preserves its drawing buffer); never on the desktop.
  static bool webCanvasKeepsPixels();
#ifdef __EMSCRIPTEN__
 public:
  // The frame loop of a web page (web_main.cpp): the browser calls each frame.
  void webStartLoop();

 private:
  void webAdvance();
  void webFrame();
  void webStep();
  void webOpenAudio();
  double webClock_ = 0, webLastYield_ = 0;
  bool webOpenAudio_ = false;  // the first frame is drawn: the sound opens with the next
#endif

  Options opts_;
  std::string dataDir_;  // "" when progress cannot be kept
  Services services_;
  std::unique_ptr<DesktopPlatform> platform_;
  std::unique_ptr<FilePrefStore> unlockFile_, settingsFile_;
  std::unique_ptr<HouseholdPrefStore> household_;  // over settingsFile_, so it goes first
  std::unique_ptr<ObservedPrefStore> unlock_;
  std::unique_ptr<AudioOut> audio_;
  DeferredAudio* deferredAudio_ = nullptr;  // audio_ in a window, until the first frame
  std::unique_ptr<GameWindow> window_;
  std::unique_ptr<TemplateLibrary> library_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<OffscreenTarget> offscreen_;
  std::unique_ptr<Renderer> offscreenRenderer_;
  std::unique_ptr<TraceWriter> trace_;

  std::vector<ScriptLine> script_;
  bool scripted_ = false;
  int sceneSub_ = 0;
  std::string pendingSceneShot_;
  int sceneShots_ = 0;
  double nextTick_ = 0;  // seconds on the performance clock
  bool firstFramePending_ = true;
  long peakArtKb_ = 0;  // --bench-peak-art: the peak the file was last written at
  std::string peakArt_;
  bool paused_ = false;       // the window is out of sight: no steps, no frames, no sound
  Node* turnHint_ = nullptr;  // the resident turnDevice root while the output is portrait
  bool turned_ = false;       // a window held in portrait: no steps, no input, no sound
};

}  // namespace pz::app
