// A clumsy child plays each step in a real window, through real X input
// (XTest), from the step's first frame to the map. It knows only what the
// game draws: a scenario that does nothing but `dump` the live tree ten times
// a second, read for the nodes whose pictures show and where the hint hand
// is, and the trace (the step's progress and the screen it ends on). It never
// asks a controller anything.
//
// It watches the hint hand act a move out and copies it, badly: it presses
// up to 40 px off the mark, drags in jerks, rubs too far or too little, taps
// again and again, holds for 1 to 4 s, stops to look about and taps the bars
// beside the picture and empty places. A move that changed something on
// screen it does again; a new arrow button it taps.
//
// Each run is seeded; PZ_CHILD_SEEDS (how many, from 1), PZ_CHILD_SIZE (the
// window, default 1366x768), PZ_CHILD_REPORT (a file that gets one line a
// run: step, seed, the child's seconds, the autoplay's) and PZ_CHILD_AUTOPLAY
// (also time the step's own scenario in the same window) serve the
// benchmark, bench/child_play.sh.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <random>
#include <set>

#include "support/x_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace pz::testing;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr double kCanvasPerWorld = 76.8;
constexpr const char* kHandSprite = "common/hint_hand.svg";

struct P {
  double x = 0, y = 0;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double k) { return {a.x * k, a.y * k}; }
double len(P a) { return std::hypot(a.x, a.y); }

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

/// XTest, loaded at run time: the suite needs no X headers or libraries to build.
class XPointer {
 public:
  XPointer(const XPointer&) = delete;
  XPointer& operator=(const XPointer&) = delete;
  XPointer() = default;
  ~XPointer() {
    if (dpy_) close_(dpy_);
  }
  bool open(const std::string& display) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11 || !xtst) return false;
    open_ = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    flush_ = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFlush"));
    close_ = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
    motion_ =
        reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(dlsym(xtst, "XTestFakeMotionEvent"));
    button_ =
        reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst, "XTestFakeButtonEvent"));
    if (!open_ || !flush_ || !close_ || !motion_ || !button_) return false;
    dpy_ = open_(display.c_str());
    return dpy_ != nullptr;
  }
  void move(P px) {
    motion_(dpy_, -1, static_cast<int>(std::lround(px.x)), static_cast<int>(std::lround(px.y)), 0);
    flush_(dpy_);
    at_ = px;
  }
  void button(bool down) {
    button_(dpy_, 1, down ? 1 : 0, 0);
    flush_(dpy_);
    down_ = down;
  }
  P at() const { return at_; }
  bool down() const { return down_; }

 private:
  void* dpy_ = nullptr;
  void* (*open_)(const char*) = nullptr;
  int (*flush_)(void*) = nullptr;
  int (*close_)(void*) = nullptr;
  int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
  int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
  P at_;
  bool down_ = false;
};

/// A node that shows, as the child sees it: canvas units, y up.
struct Thing {
  std::string path, name, sprite;
  P at;
  double alpha = 0, scale = 1;
  bool drawn = false;      // its own picture shows
  bool touchable = false;  // something on it answers a finger
  bool button = false;
  bool tool = false;  // it can be picked up
};

/// One look at the screen.
struct Sight {
  bool ok = false;
  std::vector<Thing> things;
  std::string signature;  // what shows, without the hint hands: a change means something happened

  const Thing* find(const std::string& path) const {
    for (const Thing& t : things)
      if (t.path == path) return &t;
    return nullptr;
  }
  const Thing* hand() const {
    const Thing* best = nullptr;
    for (const Thing& t : things)
      if (t.drawn && t.sprite == kHandSprite && t.alpha > 60 && (!best || t.alpha > best->alpha)) best = &t;
    return best;
  }
  double half = 512;  // half the canvas's width: what the window shows
  bool onScreen(P p) const { return std::abs(p.x) <= half && std::abs(p.y) <= 384; }
  /// The touchable thing nearest to p within `reach`, not `except`; tools first when asked.
  const Thing* nearest(P p, double reach, const std::string& except = "", bool toolsFirst = false) const {
    const Thing* best = nullptr;
    double bestD = reach;
    for (int pass = toolsFirst ? 0 : 1; pass < 2 && !best; ++pass)
      for (const Thing& t : things) {
        if (!t.touchable || t.path == except || !onScreen(t.at) || (pass == 0 && !t.tool)) continue;
        double d = len(t.at - p);
        if (d < bestD) bestD = d, best = &t;
      }
    return best;
  }
};

