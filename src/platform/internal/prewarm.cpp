// A covered screen's art, made in idle time: the sprites on one background
// thread, a few texts per call on the renderer's thread.
#include "platform/internal/prewarm.h"

#include <SDL.h>

#include <memory>
#include <system_error>

#include "platform/internal/texture_cache.h"

namespace pz {
namespace {

constexpr int kPrewarmTextsPerCall = 2;

}  // namespace

void Prewarm::run() {
  for (size_t i = 0; i < jobs.size(); ++i) {
    for (size_t t; !stop.load() && i >= (t = taken.load()) + kAhead;) taken.wait(t);
    if (stop.load()) break;
    rasterise(jobs[i]);
    finished.store(i + 1);
  }
}

void Prewarm::take(size_t n) {
  taken.store(n);
  taken.notify_one();
}

void Prewarm::cancel() {
  stop.store(true);
  taken.fetch_add(1);  // a change the waiting thread wakes for
  taken.notify_one();
  thread.join();
  for (RasterJob& j : jobs)
    if (j.surf) SDL_FreeSurface(j.surf);
}

bool TextureCache::prewarm() {
  if (prewarm_) takePrewarmed();
  int made = 0;
  for (const TextJob& t : pendingTexts_)
    if (made < kPrewarmTextsPerCall && makeText(t, nullptr)) ++made;
  bool left = prewarm_ != nullptr || pendingTexts_.size() > static_cast<size_t>(made);
  pendingTexts_.clear();
  std::vector<RasterJob> jobs;
  for (RasterJob& j : pendingSprites_)
    if (!hasRaster(j.sprite, j.scale)) jobs.push_back(std::move(j));
  pendingSprites_.clear();
  if (prewarm_ || jobs.empty()) return left;
  makeRoom(incoming(jobs));
  auto p = std::make_unique<Prewarm>();
  p->jobs = std::move(jobs);
  p->generation = generation_;
  Prewarm* raw = p.get();
  try {
    p->thread = std::thread([raw] {
      raw->run();
      SDL_TLSCleanup();  // SDL's per-thread error message, set by a picture that fails
    });
  } catch (const std::system_error&) {
    return left;  // made when they are first drawn instead
  }
  prewarm_ = std::move(p);
  return true;
}

// Uploads what the thread finished since the last call, and ends the
// thread once all is taken.
void TextureCache::takePrewarmed() {
  keepingReady_ = true;  // made for a covered screen
  size_t from = prewarm_->taken.load(), to = prewarm_->finished.load();
  for (size_t i = from; i < to; ++i) {
    RasterJob& j = prewarm_->jobs[i];
    // Made meanwhile when its cover went first: the copy is not kept.
    if (prewarm_->generation == generation_ && !hasRaster(j.sprite, j.scale)) {
      ++rasterisations_;
      if (adopt(j)) continue;
    } else if (j.surf) {
      SDL_FreeSurface(j.surf);
    }
    j.surf = nullptr;
  }
  keepingReady_ = false;
  prewarm_->take(to);
  if (to == prewarm_->jobs.size()) {
    prewarm_->thread.join();
    prewarm_.reset();
    trimIfAsked();
  }
  if (to > from) evict();
}

void TextureCache::stopPrewarm() {
  if (!prewarm_) return;
  prewarm_->cancel();
  prewarm_.reset();
}

}  // namespace pz
