// The letterbox bars beside the canvas, through the software renderer: past
// the canvas's widest or tallest shape they carry on the picture that covers
// the canvas, its edge drawn out and shaded, on wide and tall outputs, follow screen changes on an output
// that keeps its pixels, and cost nothing on frames where nothing changed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "platform/components.h"
#include "platform/events.h"
#include "platform/render.h"
#include "platform/sprites.h"
#include "platform/world.h"
#include "support/offscreen_scene.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

// A 1024 x 768 wall in four quarters (red, blue above; yellow, white below)
// with a green stripe down its first 40 units: a mirror would show the stripe
// next to the left seam and the red beyond it, a drawn-out edge is all green. A cyan band a little below the
// top shows above the canvas only if the top is mirrored. Its paint runs past the edges so the raster is
// opaque.
constexpr const char* kQuarters =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 768" width="1024" height="768">)"
    R"(<rect x="-8" y="-8" width="528" height="392" fill="#ff0000"/>)"
    R"(<rect x="512" y="-8" width="520" height="392" fill="#0000ff"/>)"
    R"(<rect x="-8" y="384" width="528" height="392" fill="#ffff00"/>)"
    R"(<rect x="512" y="384" width="520" height="392" fill="#ffffff"/>)"
    R"(<rect x="-8" y="-8" width="48" height="784" fill="#00ff00"/>)"
    R"(<rect x="100" y="20" width="824" height="40" fill="#00ffff"/></svg>)";

enum class Hue { Red, Green, Blue, Yellow, White, Grey, Black, Other };
const char* name(Hue h) {
  const char* n[] = {"red", "green", "blue", "yellow", "white", "grey", "black", "other"};
  return n[static_cast<int>(h)];
}
// The colour a pixel reads as, shade or no shade.
Hue hue(Color c) {
  auto hi = [](int v) { return v > 120; };
  auto lo = [](int v) { return v < 60; };
  if (lo(c.r) && lo(c.g) && lo(c.b)) return Hue::Black;
  if (hi(c.r) && lo(c.g) && lo(c.b)) return Hue::Red;
  if (lo(c.r) && hi(c.g) && lo(c.b)) return Hue::Green;
  if (lo(c.r) && lo(c.g) && hi(c.b)) return Hue::Blue;
  if (hi(c.r) && hi(c.g) && lo(c.b)) return Hue::Yellow;
  if (hi(c.r) && hi(c.g) && hi(c.b)) return Hue::White;
  if (std::abs(c.r - c.g) < 20 && std::abs(c.g - c.b) < 20) return Hue::Grey;
  return Hue::Other;
}

class LetterboxBars : public pztest::OffscreenScene {
 protected:
  LetterboxBars() : OffscreenScene("pz_letterbox") {}
  void SetUp() override {
    OffscreenScene::SetUp();
    art("quarters.svg", kQuarters);
  }
  Node* wall(Node* parent) {
    return picture(parent, {0, 0}, {kCanvasWidth, kCanvasHeight}, {255, 255, 255, 255}, "test/quarters.svg");
  }
  Hue at(int x, int y) { return hue(target_->pixel(x, y)); }
};

struct Probe {
  int x, y;
  Hue want;
  const char* where;
};

TEST_F(LetterboxBars, WideOutputDrawsTheEdgeColumnsOutBesideIt) {
  output(1366, 768);  // a canvas kept at 4:3 spans x 171 to 1194
  wall(screen());
  draw();
  const Probe probes[] = {
      {180, 100, Hue::Green, "the stripe on the canvas"},
      {160, 100, Hue::Green, "the stripe drawn out, just beyond the left seam"},
      {5, 100, Hue::Green, "at the far left, shaded but still the stripe: nothing mirrored"},
      {120, 700, Hue::Green, "below the middle too"},
      {1200, 100, Hue::Blue, "right of the canvas, the blue quarter's edge"},
      {1360, 700, Hue::White, "far right and low, the white quarter's edge"},
  };
  for (const Probe& p : probes) EXPECT_STREQ(name(at(p.x, p.y)), name(p.want)) << p.where;
  // Shaded more towards the outer edge.
  Color seam = target_->pixel(165, 100), edge = target_->pixel(2, 100);
  EXPECT_GT(seam.g, edge.g + 40);
}

