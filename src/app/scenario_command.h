// One line of a scenario, checked and taken apart before anything runs: the
// command, its node addresses, numbers and words. A wrong line, and later a
// failed command, ends the run with a ScenarioStop carrying the exit code.
#pragma once
#include <string>
#include <vector>

#include "app/address.h"
#include "app/script.h"

namespace pz::app {

/// Ends a run: code 1 an expectation failed, 2 the script is wrong.
struct ScenarioStop {
  int code;
  std::string what;
};
[[noreturn]] inline void scriptWrong(std::string what) { throw ScenarioStop{2, std::move(what)}; }
[[noreturn]] inline void expectationFailed(std::string what) { throw ScenarioStop{1, std::move(what)}; }

struct ScenarioCommand {
  const ScriptLine* line = nullptr;
  std::string op;  // "tap", "drag to", "expect fill", "expect no sound", ...
  std::vector<Address> nodes;
  std::vector<double> nums;
  std::vector<std::string> words;
};

/// Throws ScenarioStop (code 2) naming what is wrong with the line.
ScenarioCommand compileCommand(const ScriptLine& line);

}  // namespace pz::app
