// The octagon a sprite is trimmed to when drawn must keep every visible pixel
// and still cut away the empty corners; rasters made in bands; the cache
// giving back what no frame draws any more.
#include "platform/internal/outline.h"
#include "platform/internal/svg_band.h"
#include "platform/internal/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>

#include "platform/render.h"
#include "platform/sprites.h"

namespace pz {
namespace {

struct OutlineCase {
  const char* what;
  int w, h;
  std::function<bool(int, int)> solid;
  bool trims;
};
void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.what; }

bool insideOutline(const SpriteTex& st, Vec2 p) {
  if (st.outlineCorners == 0) return true;
  float area = 0;
  for (int i = 0; i < st.outlineCorners; ++i) {
    Vec2 a = st.outline[i], b = st.outline[(i + 1) % st.outlineCorners];
    area += a.x * b.y - b.x * a.y;
  }
  for (int i = 0; i < st.outlineCorners; ++i) {
    Vec2 a = st.outline[i], b = st.outline[(i + 1) % st.outlineCorners];
    float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross * area < -1e-6f) return false;
  }
  return true;
}

class OutlineTest : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineTest, KeepsEveryVisiblePixel) {
  const OutlineCase& c = GetParam();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      auto* px = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      px[0] = px[1] = px[2] = 255;
      px[3] = c.solid(x, y) ? 255 : 0;
    }
  SpriteTex st;
  traceOutline(s, st);
  EXPECT_FALSE(st.empty) << c.what;
  EXPECT_EQ(st.outlineCorners > 0, c.trims) << c.what;
  int lost = 0;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (c.solid(x, y))
        for (Vec2 corner : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}})
          lost += !insideOutline(st, {(x + corner.x) / c.w, (y + corner.y) / c.h});
  EXPECT_EQ(lost, 0) << c.what;
  SDL_FreeSurface(s);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OutlineTest,
    ::testing::Values(OutlineCase{"disc", 64, 64,
                                  [](int x, int y) {
                                    return (x - 31.5f) * (x - 31.5f) + (y - 31.5f) * (y - 31.5f) < 32 * 32;
                                  },
                                  true},
                      OutlineCase{"triangle off to one side", 96, 40,
                                  [](int x, int y) { return x > 50 && y > x - 56; }, true},
                      OutlineCase{"one pixel in a corner", 32, 32,
                                  [](int x, int y) { return x == 31 && y == 0; }, true},
                      OutlineCase{"full square", 16, 16, [](int, int) { return true; }, false}));

TEST(Outline, AFullyTransparentRasterIsEmpty) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, 0);
  SpriteTex st;
  traceOutline(s, st);
  EXPECT_TRUE(st.empty);
  SDL_FreeSurface(s);
}

