/*
 * Plays a scenario script against the game in two passes: the lines are first compiled into
 * commands, and the commands then run in order, so a line that does not compile ends the run
 * before a frame is played. Input commands set the pointer or the back key and then advance
 * frames, since the game sees input only as frames go by. Meanwhile an observer collects sounds,
 * ads, links and log lines in lists, and expectations read on from where the last one of their
 * kind stopped. A wrong script, a failed expectation, `quit` and a game that quits leave the
 * running command by exception, which run() turns into a result.
 */
#include "app/scenario.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/address.h"
#include "app/contact_probe.h"
#include "app/dump.h"
#include "app/monkey.h"
#include "app/scenario_command.h"
#include "app/scenario_host.h"
#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"

namespace pz::app {

namespace {

// The stream's default of six significant digits keeps float noise out of messages: 0.1f, widened
// to double, prints as 0.1.
std::string fmt(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Is `n` still a node of the tree? Pointers kept across frames are checked
// before they are used.
bool inTree(World& w, const Node* n) {
  if (!n) return false;
  bool hit = false;
  // Compares addresses and reads nothing through `n`, so it can be asked about a node that has
  // been destroyed.
  w.forEachNode([&](Node& x) { hit = hit || &x == n; });
  return hit;
}

// The mean of the corners is the middle of the rectangle whatever its pivot, scale or turn. It is
// returned in canvas units, the ones pointer events take.
Vec2 centre(const Node& n) {
  Vec2 c[4];
  n.worldCorners(c);
  Vec2 m = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
  return m * kCanvasPerWorld;
}

// Half the width of the node's collider (else its rectangle) along `dir`, in world units.
float halfExtent(const Node& n, Vec2 dir) {
  Vec2 pts[4];
  Vec2 mid;
  if (auto* box = n.get<BoxCollider2D>()) {
    Affine m = n.worldMatrix();
    Vec2 h = box->size * 0.5f;
    Vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    // The offset is added before the matrix, so it scales and turns with the node as the box does.
    for (int i = 0; i < 4; ++i) pts[i] = m.apply(local[i] + box->offset);
  } else {
    n.worldCorners(pts);
  }
  mid = (pts[0] + pts[1] + pts[2] + pts[3]) * 0.25f;
  // The largest distance of a corner from the middle, measured along `dir`, which must have length
  // 1. An upright 2 by 1 box gives 1 for {1, 0} and 0.5 for {0, 1}; a 2 by 2 box turned by 45
  // degrees gives about 1.41 for {1, 0}.
  float best = 0;
  for (auto& p : pts) best = std::max(best, std::abs((p.x - mid.x) * dir.x + (p.y - mid.y) * dir.y));
  return best;
}

}  // namespace

// The running side of the commands: the game's frames, its input and what it
// was seen to do. The command table below calls into it.
class ScenarioExecution {
 public:
  ScenarioHost& host;
  ScenarioRunner& self;
  int sub = 0;
  // What was observed of one kind, oldest first. Items are only appended; `cursor` is the index of
  // the first one that no expectation has looked at yet.
  struct Seen {
    std::vector<std::string> items;
    size_t cursor = 0;
  };
  Seen sounds, ads, urls, logs;

  // Subscribes on construction, so events seen before run() count too. The callback holds `this`,
  // which is why the destructor has to unsubscribe; the host and its observers must outlive this
  // object.
  ScenarioExecution(ScenarioHost& h, ScenarioRunner& s) : host(h), self(s) {
    sub = h.world().services().observers.subscribe([this](const Observed& o) {
      switch (o.kind) {
        case Observed::Sound:
          sounds.items.push_back(o.text);
          break;
        case Observed::Ad:
          ads.items.push_back(o.text);
          break;
        case Observed::Url:
          urls.items.push_back(o.text);
          break;
        case Observed::Log:
          logs.items.push_back(o.text);
          break;
        default:
          break;
      }
    });
  }
  ~ScenarioExecution() { host.world().services().observers.unsubscribe(sub); }

  World& world() { return host.world(); }
  EventSystem& events() { return world().events(); }

  // Thrown by frame() when the game has asked to quit, from however deep inside a gesture; run()
  // catches it.
  struct QuitSeen {};

  // The one place where time passes for a command. The hook runs before the check for quitting, so
  // it also gets the game's last frame.
  void frame() {
    host.advance();
    if (self.afterFrame) self.afterFrame();
    if (host.quitRequested()) throw QuitSeen{};
  }
  void frames(int64_t n) {
    for (int64_t i = 0; i < n; ++i) frame();
  }
  int64_t toFrames(double s) { return world().secondsToFrames(s); }

