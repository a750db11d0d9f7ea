// The scenario runner: executes a script's lines against a ScenarioHost.
// Pointer commands go through the world's event system and time only
// advances through the host's frames, so a scenario drives the real game.
// Every line is checked before the first frame runs; results follow the
// exit codes of the command line: 0 passed or the game quit by itself,
// 1 an expectation failed, 2 the script is wrong.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/script.h"

namespace pz::app {

class ScenarioHost;
class ScenarioExecution;

struct ScenarioResult {
  int code = 0;
  std::string message;  // "file:line: command: what was found", or how it ended
  bool quit = false;    // it ended on `quit`: a window closes too
};

class ScenarioRunner {
 public:
  explicit ScenarioRunner(ScenarioHost& host);
  ~ScenarioRunner();
  ScenarioRunner(const ScenarioRunner&) = delete;
  ScenarioRunner& operator=(const ScenarioRunner&) = delete;

  ScenarioResult run(const std::vector<ScriptLine>& lines);

  /// Called after every frame the runner advances (tests check invariants here).
  std::function<void()> afterFrame;
  /// Where `dump FILE` resolves relative names ("" = the current folder).
  std::string dumpDir;

 private:
  std::unique_ptr<ScenarioExecution> impl_;
};

}  // namespace pz::app
