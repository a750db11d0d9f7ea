#include "app/desktop_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/window.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pz::app {

namespace {

// Longer than any store link; a link this long is not one a person checked.
constexpr size_t kMaxUrl = 2048;

// Invisible characters that turn text around or hide in it: a link that
// shows one host and opens another (U+061C, U+200B-U+200F, U+202A-U+202E,
// U+2060-U+2069, U+FEFF, in UTF-8).
bool hasHiddenFormatting(std::string_view u) {
  for (size_t i = 0; i + 1 < u.size(); ++i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(u[k]); };
    if (b(i) == 0xD8 && b(i + 1) == 0x9C) return true;
    if (i + 2 >= u.size()) continue;
    if (b(i) == 0xE2 && b(i + 1) == 0x80 &&
        ((b(i + 2) >= 0x8B && b(i + 2) <= 0x8F) || (b(i + 2) >= 0xAA && b(i + 2) <= 0xAE)))
      return true;
    if (b(i) == 0xE2 && b(i + 1) == 0x81 && b(i + 2) >= 0xA0 && b(i + 2) <= 0xA9) return true;
    if (b(i) == 0xEF && b(i + 1) == 0xBB && b(i + 2) == 0xBF) return true;
  }
  return false;
}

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
    bool configured =
        std::any_of(s.links.begin(), s.links.end(), [&](auto& kv) { return kv.second == keyOrUrl; });
    if (!configured) {
      why = "not a link of the configuration";
      return {};
    }
    url = keyOrUrl;
  }
  if (url.size() > kMaxUrl) {
    why = "a link longer than " + std::to_string(kMaxUrl) + " characters is not opened";
    return {};
  }
  if (hasHiddenFormatting(url)) {
    why = "a link with invisible direction or formatting characters is not opened";
    return {};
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
    std::string shown(keyOrUrl.substr(0, 120));
    if (keyOrUrl.size() > shown.size()) shown += "... (" + std::to_string(keyOrUrl.size()) + " characters)";
    log("refused to open '" + shown + "': " + why);
    return;
  }
  services_.observers.emit({Observed::Url, url, {}, 0, 0.f});
#ifdef __EMSCRIPTEN__
  // A new tab that cannot reach back into the game's page.
  if (openBrowser_) EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
#else
  if (openBrowser_ && SDL_OpenURL(url.c_str()) != 0) log("could not open " + url + ": " + SDL_GetError());
#endif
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
