#include "app/desktop_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/window.h"

namespace pz::app {

namespace {

bool isWebUrl(std::string_view u) {
  auto starts = [&](std::string_view p) {
    if (u.size() <= p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(u[i])) != p[i]) return false;
    return true;
  };
  size_t scheme = starts("https://") ? 8 : starts("http://") ? 7 : 0;
  if (scheme == 0) return false;
  // A host must follow, and nothing that a shell or a browser could read as more than one URL.
  if (u.size() == scheme || u[scheme] == '/') return false;
  return std::none_of(u.begin(), u.end(), [](char c) {
    auto ch = static_cast<unsigned char>(c);
    return ch <= 0x20 || ch == 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || c == '`';
  });
}

}  // namespace

DesktopPlatform::DesktopPlatform(Services& services, bool openBrowser)
    : services_(services), openBrowser_(openBrowser) {}

void DesktopPlatform::setWindow(SDL_Window* w, bool keepWindowed) {
  window_ = w;
  keepWindowed_ = keepWindowed;
}

void DesktopPlatform::requestFullscreen(int, int) {
  // The canvas is letterboxed into whatever the display has; the player's --windowed wins.
  if (!window_ || keepWindowed_) return;
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) return;
  SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  fitTinyWindow(window_);
}

void DesktopPlatform::setNeverSleep() {
  if (window_) SDL_DisableScreenSaver();
}

std::string DesktopPlatform::resolveLink(const Services& s, std::string_view keyOrUrl, std::string& why) {
  std::string url = s.linkUrl(keyOrUrl);
  if (url.empty()) {
    bool configured = std::any_of(s.links.begin(), s.links.end(), [&](auto& kv) { return kv.second == keyOrUrl; });
    if (!configured) {
      why = "not a link of the configuration";
      return {};
    }
    url = keyOrUrl;
  }
  if (!isWebUrl(url)) {
    why = "only http and https links are opened";
    return {};
  }
  return url;
}

void DesktopPlatform::openUrl(std::string_view keyOrUrl) {
  std::string why;
  std::string url = resolveLink(services_, keyOrUrl, why);
  if (url.empty()) {
    log("refused to open '" + std::string(keyOrUrl) + "': " + why);
    return;
  }
  services_.observers.emit({Observed::Url, url, {}, 0, 0.f});
  if (openBrowser_ && SDL_OpenURL(url.c_str()) != 0) log("could not open " + url + ": " + SDL_GetError());
}

void DesktopPlatform::quit() {
  if (quit_) return;
  quit_ = true;
  services_.observers.emit({Observed::Quit, {}, {}, 0, 0.f});
}

void DesktopPlatform::log(std::string_view line) {
  if (echoLog_) std::fprintf(stderr, "pizzaiolo: %.*s\n", static_cast<int>(line.size()), line.data());
  services_.observers.emit({Observed::Log, std::string(line), {}, 0, 0.f});
}

}  // namespace pz::app
