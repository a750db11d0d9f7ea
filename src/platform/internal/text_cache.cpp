// Texts rendered at their on-screen size, white (tinted when drawn), one
// texture per string, style and scale, reused within a few percent.
#include <SDL.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/internal/texture_cache.h"
#include "platform/sprites.h"

namespace pz {
namespace {

constexpr float kTextSlack = 0.05f;  // text blurs sooner than artwork
// Upper bound on the glyph size passed to SDL_ttf, however far a text is zoomed in.
constexpr int kMaxFontPx = 512;

}  // namespace

// One font per weight, opened on first use and kept. A failed open is remembered too, so later
// calls return null without touching the disk again.
TTF_Font* TextureCache::font(bool bold) {
  int i = bold ? 1 : 0;
  if (fontTried_[i]) return fonts_[i];
  fontTried_[i] = true;
  const char* file = bold ? "Andika-Bold.ttf" : "Andika-Regular.ttf";
  std::string paths[] = {assetPath(std::string("fonts/") + file),
                         std::string("/usr/share/fonts/truetype/andika/") + file};
  // Opened as every file is (a FIFO in its place would hang the first text)
  // and close-on-exec: the browser a link starts must not inherit the font.
  for (auto& p : paths) {
    std::string why;
    int fd = openGuarded(p, FileKind::Font, why);
    std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "rb");
    // Each step hands ownership on: descriptor to FILE, FILE to SDL_RWops, that to the font. Only
    // the handle whose next step failed is closed by hand.
    if (fd >= 0 && !f) ::close(fd);
    SDL_RWops* rw = f ? SDL_RWFromFP(f, SDL_TRUE) : nullptr;
    if (f && !rw) std::fclose(f);
    // The 1 makes SDL_ttf close `rw`, even when opening fails. The size 32 is provisional, as
    // makeText sets its own before each render.
    if (rw && (fonts_[i] = TTF_OpenFontRW(rw, 1, 32))) break;
  }
  if (fonts_[i]) TTF_SetFontHinting(fonts_[i], TTF_HINTING_LIGHT);
  else SDL_Log("font %s: %s", file, TTF_GetError());
  return fonts_[i];
}

const TextureCache::TextEntry* TextureCache::findText(const std::string& s, bool bold, int align,
                                                      float fontSize, float wrapWidth, float ppu) {
  auto it = texts_.find(s);
  if (it == texts_.end()) return nullptr;
  TextEntry* best = nullptr;
  for (auto& e : it->second)
    if (e.bold == bold && e.align == align && e.fontSize == fontSize && e.wrapWidth == wrapWidth &&
        ratioOff(e.out.pixelsPerUnit, ppu) <= kTextSlack &&
        (!best || ratioOff(e.out.pixelsPerUnit, ppu) < ratioOff(best->out.pixelsPerUnit, ppu)))
      best = &e;
  if (best) best->used = useMark();
  return best;
}

bool TextureCache::text(const std::string& s, bool bold, int align, float fontSize, float wrapWidth,
                        float ppu, TextTex& out) {
  // Written as negations so that NaN is refused as well.
  if (s.empty() || !(fontSize > 0) || !(ppu > 0)) return false;
  if (const TextEntry* e = findText(s, bold, align, fontSize, wrapWidth, ppu)) {
    out = e->out;
    return true;
  }
  TextJob j{s, bold, align, fontSize, wrapWidth, ppu, askingNode_};
  if (!deferring_) return makeText(j, &out);
  for (auto& p : pendingTexts_)
    if (p.s == s && p.bold == bold && p.align == align && p.fontSize == fontSize &&
        p.wrapWidth == wrapWidth && ratioOff(p.ppu, ppu) <= kTextSlack) {
      // The highest node is kept because makePending drops notes from nodes before its first drawn
      // one.
      p.node = std::max(p.node, askingNode_);
      return false;
    }
  pendingTexts_.push_back(std::move(j));
  return false;
}

// True only when a new texture was made; an entry already there fills `out` but returns false.
bool TextureCache::makeText(const TextJob& j, TextTex* out) {
  if (const TextEntry* e = findText(j.s, j.bold, j.align, j.fontSize, j.wrapWidth, j.ppu)) {
    if (out) *out = e->out;
    return false;
  }
  TTF_Font* f = font(j.bold);
  if (!f) return false;
  // Size 40 at scale 1.5 gives 60 px; a product that rounds to 0 becomes 1.
  int px = std::clamp(static_cast<int>(std::lround(j.fontSize * j.ppu)), 1, kMaxFontPx);
  TTF_SetFontSize(f, px);
  TTF_SetFontWrappedAlign(f, j.align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                             : j.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                            : TTF_WRAPPED_ALIGN_CENTER);
  // Rounded up, so the wrap width never falls below the one asked for.
  Uint32 wrap = j.wrapWidth > 0 ? static_cast<Uint32>(std::ceil(j.wrapWidth * j.ppu)) : 0;
  Tex t = upload(r_, TTF_RenderUTF8_Blended_Wrapped(f, j.s.c_str(), SDL_Color{255, 255, 255, 255}, wrap));
  if (!t.tex) return false;
  track(t, +1);
  // Looked up only after the upload succeeded, so a failure leaves no empty list behind.
  auto& list = texts_[j.s];
  list.push_back({j.bold, j.align, j.fontSize, j.wrapWidth, {t, j.ppu}, clock_});
  // Copied before evict, which may erase older entries of this list and shift the rest.
  if (out) *out = list.back().out;
  evict();
  return true;
}

}  // namespace pz