  // Callers use the result without a null check: an address that resolves to no node ends the
  // command here.
  Node* find(const Address& a, Lookup mode = Lookup::Any) {
    Resolved r = resolve(world(), a, mode);
    if (!r.node) scriptWrong(a.source + ": " + r.error);
    return r.node;
  }
  // Gestures look up their nodes through this. A node that is off, by itself or through a parent,
  // ends the command instead of sending input to a place where it is not shown.
  Node* pointerTarget(const Address& a) {
    Node* n = find(a, Lookup::Pointer);
    if (!n->activeInHierarchy()) scriptWrong(a.source + " ('" + n->path() + "') is not active");
    return n;
  }

  // One move and one frame per step. The start is not sent, as the pointer is already there, and
  // the last step has factor 1: from x 0 to 100 in 4 steps gives 25, 50, 75, 100. A count below 1
  // becomes a single jump to the end.
  void moveAlong(Vec2 from, Vec2 to, int64_t n) {
    n = std::max<int64_t>(1, n);
    for (int64_t i = 1; i <= n; ++i) {
      events().pointerMove(lerp(from, to, float(i) / float(n)));
      frame();
    }
  }

  // `to` is a fixed point in canvas units, so a target that moves during the drag is not followed.
  // The press and the release take a frame each besides those of the way.
  void drag(Node* node, Vec2 to, double s) {
    Vec2 from = centre(*node);
    events().pointerDown(from, true);
    frame();
    moveAlong(from, to, toFrames(s));
    events().pointerUp(to);
    frame();
  }