void readNode(const Json& n, const std::string& parent, bool inHand, Sight& s, std::string& sig) {
  if (!n.value("activeInHierarchy", false)) return;
  Thing t;
  t.name = n.value("name", "");
  t.path = parent.empty() ? t.name : parent + "/" + t.name;
  t.at = {n["world"].value("x", 0.0) * kCanvasPerWorld, n["world"].value("y", 0.0) * kCanvasPerWorld};
  t.scale = n["localScale"].value("x", 1.0);
  if (n.contains("image")) {
    const Json& img = n["image"];
    t.alpha = img["color"].value("a", 255.0);
    t.sprite = img.value("sprite", "");
    t.drawn = img.value("enabled", false) && t.alpha > 8 && !t.sprite.empty();
  }
  for (const Json& c : n.value("components", Json::array())) {
    std::string k = c.get<std::string>();
    if (k == "ApplicatorListener" || k == "BoxCollider2D" || k == "Button" || k == "PressTrigger" ||
        k == "SpoonRest" || k == "MixerScript")
      t.touchable = true;
    if (k == "Button") t.button = true;
    if (k == "ApplicatorListener" || k == "SpoonRest") t.tool = true;
  }
  // The hand and the see-through tool it carries are no change on the screen.
  inHand = inHand || t.sprite == kHandSprite;
  if (t.drawn && !inHand) {
    char b[96];
    std::snprintf(b, sizeof b, "|%.0f|%.1f|", n["image"].value("fill", 1.0) * 50, t.alpha / 64);
    sig += t.path + t.sprite + b;
  }
  if (n.contains("text") && n["text"].is_string()) sig += n["text"].get<std::string>();
  bool shows = t.drawn;
  // A node with nothing drawn on it or under it is not seen.
  size_t at = s.things.size();
  s.things.push_back(t);
  size_t before = s.things.size();
  for (const Json& c : n.value("children", Json::array())) readNode(c, t.path, inHand, s, sig);
  bool childShows = false;
  for (size_t i = before; i < s.things.size(); ++i) childShows = childShows || s.things[i].drawn;
  if (!shows && !childShows) s.things[at].touchable = false;
}

Sight readSight(const fs::path& file, double half) {
  Sight s;
  s.half = half;
  for (int attempt = 0; attempt < 6 && !s.ok; ++attempt) {
    // The game writes the file in place: a half-written one is read again.
    Json roots = Json::parse(slurp(file), nullptr, false);
    if (roots.is_discarded() || !roots.is_array()) {
      std::this_thread::sleep_for(15ms);
      continue;
    }
    s.things.clear();
    s.signature.clear();
    for (const Json& r : roots)
      if (r.is_object() && !r.value("resident", false)) readNode(r, "", false, s, s.signature);
    s.ok = true;
  }
  return s;
}

/// What the trace says so far.
struct Told {
  bool started = false, ended = false;
  double t0 = 0, t1 = 0, now = 0;
  int progress = 0;
};

Told readTrace(const fs::path& file, const std::string& step) {
  Told k;
  std::istringstream in(slurp(file));
  for (std::string line; std::getline(in, line);) {
    Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded()) continue;  // the last line, half written
    k.now = j.value("t", k.now);
    std::string ev = j.value("event", "");
    if (ev == "scene") {
      std::string sc = j.value("scene", "");
      if (sc == step && !k.started) k.started = true, k.t0 = k.now;
      if (sc == "SELECTION" && k.started && !k.ended) k.ended = true, k.t1 = k.now;
    } else if (ev == "progress") {
      ++k.progress;
    }
  }
  return k;
}

/// A move learnt from the hint hand: where the finger goes down, where it
/// goes (a drag), or where it rubs to and fro (a rub), or only a press.
struct Move {
  enum Kind { Press, Drag, Rub } kind = Press;
  std::string tool, target;  // what it starts on and goes to, followed as they move
  P from, to, fromOffset, toOffset, stroke;
};

const char* kindName(Move::Kind k) { return k == Move::Press ? "press" : k == Move::Drag ? "drag" : "rub"; }

bool wayOn(const Sight& s, const Thing& t) {
  std::string n = t.name;
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t.button && t.drawn && s.onScreen(t.at) &&
         (n.rfind("next", 0) == 0 || n.rfind("tryagain", 0) == 0 || n.rfind("bite", 0) == 0);
}

struct Outcome {
  bool finished = false;
  double seconds = 0;
  std::string problem, log;
};

/// One seeded child playing one step in a window of its own.
class ChildRun {
 public:
  ChildRun(std::string step, int seed, int w, int h, fs::path dir)
      : step_(std::move(step)), seed_(seed), w_(w), h_(h), dir_(std::move(dir)), rng_(seed * 7919 + 17) {}

