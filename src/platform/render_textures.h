// The renderer's textures: SVG sprites rasterised at the pixel size they are
// drawn at, texts rendered at their on-screen size, and three generated
// shapes (white, a disc for rounded corners, a soft particle dot).
//
// Owns every SDL texture it makes. A raster is reused while the wanted size
// stays within a few percent of it, so a gentle pulse does not re-rasterise.
// A raster that no frame drew for kIdleFrames frames is freed (a text sooner),
// so the screens a child has left give their memory back within seconds; the least
// recently used also go first once the byte budget or the entry limit is
// passed. Textures used in the current frame are never evicted.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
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
  bool empty = false;   // nothing visible at all
  bool opaque = false;  // every texel fully opaque: hides whatever it is drawn over
  bool deferred = false;  // not made yet: noted for TextureCache::makePending
};

/// Fills `out.outline`, `out.empty` and `out.opaque` from the alpha of a 32-bit surface.
void traceOutline(SDL_Surface* s, SpriteTex& out);

/// The rows [row0, row1) of `svg` as SDL_image rasterises it asked for w x h,
/// as an SVG of their own (the root's viewBox narrowed to them), so that a
/// large raster is made in bands at once. `wholeRows` and `wholeCols` get the
/// whole's size; a band may come out a row or a column larger (that is the
/// next band's).
/// Empty when the root cannot be cut so (no viewBox, a width or height other
/// than the viewBox's, an aspect rule).
std::string svgBand(const std::string& svg, int w, int h, int row0, int row1,
                    int* wholeRows = nullptr, int* wholeCols = nullptr);

struct TextTex {
  Tex tex;
  float pixelsPerUnit = 1;  // the scale it was rendered at
};

class TextureCache {
 public:
  /// Frames (drawn ones: a still screen ages nothing) a raster may go unused.
  static constexpr uint64_t kIdleFrames = 300;
  /// The same for a text, which is quick to make again: a caption typed out
  /// letter by letter leaves a texture per letter behind.
  static constexpr uint64_t kTextIdleFrames = 30;
  /// Textures not drawn for a second are freed, oldest first, beyond this
  /// many bytes in all, and before new ones are made so that the old and the
  /// new do not peak together: a picture left behind goes before the next.
  static constexpr size_t kIdleBudget = 8u << 20;
  static constexpr uint64_t kRecentFrames = 60;
  /// A raster this large (a quarter of the screen) is freed as soon as a
  /// new one of its size is made and no frame draws it; a frame that brings
  /// in this much new art in all frees every raster it no longer draws.
  static constexpr size_t kLargeRaster = 1u << 20;

  explicit TextureCache(SDL_Renderer* r, size_t byteBudget = kIdleBudget, size_t maxEntries = 768);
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
  /// While deferring, a sprite or text not made yet is only noted, under the
  /// current tag, and the call returns false (a sprite's `deferred` set):
  /// makePending then makes all of them at once, the sprites on a few threads.
  void setDeferring(bool on) { deferring_ = on; }
  void setTag(size_t tag) { tag_ = tag; }
  /// While on, what is asked for is kept through the next frame: what a
  /// covered screen will need, noted after a frame is drawn.
  void setKeepingReady(bool on) { keepingReady_ = on; }
  void forgetPending() {
    pendingSprites_.clear();
    pendingTexts_.clear();
  }
  bool hasPending() const { return !pendingSprites_.empty() || !pendingTexts_.empty(); }
  /// Makes what was noted with a tag of at least `minTag` and forgets the rest.
  void makePending(size_t minTag = 0);
  /// Idle-time work: notes made under `setTag` while hidden are handed to one
  /// background thread; finished rasters are uploaded here, a few texts are
  /// rendered per call. Returns true while work is left.
  bool prewarm();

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
  /// SVG rasterisations so far that became textures (the cost the size buckets avoid).
  uint64_t rasterisations() const { return rasterisations_; }

 private:
  struct Raster {
    Tex tex;
    float scale;  // pixels per native unit
    uint64_t used;
    SpriteTex look;
    size_t tagUsed = SIZE_MAX;  // the last node that asked for it in frame `used`
  };
  struct Sprite {
    std::string svg;  // file contents
    bool ok = false;
    bool failed = false;  // a rasterisation failed: not tried again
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

  struct Job {
    std::string name, svg;
    int w = 0, h = 0;
    int row0 = 0;  // a band's first row in its whole
    int cols = 0;  // a whole made in bands: its width
    float scale = 0;
    size_t tag = 0;
    SDL_Surface* surf = nullptr;
    SpriteTex look;
  };
  struct TextJob {
    std::string s;
    bool bold;
    int align;
    float fontSize, wrapWidth, ppu;
    size_t tag;
  };
  struct Prewarm;

  Sprite& load(const std::string& sprite);
  static void rasterise(Job& j);
  static void rasteriseOnly(Job& j);
  bool adoptBands(Job& whole, const std::vector<Job*>& bands);
  const Raster* adopt(Job& j);
  const Raster* keep(Sprite& s, const Job& j, Tex tex);
  bool hasRaster(const std::string& name, float scale) const;
  const TextEntry* findText(const std::string& s, bool bold, int align, float fontSize,
                            float wrapWidth, float ppu);
  bool makeText(const TextJob& j, TextTex* out);
  void stopPrewarm();
  void warmDrawing();
  TTF_Font* font(bool bold);
  void track(const Tex& t, int sign);
  void release(const Tex& t);  // frees a texture the cache holds
  /// Frees the least recently drawn until `incoming` more bytes fit the budget.
  void evict(size_t incoming = 0);
  struct Incoming {
    size_t bytes = 0, largest = 0;
    bool batch = false;  // all a frame lacks, asked for once its walk is done
  };
  static size_t jobBytes(const Job& j);
  static Incoming incoming(const std::vector<Job>& jobs);
  /// `minTag`: nodes before it are not drawn this frame (they lie under a cover).
  void makeRoom(Incoming in, size_t minTag = 0);
  void trimIfAsked();
  void dropIdle();
  void clearSprites();
  void makeShapes();
  void dropAll();

  SDL_Renderer* r_;
  size_t budget_, maxEntries_;
  size_t bytes_ = 0, entries_ = 0;
  uint64_t clock_ = 1, rasterisations_ = 0, assetRevision_ = 0, generation_ = 0;
  std::unordered_map<std::string, Sprite> sprites_;
  std::unordered_map<std::string, std::vector<TextEntry>> texts_;
  bool deferring_ = false, keepingReady_ = false, trimAfter_ = false, warmed_ = false;
  uint64_t useMark() const { return keepingReady_ ? clock_ + 1 : clock_; }
  size_t tag_ = 0;
  std::vector<Job> pendingSprites_;
  std::vector<TextJob> pendingTexts_;
  std::unique_ptr<Prewarm> prewarm_;
  TTF_Font* fonts_[2] = {nullptr, nullptr};
  bool fontTried_[2] = {false, false};
  bool ttfInit_ = false;
  Tex white_, disc_, dot_;
};

}  // namespace pz
