// The Platform of the desktop build: links open in the system browser, but
// only http and https links of the configuration (by key, or a literal URL
// that the configuration holds); quit ends the frame loop; log lines go to
// stderr and to the observers. Headless, links are recorded, never opened.
#pragma once
#include <string>

#include "platform/services.h"

struct SDL_Window;

namespace pz::app {

class DesktopPlatform : public Platform {
 public:
  /// `openBrowser` false: accepted links are only reported (headless runs, tests).
  DesktopPlatform(Services& services, bool openBrowser);

  /// The game window, when there is one; full-screen requests apply to it
  /// unless the player asked for a window.
  void setWindow(SDL_Window* w, bool keepWindowed);
  void setEchoLog(bool on) { echoLog_ = on; }

  void requestFullscreen(int width, int height) override;
  void setNeverSleep() override;
  void openUrl(std::string_view keyOrUrl) override;
  void quit() override;
  void log(std::string_view line) override;

  bool quitRequested() const { return quit_; }

  /// The URL to open for a key or literal, or "" when it must be refused
  /// (`why` then says why).
  static std::string resolveLink(const Services& s, std::string_view keyOrUrl, std::string& why);

 private:
  Services& services_;
  bool openBrowser_;
  bool echoLog_ = true;
  bool quit_ = false;
  bool keepWindowed_ = true;
  SDL_Window* window_ = nullptr;
};

}  // namespace pz::app
