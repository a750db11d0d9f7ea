// What the game asks of the machine, behind small interfaces: the display,
// links, quitting, the log, the preference store and observable events.
// The app wires real implementations; tests wire fakes or the same ones.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pz {

/// Something a scenario or the trace can observe.
struct Observed {
  enum Kind { Scene, Sound, Ad, Url, Pref, Progress, Quit, Log };
  Kind kind;
  std::string text;   // scene name, cue, ad op, url, pref key, controller, log line
  std::string extra;  // ad network, progress state
  int a = 0;          // pref value, progress count
  float f = 0;        // progress fill
};

class Observers {
 public:
  using Fn = std::function<void(const Observed&)>;
  int subscribe(Fn fn);
  void unsubscribe(int id);
  void emit(const Observed& o) const;

 private:
  std::vector<std::pair<int, Fn>> subs_;
  int next_ = 1;
};

/// Integer preferences under string keys; absent keys read as 0.
class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual int getInt(std::string_view key, int fallback = 0) const = 0;
  virtual void setInt(std::string_view key, int value) = 0;
  virtual bool has(std::string_view key) const = 0;
  /// A key a household holds fixed: writes to it change nothing.
  virtual bool locked(std::string_view) const { return false; }
};

/// Display, links, quit and log.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual void requestFullscreen(int width, int height) {}
  virtual void setNeverSleep() {}
  /// True where the platform has a back key (Android, and the desktop build).
  virtual bool hasBackKey() const { return true; }
  /// Opens a configured link (by key) or a literal http/https URL; anything
  /// else is refused and logged.
  virtual void openUrl(std::string_view keyOrUrl) = 0;
  virtual void quit() = 0;
  virtual void log(std::string_view line) = 0;
};

/// Audio: one-shot cues on a group of channels, and a music source.
class AudioOut {
 public:
  virtual ~AudioOut() = default;
  /// Plays clip once on the channel group `group`; cues overlap.
  virtual void playOneShot(int group, std::string_view clip, float volume) = 0;
  virtual void stopGroup(int group) = 0;
  virtual void playMusic(std::string_view clip, float volume, bool loop) = 0;
  virtual void stopMusic() = 0;
  virtual void setMusicVolume(float v) = 0;
  virtual void setMusicPitch(float p) = 0;
  /// Mute switches kept in the settings file.
  virtual void setMuted(bool music, bool cues) = 0;
  /// The whole output stops (its device's callback no longer runs) while the
  /// game is out of sight, and goes on where it was.
  virtual void setPaused(bool paused) {}
};

struct Services {
  Platform* platform = nullptr;
  PrefStore* prefs = nullptr;     // the unlock keys
  PrefStore* settings = nullptr;  // player settings (mute switches), a file of their own
  AudioOut* audio = nullptr;
  Observers observers;
  /// The configuration of the stored app scene: link keys to URLs.
  std::vector<std::pair<std::string, std::string>> links;
  std::string linkUrl(std::string_view key) const;
  /// The "reducedMotion" setting: decorative endless motion (a title's pulse
  /// and spin, the map's bobbing) stays still; a step's own motion does not.
  bool reducedMotion() const { return settings && settings->getInt("reducedMotion") != 0; }
};

}  // namespace pz