  // Strokes the tool on and off the target under one held press, while a ContactProbe on the tool
  // counts the contacts. That count decides the outcome, not the number of strokes made. nums
  // holds the contacts wanted and the seconds for one stroke off and on.
  void rub(const ScenarioCommand& c) {
    Node* tool = pointerTarget(c.nodes[0]);
    const Address& targetAddr = c.nodes[1];
    int want = int(c.nums[0]);
    // Half a stroke, in frames: a stroke of 18 frames gives 9 off and 9 on. At least 1, because
    // the step length is divided by it and the limits below are multiples of it.
    int64_t half = std::max<int64_t>(1, toFrames(c.nums[1]) / 2);

    auto* probe = tool->get<ContactProbe>();
    if (!probe) probe = tool->add<ContactProbe>();
    // The probe stays on the tool after a rub and is found again by the next one, so the earlier
    // count has to go.
    probe->count = 0;
    // The tool may be destroyed during the rub, and the probe with it. The id can be checked later
    // without touching the pointer.
    uint64_t probeId = probe->id();

    Node* target = pointerTarget(targetAddr);
    // A tag names every piece of it: a stroke that goes on to the next piece
    // (one collider over the whole food) is one of the contacts asked for.
    const bool anyOfTag =
        targetAddr.root == Address::Tag && targetAddr.k == 0 && !targetAddr.at && targetAddr.steps.empty();
    probe->arm(target->id(), anyOfTag ? targetAddr.text : std::string());
    Vec2 start = centre(*tool);
    Vec2 pos = start;
    auto live = [&] { return Component::isLive(probeId) && inTree(world(), tool); };
    // The tree check comes first because `t` may point to a node that is gone. A target without a
    // box collider needs only to be active; one with a collider needs that enabled too.
    auto usable = [&](Node* t) {
      if (!inTree(world(), t) || !t->activeInHierarchy()) return false;
      auto* box = t->get<BoxCollider2D>();
      return !box || box->enabled();
    };

    events().pointerDown(start, true);
    frame();
    // Read after the press frame, which may have moved the target.
    Vec2 t = centre(*target);
    if (world().physics().overlapping(*tool, *target)) {
      // Already on the food (one collider over all of it, the tool left
      // lying there): off it first, the first way its limits let it go.
      const Vec2 back = start - t;
      const Vec2 ways[] = {
          back.length() > 1 ? back * (1.f / back.length()) : Vec2{0, -1}, {0, -1}, {1, 0}, {-1, 0}, {0, 1}};
      for (Vec2 dir : ways) {
        // At most 4 * half frames each way, 12 canvas units a frame: with half = 9 that is 36
        // frames or 432 units. The next way goes on from where the last one ended, not from the
        // start.
        for (int64_t k = 0; k < 4 * half && world().physics().overlapping(*tool, *target); ++k) {
          pos = pos + dir * 12.f;
          events().pointerMove(pos);
          frame();
        }
        if (!world().physics().overlapping(*tool, *target)) break;
      }
    }
    moveAlong(pos, t, half);
    pos = t;
    // Away from the target, the way the tool came, until it is off it; the frames it took.
    auto leave = [&] {
      // `t` and `pos` are captured by reference, so this uses the centre of the present target. If
      // the tool started on that very point there is no direction to go back in, and it goes up.
      Vec2 away = start - t;
      float len = away.length();
      Vec2 dir = len > 1e-3f ? away * (1.f / len) : Vec2{0, 1};
      float reach = inTree(world(), target)
                        ? (halfExtent(*tool, dir) + halfExtent(*target, dir)) * kCanvasPerWorld * 1.05f
                        : 0.f;
      // The reach is both half extents plus 5 percent, spread over half a stroke: extents that add
      // up to 100 canvas units make 105, or 10.5 a frame with half = 10. The floor of 1 keeps the
      // tool moving when the reach is tiny or the target is gone.
      float step = std::max(reach / float(half), 1.f);
      int64_t out = 0;
      while (true) {
        pos = pos + dir * step;
        events().pointerMove(pos);
        frame();
        ++out;
        // Checked after a frame, so at least one is played and the overlap is that of the moved
        // tool. live() comes first, since the overlap test reads the tool.
        if (!live() || !inTree(world(), target) || !world().physics().overlapping(*tool, *target)) break;
        // A tool whose limits hold it on the target would loop forever; with half = 9 it is given
        // up at frame 181.
        if (out > 20 * half)
          scriptWrong("rub: " + c.nodes[0].source + " stays on " + target->name() +
                      " however far it moves away");
      }
      return out;
    };
    // The first approach was made above, so the last pass only leaves. With want = 3 the tool goes
    // on, off, on, off, on, off: three approaches, ending clear of the target.
    for (int pass = 0; pass < want && live(); ++pass) {
      int64_t out = leave();
      if (pass + 1 == want || !live()) break;
      // The rubbing may use the target up. The same address is then resolved again, which can give
      // the next piece; when there is none the strokes end and the count below decides.
      if (!usable(target)) {
        Resolved r = resolve(world(), targetAddr, Lookup::Pointer);
        if (!r.node || !r.node->activeInHierarchy()) break;
        target = r.node;
        probe->arm(target->id(), anyOfTag ? targetAddr.text : std::string());
        // The next piece may lie under the tool already (one collider over
        // the whole food): coming onto it needs the tool off it first.
        t = centre(*target);
        if (world().physics().overlapping(*tool, *target)) out = std::max(out, leave());
      }
      t = centre(*target);
      // Coming back takes as long as leaving did, so a tool that needed many frames to get clear
      // does not jump back in a few.
      moveAlong(pos, t, std::max(out, half));
      pos = t;
    }
    events().pointerUp(pos);
    frame();
    // A probe that is gone counts as 0, and since at least 1 contact is asked for, the command
    // then fails. More contacts than asked for are fine.
    int got = Component::isLive(probeId) ? probe->count : 0;
    if (Component::isLive(probeId)) probe->disarm();
    if (got < want)
      scriptWrong("rub: " + std::to_string(got) + " of " + std::to_string(want) + " contacts began between " +
                  c.nodes[0].source + " and " + targetAddr.source +
                  (inTree(world(), tool) ? "" : " (the tool is gone)"));
  }

  // The events are drawn for the present canvas width, so the points cover the whole canvas. Each
  // event ends with a frame after its release, then its rest: a press of 10 frames with a wait of
  // 5 takes 16.
  void monkey(int n, uint32_t seed) {
    for (const MonkeyEvent& e : monkeyEvents(n, seed, world().canvasWidth())) {
      switch (e.kind) {
        case MonkeyEvent::Tap:
          events().pointerDown(e.from, true);
          frame();
          events().pointerUp(e.from);
          frame();
          break;
        case MonkeyEvent::Press:
          events().pointerDown(e.from, true);
          frames(e.frames);
          events().pointerUp(e.from);
          frame();
          break;
        case MonkeyEvent::Drag:
          events().pointerDown(e.from, true);
          frame();
          moveAlong(e.from, e.to, e.frames);
          events().pointerUp(e.to);
          frame();
          break;
        case MonkeyEvent::Back:
          events().setBackKey(true);
          frame();
          events().setBackKey(false);
          frame();
          break;
      }
      frames(e.waitAfter);
    }
  }

