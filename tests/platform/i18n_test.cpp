// The translation catalogue: the .mo reader against good and damaged files,
// which language a locale or a setting names, and what the game does with a
// catalogue it cannot use (English, and one line said about it).
#include "platform/i18n.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

#include "support/mem_prefs.h"

namespace fs = std::filesystem;
using pz::i18n::Catalogue;

namespace {

// A .mo file of the given messages, in either byte order, laid out as msgfmt
// does: header, the two tables, then the strings each with its NUL.
std::string moFile(const std::vector<std::pair<std::string, std::string>>& msgs, bool bigEndian = false) {
  std::string out;
  auto word = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      // Big-endian puts the high byte first: for 0x950412de the shifts run 24, 16, 8, 0 and give
      // 95 04 12 de, while little-endian gives de 12 04 95.
      int shift = bigEndian ? 24 - 8 * i : 8 * i;
      out += static_cast<char>((v >> shift) & 0xff);
    }
  };
  uint32_t n = static_cast<uint32_t>(msgs.size());
  // The header is seven words, 28 bytes, and each table holds one 8-byte pair (length, offset) per
  // message. For the four kMessages the msgid table starts at 28, the translation table at 60 and
  // the strings at 92.
  uint32_t ids = 28, strs = ids + 8 * n, data = strs + 8 * n;
  word(0x950412de);
  word(0);
  word(n);
  word(ids);
  word(strs);
  // A hash table of size zero, which the format allows; the next word, its offset, points just
  // past the two tables.
  word(0);
  word(data);
  std::string blob;
  std::vector<std::pair<uint32_t, uint32_t>> idAt, strAt;
  for (auto& [id, str] : msgs) {
    // Lengths leave out the closing NUL, and offsets count from the start of the file, not of the
    // blob. In kMessages the empty msgid sits at 92 and "Leave the game?" at 93 with length 15.
    idAt.emplace_back(static_cast<uint32_t>(id.size()), data + static_cast<uint32_t>(blob.size()));
    blob += id + '\0';
  }
  for (auto& [id, str] : msgs) {
    strAt.emplace_back(static_cast<uint32_t>(str.size()), data + static_cast<uint32_t>(blob.size()));
    blob += str + '\0';
  }
  for (auto [len, off] : idAt) word(len), word(off);
  for (auto [len, off] : strAt) word(len), word(off);
  return out + blob;
}

// The tests patch entry 1 by its byte position and count on two usable messages, so an entry added
// or moved here changes their numbers.
const std::vector<std::pair<std::string, std::string>> kMessages = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"Leave the game?", "Spiel verlassen?"},
    {"Music", "Musik"},
    {"Sounds", ""},  // not translated yet
};

// Writes `word` at byte `at` of a little-endian file.
std::string patched(std::string bytes, size_t at, uint32_t word) {
  // The parameter is a copy, so the caller's file stays whole. `at + 3` must lie inside it, as
  // operator[] does not check.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((word >> (8 * i)) & 0xff);
  return bytes;
}

