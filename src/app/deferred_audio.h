// Audio that starts after the first frame: the game talks to this stand-in
// from boot on, and once the window shows its first picture the real output
// is attached and takes over the music and mute state set so far. Cues
// played before then are dropped (nothing has been shown to sound for yet).
#pragma once
#include <memory>
#include <string>

#include "platform/services.h"

namespace pz::app {

class DeferredAudio : public AudioOut {
 public:
  void attach(std::unique_ptr<AudioOut> real);
  bool attached() const { return real_ != nullptr; }

  void playOneShot(int group, std::string_view clip, float volume) override;
  void stopGroup(int group) override;
  void playMusic(std::string_view clip, float volume, bool loop) override;
  void stopMusic() override;
  void setMusicVolume(float v) override;
  void setMusicPitch(float p) override;
  void setMuted(bool music, bool cues) override;
  void setPaused(bool paused) override;

 private:
  std::unique_ptr<AudioOut> real_;
  // What was asked before the real output came.
  bool musicPlaying_ = false, musicLoop_ = false;
  std::string musicClip_;
  float musicVolume_ = 1, volumeSet_ = -1, pitch_ = -1;
  bool muteSet_ = false, muteMusic_ = false, muteCues_ = false;
  bool paused_ = false;
};

}  // namespace pz::app
