// pizzaiolo: the game's binary. See `pizzaiolo --help`.
#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/cli.h"

int main(int argc, char** argv) {
  // Each worker thread (templates, rasterising) would get a heap arena of its
  // own that keeps its freed pages; a second arena shared by all of them still
  // kept 3 MB of the rasterisers' freed pieces, among the templates' live ones,
  // that no trim could hand back. One heap for all.
  mallopt(M_ARENA_MAX, 1);
  std::vector<std::string> args(argv + 1, argv + argc);
  pz::app::ParsedArgs parsed = pz::app::parseArgs(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "pizzaiolo: %s\n", parsed.error.c_str());
    return 2;
  }
  const pz::app::Options& o = parsed.options;
  if (o.help) {
    std::fputs(pz::app::usageText().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("pizzaiolo %s\n", PZ_VERSION);
    return 0;
  }
  pz::app::App app(o);
  if (int code = app.boot(); code != 0) return code;
  return app.run();
}
