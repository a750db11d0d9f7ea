// SDL_mixer, loaded when the audio is first opened rather than by the dynamic
// loader at exec: it brings some thirty libraries of its own (fluidsynth,
// JACK, PulseAudio, libsndfile...) that would otherwise delay the first frame.
// The signatures come from SDL_mixer.h itself; only the names are listed here.
#pragma once
#include <SDL_mixer.h>

#include <initializer_list>
#include <string>

// Every SDL_mixer function the engine calls, without its Mix_ prefix.
// (Left as written: clang-format lays this list out anew at every pass.)
// clang-format off
#define PZ_MIXER_FUNCTIONS(X)                                                            \
  X(OpenAudioDevice) X(CloseAudio) X(QuickLoad_RAW) X(FreeChunk) X(AllocateChannels)    \
  X(GroupChannels) X(GroupAvailable) X(GroupOldest) X(HaltChannel) X(HaltGroup)         \
  X(Volume) X(PlayChannel) X(Playing) X(HookMusic)
// clang-format on

namespace pz {

struct MixerApi {
#define PZ_MIXER_MEMBER(name) decltype(&Mix_##name) name = nullptr;
  PZ_MIXER_FUNCTIONS(PZ_MIXER_MEMBER)
#undef PZ_MIXER_MEMBER
};

/// A loaded SDL_mixer: the library's handle, the name it was found by and
/// its functions.
struct MixerLibrary {
  void* handle = nullptr;
  std::string name;
  MixerApi api;
};

/// Opens the first of `names` that the dynamic loader finds and resolves every
/// function. On failure nothing stays open, and `why` names the library and
/// what it lacks.
bool loadMixerLibrary(std::initializer_list<const char*> names, MixerLibrary& out, std::string& why);

/// The game's SDL_mixer, loaded on the first call and kept for the life of
/// the process. nullptr when it cannot be loaded; `why` then says why.
const MixerLibrary* mixer(std::string* why = nullptr);

}  // namespace pz
