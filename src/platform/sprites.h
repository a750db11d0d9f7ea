// Where the game's files live, and what the art knows about itself.
//
// The asset folder is found from the binary's own place (assets/ beside it in
// a build tree, share/pizzaiolo/assets under an install prefix) unless
// PIZZAIOLO_ASSETS names another one; tests point it at a folder of their own. Sprites are SVG files
// named relative to assets/art ("common/chef.svg"); a sprite's native size is
// its viewBox, in canvas units.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/math.h"

namespace pz {

/// Where the assets of a binary in `exeDir` are: exeDir/assets, else
/// exeDir/../share/pizzaiolo/assets, whichever holds scenes/.
std::string findAssetDir(const std::filesystem::path& exeDir);
/// The asset folder (no trailing slash).
std::string assetDir();
void setAssetDir(std::string dir);
/// Counts changes of the asset folder, so caches keyed by sprite name know
/// when to forget.
uint64_t assetDirRevision();
/// A file under the asset folder: assetPath("scenes/LEVEL0.json").
std::string assetPath(const std::string& rel);

/// The file of a sprite: spritePath("common/chef.svg") is assets/art/common/chef.svg.
std::string spritePath(const std::string& sprite);
/// The sprite's viewBox width and height (cached); false when the file is
/// missing or has neither a viewBox nor a width and height.
bool spriteNativeSize(const std::string& sprite, Vec2& out);
/// Parses the size out of SVG text: the viewBox, else width and height.
bool svgSize(const std::string& svg, Vec2& out);
/// The segments the rasteriser would draw, counted as it reads them: the
/// numbers of every path's data and every polygon's points, halved, and
/// four for each other shape. Its work grows with them (and with their length).
size_t svgSegments(std::string_view svg);
/// The most segments a sprite may have: over six times the busiest shipped
/// picture (about 600), and a tenth of a second to rasterise even when every
/// segment crosses the whole picture.
inline constexpr size_t kMaxSvgSegments = 4000;
/// Why a sprite cannot be drawn (its file refused, no size, past the segment
/// budget), or "" when it can; the text is what spriteNativeSize read.
std::string spriteProblem(const std::string& sprite);

}  // namespace pz
