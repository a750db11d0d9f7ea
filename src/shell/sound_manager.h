// SoundManager: the resident component that plays the game's sound cues.
//
// Every cue is a one-shot on the cue source, the AudioSource on the manager's
// own node, so cues overlap and survive screen changes; stopping that source
// silences every cue still sounding. The background music is a source of its
// own on a child node, playing as the scene configures it. Warnings play on a
// source of their own too (`Alerts`), so that the release of the press they
// warn of, which stops the cue source, lets them finish.
#pragma once
#include <string>

#include "platform/component.h"

namespace pz {
class AudioSource;
}

class SoundManager : public pz::ComponentOf<SoundManager> {
 public:
  /// The registered manager, found again when the cached one is gone; nullptr when none lives.
  static SoundManager* instance();

  // Clip names, in declaration order.
  std::string eating, itemclick, swipe, peel, chop, play, amazing, levelup, particle, mixer, kneading,
      rolling, chopping, cheese, ovenWork, ovenbtn, ovenReady;
  std::string locked = "locked";        // a tap on a stall that is not open yet
  std::string warning = "warning";      // a danger a child is heading into
  std::string levelfail = "levelfail";  // a step failed: sorry, and another go
  pz::AudioSource* Background = nullptr;
  /// Where warnings play; without it, the cue source.
  pz::AudioSource* Alerts = nullptr;

  void fields(pz::FieldVisitor& v) override;
  void awake() override;

  void PlayClickSound();
  void PlayItemClickSound();
  void PlaylevelCompleteSound();
  void PlayAmazingSound();
  void PlayParticleSound();
  void PlaykneadSound();
  void PlayRollingDoughSound();
  void PlayPeelingSound();
  void PlayChopingSound();
  void PlayChoppingSound();
  void PlayCheeseGraterSound();
  void PlayMixerSound();
  void PlayOvenbtnSound();
  void PlayOvenWorkingSound();
  void PlayOvenReadySound();
  void PlayEatSound();
  void PlaySwipeSound();
  /// Softer than the other cues: an answer, not a reward.
  void PlayLockedSound();
  /// A danger is near: the mixer held nearly too long, the rolling pin off the
  /// dough. On `Alerts`: stopping the cue source does not cut it off.
  void PlayWarningSound();
  /// The level-fail panel: a sorry sound, never the level-complete jingle.
  void PlayLevelFailSound();

  /// Stops the cue source: every cue still sounding, not only the mixer's.
  void StopMixerSound();
  void SetBackgroundMusicVolume(float value);
  void SetBackgroundMusicPitch(float value);

 private:
  void cue(const char* op, const std::string& clip, float volume = 1.0f, pz::AudioSource* on = nullptr);
  static pz::Ref<SoundManager> _instance;
};
