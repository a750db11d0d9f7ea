// A world for behaviour tests of the front-end screens: the three resident
// managers, in-memory preference and settings stores, a platform that records
// links, quits and log lines, and one log of everything the player would
// notice, in order. Screens come from the real front-end templates, loaded
// on their own so that another screen's template cannot break these tests.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "frontend/parent_gate.h"
#include "platform/components.h"
#include "platform/templates.h"
#include "platform/world.h"
#include "shell/ads_manager.h"
#include "shell/child_mode.h"
#include "shell/navigation.h"
#include "shell/sound_manager.h"
#include "shell/steps.h"
#include "support/gate.h"
#include "support/mem_prefs.h"
#include "support/observed_log.h"
#include "support/taps.h"

namespace fronttest {

using MemPrefs = pztest::MemPrefs;

class RecordingPlatform : public pz::Platform {
 public:
  std::vector<std::string>* events = nullptr;
  std::vector<std::string> lines;  // diagnostic log lines
  bool backKey = true;
  int quits = 0;
  bool hasBackKey() const override { return backKey; }
  void openUrl(std::string_view key) override { events->push_back("url:" + std::string(key)); }
  void quit() override {
    ++quits;
    events->push_back("quit");
  }
  void log(std::string_view line) override { lines.emplace_back(line); }
  void requestFullscreen(int w, int h) override {
    events->push_back("fullscreen:" + std::to_string(w) + "x" + std::to_string(h));
  }
};

class RecordingAudio : public pz::AudioOut {
 public:
  bool musicMuted = false, cuesMuted = false;
  int muteCalls = 0;
  void playOneShot(int, std::string_view, float) override {}
  void stopGroup(int) override {}
  void playMusic(std::string_view, float, bool) override {}
  void stopMusic() override {}
  void setMusicVolume(float) override {}
  void setMusicPitch(float) override {}
  void setMuted(bool music, bool cues) override {
    musicMuted = music;
    cuesMuted = cues;
    ++muteCalls;
  }
};

/// The front-end templates and a stand-in for every cooking step, in a
/// folder of their own.
inline const pz::TemplateLibrary& frontTemplates() {
  static const std::unique_ptr<pz::TemplateLibrary> lib = [] {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("pz_front_templates_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* f : {"mainMenu.json", "Selection.json", "loading.json", "moreApps.json",
                          "more game scene.json", "parentGate.json"})
      fs::copy_file(fs::path(PZ_ASSET_DIR "/scenes") / f, dir / f, fs::copy_options::overwrite_existing);
    std::ofstream(dir / "stepStandIn.json")
        << R"({ "name": "stepStandIn", "root": { "name": "stepStandIn", "components": [ { "type": "Canvas" } ] } })";
    auto l = std::make_unique<pz::TemplateLibrary>();
    l->loadDir(dir.string());
    fs::remove_all(dir);
    return l;
  }();
  return *lib;
}

class FrontWorld : public ::testing::Test {
 protected:
  pz::Services services;
  MemPrefs prefs, settings;
  RecordingPlatform platform;
  RecordingAudio audio;
  std::vector<std::string> log;
  std::unique_ptr<pz::World> world;
  NavigationManager* nav = nullptr;

  /// Builds the world with the managers; the navigation shows `launch` on the first frame.
  void boot(GameScene launch) {
    platform.events = &log;
    services.platform = &platform;
    services.prefs = &prefs;
    services.settings = &settings;
    services.audio = &audio;
    for (int i = 1; i <= 30; ++i)
      services.links.emplace_back("promo" + std::to_string(i),
                                  "https://example.com/promo/" + std::to_string(i));
    world = std::make_unique<pz::World>(services, 60.0);
    frontTemplates().installInto(*world);
    services.observers.subscribe([this](const pz::Observed& o) { log.push_back(pztest::describe(o)); });
    auto managers = std::make_unique<pz::Node>("managers");
    nav = managers->add<NavigationManager>();
    nav->launchScene = launch;
    nav->mainMenu = {"mainMenu"};
    nav->Selection = {"Selection"};
    nav->level.assign(kStepCount, pz::TemplateRef{"stepStandIn"});
    managers->add<SoundManager>();
    managers->add<AdsManager>();
    world->addRoot(std::move(managers));
  }
  void TearDown() override { world.reset(); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world->tick();
  }
  /// Runs frames until the world's clock shows `s` seconds since frame 0.
  void untilTime(double s) { frames(static_cast<int>(world->secondsToFrames(s) - world->frame())); }

  pz::Node* find(const std::string& name) const { return world->findByName(name); }
  /// A node by path from the first root named `root`: "mainPanel/playButton".
  pz::Node* at(const std::string& rootName, const std::string& path) const {
    pz::Node* n = world->findByName(rootName);
    size_t start = 0;
    while (n && start < path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string::npos) end = path.size();
      n = n->findChild(path.substr(start, end - start));
      start = end + 1;
    }
    return n;
  }

  /// Press, and a frame later release, at the centre of `n`, as a player would.
  void tap(pz::Node* n) { pztest::tapAt(*world, centre(n)); }
  static pz::Vec2 centre(pz::Node* n) {
    pz::Vec2 corners[4];
    n->worldCorners(corners);
    pz::Vec2 mid = (corners[0] + corners[2]) * 0.5f;
    return mid * pz::kCanvasPerWorld;
  }

  /// The open parent gate, or nullptr.
  ParentGate* gate() const { return ParentGate::open(*world); }
  /// The gate's key that shows `value`, wherever the shuffle put it.
  pz::Node* gateKey(int value) const { return pztest::gateKey(*world, value); }
  /// Presses `key`, keeps it down for `seconds`, lets go.
  void holdFor(pz::Node* key, double seconds) { pztest::holdKey(*world, key, seconds); }
  /// Passes the open gate as a grown-up does: the asked key, held three seconds.
  void passGate() { pztest::passGate(*world); }

  std::vector<std::string> only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& e : log)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
  bool saw(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
};

}  // namespace fronttest