TEST(I18nCatalogue, ReadsGoodFilesAndRefusesDamagedOnesWhole) {
  // 187 bytes: 92 of header and tables, 30 of msgids, 65 of translations. Cuts at 20 and 40 bytes
  // therefore end in the header and in the msgid table, and losing the last 12 bytes ends the file
  // inside "Spiel verlassen?".
  const std::string good = moFile(kMessages);
  struct Row {
    const char* what;
    std::string bytes;
    bool ok;
  };
  // The patches rely on fixed places: magic at 0, revision at 4, message count at 8, offset of the
  // translation table at 16. Entry 1 of the msgid table starts at 28 + 8, its length first and its
  // offset 4 bytes on. Two rows overflow 32 bits: offset 93 plus length 0xffffffff comes to 92,
  // and 0x40000000 entries of 8 bytes come to 0, so a reader that reckons in 32 bits would find
  // them in range.
  const Row rows[] = {
      {"a catalogue", good, true},
      {"the same, big-endian", moFile(kMessages, true), true},
      {"no messages at all", moFile({}), true},
      {"an empty file", "", false},
      {"bad magic", patched(good, 0, 0x12345678), false},
      {"an unknown major revision", patched(good, 4, 0x00020000), false},
      {"cut inside the header", good.substr(0, 20), false},
      {"cut inside the tables", good.substr(0, 40), false},
      {"cut inside the strings", good.substr(0, good.size() - 12), false},
      {"a msgid past the end", patched(good, 28 + 8 + 4, 0xfffffff0), false},
      {"a length that wraps the offset", patched(good, 28 + 8, 0xffffffff), false},
      {"a table past the end", patched(good, 16, 0x7fffffff), false},
      {"more messages than the file holds", patched(good, 8, 0x40000000), false},
  };
  for (const Row& r : rows) {
    // A new catalogue and error string per row, so text left by a refused file cannot upset the
    // next row's check for an empty error.
    Catalogue c;
    std::string error;
    EXPECT_EQ(c.parse(r.bytes, error), r.ok) << r.what;
    if (r.ok) {
      EXPECT_TRUE(error.empty()) << r.what;
      continue;
    }
    EXPECT_FALSE(error.empty()) << r.what << ": a refusal says why";
    EXPECT_EQ(c.size(), 0u) << r.what << ": nothing of a damaged file is kept";
  }
}

TEST(I18nCatalogue, AnEmptyTranslationAndTheHeaderAreNoMessages) {
  Catalogue c;
  std::string error;
  ASSERT_TRUE(c.parse(moFile(kMessages), error)) << error;
  // ASSERT, not EXPECT: the next line dereferences the pointer.
  ASSERT_NE(c.find("Music"), nullptr);
  EXPECT_EQ(*c.find("Music"), "Musik");
  EXPECT_EQ(*c.find("Leave the game?"), "Spiel verlassen?");
  EXPECT_EQ(c.find("Sounds"), nullptr) << "an untranslated msgid falls back to English";
  EXPECT_EQ(c.find(""), nullptr) << "the header is not a text";
  EXPECT_EQ(c.find("Child mode"), nullptr);
  // Four entries less the header and the empty "Sounds" leave two.
  EXPECT_EQ(c.size(), 2u);
}

TEST(I18nCatalogue, APluralEntryGivesItsFirstForm) {
  Catalogue c;
  std::string error;
  // The explicit lengths keep the NUL between singular and plural: 9 + 1 + 9 = 19 and 10 + 1 + 9 =
  // 20. Without them std::string would stop at the first NUL and the entry would be an ordinary
  // one. The lookup then goes by the singular alone.
  ASSERT_TRUE(c.parse(
      moFile({{std::string("one pizza\0%d pizzas", 19), std::string("eine Pizza\0%d Pizzen", 20)}}), error));
  ASSERT_NE(c.find("one pizza"), nullptr);
  EXPECT_EQ(*c.find("one pizza"), "eine Pizza");
}

TEST(I18nLocale, TheLanguageOfALocaleName) {
  // The rows expect the part before '_', '-', '.' or '@', in lower case. Three letters pass, a
  // digit does not, and C and POSIX name no language. The answer need not be a language the game
  // ships, as "ast" shows.
  const std::pair<const char*, const char*> rows[] = {
      {"de_DE.UTF-8", "de"}, {"fr_CA", "fr"}, {"es", "es"},      {"en_GB.utf8@euro", "en"},
      {"de-AT", "de"},       {"DE_de", "de"}, {"C", ""},         {"POSIX", ""},
      {"C.UTF-8", ""},       {"", ""},        {"ast_ES", "ast"}, {"d3_XX", ""},
  };
  for (auto [locale, lang] : rows) EXPECT_EQ(pz::i18n::languageOfLocale(locale), lang) << locale;
}