  // Observed events since the previous expectation of the same kind.
  bool seenSince(Seen& s, const std::function<bool(const std::string&)>& match, std::string& found) {
    // Does not stop at a match: `found` lists what was seen for the message, and the cursor goes
    // to the end either way. So an event is offered to one expectation only, and those that came
    // before or after the match are used up with it.
    bool hit = false;
    for (size_t i = s.cursor; i < s.items.size(); ++i) {
      hit = hit || match(s.items[i]);
      found += (found.empty() ? "" : ", ") + s.items[i];
    }
    s.cursor = s.items.size();
    if (found.empty()) found = "nothing";
    return hit;
  }

  // A node without the component counts as a wrong script, not as a failed expectation.
  template <class T>
  T& component(Node* n, const Address& a, const char* what) {
    T* c = n->get<T>();
    if (!c) scriptWrong(a.source + " ('" + n->path() + "') has no " + what);
    return *c;
  }

  // Does not use find(), for which a missing node is an error. Here an address that finds nothing
  // passes, unless it failed because the script itself is wrong.
  void expectMissing(const Address& a) {
    Resolved r = resolve(world(), a);
    if (r.node) expectationFailed("'" + r.node->path() + "' exists");
    if (r.badScript) scriptWrong(a.source + ": " + r.error);
  }

  // The node a node expectation is about, and how a message names it.
  struct Expected {
    Node* node;
    std::string who;
  };
  Expected expected(const ScenarioCommand& c) {
    Node* n = find(c.nodes[0]);
    return {n, "'" + n->path() + "'"};
  }

  void expectActive(const ScenarioCommand& c, bool want) {
    auto [n, who] = expected(c);
    // Parents count: a node that is on under a parent that is off fails `expect active` and passes
    // `expect inactive`.
    bool on = n->activeInHierarchy();
    if (on != want)
      expectationFailed(who + " is " +
                        (on                ? "active"
                         : n->activeSelf() ? "inactive (a parent is off)"
                                           : "inactive"));
  }
  void expectFill(const ScenarioCommand& c) {
    auto [n, who] = expected(c);
    float f = component<Image>(n, c.nodes[0], "image").fillAmount;
    // The script's number is a double and the fill a float: 0.3 differs between them by about
    // 1e-8, so an exact comparison would fail.
    if (std::abs(f - c.nums[0]) > 0.001) expectationFailed(who + " has fill " + fmt(f));
  }
  void expectAlpha(const ScenarioCommand& c) {
    auto [n, who] = expected(c);
    int al = component<Image>(n, c.nodes[0], "image").color.a;
    // One step either way is allowed for rounding: 128 accepts 127 to 129.
    if (std::abs(al - c.nums[0]) > 1) expectationFailed(who + " has alpha " + std::to_string(al));
  }
  void expectImageOn(const ScenarioCommand& c, bool want) {
    auto [n, who] = expected(c);
    bool on = component<Image>(n, c.nodes[0], "image").enabled();
    if (on != want) expectationFailed(who + "'s image is " + (on ? "enabled" : "disabled"));
  }
  void expectState(const ScenarioCommand& c) {
    auto [n, who] = expected(c);
    const std::string& s = component<Animator>(n, c.nodes[0], "animator").state;
    if (s != c.words[0])
      expectationFailed(who + "'s animator last played " + (s.empty() ? "nothing" : "'" + s + "'"));
  }
  void expectText(const ScenarioCommand& c) {
    auto [n, who] = expected(c);
    // The text as shown at this frame, so a line still being typed out does not match its full
    // text yet.
    std::string s = component<Text>(n, c.nodes[0], "text").shown();
    if (s != c.words[0]) expectationFailed(who + " shows '" + s + "'");
  }
  void expectInteractable(const ScenarioCommand& c, bool want) {
    auto [n, who] = expected(c);
    auto& b = component<Button>(n, c.nodes[0], "button");
    bool can = b.interactable && b.enabled();
    if (can != want)
      expectationFailed(who + "'s button is " +
                        (can           ? "interactable"
                         : b.enabled() ? "not interactable"
                                       : "disabled"));
  }
  void expectPosition(const ScenarioCommand& c) {
    auto [n, who] = expected(c);
    Vec3 w = n->worldPosition();
    // In world units, checked per axis and without z: with 0.01, a node 0.009 off in both x and y
    // passes, though it is about 0.0127 away.
    double tol = c.nums[2];
    if (std::abs(w.x - c.nums[0]) > tol || std::abs(w.y - c.nums[1]) > tol)
      expectationFailed(who + " is at " + fmt(w.x) + " " + fmt(w.y));
  }
  void expectScale(const ScenarioCommand& c) {
    auto [n, who] = expected(c);
    // Reads x of the node's own scale; neither y nor a parent's scale is looked at.
    float s = n->localScale().x;
    if (std::abs(s - c.nums[0]) > 0.001) expectationFailed(who + " has scale " + fmt(s));
  }

