// SoundToggles: the title menu's two mute switches, one for the music and one
// for the sound cues. The choice is kept in the settings store and applied
// to the audio output when the title starts and on every change; each switch
// shows a crossed-out mark while its sound is off.
#pragma once
#include "platform/component.h"

class SoundToggles : public pz::ComponentOf<SoundToggles> {
 public:
  /// The settings keys of the two switches.
  static constexpr const char* kMusicKey = "musicMuted";
  static constexpr const char* kCuesKey = "cuesMuted";
  pz::Node* musicOffMark = nullptr;
  pz::Node* cuesOffMark = nullptr;

  void fields(pz::FieldVisitor& v) override;
  void start() override;

  void ToggleMusic();
  void ToggleCues();

  bool musicMuted() const { return music_; }
  bool cuesMuted() const { return cues_; }

 private:
  void toggle(bool& muted, const char* key);
  void apply();
  bool music_ = false, cues_ = false;
};
