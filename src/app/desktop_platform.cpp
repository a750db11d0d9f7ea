#include "app/desktop_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/window.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pz::app {

namespace {

// Longer than any store link; a link this long is not one a person checked.
constexpr size_t kMaxUrl = 2048;

// The code points of a UTF-8 text; false when it is not UTF-8 (a stray
// byte, an overlong or cut sequence, a surrogate).
bool decodeUtf8(std::string_view u, std::vector<char32_t>& out) {
  for (size_t i = 0; i < u.size();) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(u[k]); };
    unsigned char c = b(i);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > u.size()) return false;
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1f : n == 3 ? c & 0x0f : c & 0x07;
    for (size_t k = 1; k < n; ++k) {
      if ((b(i + k) & 0xc0) != 0x80) return false;
      cp = cp << 6 | (b(i + k) & 0x3f);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    out.push_back(cp);
    i += n;
  }
  return true;
}

// Characters that show nothing, or turn the text around: a link that shows
// one host and opens another. The format characters (Unicode's Cf), the line
// and paragraph separators (Zl, Zp) and the Hangul fillers.
bool invisible(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
      {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x180E, 0x180E},   {0x200B, 0x200F},
      {0x2028, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
      {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
      {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
  };
  for (auto [lo, hi] : kRanges)
    if (c >= lo && c <= hi) return true;
  return false;
}

// "https://user@host/": the browser opens the host after the '@', while a
// reader sees the part before it.
bool hasUserPart(std::string_view u) {
  size_t from = u.find("://");
  if (from == std::string_view::npos) return false;
  from += 3;
  size_t end = u.find_first_of("/?#", from);
  std::string_view authority = u.substr(from, end == std::string_view::npos ? u.size() - from : end - from);
  return authority.find('@') != std::string_view::npos;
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
  std::vector<char32_t> points;
  if (!decodeUtf8(url, points)) {
    why = "a link that is not UTF-8 is not opened";
    return {};
  }
  if (std::any_of(points.begin(), points.end(), invisible)) {
    why = "a link with invisible direction, formatting or filler characters is not opened";
    return {};
  }
  if (hasUserPart(url)) {
    why = "a link with a user part (a name and '@' before the host) is not opened";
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
