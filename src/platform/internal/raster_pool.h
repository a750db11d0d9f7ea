// The threads that make a frame's missing rasters at once: a few workers
// rasterise while the calling thread does what it can meanwhile and then
// takes each raster as it is finished, so that a screen's art is never held
// as surfaces and textures at once.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/internal/raster_job.h"

namespace pz {

/// Rasterises every job of `work` on up to `threads` threads (on this one
/// alone when none can be had). On the calling thread `meanwhile(threaded)`
/// runs once the workers are started (`threaded` false when there are none
/// and the work is still to do), then `finished(i)` for each job as it is done.
void rasteriseOnThreads(std::vector<RasterJob>& work, size_t threads,
                        const std::function<void(bool threaded)>& meanwhile,
                        const std::function<void(size_t)>& finished);

}  // namespace pz