  // A sound cue or an ad operation seen, or not, since the previous expectation of its kind.
  void expectSeen(Seen& seen, const std::string& v, bool want, const char* what) {
    std::string found;
    // A negative expectation uses events up as well: after the sounds a and b, `expect no sound c`
    // passes, and an `expect sound a` right after it fails.
    bool hit = seenSince(
        seen, [&](const std::string& s) { return s == v; }, found);
    if (hit != want) expectationFailed(std::string(what) + ": " + found);
  }
  void expectUrl(const std::string& v) {
    // The script may name a link by its key or by its URL, and either may be what was observed. An
    // empty lookup is left out of the comparison, so it cannot match an empty entry.
    std::string found, url = world().services().linkUrl(v);
    bool hit = seenSince(
        urls, [&](const std::string& s) { return s == v || (!url.empty() && s == url); }, found);
    if (!hit) expectationFailed("urls opened: " + found);
  }
  void expectNoUrl() {
    std::string found;
    if (seenSince(
            urls, [](const std::string&) { return true; }, found))
      expectationFailed("urls opened: " + found);
  }
  void expectLog(const std::string& v) {
    // Matches a part of a line, unlike the other kinds, which compare whole values. The cursor
    // moves before the search, so the early return uses up the lines after the match too.
    std::vector<std::string> lines(logs.items.begin() + long(logs.cursor), logs.items.end());
    logs.cursor = logs.items.size();
    for (auto& l : lines)
      if (l.find(v) != std::string::npos) return;
    expectationFailed(lines.empty() ? "no log line was written" : "log lines: " + [&] {
      std::string all;
      for (auto& l : lines) all += (all.empty() ? "" : " | ") + l;
      return all;
    }());
  }