  /// Plays the step; at most `budget` seconds of game time (the script's
  /// looks end there), and two and a half times that of a machine's time however loaded.
  Outcome play(double budget) {
    Outcome o;
    if (!launch(budget, "", o)) return o;
    const Clock::time_point began = Clock::now();
    Clock::time_point seenNew = Clock::now();
    fs::file_time_type lastLook{};
    Clock::time_point lastDeed = Clock::now();
    int fruitless = 0;
    std::optional<Move> last;
    while (true) {
      Told k = readTrace(trace_, step_);
      if (k.ended) {
        o.finished = true;
        o.seconds = k.t1 - k.t0;
        break;
      }
      if (!game_.running()) {
        o.problem = "the game ended (" + game_.how() + ") at t=" + std::to_string(k.now) + ": " +
                    slurp(dir_ / "game.log");
        break;
      }
      std::error_code ec;
      if (auto w = fs::last_write_time(sightFile_, ec); !ec && w != lastLook)
        lastLook = w, seenNew = Clock::now();
      if (Clock::now() - seenNew > 8s) {
        o.problem = "no new look for 8 s: the game stands still, or its " +
                    std::to_string(static_cast<int>(budget)) + " s are over (t=" + std::to_string(k.now) +
                    " at the last event)";
        break;
      }
      if (Clock::now() - began > std::chrono::duration<double>(2.5 * budget)) {
        o.problem = "not finished after " + std::to_string(static_cast<int>(2.5 * budget)) +
                    " s of the machine's time";
        break;
      }
      Sight s = look();
      if (!s.ok) {
        std::this_thread::sleep_for(50ms);
        continue;
      }
      if (chance(0.08)) pause(0.4, 1.8, "looks about");
      if (chance(0.08)) strayTap(s);
      // An arrow or a bite shows: the child taps it at once.
      if (const Thing* b = wayOnButton(s)) {
        pause(0.2, 0.9, "sees " + b->name);
        tapAt(b->at, chance(0.3) ? 2 + static_cast<int>(rng_() % 2) : 1);
        last.reset();
        lastDeed = Clock::now();
        continue;
      }
      // A child that has just put one in place takes the next one like it, hint or not.
      if (last && last->kind == Move::Drag && placed(*last, s)) {
        if (auto m = alike(*last, s)) {
          act(*m);
          last = m;
          fruitless = 0;
          lastDeed = Clock::now();
          continue;
        }
        last.reset();
      }
      const Thing* hand = s.hand();
      if (hand && Clock::now() > ignoreHandUntil_[hand->path]) {
        if (auto m = watch(hand->path)) {
          bool changed = act(*m);
          last = m;
          fruitless = changed ? 0 : 1;
          lastDeed = Clock::now();
          continue;
        }
      }
      if (last && fruitless < (last->kind == Move::Rub ? 5 : 3) && refresh(*last, s)) {
        bool changed = act(*last);
        fruitless = changed ? 0 : fruitless + 1;
        lastDeed = Clock::now();
        continue;
      }
      last.reset();
      // Nothing to copy and nothing new: wait for the hand, or try something.
      if (Clock::now() - lastDeed > 9s) {
        poke(s);
        lastDeed = Clock::now();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + rng_() % 250));
      }
    }
    if (ptr_.down()) ptr_.button(false);
    o.log = log_.str();
    return o;
  }

  /// The step's own scenario in the same window: its seconds, or -1.
  double autoplay(const std::string& scenario) {
    Outcome o;
    if (!launch(0, scenario, o)) return -1;
    for (int i = 0; i < 6000 && game_.running(); ++i) {
      Told k = readTrace(trace_, step_);
      if (k.ended) return k.t1 - k.t0;
      std::this_thread::sleep_for(100ms);
    }
    return -1;
  }

 private:
  std::vector<std::string> argvFor(const std::string& scenario, const fs::path& script) const {
    static const bool hasSize = run(std::string(PZ_BINARY) + " --help").find("--size") != std::string::npos;
    std::vector<std::string> argv = {PZ_BINARY, "--windowed",    "--data-dir", (dir_ / "data").string(),
                                     "--trace", trace_.string(), "--script",   script.string()};
    if (scenario.empty()) argv.insert(argv.end(), {"--launch", step_});
    if (hasSize) argv.insert(argv.end(), {"--size", std::to_string(w_) + "x" + std::to_string(h_)});
    return argv;
  }

  /// An X server, the game on it and its window; false with the problem named.
  bool showWindow(const std::vector<std::string>& argv, Outcome& o) {
    canvas_.id.clear();
    display_ = ownXServer(xvfb_, std::to_string(w_ + 64) + "x" + std::to_string(h_ + 64) + "x24");
    if (display_.empty()) {
      o.problem = "no Xvfb";
      return false;
    }
    if (!game_.start(argv,
                     {"DISPLAY=" + display_, "SDL_AUDIODRIVER=dummy",
                      "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"},
                     open("/dev/null", O_WRONLY), (dir_ / "game.log").string())) {
      o.problem = "the game did not start";
      return false;
    }
    // A loaded machine (the whole suite at once) can take many seconds to map it.
    for (int i = 0; i < 1200 && game_.running() && !canvas_.find(display_, game_.pid); ++i)
      std::this_thread::sleep_for(50ms);
    if (canvas_.id.empty()) {
      o.problem = "no window showed (game: " + game_.how() + ")";
      return false;
    }
    return true;
  }

  bool launch(double budget, const std::string& scenario, Outcome& o) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    trace_ = dir_ / "trace.jsonl";
    sightFile_ = dir_ / "sight.json";
    fs::path script = scenario.empty() ? dir_ / "look.txt" : fs::path(scenario);
    if (scenario.empty()) {
      // Looking only: ten dumps a second of game time, for the whole budget.
      std::ofstream out(script);
      out << "# the child's eyes: nothing but looks\n";
      for (int i = 0; i < static_cast<int>(budget * 10) + 100; ++i)
        out << "wait 0.1\ndump \"" << sightFile_.string() << "\"\n";
    }
    // Many X servers starting at once (the bench's thirty children) now and then
    // leave a game without its display: the start is tried again, twice at most.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) {
        game_.stop();
        xvfb_.stop();
        fs::remove(trace_);
        note("start again: " + o.problem);
      }
      if (showWindow(argvFor(scenario, script), o)) break;
    }
    if (canvas_.id.empty()) return false;
    o.problem.clear();
    if (canvas_.ww != w_ || canvas_.wh != h_) {
      run("DISPLAY=" + display_ + " xdotool windowsize " + canvas_.id + " " + std::to_string(w_) + " " +
          std::to_string(h_));
      for (int i = 0; i < 100 && canvas_.find(display_, game_.pid) && (canvas_.ww != w_ || canvas_.wh != h_);
           ++i)
        std::this_thread::sleep_for(50ms);
    }
    if (!ptr_.open(display_)) {
      o.problem = "no XTest on " + display_;
      return false;
    }
    ptr_.move({canvas_.wx + w_ / 2.0, canvas_.wy + h_ / 2.0});
    if (!scenario.empty()) return true;
    launched_ = lastChange_ = Clock::now();
    for (int i = 0; i < 1200 && !(readTrace(trace_, step_).started && fs::exists(sightFile_)); ++i)
      std::this_thread::sleep_for(50ms);
    return true;
  }

  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  void sleep(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }
  void note(const std::string& what) {
    std::ostringstream line;
    line << std::fixed;
    line.precision(1);
    line << std::chrono::duration<double>(Clock::now() - launched_).count() << " s: " << what << "\n";
    log_ << line.str();
    std::ofstream(dir_ / "child.log", std::ios::app) << line.str();  // to follow a run as it goes
  }
  void pause(double a, double b, const std::string& why) {
    double s = uni(a, b);
    note(why + " (" + std::to_string(static_cast<int>(s * 1000)) + " ms)");
    sleep(s);
  }

  Sight look() { return readSight(sightFile_, canvas_.width / 2); }

  /// Screen pixels of a canvas point, and back.
  P px(P c) const { return {canvas_.px(c.x), canvas_.py(c.y)}; }
  /// Up to 40 px off the mark, more often near than far.
  P offMark(P c) {
    double r = 40 * std::pow(uni(0, 1), 0.75) / canvas_.scale, a = uni(0, 2 * std::numbers::pi);
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
  }
  /// The finger travels to `to` (canvas) in `seconds`, shaking.
  void travel(P to, double seconds, double shake) {
    P from = ptr_.at();
    P target = px(to);
    int steps = std::max(1, static_cast<int>(seconds / 0.016));
    for (int i = 1; i <= steps; ++i) {
      double f = static_cast<double>(i) / steps;
      f = f * f * (3 - 2 * f);
      P p = from + (target - from) * f;
      if (i < steps) p = p + P{uni(-shake, shake), uni(-shake, shake)};
      ptr_.move(p);
      sleep(0.016);
      if (ptr_.down() && chance(0.006)) sleep(uni(0.1, 0.4));  // a jerk: stops, goes on
    }
  }
  double travelTime(P to) { return std::clamp(len(px(to) - ptr_.at()) / uni(500, 1300), 0.08, 1.2); }
  void tapAt(P c, int times) {
    P at = offMark(c);
    travel(at, travelTime(at), 2);
    for (int i = 0; i < times; ++i) {
      ptr_.button(true);
      sleep(uni(0.05, 0.2));
      ptr_.button(false);
      sleep(uni(0.08, 0.3));
      if (i + 1 < times) ptr_.move(px(offMark(c)));
    }
    note("taps (" + std::to_string(times) + "x) at " + std::to_string(static_cast<int>(c.x)) + "," +
         std::to_string(static_cast<int>(c.y)));
  }

  const Thing* wayOnButton(const Sight& s) {
    for (const Thing& t : s.things)
      if (wayOn(s, t)) return &t;
    return nullptr;
  }

  /// A tap where nothing is: the bars beside the picture, or an empty place
  /// on it (often beside the 4:3 middle, where a wide screen's bars were).
  void strayTap(const Sight& s) {
    double side = canvas_.sideBar(), top = canvas_.topBar();
    if ((side > 20 || top > 20) && chance(0.6)) {
      P p;
      if (side > 20) {
        double x = uni(4, side - 4);
        p = {chance(0.5) ? canvas_.wx + x : canvas_.wx + canvas_.ww - x,
             canvas_.wy + uni(10, canvas_.wh - 10)};
      } else {
        double y = uni(4, top - 4);
        p = {canvas_.wx + uni(10, canvas_.ww - 10),
             chance(0.5) ? canvas_.wy + y : canvas_.wy + canvas_.wh - y};
      }
      ptr_.move(p);
      ptr_.button(true);
      sleep(uni(0.05, 0.3));
      ptr_.button(false);
      note("taps the bar");
      return;
    }
    const double half = canvas_.width / 2 - 20;
    for (int i = 0; i < 30; ++i) {
      P c{uni(-half, half), uni(-350, 300)};
      if (half > 560 && chance(0.6)) c.x = (chance(0.5) ? 1 : -1) * uni(530, half);
      bool clear = true;
      for (const Thing& t : s.things)
        if ((t.touchable || t.button) && len(t.at - c) < (t.button ? 170 : 130)) clear = false;
      if (!clear) continue;
      note("stray tap");
      tapAt(c, 1 + static_cast<int>(rng_() % 3));
      return;
    }
  }

  /// The hint hand acting one move out, seen until the finger lifts; nothing if it fades first.
  std::optional<Move> watch(const std::string& handPath) {
    struct Seen {
      P at;
      double scale;
    };
    std::vector<Seen> pressed;
    double& rest = restScale_[handPath];
    bool sawUp = false;
    auto until = Clock::now() + 8s, noPress = Clock::now() + 5s;
    note("watches the hand");
    while (Clock::now() < until && game_.running()) {
      if (pressed.empty() && Clock::now() > noPress) {
        // A hand that shows no move (or one too quick to follow) is not watched for a while.
        ignoreHandUntil_[handPath] = Clock::now() + 2s;
        break;
      }
      Sight s = look();
      const Thing* h = s.ok ? s.find(handPath) : nullptr;
      if (!h || !h->drawn || h->alpha < 30) {
        if (!pressed.empty()) break;
        std::this_thread::sleep_for(40ms);
        continue;
      }
      rest = std::max(rest, h->scale);
      bool down = h->scale < rest * 0.96;
      if (!down) {
        if (!pressed.empty()) break;
        sawUp = true;
      } else if (sawUp) {
        pressed.push_back({h->at, h->scale});
      }
      std::this_thread::sleep_for(40ms);
    }
    if (pressed.size() < 2) return std::nullopt;
    Sight now = look();
    Move m;
    m.from = pressed.front().at;
    double extent = 0;
    for (auto& p : pressed) extent = std::max(extent, len(p.at - m.from));
    if (extent < 30) {
      m.kind = Move::Press;
      auto deepest = std::min_element(pressed.begin(), pressed.end(),
                                      [](const Seen& a, const Seen& b) { return a.scale < b.scale; });
      m.from = m.to = deepest->at;
    } else {
      // The last part of the press: a rub goes to and fro there, a drag has arrived.
      size_t tail0 = pressed.size() * 55 / 100;
      P lo{1e9, 1e9}, hi{-1e9, -1e9};
      for (size_t i = tail0; i < pressed.size(); ++i) {
        lo = {std::min(lo.x, pressed[i].at.x), std::min(lo.y, pressed[i].at.y)};
        hi = {std::max(hi.x, pressed[i].at.x), std::max(hi.y, pressed[i].at.y)};
      }
      bool alongX = hi.x - lo.x >= hi.y - lo.y;
      int turns = 0, dir = 0;
      for (size_t i = tail0 + 1; i < pressed.size(); ++i) {
        double d = alongX ? pressed[i].at.x - pressed[i - 1].at.x : pressed[i].at.y - pressed[i - 1].at.y;
        if (std::abs(d) < 2) continue;
        int sd = d > 0 ? 1 : -1;
        if (dir && sd != dir) ++turns;
        dir = sd;
      }
      double span = std::max(hi.x - lo.x, hi.y - lo.y);
      if (span > 25 && turns >= 2) {
        m.kind = Move::Rub;
        m.to = (lo + hi) * 0.5;
        m.stroke = alongX ? P{span / 2, 0} : P{0, span / 2};
      } else {
        m.kind = Move::Drag;
        m.to = pressed.back().at;
      }
    }
    if (const Thing* t = now.nearest(m.from, 160, "", true)) {
      m.tool = t->path, m.fromOffset = m.from - t->at;
      spriteOf_[m.tool] = t->sprite;
      if (byPicture_.count(m.tool)) m.fromOffset = {0, 0}, m.from = t->at;
    }
    if (m.kind != Move::Press)
      if (const Thing* t = now.nearest(m.to, 160, m.tool)) m.target = t->path, m.toOffset = m.to - t->at;
    note(std::string("learns a ") + kindName(m.kind) + " from " + (m.tool.empty() ? "?" : m.tool) + " to " +
         (m.target.empty() ? "-" : m.target));
    return m;
  }

  /// The tool of a drag is gone, or lies where it was taken.
  bool placed(const Move& m, const Sight& s) const {
    const Thing* t = s.find(m.tool);
    return !t || !t->touchable || len(t->at - m.to) < 90;
  }

  /// Another thing like the tool of a drag (the same picture, or from a
  /// tray beside its tray), not yet where the drag goes; dropped about there.
  std::optional<Move> alike(const Move& m, const Sight& s) {
    auto parentOf = [](const std::string& path) { return path.substr(0, path.rfind('/')); };
    const Thing* was = nullptr;
    std::string sprite = spriteOf_[m.tool];
    std::string box = parentOf(m.tool), shelf = parentOf(box);
    std::string kind = box.size() >= 4 ? box.substr(box.size() - 4) : box;
    for (int pass = 0; pass < 2 && !was; ++pass)
      for (const Thing& t : s.things) {
        if (!t.tool || !t.drawn || !s.onScreen(t.at) || t.path == m.tool || len(t.at - m.to) < 150) continue;
        // One that lies on the target already (a piece on the pizza) is not the next to bring there.
        if (!m.target.empty() && t.path.rfind(m.target + "/", 0) == 0) continue;
        std::string tb = parentOf(t.path);
        bool same = pass == 0 ? t.sprite == sprite && !sprite.empty()
                              : tb != box && parentOf(tb) == shelf && tb.size() >= 4 &&
                                    tb.substr(tb.size() - 4) == kind;
        if (same) {
          was = &t;
          break;
        }
      }
    if (!was) return std::nullopt;
    Move n = m;
    n.tool = was->path;
    n.fromOffset = {0, 0};
    n.from = was->at;
    n.to = m.to - m.toOffset + P{uni(-90, 90), uni(-70, 70)};
    n.toOffset = n.to - (m.to - m.toOffset);
    spriteOf_[n.tool] = was->sprite;
    note("takes the next one: " + n.tool);
    return n;
  }

  /// The move again, from where its tool and target are now; false when its tool is gone.
  bool refresh(Move& m, const Sight& s) {
    if (!m.tool.empty()) {
      const Thing* t = s.find(m.tool);
      if (!t || !t->touchable || !s.onScreen(t->at)) return false;
      if (byPicture_.count(m.tool)) m.fromOffset = {0, 0};
      m.from = t->at + m.fromOffset;
    }
    if (!m.target.empty()) {
      const Thing* t = s.find(m.target);
      if (!t || !t->touchable) return false;
      m.to = followed(m, t->at + m.toOffset);
    }
    return true;
  }

  /// Where a rub goes on when its target has moved to `now`: a piece the
  /// knife or the peeler took off (a slice laid aside, peel on the counter)
  /// is no longer the food; the child strokes on where the food is.
  static P followed(const Move& m, P now) { return m.kind == Move::Rub && len(now - m.to) > 60 ? m.to : now; }

  /// Does the move, clumsily; true when something on screen changed meanwhile.
  bool act(const Move& m) {
    Sight was = look();
    std::string before = was.signature;
    if (const Thing* t = was.find(m.tool)) toolWas_ = t->at;
    P start = offMark(m.from);
    travel(start, travelTime(start), 2);
    ptr_.button(true);
    if (m.kind == Move::Press) {
      // Often a short press, as often a long hold, let go soon after a warning shows.
      double hold = chance(0.5) ? uni(0.12, 0.9) : uni(1, 4);
      note("presses " + m.tool + " for " + std::to_string(static_cast<int>(hold * 1000)) + " ms");
      auto end = Clock::now() + std::chrono::duration<double>(hold);
      while (Clock::now() < end) {
        sleep(0.05);
        if (warned()) {
          sleep(uni(0.35, 0.7));
          note("lets go at the warning");
          break;
        }
      }
      ptr_.button(false);
      if (chance(0.25)) {
        sleep(uni(0.1, 0.3));
        tapAt(m.from, 1 + static_cast<int>(rng_() % 2));
      }
    } else {
      sleep(uni(0.05, 0.3));
      P to = m.to;
      if (m.kind == Move::Drag) {
        note("drags " + m.tool + " to " + m.target);
        P end = to + P{uni(-25, 25), uni(-25, 25)};
        P over = end + (end - m.from) * (1 / std::max(1.0, len(end - m.from))) * uni(5, 35);
        travel(over, travelTime(over) * uni(1, 1.8), 6);
        if (missed(m, over)) return false;
        travel(end, 0.15, 3);
        sleep(uni(0.05, 0.5));
      } else {
        int strokes = 4 + static_cast<int>(rng_() % 11);
        note("rubs " + m.tool + " on " + m.target + " " + std::to_string(strokes) + " times");
        travel(to, travelTime(to) * uni(1, 1.6), 6);
        if (missed(m, to)) return false;
        double side = uni(-1, 1) > 0 ? 1 : -1, drift = 0;
        const double wilder =
            std::clamp(1 + std::chrono::duration<double>(Clock::now() - lastChange_).count() / 15, 1.0, 3.5);
        for (int i = 0; i < strokes * 2; ++i) {
          if (!m.target.empty()) {
            Sight s = look();
            if (const Thing* t = s.ok ? s.find(m.target) : nullptr) to = followed(m, t->at + m.toOffset);
          }
          // The longer nothing shows for it, the wilder the strokes: off the food and back.
          double reach = uni(0.6, 1.7) * wilder;
          // The strokes wander along the food, over the pieces beside this one.
          drift = std::clamp(drift + uni(-14, 14), -70.0, 70.0);
          P along = len(m.stroke) > 0 ? P{-m.stroke.y, m.stroke.x} * (drift / len(m.stroke)) : P{};
          P aim = to + along + m.stroke * (side * reach) + P{uni(-12, 12), uni(-12, 12)};
          travel(aim, uni(0.12, 0.32), 5);
          side = -side;
        }
      }
      ptr_.button(false);
    }
    sleep(uni(0.15, 0.6));
    bool changed = look().signature != before;
    if (changed) lastChange_ = Clock::now();
    return changed;
  }

  /// The finger came without the tool: it lets go, and takes that tool by
  /// its picture from now on.
  bool missed(const Move& m, P finger) {
    if (m.tool.empty() || len(finger - m.from) < 60) return false;
    Sight s = look();
    const Thing* t = s.ok ? s.find(m.tool) : nullptr;
    // Taken: it moved, or gave way to what the finger holds (a spoon out of its bowl).
    if (!t || !t->drawn || len(t->at - toolWas_) > 12) return false;
    for (const Thing& o : s.things)
      if (o.tool && o.drawn && len(o.at - finger) < 90) return false;
    ptr_.button(false);
    byPicture_.insert(m.tool);
    note("comes without " + m.tool);
    sleep(uni(0.2, 0.6));
    return true;
  }

  /// A warning shows: the child lets go.
  bool warned() {
    Sight s = look();
    for (const Thing& t : s.things) {
      std::string n = t.path + " " + t.sprite;
      for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (t.drawn && (n.find("warning") != std::string::npos || n.find("worried") != std::string::npos))
        return true;
    }
    return false;
  }

  /// Tries something seen: takes a tool to something else, or taps a thing.
  void poke(const Sight& s) {
    std::vector<const Thing*> tools, others;
    for (const Thing& t : s.things) {
      if (!t.touchable || !s.onScreen(t.at) || t.button) continue;
      (t.tool ? tools : others).push_back(&t);
    }
    if (!tools.empty() && !others.empty() && chance(0.7)) {
      Move m;
      m.kind = chance(0.5) ? Move::Rub : Move::Drag;
      const Thing* tool = tools[rng_() % tools.size()];
      const Thing* target = others[rng_() % others.size()];
      m.tool = tool->path;
      m.target = target->path;
      m.from = tool->at;
      m.to = target->at;
      m.stroke = {0, 50};
      note("tries " + m.tool + " on " + m.target);
      act(m);
    } else if (!others.empty()) {
      tapAt(others[rng_() % others.size()]->at, 1 + static_cast<int>(rng_() % 3));
    }
  }

  std::string step_;
  int seed_, w_, h_;
  fs::path dir_, trace_, sightFile_;
  std::mt19937 rng_;
  Proc xvfb_, game_;
  std::string display_;
  CanvasOnScreen canvas_;
  XPointer ptr_;
  std::map<std::string, double> restScale_;
  std::map<std::string, Clock::time_point> ignoreHandUntil_;
  std::map<std::string, std::string> spriteOf_;
  P toolWas_;
  std::set<std::string> byPicture_;  // tools the hint's finger did not take
  Clock::time_point launched_ = Clock::now(), lastChange_ = Clock::now();
  std::ostringstream log_;
};

