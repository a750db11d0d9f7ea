// Every text in every language fits its box: drawn in the real font at the
// size it is drawn at on a 1024x768 screen (its own size times the scales of
// the nodes above it, rounded to whole pixels) and wrapped to its box's drawn
// width, as the renderer draws it, it takes no more lines than the box's
// height holds (one at least: a line of Andika is taller than its size, and
// the boxes are drawn for the letters). And the font has a glyph for every
// character a translation uses.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frontend/number_words.h"
#include "frontend/parent_gate.h"
#include "platform/components.h"
#include "platform/i18n.h"
#include "platform/node.h"
#include "platform/sprites.h"
#include "platform/templates.h"

namespace {

struct Box {
  std::string where;                // template and node
  std::vector<std::string> msgids;  // what the text may show
  pz::Vec2 size;
  float fontSize;
  bool bold;
  float ppu = 1;      // screen pixels per unit of the box at 1024x768
  bool gate = false;  // the gate's sentence: msgids[0] with every sum it may ask
};

// Pixels per unit of `n` on a 1024x768 screen, where a unit of its canvas (the root) is a pixel.
float pixelsPerUnit(const pz::Node& n) {
  const pz::Node* root = &n;
  while (root->parent()) root = root->parent();
  return n.worldMatrix().applyLinear({0, 1}).length() / root->worldMatrix().applyLinear({0, 1}).length();
}

bool hasLetter(const std::string& s) {
  for (unsigned char c : s)
    if (std::isalpha(c) || c >= 0x80) return true;
  return false;
}

std::vector<Box> shippedBoxes() {
  std::vector<Box> boxes;
  pz::TemplateLibrary lib;
  lib.loadDir(PZ_ASSET_DIR "/scenes");
  for (const std::string& name : lib.names())
    for (auto& root : lib.instantiateStored(name))
      root->visit([&](pz::Node& n) {
        auto* t = n.get<pz::Text>();
        if (t && hasLetter(t->text))
          boxes.push_back(
              {name + ": " + n.path(), {t->text}, n.rectSize(), t->fontSize, t->bold, pixelsPerUnit(n)});
        // The choice of language shows "System" or a language's own name in one box.
        if (t && t->text == "System")
          for (const pz::i18n::Language& l : pz::i18n::languages())
            boxes.push_back({name + ": " + n.path(),
                             {std::string(l.name)},
                             n.rectSize(),
                             t->fontSize,
                             t->bold,
                             pixelsPerUnit(n)});
        if (auto* gate = n.get<ParentGate>(); gate && gate->promptText) {
          pz::Text* p = gate->promptText->get<pz::Text>();
          boxes.push_back({name + ": the gate's sentence",
                           {gate->prompt},
                           gate->promptText->rectSize(),
                           p->fontSize,
                           p->bold,
                           pixelsPerUnit(*gate->promptText),
                           true});
        }
      });
  return boxes;
}

// The shown strings of a box in the current language, with each language's
// name for "{language}"; the gate's sentence with the longest number word
// beside each other one, both ways round.
std::vector<std::string> shownTexts(const Box& b) {
  if (!b.gate) {
    // "{language}" stands for a language's own name.
    std::string text = pz::i18n::translate(b.msgids[0]);
    auto at = text.find("{language}");
    if (at == std::string::npos) return {text};
    std::vector<std::string> out;
    for (const pz::i18n::Language& l : pz::i18n::languages())
      out.push_back(std::string(text).replace(at, 10, l.name));
    return out;
  }
  ParentGate gate;
  gate.prompt = b.msgids[0];
  std::string_view lang = pz::i18n::current();
  int longest = ParentGate::kLeast;
  for (int n = ParentGate::kLeast; n <= ParentGate::kMost; ++n)
    if (numberInWords(n, lang).size() > numberInWords(longest, lang).size()) longest = n;
  std::vector<std::string> out;
  for (int n = ParentGate::kLeast; n <= ParentGate::kMost; ++n) {
    out.push_back(gate.question(n, longest));
    out.push_back(gate.question(longest, n));
  }
  return out;
}

std::vector<uint32_t> codePoints(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
    uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1f : len == 3 ? c & 0x0f : c & 0x07;
    for (int k = 1; k < len && i + k < s.size(); ++k)
      cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    out.push_back(cp);
    i += len;
  }
  return out;
}

