#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/internal/mixer_library.h"
#include "platform/synth.h"

namespace pz {

namespace {
constexpr int kRate = 44100;

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

Mix_Chunk* makeChunk(const MixerApi& mix, std::vector<int16_t>& samples) {
  if (samples.empty()) return nullptr;
  return mix.QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.data()),
                           static_cast<Uint32>(samples.size() * sizeof(int16_t)));
}
std::atomic<unsigned long long> gCallbacks{0};
// The music is the mixer's last step of each callback: one call of the game's sound.
void SDLCALL mixMusic(void* stream, Uint8* out, int bytes) {
  gCallbacks.fetch_add(1, std::memory_order_relaxed);
  static_cast<MusicStream*>(stream)->mix(reinterpret_cast<int16_t*>(out), bytes / 2);
}
}  // namespace

void MusicStream::mix(int16_t* out, int n) {
  const std::vector<int16_t>* s = playing.load(std::memory_order_acquire) ? samples.load() : nullptr;
  if (unsigned g = starts.load(); g != started_) {
    started_ = g;
    pos_ = 0;
  }
  const size_t len = s ? s->size() : 0;
  const double st = step.load();
  const int g = gain.load();
  const bool loops = loop.load();
  int i = 0;
  for (; i < n && len > 0; ++i) {
    if (pos_ >= static_cast<double>(len)) {
      if (!loops) {
        playing = false;
        break;
      }
      pos_ = std::fmod(pos_, static_cast<double>(len));
    }
    auto k = static_cast<size_t>(pos_);
    double f = pos_ - static_cast<double>(k);
    int a = (*s)[k];
    int b = k + 1 < len ? (*s)[k + 1] : loops ? (*s)[0] : a;  // a loop's end leads into its start
    out[i] = static_cast<int16_t>(std::lround((a + (b - a) * f) * g / MIX_MAX_VOLUME));
    pos_ += st;
  }
  std::fill(out + i, out + n, int16_t{0});
}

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
  // The music is mixed from its own rate as it plays and is made now; a cue
  // becomes a chunk at the output's rate when it is first played (a fraction
  // of a millisecond), so the cues of steps not played hold no memory.
  for (const std::string& name : clipNames()) {
    Clip& c = clips_[name];
    c.cue = madeRate(name, rate_) == rate_;
    if (!c.cue) c.samples = synthesizeAsMade(name, rate_);
  }
  channelsOf(0);
  mix_->HookMusic(mixMusic, &music_);
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  mix_->HookMusic(nullptr, nullptr);  // returns once the audio thread is out of it
  mix_->HaltChannel(-1);
  // The samples go only once the audio thread has ended: it may still be
  // reading the music's when the hook is taken away.
  mix_->CloseAudio();
  for (auto& [name, c] : clips_) forget(c);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::chunk(std::string_view name) {
  auto it = clips_.find(name);
  if (it == clips_.end() || !it->second.cue) return nullptr;
  const uint64_t now = SDL_GetTicks64();
  // A cue not played for a while is let go (every one is far shorter), and
  // is made again, the same, if it is played again.
  for (auto& [other, c] : clips_)
    if (c.chunk && !c.streamed && &c != &it->second && now - c.played > cueKeptMs_) forget(c);
  Clip& c = it->second;
  if (!c.chunk) {
    if (c.samples.empty()) c.samples = synthesizeAsMade(name, rate_);
    c.chunk = makeChunk(*mix_, c.samples);
  }
  c.played = now;
  return c.chunk;
}

void SdlAudio::forget(Clip& c) {
  if (c.chunk) mix_->FreeChunk(c.chunk);  // halts any channel still playing it
  c.chunk = nullptr;
  std::vector<int16_t>().swap(c.samples);
}

size_t SdlAudio::cueBytes() const {
  size_t n = 0;
  for (const auto& [name, c] : clips_)
    if (c.cue) n += c.samples.size() * sizeof(int16_t);
  return n;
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

bool SdlAudio::musicPlaying() const { return open_ && music_.playing; }

void SdlAudio::playMusic(std::string_view clip, float volume, bool loop) {
  if (!open_) return;
  musicVolume_ = volume;
  auto it = clips_.find(clip);
  if (it != clips_.end() && it->second.cue && !it->second.streamed) {
    // A cue played as music is kept from then on: the stream reads its samples.
    it->second.streamed = true;
    if (!it->second.chunk) it->second.samples = synthesizeAsMade(clip, rate_);
  }
  bool known = it != clips_.end() && !it->second.samples.empty();
  music_.playing = false;
  if (!known) return;
  music_.samples = &it->second.samples;
  music_.step = static_cast<float>(madeRate(clip, rate_)) / static_cast<float>(rate_) * musicPitch_;
  music_.loop = loop;
  applyMusicVolume();
  ++music_.starts;
  music_.playing.store(true, std::memory_order_release);
}

void SdlAudio::stopMusic() {
  if (!open_) return;
  music_.playing = false;
}

void SdlAudio::setMusicVolume(float v) {
  if (!open_) return;
  musicVolume_ = v;
  applyMusicVolume();
}

void SdlAudio::applyMusicVolume() { music_.gain = musicMuted_ ? 0 : mixVolume(musicVolume_); }

void SdlAudio::setMusicPitch(float p) {
  if (!open_ || !(p > 0.05f) || p == musicPitch_) return;
  // Faster and higher above 1, from where the music is: the step through the loop scales.
  music_.step = music_.step * (p / musicPitch_);
  musicPitch_ = p;
}

void SdlAudio::setMuted(bool music, bool cues) {
  if (!open_) return;
  musicMuted_ = music;
  cuesMuted_ = cues;
  applyMusicVolume();
  for (int ch = 0; ch < channels_; ++ch) mix_->Volume(ch, cuesMuted_ ? 0 : mixVolume(channelVolume_[ch]));
}

unsigned long long SdlAudio::callbacks() { return gCallbacks.load(std::memory_order_relaxed); }

void SdlAudio::setPaused(bool paused) {
  if (!open_) return;
  // SDL_mixer keeps its device's id to itself; the game opens no other
  // device, so every open one is the mixer's. Ids start at 1 (SDL_OpenAudio's).
  // Asking about an id that is not open sets SDL's error, which is put back.
  std::string error = SDL_GetError();
  for (SDL_AudioDeviceID id = 1; id <= 16; ++id)
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) SDL_PauseAudioDevice(id, paused ? 1 : 0);
  SDL_SetError("%s", error.c_str());
}

}  // namespace pz
