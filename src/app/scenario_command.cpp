#include "app/scenario_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace pz::app {

namespace {

double number(const std::string& s, const char* what) {
  double v = 0;
  const char* b = s.data();
  if (!s.empty() && s[0] == '+') ++b;
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v))
    scriptWrong(std::string(what) + " must be a number, not '" + s + "'");
  return v;
}

// Bounds no real script comes near; past them a line is a mistake, not a
// wait that overflows to nothing or runs for ever.
constexpr double kMaxSeconds = 3600;
constexpr int kMaxFrames = 1'000'000;
constexpr int kMaxEvents = 100'000;
constexpr int kMaxContacts = 10'000;

double seconds(const std::string& s) {
  double v = number(s, "a time in seconds");
  if (v < 0) scriptWrong("a time cannot be negative: " + s);
  if (v > kMaxSeconds) scriptWrong("a time of at most " + std::to_string(int(kMaxSeconds)) + " seconds, not " + s);
  return v;
}

int bounded(int n, int most, const char* what) {
  if (n > most) scriptWrong(std::string(what) + " of at most " + std::to_string(most) + ", not " + std::to_string(n));
  return n;
}

int integer(const std::string& s, const char* what) {
  double v = number(s, what);
  if (v != std::floor(v) || std::abs(v) > 2147483647.0)
    scriptWrong(std::string(what) + " must be a whole number, not '" + s + "'");
  return static_cast<int>(v);
}

Address address(const std::string& s) {
  try {
    return parseAddress(s);
  } catch (const std::invalid_argument& e) {
    scriptWrong(e.what());
  }
}

void wantArgs(const ScriptLine& l, size_t lo, size_t hi, const char* shape) {
  size_t n = l.args.size() - 1;
  if (n < lo || n > hi) scriptWrong(std::string("wants ") + shape);
}

const std::vector<std::string> kNodeExpects = {"active",   "inactive",     "missing",          "fill",
                                               "alpha",    "image-on",     "image-off",        "state",
                                               "interactable", "not-interactable", "position", "scale",
                                               "text"};

}  // namespace

