// What the scenario runner needs from the game around it: the world, a way
// to run one frame (and show it, in a window), the navigation's view of the
// screens, and screenshots. The app implements it; tests implement a small
// one over a hand-built world.
#pragma once
#include <string>

namespace pz {
class World;
}

namespace pz::app {

class ScenarioHost {
 public:
  virtual ~ScenarioHost() = default;
  virtual World& world() = 0;
  /// Runs one frame; in a window it is also drawn and paced.
  virtual void advance() = 0;
  /// The game asked to quit (the exit dialog's yes button, or the window closed).
  virtual bool quitRequested() const = 0;
  /// The running screen's GameScene name ("MAINMENU" ... "LEVEL5"), "" when none.
  virtual std::string sceneName() = 0;
  /// Entries in the navigation history, -1 when there is no navigation.
  virtual int historySize() = 0;
  /// Changes the running screen as the navigation does; an error text or "".
  virtual std::string gotoScene(const std::string& scene) = 0;
  /// Saves the current frame as NAME.png in the screenshots folder; an error text or "".
  virtual std::string shot(const std::string& name) = 0;
};

}  // namespace pz::app