class LanguagesFit : public ::testing::Test {
 protected:
  TTF_Font* fonts[2] = {nullptr, nullptr};  // regular, bold

  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    const char* files[2] = {"Andika-Regular.ttf", "Andika-Bold.ttf"};
    for (int i = 0; i < 2; ++i) {
      for (std::string dir : {pz::assetPath("fonts/"), std::string("/usr/share/fonts/truetype/andika/")})
        if ((fonts[i] = TTF_OpenFont((dir + files[i]).c_str(), 32))) break;
      ASSERT_NE(fonts[i], nullptr) << files[i] << ": " << TTF_GetError();
      TTF_SetFontHinting(fonts[i], TTF_HINTING_LIGHT);
    }
    pz::i18n::setLocaleDir(PZ_LOCALE_DIR);
  }
  void TearDown() override {
    pz::i18n::useLanguage("en", nullptr);
    pz::i18n::setLocaleDir("");
    for (TTF_Font* f : fonts)
      if (f) TTF_CloseFont(f);
    TTF_Quit();
  }
  struct Drawn {
    float width;
    int lines, linesHeld;
  };
  // The drawn width in pixels and lines, at the rounded pixel size and
  // wrapped to the box's drawn width as the renderer does.
  Drawn drawn(const std::string& s, const Box& b) {
    TTF_Font* f = fonts[b.bold ? 1 : 0];
    TTF_SetFontSize(f, std::max(1, static_cast<int>(std::lround(b.fontSize * b.ppu))));
    TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
    Uint32 wrap = b.size.x > 0 ? static_cast<Uint32>(std::ceil(b.size.x * b.ppu)) : 0;
    SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), SDL_Color{0, 0, 0, 255}, wrap);
    if (!surf) return {1e9f, 99, 0};
    int skip = TTF_FontLineSkip(f);
    Drawn d{static_cast<float>(surf->w), static_cast<int>(std::lround(float(surf->h) / skip)),
            std::max(1, static_cast<int>((b.size.y * b.ppu + 1) / skip))};
    SDL_FreeSurface(surf);
    return d;
  }
};

TEST_F(LanguagesFit, EveryTextFitsItsBoxInEveryLanguage) {
  std::vector<Box> boxes = shippedBoxes();
  ASSERT_GT(boxes.size(), 30u);
  for (const pz::i18n::Language& lang : pz::i18n::languages()) {
    pz::i18n::useLanguage(lang.code, nullptr);
    ASSERT_EQ(pz::i18n::current(), lang.code);
    // A tablet's 768 pixels high, a laptop's 800 and a phone's 1080: the font's
    // size and the wrap width round to whole pixels differently on each.
    for (float screen : {768.f, 800.f, 1080.f})
      for (Box b : boxes) {
        b.ppu *= screen / 768;
        for (const std::string& s : shownTexts(b)) {
          Drawn d = drawn(s, b);
          // A pixel of slack for the rounding of the font's size.
          EXPECT_LE(d.width, b.size.x * b.ppu + 1)
              << lang.code << " \"" << s << "\" is wider than " << b.where << " on " << screen;
          EXPECT_LE(d.lines, d.linesHeld)
              << lang.code << " \"" << s << "\" takes " << d.lines << " lines in " << b.where << ", "
              << b.size.x << " x " << b.size.y << " at " << b.fontSize << " drawn at " << b.ppu;
        }
      }
  }
}

TEST_F(LanguagesFit, TheFontHasEveryCharacterOfEveryTranslation) {
  std::vector<Box> boxes = shippedBoxes();
  // The ones every translation of these languages may need, used or not yet.
  std::string needed = "äöüÄÖÜßéèêëàâçîïôûùœÉÈÀÇñÑ¡¿áíóúÁÍÓÚü’«»\u00a0";
  for (const pz::i18n::Language& lang : pz::i18n::languages()) {
    pz::i18n::useLanguage(lang.code, nullptr);
    for (const Box& b : boxes)
      for (const std::string& s : shownTexts(b)) needed += s;
  }
  for (uint32_t cp : codePoints(needed))
    for (TTF_Font* f : fonts) EXPECT_TRUE(TTF_GlyphIsProvided32(f, cp)) << "U+" << std::hex << cp;
}

}  // namespace
