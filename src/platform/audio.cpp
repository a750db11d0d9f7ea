#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/mixer_library.h"
#include "platform/synth.h"

namespace pz {

namespace {
constexpr int kMusicChannel = 0;
constexpr int kRate = 44100;

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

Mix_Chunk* makeChunk(const MixerApi& mix, std::vector<int16_t>& samples) {
  if (samples.empty()) return nullptr;
  return mix.QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.data()),
                           static_cast<Uint32>(samples.size() * sizeof(int16_t)));
}
}  // namespace

SdlAudio::SdlAudio(std::function<void(std::string_view)> log) {
  auto say = [&log](const std::string& why) {
    if (log) log("audio: " + why + "; the game stays silent");
  };
  std::string missing;
  const MixerLibrary* lib = mixer(&missing);
  if (!lib) {
    say(missing);
    return;
  }
  mix_ = &lib->api;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    say(std::string("no audio device (") + SDL_GetError() + ")");
    return;
  }
  // No format changes allowed: SDL converts to the device, and the raw chunks
  // stay exactly what was synthesised (mono, signed 16-bit, 44.1 kHz).
  if (mix_->OpenAudioDevice(kRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
    say(std::string("cannot open the mixer (") + Mix_GetError() + ")");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  open_ = true;
  rate_ = kRate;
  if (log) log("audio: open, " + std::to_string(kRate) + " Hz mono, through " + lib->name);
  mix_->AllocateChannels(1);
  mix_->ReserveChannels(1);  // the music's channel is never picked for a cue
  channelVolume_.assign(1, 1.f);
  for (const std::string& name : clipNames()) {
    Clip& c = clips_[name];
    c.samples = synthesize(name, rate_);
    c.chunk = makeChunk(*mix_, c.samples);
  }
  channelsOf(0);
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  mix_->HaltChannel(-1);
  for (auto& [name, c] : clips_)
    if (c.chunk) mix_->FreeChunk(c.chunk);
  if (pitched_.chunk) mix_->FreeChunk(pitched_.chunk);
  mix_->CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::chunk(std::string_view name) {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second.chunk;
}

int SdlAudio::channelsOf(int group) {
  auto it = groupFirst_.find(group);
  if (it != groupFirst_.end()) return it->second;
  // Each source group gets a block of channels of its own, tagged with it.
  int first = channels_;
  channels_ += kCueChannels;
  mix_->AllocateChannels(channels_);
  channelVolume_.resize(channels_, 1.f);
  mix_->GroupChannels(first, channels_ - 1, group);
  groupFirst_[group] = first;
  return first;
}

void SdlAudio::playOneShot(int group, std::string_view clip, float volume) {
  if (!open_) return;
  group = std::max(group, 0);  // tag -1 would mean every channel, the music's too
  Mix_Chunk* c = chunk(clip);
  if (!c) return;
  channelsOf(group);
  int ch = mix_->GroupAvailable(group);
  if (ch < 0) {
    // Every channel busy: the oldest cue gives way, so the newest is always heard.
    ch = mix_->GroupOldest(group);
    if (ch < 0) return;
    mix_->HaltChannel(ch);
  }
  channelVolume_[ch] = volume;
  mix_->Volume(ch, cuesMuted_ ? 0 : mixVolume(volume));
  mix_->PlayChannel(ch, c, 0);
}

void SdlAudio::stopGroup(int group) {
  if (!open_) return;
  group = std::max(group, 0);
  if (groupFirst_.count(group)) mix_->HaltGroup(group);
}

int SdlAudio::playing(int group) const {
  if (!open_) return 0;
  auto it = groupFirst_.find(group);
  if (it == groupFirst_.end()) return 0;
  int n = 0;
  for (int ch = it->second; ch < it->second + kCueChannels; ++ch) n += mix_->Playing(ch) ? 1 : 0;
  return n;
}

bool SdlAudio::musicPlaying() const { return open_ && mix_->Playing(kMusicChannel) != 0; }

void SdlAudio::playMusic(std::string_view clip, float volume, bool loop) {
  if (!open_) return;
  musicClip_ = std::string(clip);
  musicVolume_ = volume;
  musicLoop_ = loop;
  musicOn_ = true;
  startMusicChunk();
}

void SdlAudio::startMusicChunk() {
  Mix_Chunk* c = musicPitch_ == 1.f ? chunk(musicClip_) : pitched_.chunk;
  mix_->HaltChannel(kMusicChannel);
  if (!c) return;
  applyMusicVolume();
  mix_->PlayChannel(kMusicChannel, c, musicLoop_ ? -1 : 0);
}

void SdlAudio::stopMusic() {
  if (!open_) return;
  musicOn_ = false;
  mix_->HaltChannel(kMusicChannel);
}

void SdlAudio::setMusicVolume(float v) {
  if (!open_) return;
  musicVolume_ = v;
  applyMusicVolume();
}

void SdlAudio::applyMusicVolume() {
  mix_->Volume(kMusicChannel, musicMuted_ ? 0 : mixVolume(musicVolume_));
}

void SdlAudio::setMusicPitch(float p) {
  if (!open_) return;
  if (!(p > 0.05f) || p == musicPitch_) return;
  musicPitch_ = p;
  if (pitched_.chunk) {
    mix_->HaltChannel(kMusicChannel);
    mix_->FreeChunk(pitched_.chunk);
  }
  pitched_ = {};
  if (p != 1.f) {
    // SDL_mixer has no pitch control: play a copy resampled by the pitch ratio
    // (faster and higher above 1), restarted from its beginning.
    auto it = clips_.find(musicClip_);
    if (it != clips_.end() && !it->second.samples.empty()) {
      const auto& src = it->second.samples;
      size_t n = static_cast<size_t>(src.size() / p);
      pitched_.samples.resize(std::max<size_t>(n, 1));
      for (size_t i = 0; i < pitched_.samples.size(); ++i) {
        double x = i * static_cast<double>(p);
        size_t k = static_cast<size_t>(x) % src.size();
        double f = x - std::floor(x);
        pitched_.samples[i] = static_cast<int16_t>(src[k] + (src[(k + 1) % src.size()] - src[k]) * f);
      }
      pitched_.chunk = makeChunk(*mix_, pitched_.samples);
    }
  }
  if (musicOn_) startMusicChunk();
}

void SdlAudio::setMuted(bool music, bool cues) {
  if (!open_) return;
  musicMuted_ = music;
  cuesMuted_ = cues;
  applyMusicVolume();
  for (int ch = 1; ch < channels_; ++ch) mix_->Volume(ch, cuesMuted_ ? 0 : mixVolume(channelVolume_[ch]));
}

}  // namespace pz
