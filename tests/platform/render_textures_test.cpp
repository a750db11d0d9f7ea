// The octagon a sprite is trimmed to when drawn must keep every visible pixel
// and still cut away the empty corners.
#include "platform/render_textures.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

namespace pz {
namespace {

struct OutlineCase {
  const char* what;
  int w, h;
  std::function<bool(int, int)> solid;
  bool trims;
};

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
    ::testing::Values(
        OutlineCase{"disc", 64, 64,
                    [](int x, int y) { return (x - 31.5f) * (x - 31.5f) + (y - 31.5f) * (y - 31.5f) < 32 * 32; },
                    true},
        OutlineCase{"triangle off to one side", 96, 40, [](int x, int y) { return x > 50 && y > x - 56; }, true},
        OutlineCase{"one pixel in a corner", 32, 32, [](int x, int y) { return x == 31 && y == 0; }, true},
        OutlineCase{"full square", 16, 16, [](int, int) { return true; }, false}));

TEST(Outline, AFullyTransparentRasterIsEmpty) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, 0);
  SpriteTex st;
  traceOutline(s, st);
  EXPECT_TRUE(st.empty);
  SDL_FreeSurface(s);
}

}  // namespace
}  // namespace pz