// A large raster is made in bands of rows at once: put together they must be
// the raster made whole, at sizes that do not fall on whole pixels, bound by
// the width or by the height.
SDL_Surface* rasterOf(const std::string& svg, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

struct BandDiff {
  int worst = 0;       // the largest difference of a channel
  long differing = 0;  // pixels off by more than 2 in a channel
  long pixels = 0;
};

// The whole raster against its three bands, cut at a third and a half.
BandDiff bandsAgainstWhole(const std::string& svg, int w, int h) {
  BandDiff d;
  SDL_Surface* whole = rasterOf(svg, w, h);
  EXPECT_NE(whole, nullptr);
  if (!whole) return d;
  int rows = 0, cols = 0;
  EXPECT_FALSE(svgBand(svg, w, h, 0, 1, &rows, &cols).empty());
  EXPECT_EQ(rows, whole->h);
  EXPECT_EQ(cols, whole->w);
  const int cuts[] = {0, rows / 3, rows / 2, rows};
  int y = 0;
  for (int b = 0; b + 1 < 4; ++b) {
    int n = cuts[b + 1] - cuts[b];
    // Asked as wide as the whole and as high as the band: the scale is the whole's.
    SDL_Surface* band = rasterOf(svgBand(svg, w, h, cuts[b], cuts[b + 1]), w, n);
    EXPECT_NE(band, nullptr);
    if (!band) break;
    EXPECT_TRUE(band->w == whole->w || band->w == whole->w + 1);  // a column more is rounding
    EXPECT_TRUE(band->h == n || band->h == n + 1);                // a row more is the next band's
    for (int r = 0; r < n && r < band->h; ++r, ++y) {
      auto* a = static_cast<const uint8_t*>(whole->pixels) + y * whole->pitch;
      auto* c = static_cast<const uint8_t*>(band->pixels) + r * band->pitch;
      for (int x = 0; x < whole->w; ++x) {
        int off = 0;
        for (int k = 0; k < 4; ++k) off = std::max(off, std::abs(a[x * 4 + k] - c[x * 4 + k]));
        d.worst = std::max(d.worst, off);
        d.differing += off > 2;
        ++d.pixels;
      }
    }
    SDL_FreeSurface(band);
  }
  EXPECT_EQ(y, whole->h);
  SDL_FreeSurface(whole);
  return d;
}

// Black and white stripes and a ring: a band a row out of place would differ
// by 255 along every stripe. An edge that falls on one of nanosvg's five
// samples a row may flip it by a rounding: 51 levels on that pixel.
TEST(Bands, PutTogetherTheyAreTheWholeRaster) {
  std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="768" viewBox="0 0 1024 768">)"
      R"(<rect x="-8" y="-8" width="1040" height="784" fill="#ffffff"/>)";
  for (int i = 0; i < 40; ++i)
    svg += "<rect x=\"0\" y=\"" + std::to_string(i * 19.3) +
           "\" width=\"1024\" height=\"7.7\" fill=\"#000000\"/>";
  svg += R"(<circle cx="400" cy="380" r="150" fill="none" stroke="#ff0000" stroke-width="9"/></svg>)";
  for (auto [w, h] : {std::pair{1067, 800}, std::pair{1000, 751}, std::pair{777, 600}}) {
    BandDiff d = bandsAgainstWhole(svg, w, h);
    EXPECT_LE(d.worst, 51) << w << " x " << h;
    EXPECT_LT(d.differing, d.pixels / 500) << w << " x " << h;
  }
}

// The shipped loading background: its long thin rays are stepped in fixed
// point from where a raster starts, so a band's edges may shift by a fraction
// of a pixel; the picture is the same but for anti-aliasing along them.
TEST(Bands, TheLoadingBackgroundDiffersOnlyInEdgeSmoothing) {
  std::ifstream in(std::string(PZ_SOURCE_DIR) + "/assets/art/loading/background.svg");
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_FALSE(text.str().empty());
  BandDiff d = bandsAgainstWhole(text.str(), 1067, 800);
  EXPECT_LE(d.worst, 40);
  EXPECT_LT(d.differing, d.pixels / 100);
}

TEST(Bands, OnlySimpleRootsAreCut) {
  const char* kNoBox = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"></svg>)";
  const char* kOtherSize =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 100 100"></svg>)";
  const char* kAspect =
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" preserveAspectRatio="none"></svg>)";
  for (const char* svg : {kNoBox, kOtherSize, kAspect}) EXPECT_EQ(svgBand(svg, 100, 100, 0, 50), "") << svg;
}

// A folder of art for one test, made the asset folder while it lives: each
// named sprite is the same small SVG.
class ArtFolder {
 public:
  ArtFolder(const char* tag, std::initializer_list<const char*> names, const std::string& svg)
      : dir_(std::filesystem::temp_directory_path() /
             (std::string("pz_tex_") + tag + "_" + std::to_string(::getpid()))),
        oldAssets_(assetDir()) {
    std::filesystem::create_directories(dir_ / "art" / "t");
    for (const char* name : names) std::ofstream(dir_ / "art" / "t" / (std::string(name) + ".svg")) << svg;
    setAssetDir(dir_.string());
  }
  ~ArtFolder() {
    setAssetDir(oldAssets_);
    std::filesystem::remove_all(dir_);
  }
  ArtFolder(const ArtFolder&) = delete;
  ArtFolder& operator=(const ArtFolder&) = delete;

 private:
  std::filesystem::path dir_;
  std::string oldAssets_;
};

std::string square(int w, int h, const char* fill) {
  std::string sw = std::to_string(w), sh = std::to_string(h);
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + sw + R"(" height=")" + sh +
         R"(" viewBox="0 0 )" + sw + " " + sh + R"("><rect width=")" + sw + R"(" height=")" + sh +
         R"(" fill=")" + fill + R"("/></svg>)";
}

