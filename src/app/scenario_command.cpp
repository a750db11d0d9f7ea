/*
 * Turns one split script line into a ScenarioCommand by trying the table of forms in order: the
 * first form whose fixed words all match takes the line. The word count is then checked against
 * the form's usage, and its read function fetches the arguments through LineArgs. Bad values leave
 * as a ScenarioStop with code 2, so a command that is returned has passed its checks. When no form
 * fits, the same matching finds the closest ones for the message.
 */
#include "app/scenario_command.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace pz::app {

double LineArgs::number(size_t i, const char* what) const {
  const std::string& s = a_[i];
  double v = 0;
  const char* b = s.data();
  // from_chars takes no leading plus, so "+5" is read from the 5.
  if (!s.empty() && s[0] == '+') ++b;
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
  // The end check refuses "3s"; isfinite refuses "inf" and "nan", which from_chars accepts.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v))
    scriptWrong(std::string(what) + " must be a number, not '" + s + "'");
  return v;
}

double LineArgs::seconds(size_t i) const {
  double v = number(i, "a time in seconds");
  if (v < 0) scriptWrong("a time cannot be negative: " + a_[i]);
  if (v > kMaxSeconds)
    scriptWrong("a time of at most " + std::to_string(int(kMaxSeconds)) + " seconds, not " + a_[i]);
  return v;
}

int LineArgs::integer(size_t i, const char* what) const {
  double v = number(i, what);
  // The range is checked before the cast, which is undefined for a double that int cannot hold.
  // "1e3" passes as 1000.
  if (v != std::floor(v) || std::abs(v) > 2147483647.0)
    scriptWrong(std::string(what) + " must be a whole number, not '" + a_[i] + "'");
  return static_cast<int>(v);
}

int LineArgs::count(size_t i, const char* what, int least, const char* belowLeast, int most) const {
  int n = integer(i, what);
  if (n < least) scriptWrong(std::string(what) + " " + belowLeast);
  if (n > most)
    scriptWrong(std::string(what) + " of at most " + std::to_string(most) + ", not " + std::to_string(n));
  return n;
}

uint32_t LineArgs::seed(size_t i) const {
  double v = number(i, "a seed");
  // Not built on integer(), which stops at 2147483647; a double holds every 32-bit whole number
  // exactly.
  if (v != std::floor(v) || v < 0 || v > 4294967295.0)
    scriptWrong("a seed must be a whole number from 0 to 4294967295, not '" + a_[i] + "'");
  return static_cast<uint32_t>(v);
}

Address LineArgs::node(size_t i) const {
  try {
    return parseAddress(a_[i]);
  } catch (const std::invalid_argument& e) {
    scriptWrong(e.what());
  }
}

namespace {

std::vector<std::string_view> wordsOf(std::string_view s) {
  std::vector<std::string_view> out;
  while (!s.empty()) {
    // Table texts need single spaces: a doubled one gives an empty word, and compileCommand calls
    // front() on each word of a usage.
    size_t end = s.find(' ');
    out.push_back(s.substr(0, end));
    s = end == std::string_view::npos ? std::string_view{} : s.substr(end + 1);
  }
  return out;
}

// How many of the line's words the form's fixed words match from the start,
// up to its first argument; `whole` when every word of the form matches.
size_t matched(const CommandForm& f, const std::vector<std::string>& a, bool& whole) {
  std::vector<std::string_view> w = wordsOf(f.words);
  size_t lead = 0;
  bool leading = true;
  whole = true;
  for (size_t i = 0; i < w.size(); ++i) {
    bool any = w[i] == "*";
    bool ok = i < a.size() && (any || a[i] == w[i]);
    // For "drag * to *", the line "drag a" gives lead 1 and whole false, since "to" is missing.
    // Surplus words on the line are not looked at here.
    leading = leading && ok && !any;
    lead += leading ? 1 : 0;
    whole = whole && ok;
  }
  return lead;
}

// A line no form takes: what its first words begin, or that it is unknown.
[[noreturn]] void noForm(const std::vector<std::string>& a) {
  // Every "expect" form would match on its first word and be listed, so this case is answered
  // apart.
  if (a[0] == "expect" && (a.size() < 2 || a[1] != "no"))
    scriptWrong(a.size() < 2 ? "wants something to expect" : "cannot expect '" + a[1] + "'");
  size_t best = 0;
  std::string forms;
  for (const CommandForm& f : commandForms()) {
    bool whole = false;
    size_t lead = matched(f, a, whole);
    if (lead == 0 || lead < best) continue;
    // A longer match drops the forms gathered so far; equal ones are joined with "or".
    if (lead > best) forms.clear();
    best = lead;
    forms += (forms.empty() ? "" : " or ") + std::string(f.usage);
  }
  if (best == 0) scriptWrong("unknown command '" + a[0] + "'");
  scriptWrong("wants " + forms);
}

}  // namespace

ScenarioCommand compileCommand(const ScriptLine& l) {
  for (const CommandForm& f : commandForms()) {
    bool whole = false;
    matched(f, l.args, whole);
    if (!whole) continue;
    size_t most = 0, least = 0;
    for (std::string_view w : wordsOf(f.usage)) {
      ++most;
      // The command word counts too: "wait S" gives least 2 and most 2, and a bracketed word
      // raises only most.
      least += w.front() == '[' ? 0 : 1;
    }
    // Checked before read, because LineArgs indexes the words without a bounds check.
    if (l.args.size() < least || l.args.size() > most) scriptWrong("wants " + std::string(f.wants));
    ScenarioCommand c;
    // Only a pointer is kept, so the ScriptLine must outlive the command.
    c.line = &l;
    c.form = &f;
    f.read(LineArgs(l), c);
    return c;
  }
  noForm(l.args);
}

}  // namespace pz::app
