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
  w.forEachNode([&](Node& x) { hit = hit || &x == n; });
  return hit;
}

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
    for (int i = 0; i < 4; ++i) pts[i] = m.apply(local[i] + box->offset);
  } else {
    n.worldCorners(pts);
  }
  mid = (pts[0] + pts[1] + pts[2] + pts[3]) * 0.25f;
  float best = 0;
  for (auto& p : pts) best = std::max(best, std::abs((p.x - mid.x) * dir.x + (p.y - mid.y) * dir.y));
  return best;
}

}  // namespace

struct ScenarioRunner::Impl {
  ScenarioHost& host;
  ScenarioRunner& self;
  int sub = 0;
  struct Seen {
    std::vector<std::string> items;
    size_t cursor = 0;
  };
  Seen sounds, ads, urls, logs;

  Impl(ScenarioHost& h, ScenarioRunner& s) : host(h), self(s) {
    sub = h.world().services().observers.subscribe([this](const Observed& o) {
      switch (o.kind) {
        case Observed::Sound: sounds.items.push_back(o.text); break;
        case Observed::Ad: ads.items.push_back(o.text); break;
        case Observed::Url: urls.items.push_back(o.text); break;
        case Observed::Log: logs.items.push_back(o.text); break;
        default: break;
      }
    });
  }
  ~Impl() { host.world().services().observers.unsubscribe(sub); }

  World& world() { return host.world(); }
  EventSystem& events() { return world().events(); }

  struct QuitSeen {};

  void frame() {
    host.advance();
    if (self.afterFrame) self.afterFrame();
    if (host.quitRequested()) throw QuitSeen{};
  }
  void frames(int64_t n) {
    for (int64_t i = 0; i < n; ++i) frame();
  }
  int64_t toFrames(double s) { return world().secondsToFrames(s); }

  Node* find(const Address& a, Lookup mode = Lookup::Any) {
    Resolved r = resolve(world(), a, mode);
    if (!r.node) scriptWrong(a.source + ": " + r.error);
    return r.node;
  }
  Node* pointerTarget(const Address& a) {
    Node* n = find(a, Lookup::Pointer);
    if (!n->activeInHierarchy()) scriptWrong(a.source + " ('" + n->path() + "') is not active");
    return n;
  }

  void moveAlong(Vec2 from, Vec2 to, int64_t n) {
    n = std::max<int64_t>(1, n);
    for (int64_t i = 1; i <= n; ++i) {
      events().pointerMove(lerp(from, to, float(i) / float(n)));
      frame();
    }
  }

  void drag(Node* node, Vec2 to, double s) {
    Vec2 from = centre(*node);
    events().pointerDown(from);
    frame();
    moveAlong(from, to, toFrames(s));
    events().pointerUp(to);
    frame();
  }

  void rub(const ScenarioCommand& c) {
    Node* tool = pointerTarget(c.nodes[0]);
    const Address& targetAddr = c.nodes[1];
    int want = int(c.nums[0]);
    int64_t half = std::max<int64_t>(1, toFrames(c.nums[1]) / 2);

    auto* probe = tool->get<ContactProbe>();
    if (!probe) probe = tool->add<ContactProbe>();
    probe->count = 0;
    uint64_t probeId = probe->id();

    Node* target = pointerTarget(targetAddr);
    probe->arm(target->id());
    Vec2 start = centre(*tool);
    Vec2 pos = start;
    auto live = [&] { return Component::isLive(probeId) && inTree(world(), tool); };
    auto usable = [&](Node* t) {
      if (!inTree(world(), t) || !t->activeInHierarchy()) return false;
      auto* box = t->get<BoxCollider2D>();
      return !box || box->enabled();
    };

    events().pointerDown(start);
    frame();
    Vec2 t = centre(*target);
    moveAlong(pos, t, half);
    pos = t;
    for (int pass = 0; pass < want && live(); ++pass) {
      Vec2 away = start - t;
      float len = away.length();
      Vec2 dir = len > 1e-3f ? away * (1.f / len) : Vec2{0, 1};
      float reach = inTree(world(), target)
                        ? (halfExtent(*tool, dir) + halfExtent(*target, dir)) * kCanvasPerWorld * 1.05f
                        : 0.f;
      float step = std::max(reach / float(half), 1.f);
      int64_t out = 0;
      while (true) {
        pos = pos + dir * step;
        events().pointerMove(pos);
        frame();
        ++out;
        if (!live() || !inTree(world(), target) || !world().physics().overlapping(*tool, *target)) break;
        if (out > 20 * half) scriptWrong("rub: " + c.nodes[0].source + " stays on " + target->name() +
                                         " however far it moves away");
      }
      if (pass + 1 == want || !live()) break;
      if (!usable(target)) {
        Resolved r = resolve(world(), targetAddr, Lookup::Pointer);
        if (!r.node || !r.node->activeInHierarchy()) break;
        target = r.node;
        probe->arm(target->id());
      }
      t = centre(*target);
      moveAlong(pos, t, std::max(out, half));
      pos = t;
    }
    events().pointerUp(pos);
    frame();
    int got = Component::isLive(probeId) ? probe->count : 0;
    if (Component::isLive(probeId)) probe->disarm();
    if (got < want)
      scriptWrong("rub: " + std::to_string(got) + " of " + std::to_string(want) + " contacts began between " +
                  c.nodes[0].source + " and " + targetAddr.source + (inTree(world(), tool) ? "" : " (the tool is gone)"));
  }

