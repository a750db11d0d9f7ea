// The game's words in every language: the catalogue template holds every text
// the templates and the code show, each shipped language translates all of
// it, and a change of language re-shows the texts of a running world at once,
// a caption being typed out included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/dump.h"
#include "frontend/caption.h"
#include "frontend/parent_gate.h"
#include "platform/components.h"
#include "platform/i18n.h"
#include "platform/node.h"
#include "platform/templates.h"
#include "platform/world.h"
#include "support/mem_prefs.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = PZ_SOURCE_DIR;

// Any byte from 0x80 up counts as a letter, so accented UTF-8 text is included, while a text such
// as "7" has nothing to translate and is left out. The unsigned char matters: isalpha() is
// undefined for negative values.
bool hasLetter(const std::string& s) {
  for (unsigned char c : s)
    if (std::isalpha(c) || c >= 0x80) return true;
  return false;
}

// Every text the shipped templates show, as the real loader builds them
// (prefabs and repeats expanded), with the templates it comes from.
std::map<std::string, std::set<std::string>> templateTexts() {
  std::map<std::string, std::set<std::string>> found;
  pz::TemplateLibrary lib;
  lib.loadDir(PZ_ASSET_DIR "/scenes");
  for (const std::string& name : lib.names())
    for (auto& root : lib.instantiateStored(name))
      root->visit([&](pz::Node& n) {
        if (auto* t = n.get<pz::Text>(); t && hasLetter(t->text)) found[t->text].insert(name);
        if (auto* gate = n.get<ParentGate>()) {
          // The gate holds its sentence in its own prompt field, so it is collected from there as
          // well as from the Text components.
          found[gate->prompt].insert(name);
        }
      });
  return found;
}

