// Audio outputs. SdlAudio plays the synthesised clips through SDL_mixer: cues
// are one-shots on a free channel of their source's channel group, so they
// overlap and stopping the group halts them all; the music is SDL_mixer's
// music stream, fed from the loop as it was made. NullAudio is the silent
// output of headless runs.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"

struct Mix_Chunk;

namespace pz {

struct MixerApi;

/// The music as it plays: the loop is kept at the rate it was made at (half
/// the output's) and stretched to the output as it is mixed, by linear
/// interpolation, with the pitch in the same step. So no full-rate copy, nor
/// a copy for another pitch, is ever held. Set from the game's thread, mixed
/// on the audio thread.
struct MusicStream {
  std::atomic<const std::vector<int16_t>*> samples{nullptr};  // outlives the stream
  std::atomic<float> step{0.5f};                              // source samples per output sample
  std::atomic<int> gain{128};                                 // 0 .. 128 (SDL_mixer's full volume)
  std::atomic<bool> loop{true}, playing{false};
  std::atomic<unsigned> starts{0};  // bumped to play from the beginning

  /// Fills `out` with the next `n` output samples (silence when stopped);
  /// a piece that does not loop stops at its end.
  void mix(int16_t* out, int n);

 private:
  double pos_ = 0;  // the audio thread's own
  unsigned started_ = 0;
};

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
  void setPaused(bool paused) override;

  /// How many times the device has called the game for sound so far.
  static unsigned long long callbacks();
  /// Channels of `group` playing right now.
  int playing(int group) const;
  bool musicPlaying() const;
  const MusicStream& music() const { return music_; }
  static constexpr int kCueChannels = 16;
  /// A cue not played for this long is freed (the longest lasts 2.5 s, so
  /// none is cut short): a step's cues held 1 MB at 20 s, and making one
  /// again costs a fraction of a millisecond.
  static constexpr uint64_t kCueKeptMs = 4000;
  /// The cues' samples held right now: only those played lately.
  size_t cueBytes() const;
  /// How long an unplayed cue is kept (tests shorten it).
  void keepCuesFor(uint64_t ms) { cueKeptMs_ = ms; }

 private:
  struct Clip {
    std::vector<int16_t> samples;        // at madeRate(); a cue's only while it has a chunk
    Mix_Chunk* chunk = nullptr;          // a cue's (the music is streamed)
    bool cue = false, streamed = false;  // streamed: played as music too, so kept
    uint64_t played = 0;                 // SDL ticks of its last play
  };
  /// A cue's chunk, made on its first play; frees the cues long unplayed.
  Mix_Chunk* chunk(std::string_view name);
  void forget(Clip& c);
  int channelsOf(int group);
  void applyMusicVolume();

  const MixerApi* mix_ = nullptr;
  bool open_ = false;  // implies mix_
  int rate_ = 44100;
  std::map<std::string, Clip, std::less<>> clips_;
  std::map<int, int> groupFirst_;  // group tag -> first channel of its block
  int channels_ = 0;
  std::vector<float> channelVolume_;
  MusicStream music_;
  float musicVolume_ = 1, musicPitch_ = 1;
  bool musicMuted_ = false, cuesMuted_ = false;
  uint64_t cueKeptMs_ = kCueKeptMs;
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
