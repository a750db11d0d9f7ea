// What a frame lacks, made at once: the noted sprites on a few threads (a
// full-screen raster in bands of rows, one a thread), the texts meanwhile
// on this thread, each raster uploaded as soon as it is finished.
#include <SDL.h>

#include <algorithm>
#include <thread>

#include "platform/internal/draw_warmup.h"
#include "platform/internal/outline.h"
#include "platform/internal/raster_pool.h"
#include "platform/internal/texture_cache.h"

namespace pz {
namespace {

constexpr unsigned kRasterThreads = 6;   // SVGs (or bands of one) made at once before a frame
constexpr int kMinBandRows = 128;        // a raster is cut into bands of at least this many rows
constexpr long kBandPixels = 512 * 384;  // ... when it is at least this large

long pixels(const RasterJob& j) { return static_cast<long>(j.w) * j.h; }

}  // namespace

std::vector<RasterJob> TextureCache::takePendingSprites(size_t firstDrawn) {
  std::vector<RasterJob> jobs;
  for (auto& j : pendingSprites_)
    if (j.node >= firstDrawn) jobs.push_back(std::move(j));
  pendingSprites_.clear();
  return jobs;
}

std::vector<TextureCache::TextJob> TextureCache::takePendingTexts(size_t firstDrawn) {
  std::vector<TextJob> texts;
  for (auto& t : pendingTexts_)
    if (t.node >= firstDrawn) texts.push_back(std::move(t));
  pendingTexts_.clear();
  return texts;
}

void TextureCache::makePending(size_t firstDrawn) {
  std::vector<RasterJob> jobs = takePendingSprites(firstDrawn);
  std::vector<TextJob> texts = takePendingTexts(firstDrawn);
  makeRoom(incoming(jobs), firstDrawn);

  unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  size_t threads = std::min<size_t>(kRasterThreads, hw);
  std::vector<size_t> bandsLeft;
  std::vector<RasterJob> work = planWork(jobs, threads, bandsLeft);
  auto meanwhile = [&](bool threaded) {
    if (threaded && !warmed_) {
      warmed_ = true;
      warmDrawing(r_);
    }
    // Fonts are not shared across threads: the texts are made here meanwhile.
    for (const TextJob& t : texts) makeText(t, nullptr);
  };
  auto finished = [&](size_t i) {
    RasterJob& w = work[i];
    if (w.kind == RasterJob::Kind::Whole) {
      ++rasterisations_;
      adopt(w);
    } else if (--bandsLeft[w.whole] == 0) {  // a whole is put together once its last band is in
      adoptWhole(jobs[w.whole], w.whole, work);
    }
  };
  rasteriseOnThreads(work, threads, meanwhile, finished);
  evict();
  trimIfAsked();
}

// What the threads make of `jobs`: a full-screen raster alone takes longer
// than all the rest, so it is cut into bands of rows, one per thread, made
// as SVGs of their own; the rest are made whole (moved out of `jobs`).
// `bandsOf` gets each job's number of bands, 0 for one made whole. The
// largest go first, so that the threads finish together.
std::vector<RasterJob> TextureCache::planWork(std::vector<RasterJob>& jobs, size_t threads,
                                              std::vector<size_t>& bandsOf) const {
  std::vector<RasterJob> work;
  bandsOf.assign(jobs.size(), 0);
  for (size_t i = 0; i < jobs.size(); ++i) {
    RasterJob& j = jobs[i];
    size_t bands = std::min<size_t>(threads, static_cast<size_t>(j.h / kMinBandRows));
    if (bands < 2 || pixels(j) < kBandPixels) continue;
    std::vector<RasterJob> cut = cutIntoBands(j, i, bands);
    if (cut.size() != bands) continue;
    bandsOf[i] = bands;
    for (RasterJob& b : cut) work.push_back(std::move(b));
  }
  for (size_t i = 0; i < jobs.size(); ++i)
    if (!bandsOf[i]) work.push_back(std::move(jobs[i]));
  std::sort(work.begin(), work.end(),
            [](const RasterJob& a, const RasterJob& b) { return pixels(a) > pixels(b); });
  return work;
}

// A whole whose last band is in (`index` among the jobs): its bands, top
// first, become its texture.
void TextureCache::adoptWhole(RasterJob& j, size_t index, std::vector<RasterJob>& work) {
  std::vector<RasterJob*> parts;
  for (RasterJob& b : work)
    if (b.kind == RasterJob::Kind::Band && b.whole == index) parts.push_back(&b);
  std::sort(parts.begin(), parts.end(),
            [](const RasterJob* a, const RasterJob* b) { return a->row0 < b->row0; });
  ++rasterisations_;
  if (!adoptBands(j, parts)) {
    rasterise(j);  // a band came out otherwise than cut: made whole
    adopt(j);
  }
}

// The bands of a raster, top first, straight into one texture of its whole,
// so that the whole is never one more surface beside them. A band may come
// out a row or a column larger (its scale is the whole's to a rounding): that
// is the next band's. False when one came out smaller than it was cut. Frees
// the bands.
bool TextureCache::adoptBands(RasterJob& j, const std::vector<RasterJob*>& bands) {
  auto it = sprites_.find(j.sprite);
  bool wanted = it != sprites_.end() && it->second.ok;
  const int cols = j.cols;
  int rows = 0;
  bool fits = cols > 0;
  for (const RasterJob* b : bands) {
    fits = fits && b->surf && b->surf->w >= cols && b->surf->h >= b->h &&
           b->surf->format->format == SDL_PIXELFORMAT_RGBA32;
    rows += b->h;
  }
  SDL_Texture* tex = wanted && fits && rows > 0
                         ? SDL_CreateTexture(r_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, cols, rows)
                         : nullptr;
  OutlineScan scan;
  int y = 0;
  for (RasterJob* b : bands) {
    if (tex) {
      scan.add(b->surf, y, cols, b->h);
      SDL_Rect part{0, y, cols, b->h};
      if (SDL_UpdateTexture(tex, &part, b->surf->pixels, b->surf->pitch) != 0) {
        SDL_DestroyTexture(tex);
        tex = nullptr;
      }
      y += b->h;
    }
    if (b->surf) SDL_FreeSurface(b->surf);
    b->surf = nullptr;
  }
  if (!wanted) return true;  // its sprite went meanwhile: nothing to keep
  if (!tex) return false;
  scan.finish(cols, rows, j.look);
  keep(it->second, j, cacheTexture(tex, cols, rows));
  return true;
}

}  // namespace pz
