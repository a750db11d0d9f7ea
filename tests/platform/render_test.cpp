// Pixels drawn through the software renderer: where nodes land, how fills,
// tints, mirroring, activity, sort order and the letterbox look.
#include "platform/render.h"
#include "platform/internal/svg_band.h"
#include "platform/internal/texture_cache.h"
#include "support/offscreen_scene.h"
#include "support/open_files.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/components.h"
#include "platform/sprites.h"
#include "platform/world.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

// Left half red, right half blue: shows which way a sprite faces.
constexpr const char* kHalves =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="100" height="100">)"
    R"(<rect x="0" y="0" width="50" height="100" fill="#ff0000"/>)"
    R"(<rect x="50" y="0" width="50" height="100" fill="#0000ff"/></svg>)";
// A full-bleed wall of the canvas's shape: its paint runs past the picture's
// edges, so a raster of any size is opaque to its last pixel.
constexpr const char* kWall =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1024 768" width="1024" height="768">)"
    R"(<rect x="-8" y="-8" width="1040" height="784" fill="#00ff00"/></svg>)";
// Twice as wide as high, all green.
constexpr const char* kWide = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100">)"
                              R"(<rect x="0" y="0" width="200" height="100" fill="#00ff00"/></svg>)";

bool near(Color c, Color want, int tol = 6) {
  return std::abs(c.r - want.r) <= tol && std::abs(c.g - want.g) <= tol && std::abs(c.b - want.b) <= tol;
}
constexpr Color kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

class RenderTest : public pztest::OffscreenScene {
 protected:
  RenderTest() : OffscreenScene("pz_render") {}
  void SetUp() override {
    OffscreenScene::SetUp();
    art("halves.svg", kHalves);
    art("wide.svg", kWide);
    art("wall.svg", kWall);
    output(1024, 768);
    canvas_ = screen();
  }
  // The pixel at a canvas point on the 1024 x 768 target.
  Color at(float x, float y) { return target_->pixel(static_cast<int>(512 + x), static_cast<int>(384 - y)); }
  // Covers a drawn sprite with an opaque full panel, on the same screen or on
  // one above, for longer than an unused raster is kept, then uncovers it.
  unsigned long long rasterisationsAfterCoveringAWhile(bool ownScreen) {
    output(256, 192);  // hundreds of frames: keep them small
    picture(canvas_, {-100, 0}, {200, 200}, kWhite, "test/halves.svg");
    draw();
    EXPECT_EQ(renderer_->rasterisations(), 1u);
    Node* parent = ownScreen ? canvas_ : screen(100);
    Node* cover = picture(parent, {0, 0}, {kCanvasWidth, kCanvasHeight}, kGreen);
    for (uint64_t f = 0; f < TextureCache::kIdleFrames + 60; ++f) draw();
    cover->setActive(false);
    draw();
    EXPECT_TRUE(near(target_->pixel(128 - 150 / 4, 96), kRed));
    EXPECT_TRUE(near(target_->pixel(128 - 50 / 4, 96), kBlue));
    return renderer_->rasterisations();
  }

  Node* canvas_ = nullptr;
};

TEST_F(RenderTest, FlatRectangleCoversExactlyItsRectangle) {
  Node* n = picture(canvas_, {200, 100}, {100, 50}, kRed);
  n->pivot = {0, 0};  // the rectangle grows right and up from its position
  draw();
  EXPECT_TRUE(near(at(202, 102), kRed));
  EXPECT_TRUE(near(at(297, 147), kRed));
  EXPECT_TRUE(near(at(197, 120), kBlack));
  EXPECT_TRUE(near(at(303, 120), kBlack));
  EXPECT_TRUE(near(at(250, 97), kBlack));
  EXPECT_TRUE(near(at(250, 153), kBlack));
}

struct FillCase {
  FillMethod method;
  int origin;
  float amount;
  bool tl, tr, bl, br;  // which quarters of the rectangle show
};
void PrintTo(const FillCase& c, std::ostream* os) {
  *os << "method " << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount;
}

class FillTest : public RenderTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, CoversTheFilledPart) {
  const FillCase& c = GetParam();
  Node* n = picture(canvas_, {0, 0}, {200, 200}, kRed);
  Image* img = n->get<Image>();
  img->fillMethod = c.method;
  img->fillOrigin = c.origin;
  img->fillAmount = c.amount;
  draw();
  EXPECT_EQ(near(at(-50, 50), kRed), c.tl);
  EXPECT_EQ(near(at(50, 50), kRed), c.tr);
  EXPECT_EQ(near(at(-50, -50), kRed), c.bl);
  EXPECT_EQ(near(at(50, -50), kRed), c.br);
}