// A screen the child has left: its rasters and texts are drawn by no frame
// any more and go after a few seconds of frames, while what the current
// screen draws stays made; asked for again, a freed one is simply made again.
TEST(TextureCacheIdle, WhatNoFrameDrawsIsFreedAndWhatIsDrawnStays) {
  ArtFolder art("idle", {"kept", "left"},
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
                R"(<circle cx="32" cy="32" r="30" fill="#e53935"/></svg>)");
  {
    OffscreenTarget target(256, 256);
    ASSERT_TRUE(target.ok());
    TextureCache cache(target.renderer());
    SpriteTex st;
    TextTex tt;
    cache.beginFrame();
    ASSERT_TRUE(cache.sprite("t/kept.svg", 64, 64, st));
    ASSERT_TRUE(cache.sprite("t/left.svg", 64, 64, st));
    bool withText = cache.text("Bravo!", false, 1, 30, 0, 1, tt);
    ASSERT_TRUE(withText) << "the Andika font is missing";
    size_t entries = cache.entries(), bytes = cache.bytes();
    uint64_t made = cache.rasterisations();

    static_assert(TextureCache::kTextIdleFrames * 2 < TextureCache::kIdleFrames / 2);
    for (uint64_t f = 0; f < TextureCache::kIdleFrames / 2; ++f) {
      cache.beginFrame();
      cache.sprite("t/kept.svg", 64, 64, st);
    }
    EXPECT_EQ(cache.entries(), entries - 1) << "only the text goes this soon: it is quick to make again";

    for (uint64_t f = 0; f < TextureCache::kIdleFrames; ++f) {
      cache.beginFrame();
      ASSERT_TRUE(cache.sprite("t/kept.svg", 64, 64, st));
    }
    EXPECT_EQ(cache.entries(), entries - 2);
    EXPECT_LT(cache.bytes(), bytes);
    EXPECT_EQ(cache.rasterisations(), made) << "the sprite drawn every frame was never made again";

    cache.beginFrame();
    ASSERT_TRUE(cache.sprite("t/left.svg", 64, 64, st));
    EXPECT_FALSE(st.empty);
    EXPECT_EQ(cache.rasterisations(), made + 1);
    EXPECT_EQ(cache.entries(), entries - 1);
  }
}

// Over its budget, the cache frees what has not been drawn for a while
// before it makes something new (a story's last picture before the next),
// keeps what was drawn a moment ago, and never refuses what a frame needs.
TEST(TextureCacheBudget, MakingRoomFreesTheLongUnusedFirstAndNothingRecent) {
  ArtFolder art("budget", {"old", "recent", "next", "more"}, square(64, 64, "#43a047"));
  {
    OffscreenTarget target(256, 256);
    ASSERT_TRUE(target.ok());
    constexpr size_t kOne = 64 * 64 * 4;
    TextureCache cache(target.renderer(), 2 * kOne + kOne / 2);  // room for two sprites
    SpriteTex st;
    auto frames = [&](uint64_t n) {
      for (uint64_t f = 0; f < n; ++f) cache.beginFrame();
    };
    auto ask = [&](const char* name) {
      EXPECT_TRUE(cache.sprite(std::string("t/") + name + ".svg", 64, 64, st)) << name;
    };
    frames(1);
    ask("old");
    frames(TextureCache::kRecentFrames * 2);
    ask("recent");
    frames(TextureCache::kRecentFrames / 4);
    uint64_t made = cache.rasterisations();
    ask("next");  // a third: the long unused one makes room
    EXPECT_EQ(cache.rasterisations(), made + 1);
    ask("recent");
    ask("next");
    EXPECT_EQ(cache.rasterisations(), made + 1) << "what was drawn a moment ago was kept";
    frames(TextureCache::kRecentFrames / 4);
    ask("more");  // over the budget, but the others were drawn a moment ago: nothing goes
    ask("recent");
    ask("next");
    EXPECT_EQ(cache.rasterisations(), made + 2);
    ask("old");
    EXPECT_EQ(cache.rasterisations(), made + 3) << "the long unused one was freed and is made again";
  }
}

// A new large picture replaces the last one that no frame draws now (a
// story's pictures): they never exist together. One drawn this frame, or
// kept ready for a covered screen, stays.
TEST(TextureCacheBudget, ALargePictureReplacesTheLastOneNoFrameDraws) {
  ArtFolder art("large", {"first", "second", "third", "ready", "cover"}, square(640, 480, "#fff3d6"));
  {
    OffscreenTarget target(256, 256);
    ASSERT_TRUE(target.ok());
    TextureCache cache(target.renderer());
    constexpr size_t kPicture = 640 * 480 * 4;
    static_assert(kPicture >= TextureCache::kLargeRaster && 3 * kPicture < TextureCache::kIdleBudget);
    SpriteTex st;
    auto ask = [&](const char* name) {
      EXPECT_TRUE(cache.sprite(std::string("t/") + name + ".svg", 640, 480, st)) << name;
    };
    auto keepReady = [&](const char* name) {  // as for a screen under a cover
      cache.setKeepingReady(true);
      ask(name);
      cache.setKeepingReady(false);
    };
    cache.beginFrame();
    ask("first");
    keepReady("ready");
    EXPECT_EQ(cache.bytes(), 2 * kPicture);

    cache.beginFrame();
    ask("second");  // the first is not drawn this frame: it goes, though well within the budget
    EXPECT_EQ(cache.bytes(), 2 * kPicture) << "the second and the one kept ready";
    ask("third");  // the second is drawn this frame: it stays
    EXPECT_EQ(cache.bytes(), 3 * kPicture);

    uint64_t made = cache.rasterisations();
    ask("ready");
    ask("second");
    EXPECT_EQ(cache.rasterisations(), made);
    ask("first");
    EXPECT_EQ(cache.rasterisations(), made + 1);

    // A frame that finds a cover later in its walk: the picture asked for by
    // the nodes before it is not drawn after all and goes for the cover's;
    // what is drawn over the cover and what is kept ready stay.
    cache.beginFrame();
    keepReady("ready");
    cache.setDeferring(true);
    cache.setAskingNode(1);
    ask("first");
    cache.setAskingNode(6);
    ask("third");
    cache.setAskingNode(5);
    EXPECT_FALSE(cache.sprite("t/cover.svg", 640, 480, st)) << "noted, to be made with the cover";
    cache.makePending(5);
    cache.setDeferring(false);
    EXPECT_EQ(cache.bytes(), 3 * kPicture) << "the cover's picture, the one over it and the one kept ready";
    made = cache.rasterisations();
    ask("third");
    ask("ready");
    ask("cover");
    EXPECT_EQ(cache.rasterisations(), made);
    ask("first");
    EXPECT_EQ(cache.rasterisations(), made + 1) << "the one under the cover was freed";
  }
}

// A frame that brings in a quarter screen of new art in all (the oven over
// the kitchen, the pizza zoomed in) first frees every raster it no longer
// draws, whatever its size, and the old sizes of what it now draws larger;
// a frame that adds only a few small sizes (a pulsing button) frees nothing.
TEST(TextureCacheBudget, ANewScreenFreesWhatItNoLongerDrawsBeforeItsArtIsMade) {
  ArtFolder art("screen", {"dough", "board", "hand", "oven"}, square(64, 64, "#f4c27a"));
  {
    OffscreenTarget target(256, 256);
    ASSERT_TRUE(target.ok());
    TextureCache cache(target.renderer());
    SpriteTex st;
    // One frame as the renderer walks it: what exists is drawn, what is
    // missing is noted and made together at the end.
    auto frame = [&](std::initializer_list<std::pair<const char*, int>> drawn) {
      cache.beginFrame();
      cache.setDeferring(true);
      for (auto [name, px] : drawn) cache.sprite(std::string("t/") + name + ".svg", px, px, st);
      cache.makePending();
      cache.setDeferring(false);
    };
    auto bytesOf = [](int px) { return static_cast<size_t>(px) * px * 4; };
    frame({{"dough", 100}, {"board", 120}, {"hand", 60}});
    ASSERT_EQ(cache.bytes(), bytesOf(100) + bytesOf(120) + bytesOf(60));

    uint64_t made = cache.rasterisations();
    frame({{"dough", 100}, {"board", 120}, {"hand", 72}});  // the hand pulses to a new size
    EXPECT_EQ(cache.rasterisations(), made + 1);
    EXPECT_EQ(cache.bytes(), bytesOf(100) + bytesOf(120) + bytesOf(60) + bytesOf(72))
        << "a small frame of new art frees nothing: the pulse's old size is wanted again soon";

    frame({{"dough", 140}, {"hand", 60}, {"oven", 520}});  // the oven opens, the pizza zoomed in
    static_assert(520 * 520 * 4 >= TextureCache::kLargeRaster);
    EXPECT_EQ(cache.bytes(), bytesOf(140) + bytesOf(60) + bytesOf(520))
        << "the board, the old dough and the hand's other size went before the oven was made";
    made = cache.rasterisations();
    frame({{"dough", 140}, {"hand", 60}, {"oven", 520}});
    EXPECT_EQ(cache.rasterisations(), made) << "what the frame drew stayed";
  }
}

// A large picture is rasterised in bands on several threads and put straight
// into one texture: drawn, it is the picture made whole, and its outline and
// opacity are those of the whole (a disc keeps its corners cut, a full-bleed
// background hides what is under it).
TEST(TextureCacheBands, APictureMadeInBandsIsTheWholeOneWithItsOutline) {
  const std::string disc =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="640" height="480" viewBox="0 0 640 480">)"
      R"(<circle cx="320" cy="240" r="230" fill="#e53935"/>)"
      R"(<rect x="0" y="0" width="640" height="60" fill="#1e88e5" fill-opacity="0.5"/></svg>)";
  const std::string full = square(640, 480, "#fff3d6");
  for (const std::string& svg : {disc, full}) {
    ArtFolder art("bands", {"picture"}, svg);
    OffscreenTarget target(640, 480), whole(640, 480);
    ASSERT_TRUE(target.ok() && whole.ok());
    TextureCache cache(target.renderer());
    SpriteTex st;
    cache.beginFrame();
    cache.setDeferring(true);
    cache.sprite("t/picture.svg", 640, 480, st);
    cache.makePending();
    cache.setDeferring(false);
    ASSERT_TRUE(cache.sprite("t/picture.svg", 640, 480, st));
    ASSERT_EQ(st.tex.w, 640);
    ASSERT_EQ(st.tex.h, 480);

    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 640, 480);
    SDL_RWclose(rw);
    ASSERT_NE(s, nullptr);
    SpriteTex expected;
    traceOutline(s, expected);
    EXPECT_EQ(st.opaque, expected.opaque);
    EXPECT_EQ(st.empty, expected.empty);
    ASSERT_EQ(st.outlineCorners, expected.outlineCorners);
    for (int i = 0; i < st.outlineCorners; ++i) {
      EXPECT_NEAR(st.outline[i].x, expected.outline[i].x, 2.0 / 640) << i;
      EXPECT_NEAR(st.outline[i].y, expected.outline[i].y, 2.0 / 480) << i;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(whole.renderer(), s);
    SDL_FreeSurface(s);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(whole.renderer(), t, nullptr, nullptr);
    SDL_SetTextureBlendMode(st.tex.tex, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(target.renderer(), st.tex.tex, nullptr, nullptr);
    int differing = 0;
    for (int y = 0; y < 480; y += 3)
      for (int x = 0; x < 640; x += 3) {
        Color a = target.pixel(x, y), b = whole.pixel(x, y);
        // Bands differ from the whole only in the smoothing of an edge.
        differing +=
            std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a) > 60;
      }
    SDL_DestroyTexture(t);
    EXPECT_EQ(differing, 0);
  }
}

