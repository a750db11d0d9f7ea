// One line of a scenario, checked and taken apart before anything runs: the
// command, its node addresses, numbers and words. A wrong line, and later a
// failed command, ends the run with a ScenarioStop carrying the exit code.
//
// The scenario language is one table of command forms (commandForms, beside
// the runner that executes them): the words that pick a form, how it is
// written, how its arguments are read and what it does. The reading here and
// the running there both go through it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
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

// Bounds no real script comes near; past them a line is a mistake, not a
// wait that overflows to nothing or runs for ever.
inline constexpr double kMaxSeconds = 3600;
inline constexpr int kMaxFrames = 1'000'000;
inline constexpr int kMaxEvents = 100'000;
inline constexpr int kMaxContacts = 10'000;
inline constexpr int kMaxHistory = 2'147'483'647;

class ScenarioExecution;  // runs commands against the game (scenario.cpp)
struct ScenarioCommand;

/// The words of one line (0 is the command), read with the checks that every
/// command shares; each throws ScenarioStop (code 2) naming what is wrong.
class LineArgs {
 public:
  explicit LineArgs(const ScriptLine& line) : a_(line.args) {}
  size_t size() const { return a_.size(); }
  bool has(size_t i) const { return i < a_.size(); }
  const std::string& operator[](size_t i) const { return a_[i]; }
  const std::string& back() const { return a_.back(); }

  double number(size_t i, const char* what) const;
  /// A time from 0 to an hour.
  double seconds(size_t i) const;
  /// A whole number.
  int integer(size_t i, const char* what) const;
  /// A whole number from `least` to `most`, each bound told in its own words.
  int count(size_t i, const char* what, int least, const char* belowLeast, int most) const;
  /// A random generator's seed: a whole number from 0 to 4294967295.
  uint32_t seed(size_t i) const;
  Address node(size_t i) const;

 private:
  const std::vector<std::string>& a_;
};

/// One form of a command.
struct CommandForm {
  /// The words that pick the form, `*` for any argument: "wait", "drag * to *", "expect no sound".
  std::string_view words;
  /// As the documentation writes it; its words count the arguments, [optional] ones last.
  std::string_view usage;
  /// Told when the count is wrong, after "wants ": "a time: wait S".
  std::string_view wants;
  /// Checks the arguments and keeps them in the command.
  void (*read)(const LineArgs&, ScenarioCommand&);
  void (*run)(ScenarioExecution&, const ScenarioCommand&);
};

struct ScenarioCommand {
  const ScriptLine* line = nullptr;
  const CommandForm* form = nullptr;
  std::vector<Address> nodes;
  std::vector<double> nums;
  std::vector<std::string> words;
};

/// Every form the language knows, in the order a line is tried against them.
std::span<const CommandForm> commandForms();

/// The form of the line with its arguments read; throws ScenarioStop (code 2)
/// naming what is wrong with the line.
ScenarioCommand compileCommand(const ScriptLine& line);

}  // namespace pz::app