// The shade deepens evenly, with no step a child would see as a stripe: on
// a plain edge, neighbouring columns of the bar differ by a level or two.
TEST_F(LetterboxBars, TheShadeDeepensWithoutStripes) {
  output(3440, 1080);  // a canvas kept at 4:3: bars 1000 pixels wide beside it
  picture(screen(), {0, 0}, {kCanvasWidth, kCanvasHeight}, {255, 255, 255, 255});
  draw();
  int steps = 0;
  for (int x = 1; x < 1004; ++x) {  // on into the canvas: no line at the seam either
    Color a = target_->pixel(x - 1, 540), b = target_->pixel(x, 540);
    EXPECT_GE(b.r, a.r) << "lighter towards the seam, at " << x;
    EXPECT_LE(b.r - a.r, 3) << "a stripe at column " << x;
    steps += a.r != b.r;
  }
  EXPECT_GT(steps, 30) << "shaded in many small steps";
  EXPECT_EQ(target_->pixel(1003, 540).r, 255) << "the canvas itself unshaded";
  EXPECT_GT(target_->pixel(997, 540).r, target_->pixel(2, 540).r + 60)
      << "clear at the seam, dusk at the edge";
}

// A canvas that takes the output's shape fills it: no bars, and what is
// anchored to an edge stands at the output's edge.
TEST_F(LetterboxBars, ACanvasOfTheOutputsShapeFillsIt) {
  output(1366, 768);
  world_.setCanvasWidth(canvasWidthFor(1366, 768));
  Node* s = screen();
  picture(s, {0, 0}, {kMaxCanvasWidth, kCanvasHeight}, {255, 255, 255, 255}, "test/quarters.svg");
  Node* mark = picture(s, {20, 0}, {40, 40}, {0, 0, 0, 255});
  mark->anchorMin = mark->anchorMax = {0, 0.5f};
  mark->setAnchoredPosition({20, 0});
  draw();
  EXPECT_EQ(renderer_->pixelsPerCanvasUnit(), 1.f);
  EXPECT_STREQ(name(at(10, 400)), name(Hue::Black)) << "the mark at the left edge of the output";
  EXPECT_STRNE(name(at(60, 400)), name(Hue::Black));
  EXPECT_STREQ(name(at(1360, 700)), name(Hue::White));
  // The window is made narrower: the mark follows the edge.
  output(1024, 768);
  world_.setCanvasWidth(canvasWidthFor(1024, 768));
  draw();
  EXPECT_STREQ(name(at(10, 400)), name(Hue::Black));
  EXPECT_FLOAT_EQ(mark->anchoredPosition().x, 20);
}

// Above and below, the edge rows run on: a mirror would stand the scene on
// its head. The top rows are red and blue, the bottom ones yellow and white.
TEST_F(LetterboxBars, TallOutputDrawsTheEdgeRowsOutAboveAndBelow) {
  output(768, 1024);  // the canvas spans y 224 to 799 at 0.75 a unit
  wall(screen());
  draw();
  const Probe probes[] = {
      {600, 200, Hue::Blue, "above, on the right"},
      {200, 195, Hue::Red, "no cyan band: the scene is not stood on its head"},
      {10, 150, Hue::Green, "above, on the left: the stripe"},
      {200, 10, Hue::Red, "at the very top, red as the top row"},
      {200, 850, Hue::Yellow, "below, on the left"},
      {600, 1015, Hue::White, "at the very bottom, on the right"},
  };
  for (const Probe& p : probes) EXPECT_STREQ(name(at(p.x, p.y)), name(p.want)) << p.where;
}

TEST_F(LetterboxBars, ThePictureOnTopIsTheOneCarriedOn) {
  output(1366, 768);
  wall(screen());
  Node* cover = screen(100);  // a loading panel over the screen, flat grey
  picture(cover, {0, 0}, {kCanvasWidth, kCanvasHeight}, {128, 128, 128, 255});
  draw();
  EXPECT_STREQ(name(at(120, 100)), name(Hue::Grey));
  EXPECT_STREQ(name(at(1300, 700)), name(Hue::Grey));
  cover->setActive(false);  // it lifts: the wall shows beside the canvas too
  draw();
  EXPECT_STREQ(name(at(120, 100)), name(Hue::Green));
  EXPECT_STREQ(name(at(1300, 700)), name(Hue::White));
}