struct StepCase {
  const char* scene;
  const char* scenario;  // the step's own play, for the benchmark
  double budget;         // game seconds before the child counts as stuck
  // Skipped in the suite (the benchmark still plays it) while a known fault
  // can keep the child from the end for minutes; the fault is named here.
  const char* heldBack = nullptr;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.scene; }

class ChildPlay : public ::testing::TestWithParam<StepCase> {};

TEST_P(ChildPlay, AClumsyChildFinishesTheStep) {
  if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup.sh)";
  const StepCase& c = GetParam();
  if (c.heldBack && !envInt("PZ_CHILD_ALL", 0))
    GTEST_SKIP() << c.scene << " is held back (PZ_CHILD_ALL=1 plays it): " << c.heldBack;
  const int seeds = std::max(1, envInt("PZ_CHILD_SEEDS", 2));
  const int jobs = std::max(1, envInt("PZ_CHILD_JOBS", seeds));
  const int first = envInt("PZ_CHILD_FIRST_SEED", 1);
  int w = 1366, h = 768;
  if (const char* s = std::getenv("PZ_CHILD_SIZE")) std::sscanf(s, "%dx%d", &w, &h);
  fs::path root = fs::path(::testing::TempDir()) / ("pz_child_" + std::to_string(::getpid()) + "_" + c.scene);

  double autoplay = -1;
  std::thread timing;
  if (envInt("PZ_CHILD_AUTOPLAY", 0)) {
    timing = std::thread([&] {
      ChildRun r(c.scene, 0, w, h, root / "autoplay");
      autoplay = r.autoplay(std::string(PZ_SOURCE_DIR) + "/assets/scenarios/" + c.scenario);
    });
  }
  std::vector<Outcome> out(seeds);
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int j = 0; j < std::min(jobs, seeds); ++j)
    workers.emplace_back([&] {
      for (int i; (i = next++) < seeds;) {
        ChildRun r(c.scene, first + i, w, h, root / ("seed" + std::to_string(first + i)));
        out[i] = r.play(c.budget);
      }
    });
  for (auto& t : workers) t.join();
  if (timing.joinable()) timing.join();

  std::ofstream report;
  if (const char* f = std::getenv("PZ_CHILD_REPORT")) report.open(f, std::ios::app);
  bool allFinished = true;
  for (int i = 0; i < seeds; ++i) {
    const Outcome& o = out[i];
    std::printf("%s seed %d: %s\n", c.scene, first + i,
                o.finished ? (std::to_string(o.seconds) + " s").c_str() : o.problem.c_str());
    if (envInt("PZ_CHILD_VERBOSE", 0)) std::printf("%s", o.log.c_str());
    if (report)
      report << c.scene << " " << first + i << " " << (o.finished ? o.seconds : -1) << " " << autoplay
             << "\n";
    EXPECT_TRUE(o.finished) << c.scene << ", seed " << first + i << ": " << o.problem
                            << "\nwhat the child did:\n"
                            << o.log << "(its run is kept in "
                            << (root / ("seed" + std::to_string(first + i))) << ")";
    allFinished = allFinished && o.finished;
  }
  if (allFinished) fs::remove_all(root);
}

// Budgets far past any child's time: only a step that cannot be finished runs out.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, ChildPlay,
    ::testing::Values(StepCase{"LEVEL0", "level0_play.txt", 600}, StepCase{"LEVEL1", "level1_play.txt", 240},
                      StepCase{"LEVEL2", "level2_play.txt", 500}, StepCase{"LEVEL3", "level3_play.txt", 240},
                      StepCase{"LEVEL4", "level4_play.txt", 500}, StepCase{"LEVEL5", "level5_play.txt", 400}),
    [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