// A covered screen's sprites are made on a background thread; when the cover
// goes first, the frame makes them itself, and what the thread then hands in
// is not kept a second time.
TEST(TextureCachePrewarm, WhatAFrameMadeMeanwhileIsNotKeptTwice) {
  ArtFolder art("prewarm", {"a", "b", "c", "d", "e"}, square(96, 96, "#ab47bc"));
  OffscreenTarget target(256, 256);
  ASSERT_TRUE(target.ok());
  TextureCache cache(target.renderer());
  size_t shapes = cache.entries(), shapeBytes = cache.bytes();
  SpriteTex st;
  const char* names[] = {"a", "b", "c", "d", "e"};
  cache.beginFrame();
  cache.setDeferring(true);
  for (const char* n : names) EXPECT_FALSE(cache.sprite(std::string("t/") + n + ".svg", 96, 96, st));
  cache.setDeferring(false);
  cache.prewarm();  // handed to the background thread
  cache.beginFrame();
  for (const char* n : names) EXPECT_TRUE(cache.sprite(std::string("t/") + n + ".svg", 96, 96, st));
  for (int i = 0; i < 2000 && cache.prewarm(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(cache.prewarm()) << "the background work ended";
  EXPECT_EQ(cache.entries(), shapes + 5);
  EXPECT_EQ(cache.bytes(), shapeBytes + 5u * 96 * 96 * 4);
}

}  // namespace
}  // namespace pz
