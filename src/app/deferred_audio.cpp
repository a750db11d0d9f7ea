/*
 * Keeps the latest music, mute and pause requests while real_ is null, replays them in attach, and
 * forwards calls from then on. Attaching null at that stage leaves it recording.
 */
#include "app/deferred_audio.h"

namespace pz::app {

void DeferredAudio::attach(std::unique_ptr<AudioOut> real) {
  real_ = std::move(real);
  if (!real_) return;
  if (muteSet_) real_->setMuted(muteMusic_, muteCues_);
  // Follows the mute, so music starts with it already set, and precedes the volume: a clip played
  // at 0.8 and then set to 0.5 ends at 0.5.
  if (musicPlaying_) real_->playMusic(musicClip_, musicVolume_, musicLoop_);
  if (volumeSet_ >= 0) real_->setMusicVolume(volumeSet_);
  if (pitch_ >= 0) real_->setMusicPitch(pitch_);
  if (paused_) real_->setPaused(true);
}

void DeferredAudio::playOneShot(int group, std::string_view clip, float volume) {
  if (real_) real_->playOneShot(group, clip, volume);
}

void DeferredAudio::stopGroup(int group) {
  if (real_) real_->stopGroup(group);
}

void DeferredAudio::playMusic(std::string_view clip, float volume, bool loop) {
  if (real_) return real_->playMusic(clip, volume, loop);
  musicPlaying_ = true;
  musicClip_ = clip;
  musicVolume_ = volume;
  musicLoop_ = loop;
  // The new clip brings its own volume; an older request must not override it in attach.
  volumeSet_ = -1;
}

void DeferredAudio::stopMusic() {
  if (real_) return real_->stopMusic();
  musicPlaying_ = false;
}

void DeferredAudio::setMusicVolume(float v) {
  if (real_) return real_->setMusicVolume(v);
  volumeSet_ = v;
}

void DeferredAudio::setMusicPitch(float p) {
  if (real_) return real_->setMusicPitch(p);
  pitch_ = p;
}

void DeferredAudio::setMuted(bool music, bool cues) {
  if (real_) return real_->setMuted(music, cues);
  muteSet_ = true;
  muteMusic_ = music;
  muteCues_ = cues;
}

void DeferredAudio::setPaused(bool paused) {
  paused_ = paused;
  if (real_) real_->setPaused(paused);
}

}  // namespace pz::app