  void monkey(int n, uint32_t seed) {
    for (const MonkeyEvent& e : monkeyEvents(n, seed)) {
      switch (e.kind) {
        case MonkeyEvent::Tap:
          events().pointerDown(e.from);
          frame();
          events().pointerUp(e.from);
          frame();
          break;
        case MonkeyEvent::Press:
          events().pointerDown(e.from);
          frames(e.frames);
          events().pointerUp(e.from);
          frame();
          break;
        case MonkeyEvent::Drag:
          events().pointerDown(e.from);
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
    bool hit = false;
    for (size_t i = s.cursor; i < s.items.size(); ++i) {
      hit = hit || match(s.items[i]);
      found += (found.empty() ? "" : ", ") + s.items[i];
    }
    s.cursor = s.items.size();
    if (found.empty()) found = "nothing";
    return hit;
  }

  template <class T>
  T& component(Node* n, const Address& a, const char* what) {
    T* c = n->get<T>();
    if (!c) scriptWrong(a.source + " ('" + n->path() + "') has no " + what);
    return *c;
  }

  void expectNode(const ScenarioCommand& c) {
    const Address& a = c.nodes[0];
    std::string kind = c.op.substr(7);
    if (kind == "missing") {
      Resolved r = resolve(world(), a);
      if (r.node) expectationFailed("'" + r.node->path() + "' exists");
      if (r.badScript) scriptWrong(a.source + ": " + r.error);
      return;
    }
    Node* n = find(a);
    std::string who = "'" + n->path() + "'";
    if (kind == "active" || kind == "inactive") {
      bool on = n->activeInHierarchy();
      if (on != (kind == "active"))
        expectationFailed(who + " is " + (on ? "active" : n->activeSelf() ? "inactive (a parent is off)" : "inactive"));
    } else if (kind == "fill") {
      float f = component<Image>(n, a, "image").fillAmount;
      if (std::abs(f - c.nums[0]) > 0.001) expectationFailed(who + " has fill " + fmt(f));
    } else if (kind == "alpha") {
      int al = component<Image>(n, a, "image").color.a;
      if (std::abs(al - c.nums[0]) > 1) expectationFailed(who + " has alpha " + std::to_string(al));
    } else if (kind == "image-on" || kind == "image-off") {
      bool on = component<Image>(n, a, "image").enabled();
      if (on != (kind == "image-on")) expectationFailed(who + "'s image is " + (on ? "enabled" : "disabled"));
    } else if (kind == "state") {
      const std::string& s = component<Animator>(n, a, "animator").state;
      if (s != c.words[0]) expectationFailed(who + "'s animator last played " + (s.empty() ? "nothing" : "'" + s + "'"));
    } else if (kind == "text") {
      std::string s = component<Text>(n, a, "text").shown();
      if (s != c.words[0]) expectationFailed(who + " shows '" + s + "'");
    } else if (kind == "interactable" || kind == "not-interactable") {
      auto& b = component<Button>(n, a, "button");
      bool can = b.interactable && b.enabled();
      if (can != (kind == "interactable"))
        expectationFailed(who + "'s button is " + (can ? "interactable" : b.enabled() ? "not interactable" : "disabled"));
    } else if (kind == "position") {
      Vec3 w = n->worldPosition();
      double tol = c.nums[2];
      if (std::abs(w.x - c.nums[0]) > tol || std::abs(w.y - c.nums[1]) > tol)
        expectationFailed(who + " is at " + fmt(w.x) + " " + fmt(w.y));
    } else if (kind == "scale") {
      float s = n->localScale().x;
      if (std::abs(s - c.nums[0]) > 0.001) expectationFailed(who + " has scale " + fmt(s));
    }
  }

  void expectEvent(const ScenarioCommand& c) {
    const std::string& v = c.words[0];
    std::string found;
    if (c.op == "expect sound" || c.op == "expect no sound") {
      bool hit = seenSince(sounds, [&](const std::string& s) { return s == v; }, found);
      if (hit != (c.op == "expect sound")) expectationFailed("sounds played: " + found);
    } else if (c.op == "expect ad" || c.op == "expect no ad") {
      bool hit = seenSince(ads, [&](const std::string& s) { return s == v; }, found);
      if (hit != (c.op == "expect ad")) expectationFailed("ad operations called: " + found);
    } else if (c.op == "expect url") {
      std::string url = world().services().linkUrl(v);
      bool hit = seenSince(urls, [&](const std::string& s) { return s == v || (!url.empty() && s == url); }, found);
      if (!hit) expectationFailed("urls opened: " + found);
    } else if (c.op == "expect log") {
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
  }

  void execute(const ScenarioCommand& c) {
    const std::string& op = c.op;
    if (op == "wait") {
      frames(toFrames(c.nums[0]));
    } else if (op == "frames") {
      frames(int64_t(c.nums[0]));
    } else if (op == "tap") {
      Vec2 p = centre(*pointerTarget(c.nodes[0]));
      events().pointerDown(p);
      frame();
      events().pointerUp(p);
      frame();
    } else if (op == "press") {
      events().pointerDown(centre(*pointerTarget(c.nodes[0])));
      frame();
    } else if (op == "release") {
      events().pointerUp(events().pointerCanvas());
      frame();
    } else if (op == "hold") {
      events().pointerDown(centre(*pointerTarget(c.nodes[0])));
      frame();
      frames(toFrames(c.nums[0]));
      events().pointerUp(events().pointerCanvas());
      frame();
    } else if (op == "drag to") {
      Node* n = pointerTarget(c.nodes[0]);
      Node* t = pointerTarget(c.nodes[1]);
      drag(n, centre(*t), c.nums[0]);
    } else if (op == "drag by") {
      Node* n = pointerTarget(c.nodes[0]);
      drag(n, centre(*n) + Vec2{float(c.nums[0]), float(c.nums[1])}, c.nums[2]);
    } else if (op == "rub") {
      rub(c);
    } else if (op == "key") {
      events().setBackKey(true);
      frame();
      events().setBackKey(false);
      frame();
    } else if (op == "hold-key") {
      events().setBackKey(true);
      frames(std::max<int64_t>(1, toFrames(c.nums[0])));
      events().setBackKey(false);
      frame();
    } else if (op == "set pref") {
      PrefStore* p = world().services().prefs;
      if (!p) scriptWrong("there is no preference store");
      p->setInt(c.words[0], int(c.nums[0]));
    } else if (op == "goto") {
      if (auto e = host.gotoScene(c.words[0]); !e.empty()) scriptWrong(e);
    } else if (op == "shot") {
      if (auto e = host.shot(c.words[0]); !e.empty()) scriptWrong(e);
    } else if (op == "dump") {
      std::filesystem::path p = c.words[0];
      if (p.is_relative() && !self.dumpDir.empty()) p = std::filesystem::path(self.dumpDir) / p;
      std::ofstream out(p, std::ios::binary);
      out << dumpTree(world());
      if (!out) scriptWrong("cannot write " + p.string());
    } else if (op == "monkey") {
      monkey(int(c.nums[0]), uint32_t(int64_t(c.nums[1])));
    } else if (op == "expect scene") {
      std::string s = host.sceneName();
      if (s != c.words[0]) expectationFailed("the running screen is " + (s.empty() ? std::string("none") : s));
    } else if (op == "expect history") {
      int h = host.historySize();
      if (h != int(c.nums[0])) expectationFailed("the history holds " + std::to_string(h) + " entries");
    } else if (!c.nodes.empty()) {
      expectNode(c);
    } else {
      expectEvent(c);
    }
  }
};

ScenarioRunner::ScenarioRunner(ScenarioHost& host) : impl_(std::make_unique<Impl>(host, *this)) {}
ScenarioRunner::~ScenarioRunner() = default;

ScenarioResult ScenarioRunner::run(const std::vector<ScriptLine>& lines) {
  auto place = [](const ScriptLine& l) { return l.file + ":" + std::to_string(l.number) + ": " + l.text + ": "; };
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
    if (c.op == "quit") return {0, place(*c.line) + "the script ends here", true};
    try {
      impl_->execute(c);
    } catch (const ScenarioStop& s) {
      return {s.code, place(*c.line) + s.what};
    } catch (const Impl::QuitSeen&) {
      return {0, place(*c.line) + "the game quit by itself"};
    }
  }
  return {0, "passed"};
}

ScenarioResult runScriptFile(ScenarioHost& host, const std::string& path) {
  std::vector<ScriptLine> lines;
  try {
    lines = loadScript(path);
  } catch (const ScriptError& e) {
    return {2, e.what()};
  }
  ScenarioRunner r(host);
  return r.run(lines);
}

}  // namespace pz::app
