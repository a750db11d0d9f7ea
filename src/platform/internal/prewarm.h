// Rasters made on a background thread in idle time, for a screen under a
// cover, handed back when done. The thread runs at most kAhead rasters ahead
// of what the renderer's thread has taken, so that a screen's art is never
// held twice over, as surfaces and as textures.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/internal/raster_job.h"

namespace pz {

struct Prewarm {
  static constexpr size_t kAhead = 2;
  std::vector<RasterJob> jobs;
  uint64_t generation = 0;  // the cache's sprites they were made for
  std::atomic<size_t> finished{0}, taken{0};
  std::atomic<bool> stop{false};
  std::thread thread;

  /// The thread's work: each job in turn, waiting while kAhead are untaken.
  void run();
  /// The renderer's thread has taken the first `n`.
  void take(size_t n);
  /// Stops the thread at its next job, joins it and frees what it made.
  void cancel();
};

}  // namespace pz