// The literal messages the code shows through the catalogue.
std::map<std::string, std::set<std::string>> codeTexts() {
  std::map<std::string, std::set<std::string>> found;
  // Matches only a call whose sole argument is one string literal, and captures what stands
  // between the quotes: translate("Music") gives Music. An escaped quote inside does not end the
  // literal, and a call with a variable or a second argument is not matched.
  const std::regex call(R"re(\b(?:setMessage|translate|N_)\("((?:[^"\\]|\\.)*)"\))re");
  for (auto& e : fs::recursive_directory_iterator(kSource / "src")) {
    if (e.path().extension() != ".cpp") continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    // The matches point into text, so it has to stay alive and unchanged throughout the loop.
    for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m)
      found[(*m)[1].str()].insert(e.path().filename().string());
  }
  return found;
}

struct PoEntry {
  std::string msgstr;
  bool fuzzy = false;
};

// Takes what lies between the first and the last quote, so it serves msgid, msgstr and bare
// continuation lines alike. The line must hold both quotes.
std::string unquote(const std::string& line) {
  std::string out;
  size_t a = line.find('"'), b = line.rfind('"');
  for (size_t i = a + 1; i < b; ++i) {
    // The bound keeps the closing quote from being taken as an escaped character.
    if (line[i] == '\\' && i + 1 < b) {
      char c = line[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += line[i];
    }
  }
  return out;
}

// A .po or .pot file's messages (not the header, not obsolete ones).
std::map<std::string, PoEntry> readPo(const fs::path& path) {
  std::map<std::string, PoEntry> out;
  std::ifstream in(path);
  // into points at whichever of id and str the continuation lines extend, and is null outside an
  // entry. An empty msgstr followed by a line "Hallo" thus yields Hallo.
  std::string line, id, str, *into = nullptr;
  bool fuzzy = false, inEntry = false;
  // Stores the entry read so far and resets the state for the next. The header has an empty msgid,
  // so it is dropped here.
  auto flush = [&] {
    if (inEntry && !id.empty()) out[id] = {str, fuzzy};
    id.clear(), str.clear(), fuzzy = false, inEntry = false, into = nullptr;
  };
  // Obsolete messages start with "#~", which matches none of the branches, so they are skipped.
  while (std::getline(in, line)) {
    if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string::npos) {
      flush();
      fuzzy = true;
    } else if (line.rfind("msgid ", 0) == 0) {
      // The flag line stands above its msgid, and flush() clears the flag, so it is carried over
      // by hand to the entry that begins here.
      bool keepFuzzy = fuzzy;
      flush();
      fuzzy = keepFuzzy;
      inEntry = true;
      id = unquote(line);
      into = &id;
    } else if (line.rfind("msgstr ", 0) == 0) {
      str = unquote(line);
      into = &str;
    } else if (line.rfind("\"", 0) == 0 && into) {
      *into += unquote(line);
    } else if (line.empty()) {
      flush();
    }
  }
  // The last entry may have no blank line after it to close it.
  flush();
  return out;
}

std::string listed(const std::map<std::string, std::set<std::string>>& texts) {
  std::string s;
  // Names just the first place of each text, so every set passed in must have at least one
  // element.
  for (auto& [t, where] : texts) s += "\n  \"" + t + "\" (" + *where.begin() + ")";
  return s;
}

TEST(Languages, TheCatalogueTemplateHoldsEveryTextTheGameShows) {
  auto shown = templateTexts();
  // Merges the two sources: a text shown by both a template and the code keeps all its places in
  // one entry.
  for (auto& [t, where] : codeTexts()) shown[t].insert(where.begin(), where.end());
  ASSERT_GT(shown.size(), 30u) << "the templates' texts were found";
  auto pot = readPo(kSource / "po/pizzaiolo.pot");
  // The comparison goes both ways, so the template may neither lack a shown text nor keep one that
  // is gone.
  std::map<std::string, std::set<std::string>> missing, stale;
  for (auto& [t, where] : shown)
    if (!pot.count(t)) missing[t] = where;
  for (auto& [t, e] : pot)
    if (!shown.count(t)) stale[t] = {"po/pizzaiolo.pot"};
  EXPECT_TRUE(missing.empty()) << "shown but not in po/pizzaiolo.pot (run po/update-pot.py):"
                               << listed(missing);
  EXPECT_TRUE(stale.empty()) << "in po/pizzaiolo.pot but shown nowhere (run po/update-pot.py):"
                             << listed(stale);
}

TEST(Languages, EveryShippedLanguageTranslatesEveryText) {
  auto pot = readPo(kSource / "po/pizzaiolo.pot");
  for (const pz::i18n::Language& lang : pz::i18n::languages()) {
    // The msgids are the English texts themselves, so English needs no file.
    if (lang.code == "en") continue;
    std::string code(lang.code);
    SCOPED_TRACE(code);
    fs::path po = kSource / "po" / (code + ".po");
    ASSERT_TRUE(fs::exists(po));
    auto entries = readPo(po);
    for (auto& [id, e] : pot) {
      auto it = entries.find(id);
      if (it == entries.end()) {
        ADD_FAILURE() << "lacks \"" << id << "\"";
        continue;
      }
      EXPECT_FALSE(it->second.msgstr.empty()) << "leaves \"" << id << "\" untranslated";
      EXPECT_FALSE(it->second.fuzzy) << "\"" << id << "\" is fuzzy";
      if (id.find("{number}") != std::string::npos) {
        EXPECT_NE(it->second.msgstr.find("{number}"), std::string::npos) << "\"" << id << "\" loses {number}";
      }
    }
    // Together with the loop above, this makes the language's msgids exactly those of the
    // template.
    for (auto& [id, e] : entries) EXPECT_TRUE(pot.count(id)) << "\"" << id << "\" is no longer shown";

    // And what the build compiled is what the game reads.
    std::ifstream in(fs::path(PZ_LOCALE_DIR) / code / "pizzaiolo.mo", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    pz::i18n::Catalogue c;
    std::string error;
    ASSERT_TRUE(c.parse(bytes.str(), error)) << error;
    // readPo() leaves the header out, so the sizes agree only if the compiled catalogue does not
    // count it either.
    EXPECT_EQ(c.size(), pot.size());
    for (auto& [id, e] : entries) {
      const std::string* compiled = c.find(id);
      // A message absent from the compiled catalogue is compared as an empty string, so it shows
      // up as a difference instead of a null dereference.
      EXPECT_EQ(compiled ? *compiled : "", e.msgstr) << id;
    }
  }
}

// A world with a title line, a caption being typed and a number, in a store
// of settings; it ends in English whatever a case did.
class LanguageChange : public ::testing::Test {
 protected:
  // The order of these members matters: services points at settings, and world is built from
  // services. Destruction runs the other way, so the world goes before the store it uses.
  pztest::MemPrefs settings;
  pz::Services services = [this] {
    pz::Services s;
    s.settings = &settings;
    return s;
  }();
  pz::World world{services, 60.0};
  // The world owns this node; the pointer is only for adding children and finding them.
  pz::Node* root = world.addRoot(std::make_unique<pz::Node>("screen"));

  void SetUp() override { pz::i18n::setLocaleDir(PZ_LOCALE_DIR); }
  // The language and the locale folder are shared by the whole process, so they are put back lest
  // one case change the texts of the next.
  void TearDown() override {
    pz::i18n::useLanguage("en", nullptr);
    pz::i18n::setLocaleDir("");
  }
  pz::Text* text(const std::string& name, const std::string& t, bool active = true) {
    auto n = std::make_unique<pz::Node>(name);
    // The node is made inactive before it gets its Text or joins the tree, so such a text has
    // never been active.
    n->setActive(active);
    n->add<pz::Text>()->text = t;
    return root->addChild(std::move(n))->get<pz::Text>();
  }
  void seconds(double s) {
    for (int64_t i = world.secondsToFrames(s); i > 0; --i) world.tick();
  }
};

TEST_F(LanguageChange, EveryTextShowsTheNewLanguageAtOnceAndTheSettingIsKept) {
  pz::Text* music = text("music", "Music");
  pz::Text* later = text("later", "Leave the game?", false);  // not yet shown
  pz::Text* number = text("number", "7");
  number->setText("3");  // set by code as it is
  world.tick();
  EXPECT_EQ(music->text, "Music");

  // Each row holds the code, the number expected in the settings, and the two translations.
  // English comes last, so the switch to German after the loop is a real change.
  const std::tuple<const char*, int, const char*, const char*> rows[] = {
      {"de", 2, "Musik", "Spiel verlassen?"},
      {"fr", 3, "Musique", "Quitter le jeu\u00a0?"},
      {"es", 4, "Música", "¿Salir del juego?"},
      {"en", 1, "Music", "Leave the game?"},
  };
  for (auto [code, row, musicText, laterText] : rows) {
    uint64_t revision = world.revision();
    pz::i18n::setLanguage(world, code);
    EXPECT_EQ(music->text, musicText) << code;
    // shown() is asked here because the node is still inactive; its text field is checked after
    // activation below.
    EXPECT_EQ(later->shown(), laterText) << code << ": an inactive text too";
    EXPECT_EQ(number->text, "3") << code;
    EXPECT_EQ(settings.values["language"], row) << code;
    EXPECT_GT(world.revision(), revision) << code << ": the frame is drawn again";
  }
  later->node().setActive(true);
  pz::i18n::setLanguage(world, "de");
  EXPECT_EQ(later->text, "Spiel verlassen?");
  // The English message is kept beside the translation, so the next change of language can start
  // from it.
  EXPECT_EQ(later->message(), "Leave the game?");
}

TEST_F(LanguageChange, TheDumpShowsWhatIsShown) {
  text("music", "Music");
  text("later", "Leave the game?", false);  // never active yet
  pz::Text* line = text("line", "Hello! I love to cook.");
  root->findChild("line")->add<caption>();
  pz::i18n::setLanguage(world, "de");
  world.tick();
  seconds(0.1);
  // The first tick types "H", and a tenth of a second adds one more character.
  EXPECT_EQ(line->text, "Ha");
  std::string dump = pz::app::dumpTree(world);
  for (const char* shown : {"\"text\": \"Musik\"", "\"text\": \"Spiel verlassen?\"", "\"text\": \"Ha\""})
    EXPECT_NE(dump.find(shown), std::string::npos) << shown << " in\n" << dump;
  // "Musik" does not contain "Music", so a hit could only be a text left in English.
  EXPECT_EQ(dump.find("Music"), std::string::npos) << "no English left";
}

TEST_F(LanguageChange, ACodeThatIsNoLanguageShowsEnglishAndKeepsTheSetting) {
  pz::Text* music = text("music", "Music");
  pz::i18n::setLanguage(world, "fr");
  pz::i18n::setLanguage(world, "klingon");
  EXPECT_EQ(music->text, "Music");
  // 3 is the French stored by the call before; the unknown code changes what is shown but not the
  // stored choice.
  EXPECT_EQ(settings.values["language"], 3) << "the grown-up's last real choice stays";
  ::setenv("LC_ALL", "es_ES.UTF-8", 1);
  // LC_ALL is set to Spanish around this call, so the outcome does not depend on the locale of the
  // machine running the test.
  pz::i18n::setLanguage(world, "");
  ::unsetenv("LC_ALL");
  EXPECT_EQ(music->text, "Música") << "follows the system";
  // 0 stands for following the system, apart from the 1 to 4 stored for the named languages.
  EXPECT_EQ(settings.values["language"], 0);
}

TEST_F(LanguageChange, ACaptionBeingTypedGoesOnInTheNewLanguage) {
  pz::Text* line = text("line", "Hello! I love to cook.");
  root->findChild("line")->add<caption>();
  world.tick();  // starts: "H"
  seconds(0.4);  // five characters in
  EXPECT_EQ(line->text, "Hello");
  pz::i18n::setLanguage(world, "de");
  // The position is carried over as a count of characters: five of the English were out, so one
  // more step shows six of the German.
  seconds(0.1);
  EXPECT_EQ(line->text, "Hallo!") << "the German, as far as the English had come, and one more";
  // Nineteen of the 25 German characters are left, about 1.9 seconds at a tenth each, so 2.5 is
  // enough to finish.
  seconds(2.5);
  EXPECT_EQ(line->text, "Hallo! Ich koche so gern.");
  seconds(0.2);
  pz::i18n::setLanguage(world, "es");
  // No tick runs between the change and this check: a finished caption is replaced whole and not
  // typed again.
  EXPECT_EQ(line->text, "¡Hola! Me encanta cocinar.") << "typed out, it changes like any text";
}

TEST_F(LanguageChange, ACaptionStartsInTheLanguageShown) {
  pz::i18n::setLanguage(world, "fr");
  pz::Text* line = text("line", "Grate lots of cheese!", false);
  root->findChild("line")->add<caption>();
  line->node().setActive(true);
  // Activation alone leaves the caption blank; the first character comes with the next tick.
  EXPECT_EQ(line->text, "");
  world.tick();
  EXPECT_EQ(line->text, "R");
  seconds(0.1);
  // Cutting after two bytes would leave "R" and half of the "â", which takes two bytes in UTF-8.
  EXPECT_EQ(line->text, "Râ") << "the accent is one character, not two bytes";
  // Twenty-one of the 23 characters remain, some 2.1 seconds of typing.
  seconds(3);
  EXPECT_EQ(line->text, "Râpe plein de fromage\u00a0!");
}

}  // namespace
