// Physics time of one frame on a screen of 300 nodes with 40 bodies: 36
// pieces of food and 4 tools, one of them dragged across the food; and one
// whole simulated frame of that screen with 20 tweens running.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/components.h"
#include "platform/tween.h"
#include "platform/world.h"

namespace pz {
namespace {

struct Screen {
  Services services;
  World world{services};
  Node* knife = nullptr;
  BoxCollider2D* toggled = nullptr;

  Screen() {
    auto root = std::make_unique<Node>("LEVEL2");
    root->setLocalScale({1 / kCanvasPerWorld, 1 / kCanvasPerWorld, 1});
    Node* canvas = world.addRoot(std::move(root));
    int nodes = 1, food = 0;
    for (int p = 0; p < 10; ++p) {
      Node* panel = canvas->addChild(std::make_unique<Node>("panel" + std::to_string(p)));
      ++nodes;
      for (int i = 0; i < 29; ++i, ++nodes) {
        Node* n = panel->addChild(std::make_unique<Node>("piece" + std::to_string(i)));
        n->setLocalPosition(
            {-400.f + 30.f * static_cast<float>(i), -300.f + 60.f * static_cast<float>(p), 0});
        if (i % 8 == 0 && food < 36) {
          auto* col = n->add<BoxCollider2D>();
          col->size = {24, 24};
          col->isTrigger = true;
          if (!toggled) toggled = col;
          ++food;
        }
      }
    }
    for (int t = 0; t < 4; ++t) {
      auto n = std::make_unique<Node>(t == 0 ? "knife" : "tool" + std::to_string(t));
      n->setLocalPosition({-300.f + 150.f * static_cast<float>(t), 200, 0});
      auto* rb = n->add<RigidBody2D>();
      rb->gravityScale = 0;
      auto* col = n->add<BoxCollider2D>();
      col->size = {80, 20};
      col->isTrigger = true;
      Node* raw = canvas->addChild(std::move(n));
      if (t == 0) knife = raw;
    }
    world.tick();
    world.tick();
  }

  void step() { world.physics().step(world.dt()); }
};

void BM_PhysicsIdle(benchmark::State& state) {
  Screen s;
  for (auto _ : state) s.step();
  state.counters["bodies"] = static_cast<double>(s.world.physics().bodyCount());
}
BENCHMARK(BM_PhysicsIdle)->Unit(benchmark::kMicrosecond);

// The knife moved back and forth along a row of food by `state.range(0)`
// canvas units a frame: set directly (a tween, a jump), or through the
// physics (swept in sub-steps, as a drag is).
void knifeAcrossFood(benchmark::State& state, bool swept) {
  Screen s;
  float speed = static_cast<float>(state.range(0)), x = -400, dir = 1;
  for (auto _ : state) {
    x += dir * speed;
    if (x > 400 || x < -400) dir = -dir;
    if (swept) s.knife->get<RigidBody2D>()->movePosition(Vec2{x, -300} * (1 / kCanvasPerWorld));
    else s.knife->setLocalPosition({x, -300, 0});
    s.step();
  }
}
void BM_PhysicsMove(benchmark::State& state) { knifeAcrossFood(state, false); }
void BM_PhysicsSweep(benchmark::State& state) { knifeAcrossFood(state, true); }
BENCHMARK(BM_PhysicsMove)->Arg(8)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsSweep)->Arg(8)->Arg(200)->Unit(benchmark::kMicrosecond);

// The worst case: a collider switched every frame makes every frame rescan the tree.
void BM_PhysicsRescanEveryFrame(benchmark::State& state) {
  Screen s;
  bool on = true;
  for (auto _ : state) {
    s.toggled->setEnabled(on = !on);
    s.step();
  }
}
BENCHMARK(BM_PhysicsRescanEveryFrame)->Unit(benchmark::kMicrosecond);

// A whole frame as the game loop runs it (events, updates, timers, tweens,
// physics, clean-up) while 20 pieces bob and pulse and the knife is dragged.
void BM_SimulatedFrame(benchmark::State& state) {
  Screen s;
  int started = 0;
  for (const auto& panel : s.world.roots().front()->children())
    for (const auto& piece : panel->children())
      if (started < 20 && piece->name().rfind("piece", 0) == 0) {
        if (started % 2)
          s.world.tweens().move(*piece, piece->anchoredPosition() + Vec2{0, 12}, 0.6f, Ease::InOutSine,
                                Loop::PingPong);
        else s.world.tweens().scale(*piece, {1.1f, 1.1f, 1}, 0.4f, Ease::InOutSine, Loop::PingPong);
        ++started;
      }
  float x = -400, dir = 1;
  for (auto _ : state) {
    x += dir * 8;
    if (x > 400 || x < -400) dir = -dir;
    s.knife->get<RigidBody2D>()->movePosition(Vec2{x, -300} * (1 / kCanvasPerWorld));
    s.world.tick();
  }
  state.counters["tweens"] = static_cast<double>(s.world.tweens().count());
  state.counters["bodies"] = static_cast<double>(s.world.physics().bodyCount());
}
BENCHMARK(BM_SimulatedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pz