INSTANTIATE_TEST_SUITE_P(
    Fills, FillTest,
    ::testing::Values(FillCase{FillMethod::None, 0, 0.3f, true, true, true, true},
                      FillCase{FillMethod::Horizontal, 0, 0.5f, true, false, true, false},
                      FillCase{FillMethod::Horizontal, 1, 0.5f, false, true, false, true},
                      FillCase{FillMethod::Vertical, 0, 0.5f, false, false, true, true},
                      FillCase{FillMethod::Vertical, 1, 0.5f, true, true, false, false},
                      FillCase{FillMethod::Horizontal, 0, 0.f, false, false, false, false},
                      FillCase{FillMethod::Radial360, 0, 0.25f, false, true, false, false},
                      FillCase{FillMethod::Radial360, 0, 0.5f, false, true, false, true},
                      FillCase{FillMethod::Radial360, 0, 0.75f, false, true, true, true},
                      FillCase{FillMethod::Radial360, 0, 1.f, true, true, true, true},
                      FillCase{FillMethod::Radial360, 2, 0.25f, false, false, true, false}));

TEST_F(RenderTest, RadialFillStopsOnTheSweepLine) {
  // 0.125 of a turn from the top ends on the diagonal to the top-right corner.
  Node* n = picture(canvas_, {0, 0}, {200, 200}, kRed);
  n->get<Image>()->fillMethod = FillMethod::Radial360;
  n->get<Image>()->fillAmount = 0.125f;
  draw();
  EXPECT_TRUE(near(at(30, 80), kRed));
  EXPECT_TRUE(near(at(80, 30), kBlack));
}

TEST_F(RenderTest, AlphaOfColourAndAnimatorBlendOverWhatIsBelow) {
  picture(canvas_, {0, 0}, {400, 200}, kWhite);
  picture(canvas_, {-100, 0}, {100, 100}, {255, 0, 0, 128});
  picture(canvas_, {100, 0}, {100, 100}, kRed)->animAlpha = 0.5f;
  draw();
  EXPECT_TRUE(near(at(-100, 0), {255, 127, 127, 255}));
  EXPECT_TRUE(near(at(100, 0), {255, 127, 127, 255}));
}

TEST_F(RenderTest, SpriteTurnedAboutYDrawsMirrored) {
  Node* plain = picture(canvas_, {-200, 0}, {100, 100}, kWhite, "test/halves.svg");
  Node* turned = picture(canvas_, {200, 0}, {100, 100}, kWhite, "test/halves.svg");
  turned->setLocalEuler({0, 180, 0});
  draw();
  EXPECT_TRUE(near(at(-230, 0), kRed));
  EXPECT_TRUE(near(at(-170, 0), kBlue));
  EXPECT_TRUE(near(at(170, 0), kBlue));
  EXPECT_TRUE(near(at(230, 0), kRed));
  (void)plain;
}

TEST_F(RenderTest, SpriteIsTintedAndKeepsItsAspectWhenAsked) {
  Node* n = picture(canvas_, {0, 0}, {200, 200}, {255, 255, 255, 255}, "test/wide.svg");
  n->get<Image>()->preserveAspect = true;
  Node* tinted = picture(canvas_, {300, 0}, {100, 100}, {255, 0, 0, 255}, "test/wide.svg");
  draw();
  EXPECT_TRUE(near(at(0, 0), kGreen));
  EXPECT_TRUE(near(at(90, 45), kGreen));
  EXPECT_TRUE(near(at(0, 60), kBlack));  // fitted 200 x 100: nothing above or below
  EXPECT_TRUE(near(at(0, -60), kBlack));
  EXPECT_TRUE(near(at(300, 40), kBlack));  // green times red is black, stretched to the rect
  (void)tinted;
}

struct HiddenCase {
  const char* what;
  bool parentActive, childActive, parentImageEnabled;
  bool parentShows, childShows;
};
void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.what; }

