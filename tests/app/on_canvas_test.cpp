// Every step played through by its own autoplay lines, watched frame by frame
// at 4:3, 19.5:9 and 21:9: nothing the child can see may rest with a part of
// it past the canvas edge.
// Pieces slide in from off the screen and cut pieces fall away, so a picture
// may cross the edge on its way; one that stays across it for over a second
// was put, or tweened, where the screen cuts it off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>

#include "app/app.h"
#include "app/desktop_platform.h"
#include "app/scenario.h"
#include "app/script.h"
#include "platform/components.h"
#include "platform/node.h"
#include "platform/world.h"

namespace pz::app {
namespace {

namespace fs = std::filesystem;

constexpr float kCanvasPerWorld = 76.8f;  // a screen's root scale is 1 / 76.8
constexpr float kHalfH = 384;
constexpr float kSlack = 6;         // an outline's width past the edge is not cut off
constexpr int kRestingFrames = 60;  // a second at the default rate

struct Box {
  float x0, y0, x1, y1;
};

// The picture's box on the canvas, or nothing when it draws nothing.
bool drawnBox(const Node& n, Box& b) {
  if (!n.activeInHierarchy()) return false;
  const Image* img = n.get<Image>();
  if (!img || !img->enabled() || img->color.a == 0) return false;
  if (img->fillMethod != FillMethod::None && img->fillAmount <= 0) return false;
  Vec2 c[4];
  n.worldCorners(c);
  b = {c[0].x, c[0].y, c[0].x, c[0].y};
  for (const Vec2& p : c) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  b = {b.x0 * kCanvasPerWorld, b.y0 * kCanvasPerWorld, b.x1 * kCanvasPerWorld, b.y1 * kCanvasPerWorld};
  return b.x1 > b.x0 && b.y1 > b.y0;
}

// Across the edge: partly on the canvas and partly off it. A backdrop that
// spans the canvas's whole width (a wall, the table), and a picture wholly
// off it, are not.
bool acrossTheEdge(const Box& b, float kHalfW) {
  bool inside = b.x0 >= -kHalfW - kSlack && b.x1 <= kHalfW + kSlack && b.y0 >= -kHalfH - kSlack &&
                b.y1 <= kHalfH + kSlack;
  bool outside = b.x1 <= -kHalfW || b.x0 >= kHalfW || b.y1 <= -kHalfH || b.y0 >= kHalfH;
  bool spans = b.x0 <= -kHalfW && b.x1 >= kHalfW && b.y0 >= -kHalfH - kSlack && b.y1 <= kHalfH + kSlack;
  bool covers = b.x0 <= -kHalfW && b.x1 >= kHalfW && b.y0 <= -kHalfH && b.y1 >= kHalfH;
  return !inside && !outside && !covers && !spans;
}

// Each step's own autoplay lines, and the two ways a step fails.
const char* const kPlays[] = {
    "assets/scenarios/level0_play.txt", "assets/scenarios/level1_play.txt",
    "assets/scenarios/level2_play.txt", "assets/scenarios/level3_play.txt",
    "assets/scenarios/level4_play.txt", "assets/scenarios/level5_play.txt",
    "tests/scenarios/level0_fail.txt",  "tests/scenarios/level5_shots.txt",
};

struct Shape {
  int w, h;
  const char* name;
};
const Shape kShapes[] = {{1024, 768, "4x3"}, {2340, 1080, "19x9"}, {1792, 768, "21x9"}};

class OnCanvas : public ::testing::TestWithParam<std::tuple<const char*, Shape>> {
 protected:
  // Other builds run the same suite at the same time: the folder is this process's own.
  fs::path data = fs::path(::testing::TempDir()) /
                  ("pz_on_canvas_" + fs::path(std::get<0>(GetParam())).stem().string() + "_" +
                   std::get<1>(GetParam()).name + "_" + std::to_string(::getpid()));
  void SetUp() override { fs::remove_all(data); }
  void TearDown() override { fs::remove_all(data); }
};

TEST_P(OnCanvas, NothingRestsAcrossTheEdgeWhileTheStepPlays) {
  Options o;
  o.headless = true;
  o.dataDir = data.string();
  o.screenshots = data.string();  // the failing runs take shots on the way
  o.width = std::get<1>(GetParam()).w;
  o.height = std::get<1>(GetParam()).h;
  App app(o);
  ASSERT_EQ(app.boot(), 0);
  app.platform().setEchoLog(false);
  fs::create_directories(data);

  std::map<uint64_t, int> across;  // node id -> frames in a row across the edge
  std::map<std::string, std::string> faults;
  ScenarioRunner runner(app);
  int frame = 0;
  runner.afterFrame = [&] {
    ++frame;
    std::map<uint64_t, int> now;
    app.world().forEachNode([&](Node& n) {
      Box b;
      if (!drawnBox(n, b) || !acrossTheEdge(b, app.world().canvasWidth() / 2)) return;
      int f = now[n.id()] = across[n.id()] + 1;
      if (f == kRestingFrames && !faults.count(n.path())) {
        std::ostringstream s;
        s << "from frame " << frame - f << ": x " << b.x0 << ".." << b.x1 << ", y " << b.y0 << ".." << b.y1;
        faults[n.path()] = s.str();
      }
    });
    across = std::move(now);
  };
  ScenarioResult r = runner.run(loadScript((fs::path(PZ_SOURCE_DIR) / std::get<0>(GetParam())).string()));
  ASSERT_EQ(r.code, 0) << r.message;
  // Every step takes well over ten seconds to play; fewer frames watched nothing.
  ASSERT_GT(frame, 600) << "the watch saw only " << frame << " frames";
  std::ostringstream all;
  for (const auto& [path, where] : faults) all << "\n  " << path << " " << where;
  EXPECT_TRUE(faults.empty()) << "cut off by the canvas edge:" << all.str();
}

INSTANTIATE_TEST_SUITE_P(EveryStep, OnCanvas,
                         ::testing::Combine(::testing::ValuesIn(kPlays), ::testing::ValuesIn(kShapes)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, Shape>>& i) {
                           return fs::path(std::get<0>(i.param)).stem().string() + "_" +
                                  std::get<1>(i.param).name;
                         });

}  // namespace
}  // namespace pz::app
