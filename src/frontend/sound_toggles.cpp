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

void SoundToggles::ToggleMusic() {
  pz::PrefStore* settings = world().services().settings;
  if (settings && settings->locked(kMusicKey)) return;  // the household holds it
  music_ = !music_;
  if (settings) settings->setInt(kMusicKey, music_ ? 1 : 0);
  apply();
}

void SoundToggles::ToggleCues() {
  pz::PrefStore* settings = world().services().settings;
  if (settings && settings->locked(kCuesKey)) return;  // the household holds it
  cues_ = !cues_;
  if (settings) settings->setInt(kCuesKey, cues_ ? 1 : 0);
  apply();
}

void SoundToggles::apply() {
  if (pz::AudioOut* audio = world().services().audio) audio->setMuted(music_, cues_);
  if (musicOffMark) musicOffMark->setActive(music_);
  if (cuesOffMark) cuesOffMark->setActive(cues_);
}
