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
//
// Its work lies in a file per idea: texture_cache.cpp (sprites and their
// rasters), texture_batch.cpp (a frame's missing art made at once),
// prewarm.cpp (a covered screen's art in idle time), text_cache.cpp,
// texture_eviction.cpp (what is freed, and when).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/internal/raster_job.h"
#include "platform/internal/texture.h"
#include "platform/math.h"

struct SDL_Renderer;
typedef struct _TTF_Font TTF_Font;

namespace pz {

struct Prewarm;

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
  /// asking node, and the call returns false (a sprite's `deferred` set):
  /// makePending then makes all of them at once, the sprites on a few threads.
  void setDeferring(bool on) { deferring_ = on; }
  /// The node (in drawing order) whose sprites and texts are asked for next.
  void setAskingNode(size_t node) { askingNode_ = node; }
  /// While on, what is asked for is kept through the next frame: what a
  /// covered screen will need, noted after a frame is drawn.
  void setKeepingReady(bool on) { keepingReady_ = on; }
  void forgetPending() {
    pendingSprites_.clear();
    pendingTexts_.clear();
  }
  bool hasPending() const { return !pendingSprites_.empty() || !pendingTexts_.empty(); }
  /// Makes what nodes from `firstDrawn` on asked for and forgets the rest
  /// (the nodes before it lie under a cover).
  void makePending(size_t firstDrawn = 0);
  /// Idle-time work: notes made while hidden are handed to one background
  /// thread; finished rasters are uploaded here, a few texts are rendered per
  /// call. Returns true while work is left.
  bool prewarm();

  /// White text (tinted when drawn) at `fontSize` local units times
  /// `pixelsPerUnit`, wrapped at `wrapWidth` local units (0: only at newlines).
  bool text(const std::string& s, bool bold, int align, float fontSize, float wrapWidth, float pixelsPerUnit,
            TextTex& out);

  const Tex& white() const { return white_; }
  /// A white disc filling the texture, anti-aliased: nine-sliced for rounded corners.
  const Tex& disc() const { return disc_; }
  /// A soft round dot for particles.
  const Tex& dot() const { return dot_; }

  /// The size of every texture it holds, sprites, texts and shapes, as
  /// "WxH" joined by commas: what an empty window would have to hold to show
  /// the same pictures (the memory benchmark's floor).
  std::string heldSizes() const;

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
    size_t lastNode = SIZE_MAX;  // the last node that asked for it in frame `used`
  };
  struct Sprite {
    std::string svg;  // file contents, until its first raster job takes them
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
  struct TextJob {
    std::string s;
    bool bold;
    int align;
    float fontSize, wrapWidth, ppu;
    size_t node;  // the last node in drawing order that asked for it
  };
  // The bytes a batch of new rasters brings in: room is made for them first.
  struct Incoming {
    size_t bytes = 0, largest = 0;
    bool batch = false;  // all a frame lacks, asked for once its walk is done
  };

  // texture_cache.cpp
  Sprite& load(const std::string& sprite);
  Raster* bestRaster(Sprite& s, float scale);
  static bool readSvg(const std::string& name, std::string& out);
  static std::string takeSvg(const std::string& name, Sprite& s);
  void defer(RasterJob j, Sprite& s);
  const Raster* makeNow(Sprite& s, RasterJob& j);
  const Raster* adopt(RasterJob& j);
  const Raster* keep(Sprite& s, const RasterJob& j, Tex tex);
  bool hasRaster(const std::string& name, float scale) const;
  void track(const Tex& t, int sign);
  void release(const Tex& t);  // frees a texture the cache holds
  void clearSprites();
  void makeShapes();
  void dropAll();
  uint64_t useMark() const { return keepingReady_ ? clock_ + 1 : clock_; }
  // texture_batch.cpp
  std::vector<RasterJob> takePendingSprites(size_t firstDrawn);
  std::vector<TextJob> takePendingTexts(size_t firstDrawn);
  std::vector<RasterJob> planWork(std::vector<RasterJob>& jobs, size_t threads,
                                  std::vector<size_t>& bandsOf) const;
  void adoptWhole(RasterJob& whole, size_t index, std::vector<RasterJob>& work);
  bool adoptBands(RasterJob& whole, const std::vector<RasterJob*>& bands);
  // prewarm.cpp
  void takePrewarmed();
  void stopPrewarm();
  // text_cache.cpp
  const TextEntry* findText(const std::string& s, bool bold, int align, float fontSize, float wrapWidth,
                            float ppu);
  bool makeText(const TextJob& j, TextTex* out);
  TTF_Font* font(bool bold);
  // texture_eviction.cpp
  /// Frees the least recently drawn until `incoming` more bytes fit the budget.
  void evict(size_t incoming = 0);
  static size_t jobBytes(const RasterJob& j);
  static Incoming incoming(const std::vector<RasterJob>& jobs);
  /// `firstDrawn`: nodes before it are not drawn this frame (they lie under a cover).
  void makeRoom(Incoming in, size_t firstDrawn = 0);
  void trimIfAsked();
  void dropIdle();

  SDL_Renderer* r_;
  size_t budget_, maxEntries_;
  size_t bytes_ = 0, entries_ = 0;
  uint64_t clock_ = 1, rasterisations_ = 0, assetRevision_ = 0, generation_ = 0;
  std::unordered_map<std::string, Sprite> sprites_;
  std::unordered_map<std::string, std::vector<TextEntry>> texts_;
  bool deferring_ = false, keepingReady_ = false, trimAfter_ = false, warmed_ = false;
  size_t askingNode_ = 0;
  std::vector<RasterJob> pendingSprites_;
  std::vector<TextJob> pendingTexts_;
  std::unique_ptr<Prewarm> prewarm_;
  TTF_Font* fonts_[2] = {nullptr, nullptr};
  bool fontTried_[2] = {false, false};
  bool ttfInit_ = false;
  Tex white_, disc_, dot_;
};

}  // namespace pz