class HiddenTest : public RenderTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenTest, OnlyActiveNodesAndEnabledImagesDraw) {
  const HiddenCase& c = GetParam();
  Node* parent = picture(canvas_, {-100, 0}, {100, 100}, kRed);
  Node* child = picture(parent, {200, 0}, {100, 100}, kBlue);
  parent->setActive(c.parentActive);
  child->setActive(c.childActive);
  parent->get<Image>()->setEnabled(c.parentImageEnabled);
  draw();
  EXPECT_EQ(near(at(-100, 0), kRed), c.parentShows) << c.what;
  EXPECT_EQ(near(at(100, 0), kBlue), c.childShows) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Activity, HiddenTest,
                         ::testing::Values(HiddenCase{"all on", true, true, true, true, true},
                                           HiddenCase{"child off", true, false, true, true, false},
                                           HiddenCase{"parent off", false, true, true, false, false},
                                           HiddenCase{"image off", true, true, false, false, true}));

TEST_F(RenderTest, RootsDrawBySortOrderThenInOrderAdded) {
  Node* top = screen(5);
  Node* middle = screen(0);
  picture(top, {0, 0}, {100, 100}, kBlue);
  picture(middle, {0, 0}, {200, 200}, kGreen);
  picture(canvas_, {0, 0}, {300, 300}, kRed);
  draw();
  EXPECT_TRUE(near(at(0, 0), kBlue));
  EXPECT_TRUE(near(at(75, 0), kGreen));  // added after the first canvas of the same order
  EXPECT_TRUE(near(at(125, 0), kRed));
}

TEST_F(RenderTest, AnimatorOffsetsMoveTheSubtree) {
  Node* parent = picture(canvas_, {0, 0}, {50, 50}, kRed);
  picture(parent, {100, 0}, {50, 50}, kBlue);
  parent->animOffset = {0, 200, 0};
  parent->animScale = {2, 2, 1};
  draw();
  EXPECT_TRUE(near(at(0, 0), kBlack));
  EXPECT_TRUE(near(at(45, 200), kRed));    // twice as big
  EXPECT_TRUE(near(at(200, 200), kBlue));  // its child moved and scaled with it
  EXPECT_TRUE(near(at(100, 0), kBlack));
}

TEST_F(RenderTest, LetterboxKeepsTheCanvasShapeWithShadedBars) {
  output(1280, 720);
  picture(canvas_, {0, 0}, {3000, 3000}, kWhite);  // far larger than the canvas
  draw();
  // 720 / 768 = 0.9375: the canvas is 960 x 720, centred, bars of 160 each
  // side, which carry the white on in a shade that deepens from the seam
  // and draw nothing of the box.
  EXPECT_FALSE(near(target_->pixel(100, 360), kWhite));
  EXPECT_FALSE(near(target_->pixel(140, 10), kWhite));
  EXPECT_TRUE(near(target_->pixel(162, 10), kWhite));
  EXPECT_TRUE(near(target_->pixel(1117, 710), kWhite));
  EXPECT_FALSE(near(target_->pixel(1140, 710), kWhite));
  EXPECT_FLOAT_EQ(renderer_->pixelsPerCanvasUnit(), 0.9375f);
}

TEST_F(RenderTest, TextDrawsInsideItsRectangle) {
  Node* n = canvas_->addChild(std::make_unique<Node>("label"));
  n->sizeDelta = {400, 100};
  Text* t = n->add<Text>();
  t->text = "Pizza!";
  t->fontSize = 64;
  t->color = kWhite;
  draw();
  int lit = 0, strayed = 0;
  for (int y = -120; y <= 120; y += 4)
    for (int x = -260; x <= 260; x += 4) {
      bool inside = std::abs(x) < 200 && std::abs(y) < 50;
      if (at(x, y).r > 128) (inside ? lit : strayed)++;
    }
  EXPECT_GT(lit, 40);
  EXPECT_EQ(strayed, 0);
  auto fonts = pztest::openFilesContaining("Andika");
  EXPECT_FALSE(fonts.empty()) << "the font is held open while texts are drawn";
  for (auto& f : fonts)
    EXPECT_TRUE(f.closeOnExec) << f.target << ": a browser started from the game must not inherit the font";
}

// The memory benchmark's floor holds what the renderer holds: every raster
// kept, at its size, beside the generated shapes.
TEST_F(RenderTest, HeldTexturesNameEveryRasterKept) {
  Node* n = picture(canvas_, {0, 0}, {100, 100}, kWhite, "test/halves.svg");
  draw();
  n->setLocalScale({1.5f, 1.5f, 1});
  draw();
  std::string held = "," + renderer_->heldTextures() + ",";
  for (const char* size : {",100x100,", ",150x150,", ",4x4,", ",128x128,", ",64x64,"})
    EXPECT_NE(held.find(size), std::string::npos) << size << " in " << held;
}

