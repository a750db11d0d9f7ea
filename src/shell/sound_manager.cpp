/*
 * Turns each cue request into a one-shot on an audio source and a report to the world's observers.
 * The Play methods differ only in the name, clip, volume and source they hand to cue, which does
 * both jobs. Clip names and the two extra sources arrive through fields, and awake settles which
 * manager is the resident one. Stopping acts on the source of the manager's own node, while the
 * music setters touch Background alone and report nothing.
 */
#include "shell/sound_manager.h"

#include "platform/components.h"
#include "platform/node.h"
#include "shell/observe.h"
#include "shell/resident.h"

pz::Ref<SoundManager> SoundManager::_instance;

// Each string matches its method's spelling exactly, odd capitals included. The two music setters,
// which take a value, are not in this table.
static const pz::Register<SoundManager> reg("SoundManager",
                                            {{"PlayClickSound", &SoundManager::PlayClickSound},
                                             {"PlayItemClickSound", &SoundManager::PlayItemClickSound},
                                             {"PlaylevelCompleteSound",
                                              &SoundManager::PlaylevelCompleteSound},
                                             {"PlayAmazingSound", &SoundManager::PlayAmazingSound},
                                             {"PlayParticleSound", &SoundManager::PlayParticleSound},
                                             {"PlaykneadSound", &SoundManager::PlaykneadSound},
                                             {"PlayRollingDoughSound", &SoundManager::PlayRollingDoughSound},
                                             {"PlayPeelingSound", &SoundManager::PlayPeelingSound},
                                             {"PlayChopingSound", &SoundManager::PlayChopingSound},
                                             {"PlayChoppingSound", &SoundManager::PlayChoppingSound},
                                             {"PlayCheeseGraterSound", &SoundManager::PlayCheeseGraterSound},
                                             {"PlayMixerSound", &SoundManager::PlayMixerSound},
                                             {"PlayOvenbtnSound", &SoundManager::PlayOvenbtnSound},
                                             {"PlayOvenWorkingSound", &SoundManager::PlayOvenWorkingSound},
                                             {"PlayOvenReadySound", &SoundManager::PlayOvenReadySound},
                                             {"PlayEatSound", &SoundManager::PlayEatSound},
                                             {"PlaySwipeSound", &SoundManager::PlaySwipeSound},
                                             {"PlayLockedSound", &SoundManager::PlayLockedSound},
                                             {"PlayWarningSound", &SoundManager::PlayWarningSound},
                                             {"PlayLevelFailSound", &SoundManager::PlayLevelFailSound},
                                             {"StopMixerSound", &SoundManager::StopMixerSound}});

SoundManager* SoundManager::instance() { return findResidentInstance(_instance); }

void SoundManager::fields(pz::FieldVisitor& v) {
  v.visit("eating", eating);
  v.visit("itemclick", itemclick);
  v.visit("swipe", swipe);
  v.visit("peel", peel);
  v.visit("chop", chop);
  v.visit("play", play);
  v.visit("amazing", amazing);
  v.visit("levelup", levelup);
  v.visit("particle", particle);
  v.visit("mixer", mixer);
  v.visit("kneading", kneading);
  v.visit("rolling", rolling);
  v.visit("chopping", chopping);
  v.visit("cheese", cheese);
  v.visit("ovenWork", ovenWork);
  v.visit("ovenbtn", ovenbtn);
  v.visit("ovenReady", ovenReady);
  v.visit("locked", locked);
  v.visit("warning", warning);
  v.visit("levelfail", levelfail);
  v.visit("Background", Background);
  v.visit("Alerts", Alerts);
}

// The result can be ignored because nothing follows: a duplicate has already had its node
// destroyed by registerResident.
void SoundManager::awake() { registerResident(_instance, *this); }

// `op` is the name observers see, `clip` is what sounds. With `on` null the cue goes to the source
// on this node.
void SoundManager::cue(const char* op, const std::string& clip, float volume, pz::AudioSource* on) {
  // Looked up at each call: the cue source is whatever the node carries now.
  if (auto* source = on ? on : node().get<pz::AudioSource>()) source->playOneShot(clip, volume);
  // Reported even when no source was found, so an observed cue proves the request, not that
  // anything was heard.
  observe(world(), pz::Observed::Sound, op);
}

// Clip fields do not always share the method's name: the click plays `play`, and the
// level-complete cue plays `levelup`.
void SoundManager::PlayClickSound() { cue("PlayClickSound", play); }
void SoundManager::PlayItemClickSound() { cue("PlayItemClickSound", itemclick); }
void SoundManager::PlaylevelCompleteSound() { cue("PlaylevelCompleteSound", levelup); }
void SoundManager::PlayAmazingSound() { cue("PlayAmazingSound", amazing); }
void SoundManager::PlayParticleSound() { cue("PlayParticleSound", particle); }
void SoundManager::PlaykneadSound() { cue("PlaykneadSound", kneading); }
void SoundManager::PlayRollingDoughSound() { cue("PlayRollingDoughSound", rolling); }
void SoundManager::PlayPeelingSound() { cue("PlayPeelingSound", peel); }
// One letter apart from the next method, yet a separate cue: this one plays `chop`, the other
// `chopping`.
void SoundManager::PlayChopingSound() { cue("PlayChopingSound", chop); }
void SoundManager::PlayChoppingSound() { cue("PlayChoppingSound", chopping); }
void SoundManager::PlayCheeseGraterSound() { cue("PlayCheeseGraterSound", cheese); }
void SoundManager::PlayMixerSound() { cue("PlayMixerSound", mixer); }
void SoundManager::PlayOvenbtnSound() { cue("PlayOvenbtnSound", ovenbtn); }
void SoundManager::PlayOvenWorkingSound() { cue("PlayOvenWorkingSound", ovenWork); }
void SoundManager::PlayOvenReadySound() { cue("PlayOvenReadySound", ovenReady); }
void SoundManager::PlayEatSound() { cue("PlayEatSound", eating); }
void SoundManager::PlaySwipeSound() { cue("PlaySwipeSound", swipe); }
void SoundManager::PlayLockedSound() { cue("PlayLockedSound", locked, 0.6f); }
// The volume is spelled out only to reach the last parameter. If Alerts is null, cue falls back to
// this node's source, and StopMixerSound then cuts the warning off too.
void SoundManager::PlayWarningSound() { cue("PlayWarningSound", warning, 1.0f, Alerts); }
void SoundManager::PlayLevelFailSound() { cue("PlayLevelFailSound", levelfail); }

// With Alerts on a separate source, a mixer cue followed by a warning and then this call silences
// the mixer and leaves the warning playing.
void SoundManager::StopMixerSound() {
  if (auto* source = node().get<pz::AudioSource>()) source->stop();
  observe(world(), pz::Observed::Sound, "StopMixerSound");
}

// Without a Background source the call does nothing; the value is passed on with no range check
// here.
void SoundManager::SetBackgroundMusicVolume(float value) {
  if (Background) Background->setVolume(value);
}

void SoundManager::SetBackgroundMusicPitch(float value) {
  if (Background) Background->setPitch(value);
}
