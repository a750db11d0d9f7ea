// The --trace file: one JSON object a line for each observable event (scene,
// sound, ad, url, pref, progress, quit) with the frame and the game time,
// flushed line by line so a killed run keeps what it wrote.
#pragma once
#include <cstdio>
#include <string>

namespace pz {
class World;
struct Observed;
}  // namespace pz

namespace pz::app {

class TraceWriter {
 public:
  /// Opens `path` for writing; ok() says whether that worked.
  TraceWriter(const std::string& path, World& world);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;
  bool ok() const { return file_ != nullptr; }

  /// The line for one event, without the newline; "" for kinds the trace skips.
  static std::string line(const Observed& o, long long frame, double t);

 private:
  World& world_;
  std::FILE* file_ = nullptr;
  int sub_ = 0;
};

}  // namespace pz::app