TEST_F(RenderTest, SpritesRasteriseAgainOnlyWhenTheirSizeChangesMuch) {
  Node* n = picture(canvas_, {0, 0}, {100, 100}, kWhite, "test/halves.svg");
  draw();
  auto first = renderer_->rasterisations();
  EXPECT_EQ(first, 1u);
  draw();
  n->setLocalScale({1.05f, 1.05f, 1});
  draw();
  EXPECT_EQ(renderer_->rasterisations(), first);
  n->setLocalScale({1.5f, 1.5f, 1});
  draw();
  EXPECT_EQ(renderer_->rasterisations(), first + 1);
  EXPECT_TRUE(near(at(-70, 0), kRed));  // drawn at the new size
  renderer_->deviceReset();             // the textures are gone: made again, not used dangling
  draw();
  EXPECT_EQ(renderer_->rasterisations(), first + 2);
  EXPECT_TRUE(near(at(-70, 0), kRed));
}

TEST_F(RenderTest, RedrawIsNeededOnlyAfterChangesOrWhileSomethingMoves) {
  Node* n = picture(canvas_, {0, 0}, {100, 100}, kRed);
  EXPECT_TRUE(renderer_->needsRedraw(world_));
  draw();
  EXPECT_FALSE(renderer_->needsRedraw(world_));
  n->setLocalPosition({10, 0, 0});
  EXPECT_TRUE(renderer_->needsRedraw(world_));
  draw();
  world_.tweens().scale(*n, {2, 2, 2}, 1.f, Ease::Linear);
  EXPECT_TRUE(renderer_->needsRedraw(world_));
}

// The static layer must never show a stale picture: a renderer using it draws
// exactly what one drawing everything each frame does, through any changes.
TEST_F(RenderTest, StaticLayerFramesEqualFullyDrawnFrames) {
  OffscreenTarget plainTarget;
  Renderer plain(plainTarget.renderer());
  renderer_->setLayerCache(true);
  Node* back = picture(canvas_, {0, 0}, {1024, 768}, {200, 180, 150, 255});
  picture(canvas_, {0, 0}, {1024, 768}, {30, 60, 90, 120});
  std::vector<Node*> pieces;
  for (int i = 0; i < 12; ++i)
    pieces.push_back(picture(canvas_, {i * 70.f - 400, i * 40.f - 250}, {120, 120}, kWhite,
                             i % 2 ? "test/halves.svg" : "test/wide.svg"));
  auto sameFrames = [&](const char* step) {
    renderer_->draw(world_);
    plain.draw(world_);
    int differing = 0;
    for (int y = 0; y < 768; y += 3)
      for (int x = 0; x < 1024; x += 3) differing += !(target_->pixel(x, y) == plainTarget.pixel(x, y));
    EXPECT_EQ(differing, 0) << step;
  };
  for (int i = 0; i < 3; ++i) sameFrames("still");
  EXPECT_EQ(renderer_->nodesFromLayer(), 14u);  // a still screen is one copy

  pieces.back()->setLocalPosition({300, 100, 0});
  sameFrames("top piece moved");
  sameFrames("top piece moved, again still");
  EXPECT_GE(renderer_->nodesFromLayer(), 13u);
  pieces[5]->get<Image>()->setColor({255, 0, 0, 255});
  sameFrames("middle piece recoloured");
  pieces[3]->setActive(false);
  sameFrames("piece hidden");
  pieces[7]->get<Image>()->fillMethod = FillMethod::Vertical;
  pieces[7]->get<Image>()->fillAmount = 0.3f;
  sameFrames("piece filled");
  back->setLocalPosition({20, 0, 0});
  sameFrames("background moved");
  world_.destroy(pieces[9]);
  sameFrames("piece destroyed");
  picture(canvas_, {0, 0}, {300, 300}, kBlue);
  sameFrames("piece added");
  sameFrames("still again");
  for (int i = 0; i < 6; ++i) {
    if (i % 2) pieces[2]->setLocalPosition({i * 10.f, 0, 0});
    sameFrames("a piece moving every other frame");
  }
}

