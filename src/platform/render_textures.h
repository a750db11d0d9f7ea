// The renderer's textures: SVG sprites rasterised at the pixel size they are
// drawn at, texts rendered at their on-screen size, and three generated
// shapes (white, a disc for rounded corners, a soft particle dot).
//
// Owns every SDL texture it makes. A raster is reused while the wanted size
// stays within a few percent of it, so a gentle pulse does not re-rasterise;
// the least recently used go first once the byte budget or the entry limit
// is passed. Textures used in the current frame are never evicted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace pz {

struct Tex {
  SDL_Texture* tex = nullptr;
  int w = 0, h = 0;
  uint64_t serial = 0;  // unique per texture ever made: a freed pointer may come back
};

struct SpriteTex {
  Tex tex;
  Vec2 native;  // the SVG's own size (canvas units)
  /// An octagon around the raster's visible pixels in texture coordinates
  /// (a texel of margin kept for filtering): drawing only inside it skips
  /// the transparent corners. No corners: the whole square.
  Vec2 outline[8];
  int outlineCorners = 0;
  bool empty = false;  // nothing visible at all
};

/// Fills `out.outline` and `out.empty` from the alpha of a 32-bit surface.
void traceOutline(SDL_Surface* s, SpriteTex& out);

struct TextTex {
  Tex tex;
  float pixelsPerUnit = 1;  // the scale it was rendered at
};

class TextureCache {
 public:
  explicit TextureCache(SDL_Renderer* r, size_t byteBudget = 96u << 20, size_t maxEntries = 768);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  /// Starts a frame: advances the use clock and forgets every sprite when the
  /// asset folder changed.
  void beginFrame();
  /// Forgets every texture (the device lost them) and makes the shapes again.
  void reset();

  /// The SVG's own size without rasterising; false when it cannot be read.
  bool native(const std::string& sprite, Vec2& out);
  /// `sprite` rasterised in its own aspect, large enough to cover pxW x pxH.
  /// False when the file is missing or not an SVG (said once in the log).
  bool sprite(const std::string& sprite, float pxW, float pxH, SpriteTex& out);
  /// White text (tinted when drawn) at `fontSize` local units times
  /// `pixelsPerUnit`, wrapped at `wrapWidth` local units (0: only at newlines).
  bool text(const std::string& s, bool bold, int align, float fontSize, float wrapWidth,
            float pixelsPerUnit, TextTex& out);

  const Tex& white() const { return white_; }
  /// A white disc filling the texture, anti-aliased: nine-sliced for rounded corners.
  const Tex& disc() const { return disc_; }
  /// A soft round dot for particles.
  const Tex& dot() const { return dot_; }

  size_t bytes() const { return bytes_; }
  size_t entries() const { return entries_; }
  /// SVG rasterisations so far (the cost the size buckets avoid).
  uint64_t rasterisations() const { return rasterisations_; }

 private:
  struct Raster {
    Tex tex;
    float scale;  // pixels per native unit
    uint64_t used;
    SpriteTex look;
  };
  struct Sprite {
    std::string svg;  // file contents
    bool ok = false;
    Vec2 native;
    std::vector<Raster> rasters;
  };
  struct TextEntry {
    bool bold;
    int align;
    float fontSize, wrapWidth;
    TextTex out;
    uint64_t used;
  };

  Sprite& load(const std::string& sprite);
  TTF_Font* font(bool bold);
  void track(const Tex& t, int sign);
  void evict();
  void clearSprites();
  void makeShapes();
  void dropAll();

  SDL_Renderer* r_;
  size_t budget_, maxEntries_;
  size_t bytes_ = 0, entries_ = 0;
  uint64_t clock_ = 1, rasterisations_ = 0, assetRevision_ = 0;
  std::unordered_map<std::string, Sprite> sprites_;
  std::unordered_map<std::string, std::vector<TextEntry>> texts_;
  TTF_Font* fonts_[2] = {nullptr, nullptr};
  bool fontTried_[2] = {false, false};
  bool ttfInit_ = false;
  Tex white_, disc_, dot_;
};

}  // namespace pz