// A picture laid across the canvas's whole width but not its height (the
// meal's tablecloth over the kitchen) runs on beside it over its own rows,
// and a darkening over the whole canvas (a dialog's) darkens the bars too.
TEST_F(LetterboxBars, WhatLiesAcrossTheWholeWidthRunsOnBesideIt) {
  art("cloth.svg",
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 300" width="1024" height="300">)"
      R"(<rect x="-8" y="-8" width="1040" height="316" fill="#ff0000"/></svg>)");
  output(1366, 768);
  Node* s = screen();
  picture(s, {0, 0}, {kCanvasWidth, kCanvasHeight}, {255, 255, 255, 255});
  picture(s, {0, -234}, {kCanvasWidth, 300}, {255, 255, 255, 255}, "test/cloth.svg");  // the lower 300 rows
  draw();
  EXPECT_STREQ(name(at(120, 700)), name(Hue::Red)) << "the cloth beside the canvas, low down";
  EXPECT_STREQ(name(at(1300, 500)), name(Hue::Red)) << "and on the right";
  EXPECT_STREQ(name(at(120, 300)), name(Hue::White)) << "the wall above it";
  Color bright = target_->pixel(120, 300);
  Node* dim = picture(s, {0, 0}, {kCanvasWidth, kCanvasHeight}, {0, 0, 0, 160});
  draw();
  Color dimmed = target_->pixel(120, 300), inside = target_->pixel(400, 300);
  EXPECT_LT(dimmed.r, bright.r - 100) << "the darkening reaches past the canvas";
  EXPECT_NEAR(dimmed.r, inside.r, 30) << "about as dark as the canvas beside it";
  dim->setActive(false);
  draw();
  EXPECT_EQ(target_->pixel(120, 300).r, bright.r) << "and lifts with it";
}

TEST_F(LetterboxBars, AKeptOutputRedrawsTheBarsOnlyWhenTheirPictureChanges) {
  output(1366, 768);
  renderer_->setPartialRedraw(true);
  Node* title = screen();
  wall(title);
  Node* ball = picture(title, {0, 0}, {40, 40}, {0, 0, 0, 255});
  draw();
  EXPECT_STREQ(name(at(120, 100)), name(Hue::Green));
  ball->setAnchoredPosition({10, 0});
  draw();
  EXPECT_LT(renderer_->pixelsRedrawn(), 100 * 100) << "a small move redraws only around it";
  EXPECT_STREQ(name(at(120, 100)), name(Hue::Green)) << "the bars stay as they were";
  draw();
  EXPECT_EQ(renderer_->pixelsRedrawn(), 0) << "nothing changed, nothing drawn";

  // Another screen, a flat blue one: the bars follow it.
  title->setActive(false);
  Node* next = screen();
  picture(next, {0, 0}, {kCanvasWidth, kCanvasHeight}, {0, 0, 255, 255});
  draw();
  EXPECT_STREQ(name(at(120, 100)), name(Hue::Blue));
  EXPECT_STREQ(name(at(1300, 700)), name(Hue::Blue));
  renderer_->outputDamaged();  // an expose: drawn whole, bars included
  draw();
  EXPECT_STREQ(name(at(120, 100)), name(Hue::Blue));
}

// Snapped to whole pixels, a picture a little off the canvas's edge leaves
// its first column bare; the bar covers it rather than show a dark line.
TEST_F(LetterboxBars, NoDarkLineAtTheSeam) {
  output(1366, 768);  // the canvas clip starts at x 171
  Node* w = wall(screen());
  w->setAnchoredPosition({0.7f, 0});
  draw();
  for (int x = 168; x <= 174; ++x) EXPECT_STRNE(name(at(x, 400)), name(Hue::Black)) << "x " << x;
  w->setAnchoredPosition({-0.7f, 0});  // and on the right
  draw();
  for (int x = 1191; x <= 1197; ++x) EXPECT_STRNE(name(at(x, 400)), name(Hue::Black)) << "x " << x;
}

TEST_F(LetterboxBars, AnOutputOfTheCanvasShapeHasNoBars) {
  output(1024, 768);
  wall(screen());
  draw();
  EXPECT_STREQ(name(at(0, 0)), name(Hue::Green));
  EXPECT_STREQ(name(at(1023, 767)), name(Hue::White));
}

}  // namespace
}  // namespace pz
