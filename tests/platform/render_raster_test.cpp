// Raster jobs as the texture cache hands them to its threads: a whole cut
// into bands that tile its rows, and the pool that makes every job once and
// hands each back on the calling thread.
#include <SDL.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal/raster_job.h"
#include "platform/internal/raster_pool.h"

namespace pz {
namespace {

const std::string kPicture =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 400 300">)"
    R"(<rect width="400" height="300" fill="#d9a066"/><circle cx="200" cy="150" r="90" fill="#e53935"/></svg>)";

// Sets only the inputs; kind, cols, surf and look keep their defaults until the code under test or
// a test changes them.
RasterJob whole(const std::string& svg, int w, int h) {
  RasterJob j;
  j.sprite = "t/picture.svg";
  j.svg = svg;
  j.w = w;
  j.h = h;
  return j;
}

struct BandCase {
  int w, h;
  size_t bands;
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.w << "x" << c.h << " in " << c.bands; }

class BandCutTest : public ::testing::TestWithParam<BandCase> {};

// The running row starts at 0, moves on by each band's height and must end at the full height, so
// a gap, an overlap or an empty band is caught. The 7 is an arbitrary index that each band must
// carry in its whole field.
TEST_P(BandCutTest, BandsTileTheWholeTopToBottom) {
  const BandCase& c = GetParam();
  RasterJob j = whole(kPicture, c.w, c.h);
  std::vector<RasterJob> bands = cutIntoBands(j, 7, c.bands);
  ASSERT_EQ(bands.size(), c.bands);
  // The helper never set cols, so this width was written by the cut into the job it was given.
  EXPECT_EQ(j.cols, c.w);
  int next = 0;
  for (const RasterJob& b : bands) {
    EXPECT_EQ(b.kind, RasterJob::Kind::Band);
    EXPECT_EQ(b.whole, 7u);
    EXPECT_EQ(b.w, c.w);
    EXPECT_EQ(b.row0, next) << "no row left out or drawn twice";
    EXPECT_GT(b.h, 0);
    EXPECT_FALSE(b.svg.empty());
    next = b.row0 + b.h;
  }
  EXPECT_EQ(next, c.h);
}

// 601 rows do not divide by 3, nor 768 by 5, so those cases need bands of unequal height.
INSTANTIATE_TEST_SUITE_P(Sizes, BandCutTest,
                         ::testing::Values(BandCase{800, 600, 2}, BandCase{800, 600, 6},
                                           BandCase{1024, 768, 5}, BandCase{801, 601, 3}));

TEST(BandCut, AnSvgThatCannotBeCutGivesNoBands) {
  const std::string noBox =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300"><rect/></svg>)";
  RasterJob j = whole(noBox, 800, 600);
  EXPECT_TRUE(cutIntoBands(j, 0, 4).empty());
}

TEST(Rasterise, AWholeTracesItsOutlineAndABandDoesNot) {
  const std::string dot = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)"
                          R"(<circle cx="50" cy="50" r="30" fill="#fff"/></svg>)";
  RasterJob w = whole(dot, 100, 100);
  rasterise(w);
  ASSERT_NE(w.surf, nullptr);
  EXPECT_GT(w.look.outlineCorners, 0) << "a disc's empty corners are cut away";
  // The copy still holds the surface pointer and look of w. Clearing look keeps the whole's corner
  // count out of the check, and rasterise must give b a surface of its own, because both are freed
  // below.
  RasterJob b = w;
  b.kind = RasterJob::Kind::Band;
  b.look = {};
  rasterise(b);
  ASSERT_NE(b.surf, nullptr);
  EXPECT_EQ(b.look.outlineCorners, 0) << "a band's outline is gathered as it is put into its whole";
  SDL_FreeSurface(w.surf);
  SDL_FreeSurface(b.surf);
}

struct PoolCase {
  size_t jobs, threads;
};
void PrintTo(const PoolCase& c, std::ostream* os) { *os << c.jobs << " jobs on " << c.threads << " threads"; }

class RasterPoolTest : public ::testing::TestWithParam<PoolCase> {};

TEST_P(RasterPoolTest, EveryJobIsMadeOnceAndHandedBackOnTheCallingThread) {
  const PoolCase& c = GetParam();
  std::vector<RasterJob> work;
  for (size_t i = 0; i < c.jobs; ++i) work.push_back(whole(kPicture, 40 + static_cast<int>(i), 30));
  const std::thread::id caller = std::this_thread::get_id();
  // Plain ints without a lock: only the hand-back callback changes them, and it must run on the
  // calling thread.
  std::vector<int> handed(c.jobs, 0);
  int meanwhileCalls = 0;
  bool threaded = false, madeBeforeMeanwhile = false;
  rasteriseOnThreads(
      work, c.threads,
      [&](bool t) {
        ++meanwhileCalls;
        threaded = t;
        EXPECT_EQ(std::this_thread::get_id(), caller);
        for (int h : handed) madeBeforeMeanwhile |= h != 0;
      },
      [&](size_t i) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        ASSERT_LT(i, c.jobs);
        ++handed[i];
        EXPECT_NE(work[i].surf, nullptr);
      });
  EXPECT_EQ(meanwhileCalls, 1);
  EXPECT_FALSE(madeBeforeMeanwhile) << "nothing is handed back before the meanwhile work";
  // True only with both a thread and a job: 0 jobs on 4 threads and 5 jobs on 0 threads report
  // false, yet the meanwhile callback still runs once.
  EXPECT_EQ(threaded, c.threads > 0 && c.jobs > 0);
  for (size_t i = 0; i < c.jobs; ++i) EXPECT_EQ(handed[i], 1) << "job " << i;
  // The surfaces stay with the jobs after the call, so the test frees them.
  for (RasterJob& j : work)
    if (j.surf) SDL_FreeSurface(j.surf);
}

// A picture that fails to rasterise (here: no surface can be that large)
// sets SDL's error on the raster thread, which SDL keeps per thread: each
// thread gives its share back as it ends, so a sanitised build ends this
// test with no leak. (A picture without a size is never rasterised: SDL_image
// leaks the parsed picture on that path, and svgSize refuses it first.)
TEST(RasterPool, ADamagedPictureOnTheThreadsLeavesNothingBehind) {
  std::vector<RasterJob> work;
  for (int i = 0; i < 6; ++i) work.push_back(whole(kPicture, 1 << 30, 1 << 30));
  size_t handed = 0;
  rasteriseOnThreads(
      work, 3, [](bool) {}, [&](size_t) { ++handed; });
  EXPECT_EQ(handed, work.size());
  for (RasterJob& j : work) {
    EXPECT_EQ(j.surf, nullptr) << "a damaged picture gives no raster";
    if (j.surf) SDL_FreeSurface(j.surf);
  }
}

// 9 jobs on 3 threads has more work than threads, 3 on 8 more threads than work.
INSTANTIATE_TEST_SUITE_P(Shapes, RasterPoolTest,
                         ::testing::Values(PoolCase{0, 4}, PoolCase{1, 4}, PoolCase{9, 3}, PoolCase{5, 0},
                                           PoolCase{3, 8}));

}  // namespace
}  // namespace pz
