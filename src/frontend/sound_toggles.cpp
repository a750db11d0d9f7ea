/*
 * Flips two mute flags and keeps the settings store, the audio output and the crossed-out marks in
 * step with them. Startup loads both flags from the store, and a press flips one. Both paths end
 * in apply(), which pushes both flags out again.
 */
#include "frontend/sound_toggles.h"

#include "platform/node.h"
#include "platform/world.h"

static const pz::Register<SoundToggles> reg("SoundToggles", {{"ToggleMusic", &SoundToggles::ToggleMusic},
                                                             {"ToggleCues", &SoundToggles::ToggleCues}});

void SoundToggles::fields(pz::FieldVisitor& v) {
  v.visit("musicOffMark", musicOffMark);
  v.visit("cuesOffMark", cuesOffMark);
}

void SoundToggles::start() {
  if (const pz::PrefStore* settings = world().services().settings) {
    music_ = settings->getInt(kMusicKey, 0) == 1;
    cues_ = settings->getInt(kCuesKey, 0) == 1;
  }
  apply();
}

void SoundToggles::ToggleMusic() { toggle(music_, kMusicKey); }

void SoundToggles::ToggleCues() { toggle(cues_, kCuesKey); }

void SoundToggles::toggle(bool& muted, const char* key) {
  // A locked key leaves flag, store and output untouched; with no store the flip still works but
  // is not saved.
  pz::PrefStore* settings = world().services().settings;
  if (settings && settings->locked(key)) return;  // the household holds it
  muted = !muted;
  if (settings) settings->setInt(key, muted ? 1 : 0);
  apply();
}

void SoundToggles::apply() {
  if (pz::AudioOut* audio = world().services().audio) audio->setMuted(music_, cues_);
  if (musicOffMark) musicOffMark->setActive(music_);
  if (cuesOffMark) cuesOffMark->setActive(cues_);
}