  void tap(Node* n) {
    // Taken once, before the press: the release lands on the same point even if the press moves or
    // destroys the node, which is not read again.
    Vec2 p = centre(*n);
    events().pointerDown(p, true);
    frame();
    events().pointerUp(p);
    frame();
  }
  void press(Node* n) {
    events().pointerDown(centre(*n), true);
    frame();
  }
  void release() {
    // Lets go wherever the pointer is now, so it needs no node and also ends a press whose node is
    // gone.
    events().pointerUp(events().pointerCanvas());
    frame();
  }
  // The frame after letting go lets the game see the key up, so that a following press is a new
  // one.
  void backKey(int64_t held) {
    events().setBackKey(true);
    frames(held);
    events().setBackKey(false);
    frame();
  }
  void dump(const std::string& file) {
    std::filesystem::path p = file;
    if (p.is_relative() && !self.dumpDir.empty()) p = std::filesystem::path(self.dumpDir) / p;
    std::ofstream out(p, std::ios::binary);
    out << dumpTree(world());
    // One check after writing also covers a file that could not be opened, since such a stream
    // stays failed.
    if (!out) scriptWrong("cannot write " + p.string());
  }
};

namespace {

// `quit`: the run ends at this line.
struct ScriptEnds {};

using Cmd = ScenarioCommand;
using Run = ScenarioExecution;

// The readers run while the script is compiled, before a frame is played, and fill the nodes, nums
// and words that the run half of the form reads by index. Arguments are counted from the line's
// first word as 0: in `expect fill NODE V` the node is 2 and the value 3.
void readNothing(const LineArgs&, Cmd&) {}
// tap NODE, press NODE
void readNode(const LineArgs& a, Cmd& c) { c.nodes = {a.node(1)}; }
// key back, hold-key back S
void readBackKey(const LineArgs& a, Cmd& c) {
  if (a[1] != "back") scriptWrong("knows only the back key, not '" + a[1] + "'");
  // `key back` has no time and leaves nums empty; its run half holds the key for one frame and
  // does not read them.
  if (a.has(2)) c.nums = {a.seconds(2)};
}
// goto SCENE, dump FILE
void readWord(const LineArgs& a, Cmd& c) { c.words = {a[1]}; }
// expect scene SCENE, expect [no] sound CUE, ...: the value is last
void readValue(const LineArgs& a, Cmd& c) { c.words = {a.back()}; }
// expect active NODE, ...
void readExpectedNode(const LineArgs& a, Cmd& c) { c.nodes = {a.node(2)}; }
// expect fill NODE V, expect alpha NODE A, expect scale NODE S
void readExpectedNodeValue(const LineArgs& a, Cmd& c) {
  c.nums = {a.number(3, "the expected value")};
  c.nodes = {a.node(2)};
}

// expect alpha NODE A: on the 0-255 scale the image's colour has
void readExpectedAlpha(const LineArgs& a, Cmd& c) {
  readExpectedNodeValue(a, c);
  if (c.nums[0] < 0 || c.nums[0] > 255)
    scriptWrong("the expected alpha must be from 0 to 255, not '" + a[3] + "'");
}

// expect state NODE STATE, expect text NODE TEXT
void readExpectedNodeWord(const LineArgs& a, Cmd& c) {
  c.words = {a[3]};
  c.nodes = {a.node(2)};
}

// The scenario language. A line takes the first form whose words it begins
// with; the count of its arguments must fit the usage.
const CommandForm kForms[] = {
    {"wait", "wait S", "a time: wait S", [](const LineArgs& a, Cmd& c) { c.nums = {a.seconds(1)}; },
     [](Run& r, const Cmd& c) { r.frames(r.toFrames(c.nums[0])); }},
    {"frames", "frames N", "a count: frames N",
     [](const LineArgs& a, Cmd& c) {
       // Numbers of each kind travel in nums as doubles, which hold whole numbers of this size
       // exactly, and are cast back when the command runs.
       c.nums = {double(a.count(1, "a frame count", 0, "cannot be negative", kMaxFrames))};
     },
     [](Run& r, const Cmd& c) { r.frames(int64_t(c.nums[0])); }},
    {"tap", "tap NODE", "one node", readNode,
     [](Run& r, const Cmd& c) { r.tap(r.pointerTarget(c.nodes[0])); }},
    {"press", "press NODE", "one node", readNode,
     [](Run& r, const Cmd& c) { r.press(r.pointerTarget(c.nodes[0])); }},
    {"release", "release", "no arguments", readNothing, [](Run& r, const Cmd&) { r.release(); }},
    {"hold", "hold NODE S", "a node and a time: hold NODE S",
     [](const LineArgs& a, Cmd& c) {
       c.nodes = {a.node(1)};
       c.nums = {a.seconds(2)};
     },
     [](Run& r, const Cmd& c) {
       // press() plays a frame of its own with the pointer down, so a time of 30 frames holds it
       // for 31.
       r.press(r.pointerTarget(c.nodes[0]));
       r.frames(r.toFrames(c.nums[0]));
       r.release();
     }},
    {"drag * to *", "drag NODE to TARGET [S]", "drag NODE to TARGET [S]",
     [](const LineArgs& a, Cmd& c) {
       c.nodes = {a.node(1), a.node(3)};
       c.nums = {a.has(4) ? a.seconds(4) : 0.5};
     },
     [](Run& r, const Cmd& c) {
       // Both nodes are looked up before the press, so a bad target ends the command with the
       // pointer still up.
       Node* n = r.pointerTarget(c.nodes[0]);
       Node* t = r.pointerTarget(c.nodes[1]);
       r.drag(n, centre(*t), c.nums[0]);
     }},
    {"drag * by * *", "drag NODE by DX DY [S]", "drag NODE by DX DY [S]",
     [](const LineArgs& a, Cmd& c) {
       c.nodes = {a.node(1)};
       c.nums = {a.number(3, "DX"), a.number(4, "DY"), a.has(5) ? a.seconds(5) : 0.5};
     },
     [](Run& r, const Cmd& c) {
       Node* n = r.pointerTarget(c.nodes[0]);
       // DX and DY are canvas units, as centre() is, with y up.
       r.drag(n, centre(*n) + Vec2{float(c.nums[0]), float(c.nums[1])}, c.nums[2]);
     }},
    {"rub * on * *", "rub NODE on TARGET N [S]", "rub NODE on TARGET N [S]",
     [](const LineArgs& a, Cmd& c) {
       c.nodes = {a.node(1), a.node(3)};
       int n = a.count(4, "a contact count", 1, "must be at least 1", kMaxContacts);
       c.nums = {double(n), a.has(5) ? a.seconds(5) : 0.3};
     },
     [](Run& r, const Cmd& c) { r.rub(c); }},
    {"key", "key back", "key back", readBackKey, [](Run& r, const Cmd&) { r.backKey(1); }},
    {"hold-key", "hold-key back S", "hold-key back S", readBackKey,
     [](Run& r, const Cmd& c) { r.backKey(std::max<int64_t>(1, r.toFrames(c.nums[0]))); }},
    {"set pref * *", "set pref KEY VALUE", "set pref KEY VALUE",
     [](const LineArgs& a, Cmd& c) {
       if (a[2].empty()) scriptWrong("a preference key cannot be empty");
       c.words = {a[2]};
       c.nums = {double(a.integer(3, "a preference value"))};
     },
     [](Run& r, const Cmd& c) {
       PrefStore* p = r.world().services().prefs;
       if (!p) scriptWrong("there is no preference store");
       p->setInt(c.words[0], int(c.nums[0]));
     }},
    {"goto", "goto SCENE", "a screen: goto SCENE", readWord,
     [](Run& r, const Cmd& c) {
       if (auto e = r.host.gotoScene(c.words[0]); !e.empty()) scriptWrong(e);
     }},
    {"shot", "shot NAME", "a name: shot NAME",
     [](const LineArgs& a, Cmd& c) {
       // A shot stays inside the screenshots folder: its name is a file name, not a path.
       if (a[1].empty() || a[1].find_first_of("/\\") != std::string::npos || a[1] == "." || a[1] == "..")
         scriptWrong("a shot's name is a file name inside the screenshots folder, not '" + a[1] + "'");
       c.words = {a[1]};
     },
     [](Run& r, const Cmd& c) {
       if (auto e = r.host.shot(c.words[0]); !e.empty()) scriptWrong(e);
     }},
    {"dump", "dump FILE", "a file: dump FILE", readWord, [](Run& r, const Cmd& c) { r.dump(c.words[0]); }},
    {"monkey", "monkey N [SEED]", "monkey N [SEED]",
     [](const LineArgs& a, Cmd& c) {
       int n = a.count(1, "an event count", 0, "cannot be negative", kMaxEvents);
       // A double holds every 32-bit seed exactly. Without SEED it is 1, so a plain `monkey N`
       // repeats the same events on a canvas of the same width.
       c.nums = {double(n), a.has(2) ? double(a.seed(2)) : 1.0};
     },
     [](Run& r, const Cmd& c) { r.monkey(int(c.nums[0]), uint32_t(int64_t(c.nums[1]))); }},
    {"quit", "quit", "no arguments", readNothing, [](Run&, const Cmd&) { throw ScriptEnds{}; }},

    {"expect scene", "expect scene SCENE", "one value", readValue,
     [](Run& r, const Cmd& c) {
       std::string s = r.host.sceneName();
       if (s != c.words[0])
         expectationFailed("the running screen is " + (s.empty() ? std::string("none") : s));
     }},
    {"expect history", "expect history N", "a count: expect history N",
     [](const LineArgs& a, Cmd& c) {
       c.nums = {double(a.count(2, "a history size", 0, "cannot be negative", kMaxHistory))};
     },
     [](Run& r, const Cmd& c) {
       int h = r.host.historySize();
       if (h != int(c.nums[0])) expectationFailed("the history holds " + std::to_string(h) + " entries");
     }},
    {"expect active", "expect active NODE", "one node", readExpectedNode,
     [](Run& r, const Cmd& c) { r.expectActive(c, true); }},
    {"expect inactive", "expect inactive NODE", "one node", readExpectedNode,
     [](Run& r, const Cmd& c) { r.expectActive(c, false); }},
    {"expect missing", "expect missing NODE", "one node", readExpectedNode,
     [](Run& r, const Cmd& c) { r.expectMissing(c.nodes[0]); }},
    {"expect fill", "expect fill NODE V", "a node and a value", readExpectedNodeValue,
     [](Run& r, const Cmd& c) { r.expectFill(c); }},
    {"expect alpha", "expect alpha NODE A", "a node and a value", readExpectedAlpha,
     [](Run& r, const Cmd& c) { r.expectAlpha(c); }},
    {"expect image-on", "expect image-on NODE", "one node", readExpectedNode,
     [](Run& r, const Cmd& c) { r.expectImageOn(c, true); }},
    {"expect image-off", "expect image-off NODE", "one node", readExpectedNode,
     [](Run& r, const Cmd& c) { r.expectImageOn(c, false); }},
    {"expect state", "expect state NODE STATE", "a node and a state", readExpectedNodeWord,
     [](Run& r, const Cmd& c) { r.expectState(c); }},
    {"expect text", "expect text NODE TEXT", "a node and the text it shows", readExpectedNodeWord,
     [](Run& r, const Cmd& c) { r.expectText(c); }},
    {"expect interactable", "expect interactable NODE", "one node", readExpectedNode,
     [](Run& r, const Cmd& c) { r.expectInteractable(c, true); }},
    {"expect not-interactable", "expect not-interactable NODE", "one node", readExpectedNode,
     [](Run& r, const Cmd& c) { r.expectInteractable(c, false); }},
    {"expect position", "expect position NODE X Y [TOL]", "expect position NODE X Y [TOL]",
     [](const LineArgs& a, Cmd& c) {
       c.nums = {a.number(3, "X"), a.number(4, "Y"), a.has(5) ? a.number(5, "the tolerance") : 0.01};
       c.nodes = {a.node(2)};
     },
     [](Run& r, const Cmd& c) { r.expectPosition(c); }},
    {"expect scale", "expect scale NODE S", "a node and a value", readExpectedNodeValue,
     [](Run& r, const Cmd& c) { r.expectScale(c); }},
    {"expect sound", "expect sound CUE", "one value", readValue,
     [](Run& r, const Cmd& c) { r.expectSeen(r.sounds, c.words[0], true, "sounds played"); }},
    {"expect no sound", "expect no sound CUE", "one value", readValue,
     [](Run& r, const Cmd& c) { r.expectSeen(r.sounds, c.words[0], false, "sounds played"); }},
    {"expect ad", "expect ad OP", "one value", readValue,
     [](Run& r, const Cmd& c) { r.expectSeen(r.ads, c.words[0], true, "ad operations called"); }},
    {"expect no ad", "expect no ad OP", "one value", readValue,
     [](Run& r, const Cmd& c) { r.expectSeen(r.ads, c.words[0], false, "ad operations called"); }},
    {"expect url", "expect url KEY", "one value", readValue,
     [](Run& r, const Cmd& c) { r.expectUrl(c.words[0]); }},
    {"expect no url", "expect no url", "no arguments", readNothing,
     [](Run& r, const Cmd&) { r.expectNoUrl(); }},
    {"expect log", "expect log TEXT", "one value", readValue,
     [](Run& r, const Cmd& c) { r.expectLog(c.words[0]); }},
};

}  // namespace

// The table is static, so the span and pointers to its forms stay valid for as long as the program
// runs.
std::span<const CommandForm> commandForms() { return kForms; }

ScenarioRunner::ScenarioRunner(ScenarioHost& host)
    : impl_(std::make_unique<ScenarioExecution>(host, *this)) {}
// Defined here because destroying impl_ needs the full ScenarioExecution, which only this file
// has.
ScenarioRunner::~ScenarioRunner() = default;

// The execution belongs to the runner, not to one call: a second run() goes on with the events and
// cursors left by the first.
ScenarioResult ScenarioRunner::run(const std::vector<ScriptLine>& lines) {
  // The prefix of a message, such as `a.txt:3: frames 10: ` before `the game quit by itself`.
  auto place = [](const ScriptLine& l) {
    return l.file + ":" + std::to_string(l.number) + ": " + l.text + ": ";
  };
  std::vector<ScenarioCommand> cmds;
  cmds.reserve(lines.size());
  for (auto& l : lines) {
    try {
      cmds.push_back(compileCommand(l));
    } catch (const ScenarioStop& s) {
      return {s.code, place(l) + s.what};
    }
  }
  for (auto& c : cmds) {
    try {
      c.form->run(*impl_, c);
    } catch (const ScriptEnds&) {
      // Code 0 like a pass, but the third field is set, which tells a script that ended itself
      // from the other results.
      return {0, place(*c.line) + "the script ends here", true};
    } catch (const ScenarioStop& s) {
      return {s.code, place(*c.line) + s.what};
    } catch (const ScenarioExecution::QuitSeen&) {
      // Also code 0: the commands after this one are not run, and their expectations are not
      // checked.
      return {0, place(*c.line) + "the game quit by itself"};
    }
  }
  return {0, "passed"};
}

}  // namespace pz::app