// A hidden OpenGL window whose back buffer is never presented, so it keeps
// what was drawn as a CPU rasteriser's does; none where there is no display.
class GlOutput {
 public:
  GlOutput() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if ((driver && std::string(driver) == "dummy") || !std::getenv("DISPLAY")) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    window_ = SDL_CreateWindow("render test", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    int w = 0, h = 0;
    if (renderer_ && (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w != 1024 || h != 768)) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }
  // The video system stays up: shutting it down unloads Mesa, whose few
  // start-up allocations the leak checker then can no longer see pointed to.
  ~GlOutput() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }
  SDL_Renderer* renderer() const { return renderer_; }
  void grab() {
    pixels_.resize(1024 * 768);
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels_.data(), 1024 * 4);
  }
  Color pixel(int x, int y) const {
    uint32_t p = pixels_[static_cast<size_t>(y) * 1024 + x];
    const auto* b = reinterpret_cast<const uint8_t*>(&p);
    return {b[0], b[1], b[2], 255};
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<uint32_t> pixels_;
};

// A still node after a moving one joins the static layer when their pixels
// never meet, and partial redraw repaints only what changed: with either, and
// both, every frame equals one drawn whole, through moves, overlaps and
// changes in what is drawn. On OpenGL too, where partial redraw clips each
// changed rectangle and sends only the nodes that reach it.
TEST_F(RenderTest, LayerAfterMovingNodesAndPartialRedrawEqualWholeFrames) {
  OffscreenTarget plainTarget;
  Renderer plain(plainTarget.renderer());
  GlOutput glPlainOut, glOut;
  std::unique_ptr<Renderer> glPlain;
  if (glPlainOut.renderer() && glOut.renderer()) {
    glPlain = std::make_unique<Renderer>(glPlainOut.renderer());
    glPlain->setLayerCache(false);
  }
  struct Way {
    bool layer, partial, gl;
  };
  for (Way way : {Way{true, false, false}, Way{false, true, false}, Way{true, true, false},
                  Way{false, true, true}, Way{true, true, true}}) {
    SCOPED_TRACE(std::string(way.layer ? "layer" : "") + (way.partial ? " partial" : "") +
                 (way.gl ? " opengl" : ""));
    if (way.gl && !glPlain) {
      std::printf("no OpenGL output here: the OpenGL cases are skipped\n");
      continue;
    }
    while (!canvas_->children().empty()) world_.destroy(canvas_->children().front().get());
    auto target = way.gl ? nullptr : std::make_unique<OffscreenTarget>();
    Renderer r(way.gl ? glOut.renderer() : target->renderer());
    r.setLayerCache(way.layer);
    r.setPartialRedraw(way.partial);
    picture(canvas_, {0, 0}, {1024, 768}, {200, 180, 150, 255});
    picture(canvas_, {0, 0}, {1024, 768}, {100, 100, 100, 128});
    Node* bob = picture(canvas_, {-400, 300}, {60, 60}, {0, 0, 255, 200});  // moves every frame
    picture(canvas_, {0, 0}, {1024, 768}, {30, 60, 90, 120});               // over all of it
    std::vector<Node*> pieces;
    for (int i = 0; i < 10; ++i)
      pieces.push_back(picture(canvas_, {i * 80.f - 300, i * 40.f - 250}, {120, 120}, kWhite,
                               i % 2 ? "test/halves.svg" : "test/wide.svg"));
    Node* late = picture(canvas_, {-380, 290}, {50, 50}, {255, 0, 0, 160});  // over the bobbing one
    int frame = 0;
    auto sameFrames = [&](const char* step) {
      bob->setLocalPosition({-400 + (frame % 5) * 7.f, 300 + (frame % 3) * 5.f, 0});
      ++frame;
      r.draw(world_);
      int differing = 0;
      if (way.gl) {
        glPlain->draw(world_);
        glOut.grab();
        glPlainOut.grab();
        for (int y = 0; y < 768; y += 2)
          for (int x = 0; x < 1024; x += 2) differing += !(glOut.pixel(x, y) == glPlainOut.pixel(x, y));
      } else {
        plain.draw(world_);
        for (int y = 0; y < 768; y += 2)
          for (int x = 0; x < 1024; x += 2) differing += !(target->pixel(x, y) == plainTarget.pixel(x, y));
      }
      EXPECT_EQ(differing, 0) << step << " frame " << frame << " layer " << way.layer << " partial "
                              << way.partial;
    };
    for (int i = 0; i < 4; ++i) sameFrames("bobbing");
    // The backgrounds only are before the moving node; all the pieces meet
    // the veil over everything, which meets the moving node: only the
    // backgrounds stay in the layer.
    if (way.layer) {
      EXPECT_EQ(r.nodesFromLayer(), 2u);
    }
    world_.destroy(canvas_->children()[3].get());  // the veil goes
    sameFrames("veil gone");
    r.setLayerCache(way.layer);  // the layer is made afresh, not grown by a little
    for (int i = 0; i < 3; ++i) sameFrames("bobbing without the veil");
    // Now the pieces and the background are clear of the moving node, the
    // one drawn over it is not.
    if (way.layer) {
      EXPECT_EQ(r.nodesFromLayer(), 12u);
    }
    if (way.partial) {
      EXPECT_LT(r.pixelsRedrawn(), 1024 * 768 / 20);
    }
    pieces[4]->setLocalPosition({-390, 280, 0});  // onto the moving node
    sameFrames("piece onto the moving node");
    sameFrames("and still");
    pieces[6]->get<Image>()->setColor({255, 0, 0, 255});
    sameFrames("piece recoloured");
    pieces[2]->setActive(false);
    sameFrames("piece hidden");
    late->setActive(false);
    pieces[2]->setActive(true);
    sameFrames("one hidden, another shown");
    world_.destroy(pieces[8]);
    sameFrames("piece destroyed");
    picture(canvas_, {100, 0}, {300, 300}, kBlue);
    sameFrames("piece added");
    canvas_->children()[0]->setLocalPosition({20, 0, 0});
    sameFrames("background moved");
    for (int i = 0; i < 4; ++i) sameFrames("bobbing again");
    if (way.partial) {
      r.outputDamaged();
      sameFrames("after damage");
    }
  }
}

