#include "platform/internal/mixer_library.h"

#ifdef __EMSCRIPTEN__
// The web build links SDL_mixer in: a page has no loader to defer it to.
namespace pz {

bool loadMixerLibrary(std::initializer_list<const char*>, MixerLibrary& out, std::string& why) {
  out = {};
  why = "a web page loads no libraries";
  return false;
}

const MixerLibrary* mixer(std::string* why) {
  static const MixerLibrary linked = [] {
    MixerLibrary l;
    l.name = "SDL2_mixer";
#define PZ_MIXER_LINK(fn) l.api.fn = &Mix_##fn;
    PZ_MIXER_FUNCTIONS(PZ_MIXER_LINK)
#undef PZ_MIXER_LINK
    return l;
  }();
  if (why) why->clear();
  return &linked;
}

}  // namespace pz
#else
#include <dlfcn.h>

namespace pz {

namespace {
template <typename F>
bool resolve(void* handle, const char* symbol, F& fn) {
  fn = reinterpret_cast<F>(dlsym(handle, symbol));
  return fn != nullptr;
}
}  // namespace

bool loadMixerLibrary(std::initializer_list<const char*> names, MixerLibrary& out, std::string& why) {
  out = {};
  why.clear();
  std::string tried;
  for (const char* n : names) {
    // Local: its symbols stay out of the way of everything loaded later.
    if ((out.handle = dlopen(n, RTLD_NOW | RTLD_LOCAL))) {
      out.name = n;
      break;
    }
    const char* err = dlerror();
    tried += tried.empty() ? "" : "; ";
    tried += err ? err : n;
  }
  if (!out.handle) {
    why = "cannot load SDL_mixer (" + tried + ")";
    return false;
  }
  std::string missing;
#define PZ_MIXER_RESOLVE(fn)                        \
  if (!resolve(out.handle, "Mix_" #fn, out.api.fn)) \
    missing += std::string(missing.empty() ? "" : ", ") + "Mix_" #fn;
  PZ_MIXER_FUNCTIONS(PZ_MIXER_RESOLVE)
#undef PZ_MIXER_RESOLVE
  if (missing.empty()) return true;
  why = out.name + " lacks " + missing;
  dlclose(out.handle);
  out = {};
  return false;
}

const MixerLibrary* mixer(std::string* why) {
  // Loaded once and kept: opening the audio again (tests do) finds it ready,
  // and a handle in a static stays reachable, so the leak checker is quiet.
  struct Loaded {
    MixerLibrary lib;
    std::string why;
    bool ok;
    Loaded() : ok(loadMixerLibrary({"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}, lib, why)) {}
  };
  static const Loaded loaded;
  if (why) *why = loaded.why;
  return loaded.ok ? &loaded.lib : nullptr;
}

}  // namespace pz
#endif
