// What the texture cache frees, and when: what no frame drew for a while,
// what a new screen no longer draws, and beyond the budget the longest unused.
#include <malloc.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/internal/texture_cache.h"

namespace pz {

void TextureCache::dropIdle() {
  uint64_t since = clock_ > kIdleFrames ? clock_ - kIdleFrames : 0;
  uint64_t textSince = clock_ > kTextIdleFrames ? clock_ - kTextIdleFrames : 0;
  for (auto& [name, s] : sprites_)
    std::erase_if(s.rasters, [&](const Raster& ra) {
      if (ra.used >= since) return false;
      release(ra.tex);
      return true;
    });
  for (auto it = texts_.begin(); it != texts_.end();) {
    std::erase_if(it->second, [&](const TextEntry& t) {
      if (t.used >= textSince) return false;
      release(t.out.tex);
      return true;
    });
    it = it->second.empty() ? texts_.erase(it) : std::next(it);
  }
}

size_t TextureCache::jobBytes(const RasterJob& j) {
  return static_cast<size_t>(j.w) * static_cast<size_t>(j.h) * 4;
}

TextureCache::Incoming TextureCache::incoming(const std::vector<RasterJob>& jobs) {
  Incoming in;
  in.batch = true;
  for (const RasterJob& j : jobs) {
    in.bytes += jobBytes(j);
    in.largest = std::max(in.largest, jobBytes(j));
  }
  return in;
}

// Making a large raster parses and scans a whole picture in many small
// pieces; the heap keeps what they freed (see keepFreedMemoryForCpuRasteriser)
// and would grow by a little more with each picture. Handing it back after
// the few large rasters a screen makes costs a millisecond, not a frame.
void TextureCache::trimIfAsked() {
  if (!trimAfter_) return;
  trimAfter_ = false;
  malloc_trim(0);
}

// Room first, so that the old and the new never peak together. A new screen,
// panel or zoom frees all that the frame no longer draws (the pizza at its
// old size beside the oven's); only a whole frame's batch knows all that the
// frame draws, so a lone raster frees only large ones (a story's pictures),
// and a pulse's few new sizes free nothing. Beyond the budget the longest
// unused go.
void TextureCache::makeRoom(Incoming in, size_t firstDrawn) {
  bool newScreen = in.batch && in.bytes >= kLargeRaster;
  if (newScreen || in.largest >= kLargeRaster) {
    trimAfter_ = true;
    for (auto& [name, s] : sprites_)
      std::erase_if(s.rasters, [&](const Raster& ra) {
        bool drawn = ra.used > clock_ || (ra.used == clock_ && ra.lastNode >= firstDrawn);
        if (drawn || (!newScreen && texBytes(ra.tex) < kLargeRaster)) return false;
        release(ra.tex);
        return true;
      });
  }
  evict(in.bytes);
}

void TextureCache::evict(size_t incoming) {
  while (bytes_ + incoming > budget_ || entries_ > maxEntries_) {
    // Oldest first; whatever was drawn a moment ago stays (a pulsing
    // button's sizes, a panel just closed, what is kept ready under a cover).
    uint64_t oldest = clock_ > kRecentFrames ? clock_ - kRecentFrames : 0;
    Sprite* sp = nullptr;
    size_t index = 0;
    std::vector<TextEntry>* tl = nullptr;
    for (auto& [name, s] : sprites_)
      for (size_t i = 0; i < s.rasters.size(); ++i)
        if (s.rasters[i].used < oldest) oldest = s.rasters[i].used, sp = &s, tl = nullptr, index = i;
    auto textKey = texts_.end();
    for (auto it = texts_.begin(); it != texts_.end(); ++it)
      for (size_t i = 0; i < it->second.size(); ++i)
        if (it->second[i].used < oldest)
          oldest = it->second[i].used, tl = &it->second, sp = nullptr, index = i, textKey = it;
    if (sp) {
      release(sp->rasters[index].tex);
      sp->rasters.erase(sp->rasters.begin() + static_cast<long>(index));
    } else if (tl) {
      release((*tl)[index].out.tex);
      tl->erase(tl->begin() + static_cast<long>(index));
      if (tl->empty()) texts_.erase(textKey);
    } else {
      break;
    }
  }
}

std::string TextureCache::heldSizes() const {
  std::string out;
  auto add = [&](const Tex& t) {
    if (!t.tex) return;
    if (!out.empty()) out += ',';
    out += std::to_string(t.w) + 'x' + std::to_string(t.h);
  };
  for (const auto& [name, s] : sprites_)
    for (const Raster& ra : s.rasters) add(ra.tex);
  for (const auto& [s, list] : texts_)
    for (const TextEntry& t : list) add(t.out.tex);
  for (const Tex* t : {&white_, &disc_, &dot_}) add(*t);
  return out;
}

}  // namespace pz