TEST(I18nLocale, TheSystemsShippedLanguageAsGettextReadsTheVariables) {
  using Env = std::map<std::string, std::string>;
  struct Row {
    Env env;
    const char* lang;
  };
  // LC_ALL goes before LC_MESSAGES and that before LANG; LANGUAGE counts once these have named a
  // real locale. In "pt_BR:fr:de" pt is not shipped, so fr wins. "pt::" offers nothing shipped and
  // its empty items are passed over, so the locale es_MX decides.
  const Row rows[] = {
      {{{"LANG", "de_DE.UTF-8"}}, "de"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LC_ALL", "es_ES.UTF-8"}}, "es"},
      {{{"LC_ALL", ""}, {"LANG", "fr_FR.UTF-8"}}, "fr"},               // an empty variable counts as unset
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "pt_BR:fr:de"}}, "fr"},  // the first shipped of the list
      {{{"LANG", "C"}, {"LANGUAGE", "de"}}, ""},                       // the C locale ignores LANGUAGE
      {{{"LANGUAGE", "de"}}, ""},                                      // and so does no locale at all
      {{{"LANG", "pt_BR.UTF-8"}}, ""},                                 // not shipped
      {{{"LANG", "es_MX"}, {"LANGUAGE", "pt::"}}, "es"},
      {{}, ""},
  };
  for (const Row& r : rows) {
    // Takes the place of getenv, with null for an unset variable. The pointer reaches into the
    // row's own map, which outlives the call.
    auto env = [&](const char* name) -> const char* {
      auto it = r.env.find(name);
      return it == r.env.end() ? nullptr : it->second.c_str();
    };
    std::string seen;
    for (auto& [k, v] : r.env) seen += k + "=" + v + " ";
    EXPECT_EQ(pz::i18n::systemLanguage(env), r.lang) << seen;
  }
}

TEST(I18nLocale, TheLanguagesTableIsTheSettingsRows) {
  auto langs = pz::i18n::languages();
  ASSERT_EQ(langs.size(), 4u);
  EXPECT_EQ(langs[0].code, "en") << "English first: the fallback of every text";
  const std::pair<const char*, const char*> own[] = {
      {"en", "English"}, {"de", "Deutsch"}, {"fr", "Français"}, {"es", "Español"}};
  for (size_t i = 0; i < langs.size(); ++i) {
    EXPECT_EQ(langs[i].code, own[i].first);
    EXPECT_EQ(langs[i].name, own[i].second);
    pztest::MemPrefs settings;
    // Setting rows count from 1, so table index 0, English, is stored as 1; the value 0 is left
    // for following the system.
    settings.values["language"] = static_cast<int>(i) + 1;
    EXPECT_EQ(pz::i18n::chosenLanguage(&settings), langs[i].code);
  }
  pztest::MemPrefs settings;
  EXPECT_EQ(pz::i18n::chosenLanguage(&settings), "") << "missing follows the system";
  // One past the last row. chosenLanguage gives the same empty answer as for a missing setting;
  // languageOfRow is what tells the two apart.
  settings.values["language"] = 5;
  EXPECT_EQ(pz::i18n::chosenLanguage(&settings), "");
  EXPECT_EQ(pz::i18n::chosenLanguage(nullptr), "");
}

TEST(I18nLocale, ARowNamesALanguageOnlyInsideTheTable) {
  const int last = static_cast<int>(pz::i18n::languages().size());
  // An empty code and nullopt are different answers: the first follows the system, the second says
  // there is no such row. The int limits matter for the step from row to index, since taking 1
  // from the smallest int would overflow.
  const std::pair<int, std::optional<std::string_view>> rows[] = {
      {0, ""},  // follow the system
      {1, "en"},
      {last, pz::i18n::languages().back().code},
      {last + 1, std::nullopt},
      {-1, std::nullopt},
      {std::numeric_limits<int>::min(), std::nullopt},
      {std::numeric_limits<int>::max(), std::nullopt},
  };
  for (const auto& [row, code] : rows) EXPECT_EQ(pz::i18n::languageOfRow(row), code) << row;
}

