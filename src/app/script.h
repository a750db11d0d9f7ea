// Reading scenario files: lines split into arguments with shell-like double
// quotes, comments dropped, `include FILE` lines replaced by that file's
// lines (FILE relative to the including file). Each line keeps its file and
// number so every later message can point at it.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace pz::app {

/// A load reads at most this many lines and bytes, includes and all.
inline constexpr size_t kMaxScriptLines = 1000000;
inline constexpr size_t kMaxScriptBytes = size_t(64) << 20;

struct ScriptLine {
  std::string file;
  int number = 0;
  std::string text;               // the line as written, trimmed
  std::vector<std::string> args;  // args[0] is the command
};

/// A script that cannot be read: a missing file, an unterminated quote, an
/// include loop. what() is the whole message ("file:line: ...").
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Splits one line. `#` at the start of a word begins a comment; "..." quotes
/// spaces and `#`, with \" and \\ inside. Throws ScriptError (without place).
std::vector<std::string> splitLine(const std::string& line);

/// Lines of a script text; `baseDir` resolves includes.
std::vector<ScriptLine> parseScript(const std::string& text, const std::string& fileName,
                                    const std::string& baseDir);
/// Lines of a script file, includes expanded.
std::vector<ScriptLine> loadScript(const std::string& path);

}  // namespace pz::app