ScenarioCommand compileCommand(const ScriptLine& l) {
  ScenarioCommand c;
  c.line = &l;
  const std::string& op = l.args[0];
  auto& a = l.args;
  c.op = op;
  if (op == "wait") {
    wantArgs(l, 1, 1, "a time: wait S");
    c.nums = {seconds(a[1])};
  } else if (op == "frames") {
    wantArgs(l, 1, 1, "a count: frames N");
    int n = integer(a[1], "a frame count");
    if (n < 0) scriptWrong("a frame count cannot be negative");
    bounded(n, kMaxFrames, "a frame count");
    c.nums = {double(n)};
  } else if (op == "tap" || op == "press") {
    wantArgs(l, 1, 1, "one node");
    c.nodes = {address(a[1])};
  } else if (op == "release" || op == "quit") {
    wantArgs(l, 0, 0, "no arguments");
  } else if (op == "hold") {
    wantArgs(l, 2, 2, "a node and a time: hold NODE S");
    c.nodes = {address(a[1])};
    c.nums = {seconds(a[2])};
  } else if (op == "drag") {
    if (a.size() >= 4 && a[2] == "to") {
      wantArgs(l, 3, 4, "drag NODE to TARGET [S]");
      c.op = "drag to";
      c.nodes = {address(a[1]), address(a[3])};
      c.nums = {a.size() == 5 ? seconds(a[4]) : 0.5};
    } else if (a.size() >= 5 && a[2] == "by") {
      wantArgs(l, 4, 5, "drag NODE by DX DY [S]");
      c.op = "drag by";
      c.nodes = {address(a[1])};
      c.nums = {number(a[3], "DX"), number(a[4], "DY"), a.size() == 6 ? seconds(a[5]) : 0.5};
    } else {
      scriptWrong("wants drag NODE to TARGET [S] or drag NODE by DX DY [S]");
    }
  } else if (op == "rub") {
    if (a.size() < 5 || a[2] != "on") scriptWrong("wants rub NODE on TARGET N [S]");
    wantArgs(l, 4, 5, "rub NODE on TARGET N [S]");
    c.nodes = {address(a[1]), address(a[3])};
    int n = integer(a[4], "a contact count");
    if (n < 1) scriptWrong("a contact count must be at least 1");
    bounded(n, kMaxContacts, "a contact count");
    c.nums = {double(n), a.size() == 6 ? seconds(a[5]) : 0.3};
  } else if (op == "key" || op == "hold-key") {
    bool hold = op == "hold-key";
    wantArgs(l, hold ? 2 : 1, hold ? 2 : 1, hold ? "hold-key back S" : "key back");
    if (a[1] != "back") scriptWrong("knows only the back key, not '" + a[1] + "'");
    if (hold) c.nums = {seconds(a[2])};
  } else if (op == "set") {
    if (a.size() != 4 || a[1] != "pref") scriptWrong("wants set pref KEY VALUE");
    c.op = "set pref";
    c.words = {a[2]};
    c.nums = {double(integer(a[3], "a preference value"))};
  } else if (op == "goto" || op == "shot" || op == "dump") {
    wantArgs(l, 1, 1, op == "goto" ? "a screen: goto SCENE" : op == "shot" ? "a name: shot NAME" : "a file: dump FILE");
    // A shot stays inside the screenshots folder: its name is a file name, not a path.
    if (op == "shot" && (a[1].empty() || a[1].find_first_of("/\\") != std::string::npos || a[1] == "." || a[1] == ".."))
      scriptWrong("a shot's name is a file name inside the screenshots folder, not '" + a[1] + "'");
    c.words = {a[1]};
  } else if (op == "monkey") {
    wantArgs(l, 1, 2, "monkey N [SEED]");
    int n = integer(a[1], "an event count");
    if (n < 0) scriptWrong("an event count cannot be negative");
    bounded(n, kMaxEvents, "an event count");
    c.nums = {double(n), a.size() == 3 ? double(integer(a[2], "a seed")) : 1.0};
  } else if (op == "expect") {
    if (a.size() < 2) scriptWrong("wants something to expect");
    std::string what = a[1];
    bool no = false;
    size_t first = 2;
    if (what == "no") {
      if (a.size() < 3 || (a[2] != "sound" && a[2] != "ad")) scriptWrong("wants expect no sound CUE or expect no ad OP");
      no = true;
      what = a[2];
      first = 3;
    }
    c.op = std::string("expect ") + (no ? "no " : "") + what;
    size_t n = a.size() - first;
    auto want = [&](size_t lo, size_t hi, const char* shape) {
      if (n < lo || n > hi) scriptWrong(std::string("wants ") + shape);
    };
    if (what == "scene" || what == "sound" || what == "ad" || what == "url" || what == "log") {
      want(1, 1, "one value");
      c.words = {a[first]};
    } else if (what == "history") {
      want(1, 1, "a count: expect history N");
      c.nums = {double(integer(a[first], "a history size"))};
    } else if (std::find(kNodeExpects.begin(), kNodeExpects.end(), what) != kNodeExpects.end()) {
      if (what == "fill" || what == "alpha" || what == "scale") {
        want(2, 2, "a node and a value");
        c.nums = {number(a[first + 1], "the expected value")};
      } else if (what == "state" || what == "text") {
        want(2, 2, what == "state" ? "a node and a state" : "a node and the text it shows");
        c.words = {a[first + 1]};
      } else if (what == "position") {
        want(3, 4, "expect position NODE X Y [TOL]");
        c.nums = {number(a[first + 1], "X"), number(a[first + 2], "Y"),
                  n == 4 ? number(a[first + 3], "the tolerance") : 0.01};
      } else {
        want(1, 1, "one node");
      }
      c.nodes = {address(a[first])};
    } else {
      scriptWrong("cannot expect '" + what + "'");
    }
  } else {
    scriptWrong("unknown command '" + op + "'");
  }
  return c;
}

}  // namespace pz::app
