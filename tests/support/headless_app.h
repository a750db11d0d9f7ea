// The whole game booted in-process, headless, on a data folder of its own
// (other builds run the suite at the same time), for tests that drive the
// App itself; and the game as a scenario host that plays on past a quit.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/desktop_platform.h"
#include "app/scenario_host.h"

namespace pztest {

class HeadlessApp {
 public:
  std::filesystem::path data;
  std::unique_ptr<pz::app::App> app;

  /// Boots with `options` (headless and the data folder are set here); the
  /// folder is named after `tag`, the process and the running test.
  explicit HeadlessApp(const std::string& tag, pz::app::Options options = {})
      : data(std::filesystem::path(::testing::TempDir()) /
             (tag + "_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(data);
    options.headless = true;
    options.dataDir = data.string();
    app = std::make_unique<pz::app::App>(options);
    booted = app->boot();
    if (booted == 0) app->platform().setEchoLog(false);
  }
  ~HeadlessApp() {
    app.reset();
    std::filesystem::remove_all(data);
  }
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  int booted = -1;  // App::boot's exit code
};

/// The game as a scenario host, except that a quit (the exit dialog's yes)
/// does not end the run, so every screen gets its full share of input.
class KeepRunning : public pz::app::ScenarioHost {
 public:
  explicit KeepRunning(pz::app::App& a) : app_(a) {}
  pz::World& world() override { return app_.world(); }
  void advance() override { app_.advance(); }
  bool quitRequested() const override { return false; }
  std::string sceneName() override { return app_.sceneName(); }
  int historySize() override { return app_.historySize(); }
  std::string gotoScene(const std::string& s) override { return app_.gotoScene(s); }
  std::string shot(const std::string& n) override { return app_.shot(n); }

 private:
  pz::app::App& app_;
};

}  // namespace pztest
