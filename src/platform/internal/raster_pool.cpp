#include "platform/internal/raster_pool.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace pz {

void rasteriseOnThreads(std::vector<RasterJob>& work, size_t threads,
                        const std::function<void(bool threaded)>& meanwhile,
                        const std::function<void(size_t)>& finished) {
  std::mutex m;
  std::condition_variable ready;
  std::vector<size_t> done;
  std::atomic<size_t> next{0};
  auto run = [&] {
    for (size_t i; (i = next.fetch_add(1)) < work.size();) {
      rasterise(work[i]);
      std::lock_guard lock(m);
      done.push_back(i);
      ready.notify_one();
    }
  };
  std::vector<std::thread> pool;
  for (size_t t = 0; t < std::min(work.size(), threads); ++t) {
    try {
      // SDL keeps an error message per thread (a picture that fails sets one):
      // each thread gives it back as it ends.
      pool.emplace_back([&run] {
        run();
        SDL_TLSCleanup();
      });
    } catch (const std::system_error&) {
      break;  // no threads to be had: this one does it all
    }
  }
  meanwhile(!pool.empty());
  if (pool.empty()) run();

  for (size_t taken = 0; taken < work.size();) {
    std::vector<size_t> batch;
    {
      std::unique_lock lock(m);
      ready.wait(lock, [&] { return !done.empty(); });
      batch.swap(done);
    }
    for (size_t i : batch) {
      ++taken;
      finished(i);
    }
  }
  for (auto& t : pool) t.join();
}

}  // namespace pz
