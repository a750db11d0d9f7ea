/*
 * Subscribes to the world's observers and writes each event as JSON, stamped with the world's
 * frame and time at the moment of the call. The static line() does the formatting alone, without a
 * file. The subscription exists only while the file is open, and the world must outlive the
 * writer, whose destructor still uses it.
 */
#include "app/trace.h"

#include <nlohmann/json.hpp>

#include "platform/services.h"
#include "platform/world.h"

namespace pz::app {

std::string TraceWriter::line(const Observed& o, long long frame, double t) {
  // The ordered type keeps keys in the order they are set, so frame and t come first.
  nlohmann::ordered_json j;
  j["frame"] = frame;
  j["t"] = t;
  switch (o.kind) {
    case Observed::Scene:
      j["event"] = "scene";
      j["scene"] = o.text;
      break;
    case Observed::Sound:
      j["event"] = "sound";
      j["cue"] = o.text;
      break;
    case Observed::Ad:
      j["event"] = "ad";
      j["op"] = o.text;
      if (!o.extra.empty()) j["network"] = o.extra;
      break;
    case Observed::Url:
      j["event"] = "url";
      j["url"] = o.text;
      break;
    case Observed::Pref:
      j["event"] = "pref";
      j["key"] = o.text;
      j["value"] = o.a;
      break;
    case Observed::Progress:
      j["event"] = "progress";
      j["controller"] = o.text;
      j["count"] = o.a;
      j["fill"] = o.f;
      j["state"] = o.extra;
      break;
    case Observed::Quit:
      j["event"] = "quit";
      break;
    case Observed::Log:
      // The empty string tells the subscriber to write nothing.
      return {};
  }
  // An indent of -1 keeps the object on one line; bytes that are not valid UTF-8 are replaced,
  // where the default handler would throw.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TraceWriter::TraceWriter(const std::string& path, World& world) : world_(world) {
  file_ = std::fopen(path.c_str(), "we");  // close-on-exec: the browser we start must not inherit it
  if (!file_) return;
  sub_ = world.services().observers.subscribe([this](const Observed& o) {
    std::string l = line(o, world_.frame(), world_.time());
    if (l.empty()) return;
    l += '\n';
    std::fwrite(l.data(), 1, l.size(), file_);
    std::fflush(file_);
  });
}

TraceWriter::~TraceWriter() {
  if (!file_) return;
  // Unsubscribed before the close, since the callback holds `this` and writes to `file_`.
  world_.services().observers.unsubscribe(sub_);
  std::fclose(file_);
}

}  // namespace pz::app
