// Audio outputs. SdlAudio plays the synthesised clips through SDL_mixer: cues
// are one-shots on a free channel of their source's channel group, so they
// overlap and stopping the group halts them all; the music loops on a
// channel of its own. NullAudio is the silent output of headless runs.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"

struct Mix_Chunk;

namespace pz {

struct MixerApi;

class SdlAudio : public AudioOut {
 public:
  /// Loads SDL_mixer, opens the audio device at 44.1 kHz and synthesises every
  /// clip. Without the library or a usable device it says why through `log`
  /// and stays silent.
  explicit SdlAudio(std::function<void(std::string_view)> log = {});
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  bool ok() const { return open_; }

  void playOneShot(int group, std::string_view clip, float volume) override;
  void stopGroup(int group) override;
  void playMusic(std::string_view clip, float volume, bool loop) override;
  void stopMusic() override;
  void setMusicVolume(float v) override;
  void setMusicPitch(float p) override;
  void setMuted(bool music, bool cues) override;

  /// Channels of `group` playing right now.
  int playing(int group) const;
  bool musicPlaying() const;
  static constexpr int kCueChannels = 16;

 private:
  struct Clip {
    std::vector<int16_t> samples;
    Mix_Chunk* chunk = nullptr;
  };
  Mix_Chunk* chunk(std::string_view name);
  int channelsOf(int group);
  void applyMusicVolume();
  void startMusicChunk();

  const MixerApi* mix_ = nullptr;
  bool open_ = false;  // implies mix_
  int rate_ = 44100;
  std::map<std::string, Clip, std::less<>> clips_;
  std::map<int, int> groupFirst_;  // group tag -> first channel of its block
  int channels_ = 1;               // channel 0 is the music's
  std::vector<float> channelVolume_;
  Clip pitched_;                   // the music resampled for a pitch other than 1
  std::string musicClip_;
  float musicVolume_ = 1, musicPitch_ = 1;
  bool musicLoop_ = true, musicOn_ = false;
  bool musicMuted_ = false, cuesMuted_ = false;
};

/// Plays nothing; remembers only what a status line would show.
class NullAudio : public AudioOut {
 public:
  void playOneShot(int, std::string_view, float) override {}
  void stopGroup(int) override {}
  void playMusic(std::string_view clip, float, bool) override { music = std::string(clip); }
  void stopMusic() override { music.clear(); }
  void setMusicVolume(float) override {}
  void setMusicPitch(float) override {}
  void setMuted(bool m, bool c) override {
    musicMuted = m;
    cuesMuted = c;
  }
  std::string music;
  bool musicMuted = false, cuesMuted = false;
};

}  // namespace pz