// How many pixels of the target, every 8th and the last row and column, are not `want`.
int pixelsNot(OffscreenTarget& t, Color want) {
  int off = 0;
  auto next = [](int i, int n) { return i + 8 < n || i == n - 1 ? std::min(i + 8, n - 1) : n; };
  for (int y = 0; y < t.height(); y = next(y, t.height()))
    for (int x = 0; x < t.width(); x = next(x, t.width())) off += !near(t.pixel(x, y), want, 0);
  return off;
}

// A screen under an opaque full-canvas node (a loading panel over the title)
// is neither drawn nor rasterised for; the picture is what it would be anyway.
TEST_F(RenderTest, ACoveredRootCostsNothingAndAnUncoveredOneStillDraws) {
  Node* under = picture(canvas_, {-100, 0}, {200, 200}, kWhite, "test/halves.svg");
  picture(canvas_, {-507, 0}, {10, kCanvasHeight}, kRed);  // a strip along the left edge
  Node* coverRoot = screen(100);
  Node* cover = picture(coverRoot, {0, 0}, {kCanvasWidth, kCanvasHeight}, kWhite, "test/wall.svg");
  draw();
  EXPECT_EQ(renderer_->rasterisations(), 1u);  // the wall alone
  EXPECT_EQ(pixelsNot(*target_, kGreen), 0);

  // See-through: what is under it is drawn and shows through.
  cover->get<Image>()->color = {255, 255, 255, 128};
  draw();
  EXPECT_EQ(renderer_->rasterisations(), 2u);
  EXPECT_GT(at(-150, 0).r, 100);
  EXPECT_GT(at(-50, 0).b, 100);

  // A pixel short of the canvas on each side: no longer a cover.
  cover->get<Image>()->color = kWhite;
  cover->sizeDelta = {kCanvasWidth - 2, kCanvasHeight};
  draw();
  EXPECT_TRUE(near(at(-511.5f, 0), kRed, 0));
  EXPECT_TRUE(near(at(-509.5f, 0), kGreen, 0));

  // A flat opaque panel covers as well; the screen under it moving costs nothing.
  cover->sizeDelta = {kCanvasWidth, kCanvasHeight};
  cover->get<Image>()->sprite.clear();
  cover->get<Image>()->color = kBlue;
  under->setLocalScale({3, 3, 1});
  draw();
  EXPECT_EQ(renderer_->rasterisations(), 2u);
  EXPECT_EQ(pixelsNot(*target_, kBlue), 0);

  // Uncovered, it draws at its new size.
  coverRoot->setActive(false);
  draw();
  EXPECT_EQ(renderer_->rasterisations(), 3u);
  EXPECT_TRUE(near(at(-250, 0), kRed));
  EXPECT_TRUE(near(at(50, 0), kBlue));
}

