// Asset paths and the sizes sprites declare for themselves.
#include "platform/sprites.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace pz {
namespace {

// One row of the size table. When ok is false, size is left as {} and never compared.
struct SizeCase {
  const char* what;
  const char* svg;
  bool ok;
  Vec2 size;
};
// GoogleTest finds this overload by argument-dependent lookup, so a failing row is reported by its
// label instead of as raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.what; }

class SvgSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SvgSizeTest, ReadsTheViewBoxElseWidthAndHeight) {
  const SizeCase& c = GetParam();
  // No row expects a negative size, so a call that returns true without writing its result still
  // fails the comparison below.
  Vec2 size{-1, -1};
  EXPECT_EQ(svgSize(c.svg, size), c.ok) << c.svg;
  if (c.ok) {
    EXPECT_EQ(size, c.size) << c.svg;
  }
}

// The rows fix the order of preference. In "10,20,64.5,32" the first two numbers are the origin,
// so the size is 64.5 by 32; an all-zero viewBox falls back to width and height, giving 8 by 6.
// Neither stroke-width nor the size of an inner rect may be taken for the svg's own.
INSTANTIATE_TEST_SUITE_P(
    Svgs, SvgSizeTest,
    ::testing::Values(
        SizeCase{"viewBox",
                 R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 80"></svg>)",
                 true,
                 {120, 80}},
        SizeCase{"viewBox with commas", R"(<svg viewBox='10,20,64.5,32'/>)", true, {64.5f, 32}},
        SizeCase{"viewBox over width and height",
                 R"(<svg width="240" height="160" viewBox="0 0 120 80"/>)",
                 true,
                 {120, 80}},
        SizeCase{"width and height in px",
                 R"(<?xml version="1.0"?><svg width="30px" height="20"/>)",
                 true,
                 {30, 20}},
        SizeCase{
            "other attributes first", R"(<svg stroke-width="9" width="30" height="20"/>)", true, {30, 20}},
        SizeCase{"empty viewBox", R"(<svg viewBox="0 0 0 0" width="8" height="6"/>)", true, {8, 6}},
        SizeCase{"percent sizes", R"(<svg width="100%" height="100%"/>)", false, {}},
        SizeCase{"no size", R"(<svg><rect width="5" height="5"/></svg>)", false, {}},
        SizeCase{"not an svg", "not an svg", false, {}}));

TEST(Sprites, NativeSizeComesFromTheFileUnderArt) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("pz_sprites_" + std::to_string(::getpid()));
  fs::create_directories(dir / "art" / "common");
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // size is read.
  std::ofstream(dir / "art" / "common" / "chef.svg") << R"(<svg viewBox="0 0 180 240"/>)";
  // The asset folder outlives this test, so the old one is kept and put back at the end. EXPECT
  // checks don't return early, so a failed one still reaches that step.
  std::string old = assetDir();
  setAssetDir(dir.string() + "/");
  EXPECT_EQ(assetPath("scenes/x.json"), dir.string() + "/scenes/x.json");
  Vec2 size;
  EXPECT_TRUE(spriteNativeSize("common/chef.svg", size));
  EXPECT_EQ(size, (Vec2{180, 240}));
  EXPECT_FALSE(spriteNativeSize("common/missing.svg", size));
  setAssetDir(old);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pz

namespace pz {
namespace {

// An installed binary finds its assets from its own place, whatever the
// prefix and the working directory; a build tree's binary finds them beside it.
TEST(Sprites, TheAssetFolderIsFoundFromTheBinarysPlace) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("pz_assets_" + std::to_string(::getpid()));
  fs::create_directories(root / "prefix" / "games");
  fs::create_directories(root / "prefix" / "share" / "pizzaiolo" / "assets" / "scenes");
  fs::create_directories(root / "build" / "assets" / "scenes");
  // Neither this folder nor share/pizzaiolo beside it holds assets, so the search falls through to
  // the relative path.
  fs::create_directories(root / "bare");
  EXPECT_EQ(findAssetDir(root / "prefix" / "games"),
            (root / "prefix" / "share" / "pizzaiolo" / "assets").string());
  EXPECT_EQ(findAssetDir(root / "build"), (root / "build" / "assets").string());
  EXPECT_EQ(findAssetDir(root / "bare"), "assets")
      << "nothing found: the working directory's, as a last resort";
  fs::remove_all(root);
}

}  // namespace
}  // namespace pz
