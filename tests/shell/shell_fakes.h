// Fakes for the shell tests: a platform that records what was asked of it,
// an audio output that records every call, an in-memory preference store.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/services.h"
#include "support/mem_prefs.h"

namespace shelltest {

// Turns platform and audio calls into short text lines kept in call order, so a test can check a
// whole sequence by comparing one vector. Nothing is carried out: a quit request is just another
// entry. The lists grow until a test clears them, which is how start-up calls are left out of a
// comparison. Log lines go to a list of their own and so never disturb the order of the platform
// calls.
class FakePlatform : public pz::Platform {
 public:
  std::vector<std::string> calls;  // "fullscreen 1024x768", "neverSleep", "url X"
  std::vector<std::string> logs;
  void requestFullscreen(int w, int h) override {
    calls.push_back("fullscreen " + std::to_string(w) + "x" + std::to_string(h));
  }
  void setNeverSleep() override { calls.push_back("neverSleep"); }
  void openUrl(std::string_view u) override { calls.push_back("url " + std::string(u)); }
  void quit() override { calls.push_back("quit"); }
  void log(std::string_view line) override { logs.emplace_back(line); }
};

class FakeAudio : public pz::AudioOut {
 public:
  std::vector<std::string> calls;
  void playOneShot(int group, std::string_view clip, float volume) override {
    calls.push_back("cue " + std::to_string(group) + " " + std::string(clip) + " " + num(volume));
  }
  void stopGroup(int group) override { calls.push_back("stop " + std::to_string(group)); }
  // The volume is not part of the entry, so a comparison covers the clip and the loop flag alone.
  void playMusic(std::string_view clip, float volume, bool loop) override {
    calls.push_back("music " + std::string(clip) + (loop ? " loop" : ""));
  }
  void stopMusic() override { calls.push_back("stopMusic"); }
  void setMusicVolume(float v) override { calls.push_back("musicVolume " + num(v)); }
  void setMusicPitch(float p) override { calls.push_back("musicPitch " + num(p)); }
  // The two flags are written as adjacent digits, m first: true and false give "muted 10".
  void setMuted(bool m, bool c) override {
    calls.push_back(std::string("muted ") + (m ? "1" : "0") + (c ? "1" : "0"));
  }

 private:
  // Two fixed decimals keep the expected strings short and stable: 0.25f gives "0.25" and 1.5f
  // gives "1.50".
  static std::string num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
  }
};

using MemPrefs = pztest::MemPrefs;

}  // namespace shelltest