// While covered, what the hidden screen needs is rasterised in idle time, so
// that uncovering it makes nothing new.
TEST_F(RenderTest, AHiddenScreenIsRasterisedBeforeItShows) {
  picture(canvas_, {-100, 0}, {200, 200}, kWhite, "test/halves.svg");
  Node* coverRoot = screen(100);
  picture(coverRoot, {0, 0}, {kCanvasWidth, kCanvasHeight}, kGreen);
  draw();
  EXPECT_EQ(renderer_->rasterisations(), 0u);  // the first frame makes only what shows
  for (int i = 0; i < 2000 && renderer_->rasterisations() == 0; ++i) {
    draw();  // idle frames hand the hidden sprite to a background thread, then take it
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(renderer_->rasterisations(), 1u);
  EXPECT_EQ(pixelsNot(*target_, kGreen), 0);
  coverRoot->setActive(false);
  draw();
  EXPECT_EQ(renderer_->rasterisations(), 1u);
  EXPECT_TRUE(near(at(-150, 0), kRed));
  EXPECT_TRUE(near(at(-50, 0), kBlue));
}

// Kept ready under a cover is a screen under another screen (the title under
// the loading screen). What a screen hides under its own full panel (the
// title under its story) is not: after a while it is freed, and made again
// only if the panel goes.
TEST_F(RenderTest, AScreenUnderAnotherScreenIsKeptReady) {
  EXPECT_EQ(rasterisationsAfterCoveringAWhile(false), 1u);
}

TEST_F(RenderTest, WhatAScreenHidesUnderItsOwnPanelIsFreedAndMadeAgain) {
  EXPECT_EQ(rasterisationsAfterCoveringAWhile(true), 2u);
}

// SDL's software renderer (the screenshots' renderer) fills each triangle
// with a texture mapping of its own: the kitchen, cut into triangles, came
// out with its window's bars a pixel apart at every cut. Upright, it is one
// copy, texel for pixel.
TEST_F(RenderTest, TheKitchenOnTheSoftwareRendererHasNoSeams) {
  fs::create_directories(dir_ / "art" / "common");
  fs::copy_file(fs::path(PZ_SOURCE_DIR) / "assets" / "art" / "common" / "kitchen_bg.svg",
                dir_ / "art" / "common" / "kitchen_bg.svg");
  // Drawn for 21:9: the 4:3 target shows its middle.
  picture(canvas_, {0, 0}, {kMaxCanvasWidth, kCanvasHeight}, kWhite, "common/kitchen_bg.svg");
  OffscreenTarget whole;  // the same picture drawn as one piece, with no cut
  SDL_Renderer* r = whole.renderer();
  std::ifstream in(fs::path(PZ_SOURCE_DIR) / "assets" / "art" / "common" / "kitchen_bg.svg",
                   std::ios::binary);
  std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 1792, 768);
  SDL_RWclose(rw);
  ASSERT_NE(s, nullptr);
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  SDL_FreeSurface(s);
  SDL_Rect middle{-384, 0, 1792, 768};
  SDL_RenderCopy(r, t, nullptr, &middle);
  draw();
  int differing = 0;
  for (int y = 0; y < 768; y += 2)
    for (int x = 0; x < 1024; x += 2) {
      Color a = target_->pixel(x, y), b = whole.pixel(x, y);
      // A shade apart at the edges of the bands it is rasterised in; a seam is a line apart.
      differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 48;
    }
  SDL_DestroyTexture(t);
  EXPECT_EQ(differing, 0);
}