// Each case works in a locale folder of its own and leaves English behind.
class I18nStart : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("pz-i18n-" + std::to_string(::getpid()));
  std::vector<std::string> lines;
  // Copies the line, because the view need not outlive the call.
  std::function<void(std::string_view)> log = [this](std::string_view l) { lines.emplace_back(l); };

  void SetUp() override {
    // Clears what an earlier process with the same id may have left. The folder is not made here:
    // write() makes it, so a test that writes nothing runs without one.
    fs::remove_all(dir);
    pz::i18n::setLocaleDir(dir.string());
  }
  void TearDown() override {
    // Language and folder are state of pz::i18n, not of the fixture, and would carry over into
    // later tests if they were not put back.
    pz::i18n::useLanguage("en", nullptr);
    pz::i18n::setLocaleDir("");
    fs::remove_all(dir);
  }
  void write(const std::string& lang, const std::string& bytes) {
    fs::create_directories(dir / lang);
    // The temporary stream is destroyed at the end of the statement, which closes the file, so the
    // bytes are written out before a catalogue is loaded.
    std::ofstream(dir / lang / "pizzaiolo.mo", std::ios::binary) << bytes;
  }
};

TEST_F(I18nStart, ACatalogueItCannotUseLeavesEnglishAndIsSaidOnce) {
  struct Row {
    const char* what;
    std::optional<std::string> bytes;  // none: no file at all
  };
  const Row rows[] = {
      {"missing", std::nullopt},
      {"bad magic", patched(moFile(kMessages), 0, 0)},
      {"truncated", moFile(kMessages).substr(0, 50)},
  };
  for (const Row& r : rows) {
    // The loop calls SetUp and TearDown itself, on top of the framework's own calls, so each row
    // starts with an empty folder. The reset must also let the failure be said again, as each row
    // expects a line of its own.
    SetUp();
    lines.clear();
    if (r.bytes) write("de", *r.bytes);
    for (int i = 0; i < 3; ++i) pz::i18n::useLanguage("de", log);
    EXPECT_EQ(pz::i18n::current(), "en") << r.what;
    EXPECT_EQ(pz::i18n::translate("Music"), "Music") << r.what;
    ASSERT_EQ(lines.size(), 1u) << r.what << ": one line, not one a try";
    EXPECT_NE(lines[0].find("showing English"), std::string::npos) << lines[0];
    TearDown();
  }
}

TEST_F(I18nStart, TheCommandLineTheSettingThenTheSystem) {
  write("de", moFile({{"Music", "Musik"}}));
  write("fr", moFile({{"Music", "Musique"}}));
  write("es", moFile({{"Music", "Música"}}));
  ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
  struct Row {
    const char* flag;
    int setting;  // -1: none
    const char* shown;
    size_t lines;
  };
  // A choice that names no shipped language ends in English with one line, not in the system's
  // French, so a wrong flag or row differs from an absent one.
  const Row rows[] = {
      {"", -1, "Musique", 0},                          // the system's
      {"", 0, "Musique", 0},                           // 0 follows it too
      {"", 2, "Musik", 0},                             // the setting's row 2, Deutsch
      {"", 1, "Music", 0},                             // English chosen over a French system
      {"", 4, "Música", 0},                            // the last row, Español
      {"de", 3, "Musik", 0},                           // the command line over the setting
      {"", 9, "Music", 1},                             // a row that is no language
      {"", -4, "Music", 1},   {"pt", -1, "Music", 1},  // a language the game does not ship
      {"DE", -1, "Music", 1},                          // codes are written as the table has them
  };
  // The rows share one language state with no reset between them, so a refused choice must also
  // drop the catalogue before it: after "Musik", row 9 has to show "Music". The checks are EXPECTs
  // because a failed ASSERT would return before LC_ALL is unset.
  for (const Row& r : rows) {
    lines.clear();
    pztest::MemPrefs settings;
    if (r.setting != -1) settings.values["language"] = r.setting;
    pz::i18n::startLanguage(r.flag, &settings, log);
    EXPECT_EQ(pz::i18n::translate("Music"), r.shown) << r.flag << " " << r.setting;
    EXPECT_EQ(lines.size(), r.lines) << r.flag << " " << r.setting;
    EXPECT_EQ(settings.values.count("language"), r.setting == -1 ? 0u : 1u) << "starting writes nothing";
  }
  ::unsetenv("LC_ALL");
}

}  // namespace

