/*
 * Holds two mute flags in memory, reads them from the settings once at start and, on a toggle,
 * flips one, stores it and applies both, so the audio output and the marks are set from the same
 * two values.
 */
#include "frontend/sound_toggles.h"

#include "platform/node.h"
#include "platform/world.h"

static const pz::Register<SoundToggles> reg("SoundToggles", {{"ToggleMusic", &SoundToggles::ToggleMusic},
                                                             {"ToggleCues", &SoundToggles::ToggleCues}});

namespace {
constexpr const char* kMusicKey = "musicMuted";
constexpr const char* kCuesKey = "cuesMuted";
}  // namespace

void SoundToggles::fields(pz::FieldVisitor& v) {
  v.visit("musicOffMark", musicOffMark);
  v.visit("cuesOffMark", cuesOffMark);
}

void SoundToggles::start() {
  if (const pz::PrefStore* settings = world().services().settings) {
    // A key never stored reads as 0, so the sound is on by default; only the value 1 mutes.
    music_ = settings->getInt(kMusicKey, 0) == 1;
    cues_ = settings->getInt(kCuesKey, 0) == 1;
  }
  apply();
}

void SoundToggles::ToggleMusic() {
  music_ = !music_;
  // Without a settings store the flip still takes effect, but it is not remembered.
  if (pz::PrefStore* settings = world().services().settings) settings->setInt(kMusicKey, music_ ? 1 : 0);
  apply();
}

void SoundToggles::ToggleCues() {
  cues_ = !cues_;
  if (pz::PrefStore* settings = world().services().settings) settings->setInt(kCuesKey, cues_ ? 1 : 0);
  apply();
}

void SoundToggles::apply() {
  if (pz::AudioOut* audio = world().services().audio) audio->setMuted(music_, cues_);
  if (musicOffMark) musicOffMark->setActive(music_);
  if (cuesOffMark) cuesOffMark->setActive(cues_);
}