// A rounded card is nine upright copies; SDL's software copy truncates each
// rectangle's corner and size apart, so at a scale other than one two slices
// sharing a fractional edge left a dark line across the card. Every row and
// column through the card's inside (its corners' curves left out) is all card.
TEST_F(RenderTest, ARoundedCardHasNoSeamsAtAnyScale) {
  constexpr Color kCream{255, 244, 214, 255};
  struct Size {
    int w, h;
  };
  for (Size out : {Size{1920, 1080}, Size{2340, 1080}, Size{1366, 768}, Size{800, 600}}) {
    output(out.w, out.h);
    world_.setCanvasWidth(canvasWidthFor(out.w, out.h));
    Node* card = picture(canvas_, {13.3f, -7.7f}, {601.3f, 537.9f}, kCream);
    card->get<Image>()->cornerRadius = 41.7f;
    draw();
    float s = out.h / kCanvasHeight;
    float r = 41.7f * s, x0 = out.w / 2.f + (13.3f - 300.65f) * s, x1 = x0 + 601.3f * s;
    float y0 = out.h / 2.f - (-7.7f + 268.95f) * s, y1 = y0 + 537.9f * s;
    int seams = 0;
    auto off = [&](int x, int y) { return !near(target_->pixel(x, y), kCream, 8); };
    for (int y = static_cast<int>(y0 + r) + 1; y < static_cast<int>(y1 - r); ++y)
      for (int x = static_cast<int>(x0) + 2; x < static_cast<int>(x1) - 1; ++x) seams += off(x, y);
    for (int x = static_cast<int>(x0 + r) + 1; x < static_cast<int>(x1 - r); ++x)
      for (int y = static_cast<int>(y0) + 2; y < static_cast<int>(y1) - 1; ++y) seams += off(x, y);
    EXPECT_EQ(seams, 0) << out.w << "x" << out.h;
    world_.destroy(card);
  }
}

// A background drawn for 21:9 is rasterised only in the columns the canvas
// shows, and those land exactly where the whole picture would put them: seven
// stripes 256 wide, on a 4:3 canvas and on a 1366-wide one.
TEST_F(RenderTest, AWidePictureShowsTheRightColumnsAtEveryWidth) {
  const char* hues[] = {"#ff0000", "#00ff00", "#0000ff", "#ffffff", "#ff0000", "#00ff00", "#0000ff"};
  std::ostringstream svg;
  svg << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1792 768" width="1792" height="768">)";
  for (int i = 0; i < 7; ++i)
    svg << "<rect x=\"" << i * 256 - (i == 0 ? 8 : 0) << "\" y=\"-8\" width=\""
        << (i == 0 || i == 6 ? 264 : 256) << "\" height=\"784\" fill=\"" << hues[i] << "\"/>";
  svg << "</svg>";
  std::ofstream(dir_ / "art" / "test" / "stripes.svg") << svg.str();
  const Color want[] = {kRed, kGreen, kBlue, kWhite, kRed, kGreen, kBlue};
  picture(canvas_, {0, 0}, {kMaxCanvasWidth, kCanvasHeight}, kWhite, "test/stripes.svg");
  auto check = [&](int width) {
    for (int sx = 20; sx < width; sx += 40) {
      int stripe = static_cast<int>((sx - width / 2.f + 896) / 256);
      if (std::abs(std::fmod(sx - width / 2.f + 896, 256.f)) < 3) continue;  // a seam's blend
      EXPECT_TRUE(near(target_->pixel(sx, 300), want[stripe])) << "x " << sx << " of " << width;
    }
  };
  draw();
  check(1024);
  output(1366, 768);
  world_.setCanvasWidth(canvasWidthFor(1366, 768));
  draw();
  check(1366);
}

TEST(SvgColumns, NarrowsTheRootToTheColumns) {
  std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="1792" height="768" viewBox="-384 0 1792 768">)"
      R"(<rect width="10" height="10"/></svg>)";
  std::string cut = svgColumns(svg, 384, 1408);
  EXPECT_NE(cut.find(R"(width="1024" height="768" viewBox="0 0 1024 768")"), std::string::npos) << cut;
  EXPECT_NE(cut.find("<rect"), std::string::npos);
  std::string sprite;
  float u0 = 0, u1 = 0;
  ASSERT_TRUE(splitColumnsName(columnsName("common/kitchen_bg.svg", 384, 1408), sprite, u0, u1));
  EXPECT_EQ(sprite, "common/kitchen_bg.svg");
  EXPECT_EQ(u0, 384);
  EXPECT_EQ(u1, 1408);
  EXPECT_FALSE(splitColumnsName("common/kitchen_bg.svg", sprite, u0, u1));
}

TEST_F(RenderTest, ScreenshotIsAPng) {
  picture(canvas_, {0, 0}, {200, 200}, kRed);
  fs::path png = dir_ / "shot.png";
  ASSERT_TRUE(renderer_->savePng(world_, png.string()));
  std::ifstream f(png, std::ios::binary);
  char magic[4] = {};
  f.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

}  // namespace
}  // namespace pz