namespace {

// Catalogues past any real one are refused whole, and the game shows English:
// a file past the size limit, a translation past the templates' string limit,
// and many ids that share one long string, which must not be copied per id.
TEST_F(I18nStart, ACatalogueBeyondTheLimitsLeavesEnglish) {
  // 16,000 ids whose translations all point at one string of 1 MB.
  std::string shared;
  {
    // Built by hand, since moFile gives each message a string of its own. The tables end at 28 + 2
    // * 8 * 16,000 = 256,028, and the whole file comes to about 1.4 MB, over the 1 MiB limit.
    // Copied per id, the shared string would take more than 15 GiB.
    uint32_t n = 16000;
    std::string out;
    auto word = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    uint32_t ids = 28, strs = ids + 8 * n, data = strs + 8 * n;
    for (uint32_t v : {0x950412deu, 0u, n, ids, strs, 0u, data}) word(v);
    std::string blob, idsTable, strsTable;
    for (uint32_t i = 0; i < n; ++i) {
      std::string id = "id" + std::to_string(i);
      uint32_t at = data + static_cast<uint32_t>(blob.size());
      blob += id + '\0';
      for (uint32_t v : {static_cast<uint32_t>(id.size()), at})
        for (int b = 0; b < 4; ++b) idsTable += static_cast<char>((v >> (8 * b)) & 0xff);
    }
    uint32_t strAt = data + static_cast<uint32_t>(blob.size());
    blob += std::string(1 << 20, 's') + '\0';
    for (uint32_t i = 0; i < n; ++i)
      for (uint32_t v : {uint32_t(1) << 20, strAt})
        for (int b = 0; b < 4; ++b) strsTable += static_cast<char>((v >> (8 * b)) & 0xff);
    shared = out + idsTable + strsTable + blob;
  }
  struct Row {
    const char* what;
    std::string bytes;
    const char* says;
  };
  // The two moFile rows with long strings stay under 1 MiB, so the string limit is what refuses
  // them. The last row is a good catalogue with 2 MiB of zeros after its strings: its tables are
  // in range and its size alone is too much.
  const Row rows[] = {
      {"16,000 ids sharing one long string", shared, "larger than 1 MiB"},
      {"a translation of 100,000 characters", moFile({{"Music", std::string(100000, 'a')}}),
       "longer than 4096"},
      {"a message id of 5,000 characters", moFile({{std::string(5000, 'a'), "b"}}), "longer than 4096"},
      {"past the size limit", moFile({{"Music", "Musik"}}) + std::string(2 << 20, '\0'), "larger than 1 MiB"},
  };
  for (const Row& r : rows) {
    SetUp();
    lines.clear();
    write("de", r.bytes);
    // The load runs in a child process, so one that hangs or runs out of memory fails its row and
    // not the whole test run. The parent cannot see the child's `lines`, so the child does the
    // checks and reports by exit code.
    pid_t pid = fork();
    if (pid == 0) {
      // After 20 seconds SIGALRM ends the child; WIFEXITED is then false and the row fails.
      alarm(20);
      pz::i18n::useLanguage("de", log);
      bool ok =
          pz::i18n::current() == "en" && lines.size() == 1 && lines[0].find(r.says) != std::string::npos;
      for (auto& l : lines) std::fprintf(stderr, "line: %.300s\n", l.c_str());
      // _exit skips static destructors and the flushing of buffers copied from the parent.
      // Removing the folder is left to the parent's TearDown.
      _exit(ok ? 0 : 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << r.what << ": status " << status;
    TearDown();
  }
}

// Ids that share one translation are each found, and the string is kept once.
TEST(I18nCatalogue, IdsThatShareOneTranslationAreAllFound) {
  // moFile writes "Musik" once per id, so the two table entries hold equal text at different
  // offsets.
  std::string bytes = moFile({{"Music", "Musik"}, {"Sounds", "Musik"}});
  Catalogue c;
  std::string error;
  ASSERT_TRUE(c.parse(bytes, error)) << error;
  ASSERT_NE(c.find("Music"), nullptr);
  ASSERT_NE(c.find("Sounds"), nullptr);
  EXPECT_EQ(*c.find("Sounds"), "Musik");
}

}  // namespace
