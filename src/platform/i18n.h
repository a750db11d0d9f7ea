// The game's words in the family's language. The templates and the code hold
// the English texts; each is a msgid of a gettext catalogue (po/*.po, compiled
// to .mo files when the game is built) that a small reader of our own loads,
// so no system locale needs to be installed and the web page works the same.
// One language is shown at a time, for the whole process; English is the
// fallback of every text a catalogue lacks.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pz {

class PrefStore;
class World;

namespace i18n {

struct Language {
  std::string_view code;  // "de"
  std::string_view name;  // in its own words: "Deutsch"
};

/// The languages the game ships, English first. A language's row number
/// (from 1) is how the settings file keeps it: rows are only ever appended.
std::span<const Language> languages();
/// The settings key of the choice: 0 or missing follows the system, n is
/// languages()[n - 1].
inline constexpr std::string_view kSettingKey = "language";

/// The code a settings row stands for: "" for 0 (follow the system), the
/// language of rows 1 to languages().size(), nothing for any other number.
std::optional<std::string_view> languageOfRow(int row);
/// The code chosen in `settings` ("" = follow the system; also for a number
/// that names no language, which `startLanguage` reports).
std::string chosenLanguage(const PrefStore* settings);
/// A grown-up's choice: writes it ("" = follow the system) into the world's
/// settings, loads that catalogue and shows every text of the world in it at once.
void setLanguage(World& world, std::string_view code);

/// The language of a locale name: "de_DE.UTF-8" and "de" give "de", "C",
/// "POSIX" and "" give "" (none). Whether it is shipped is not asked.
std::string languageOfLocale(std::string_view locale);
/// The shipped language the system asks for, from LANGUAGE (a list, unless
/// the locale is C), LC_ALL, LC_MESSAGES and LANG as gettext reads them, or on
/// the web the browser's; "" when none is shipped. `env` reads a variable.
std::string systemLanguage(const std::function<const char*(const char*)>& env);

/// What following the system shows: its shipped language, else "en".
std::string systemOrEnglish();

/// At start: the language of the command line if given, else the setting,
/// else the system's; a code that is not shipped gives English and one line.
void startLanguage(std::string_view commandLine, const PrefStore* settings,
                   const std::function<void(std::string_view)>& log);

/// Whether the language shown is the one the command line asked for (until
/// a grown-up chooses another).
bool givenOnCommandLine();

/// Loads the catalogue of `code` ("en" needs none) from the locale folder;
/// a missing or damaged one logs one line and leaves English.
void useLanguage(std::string_view code, const std::function<void(std::string_view)>& log);
/// The language shown now, "en" until another is used.
std::string_view current();
/// Counts changes of language, so a text being typed out can follow one.
uint64_t revision();
/// Marks a text the code shows later (through setMessage or translate) for
/// the catalogue, as gettext's N_ does.
constexpr const char* N_(const char* msgid) { return msgid; }

/// The translation of `msgid` in the current language, else `msgid` itself.
const std::string& translate(const std::string& msgid);

/// Where the compiled catalogues are: <dir>/<code>/pizzaiolo.mo. By default
/// "locale" beside the asset folder (share/pizzaiolo/locale, the build
/// tree's locale/), else beside the binary.
std::string localeDir();
void setLocaleDir(std::string dir);

/// One .mo file's messages. A file that is not a catalogue, is cut short or
/// points past its end is refused whole with the reason.
class Catalogue {
 public:
  /// Reads the bytes of a .mo file; on failure `error` says why and the
  /// catalogue stays empty.
  bool parse(std::string_view bytes, std::string& error);
  /// The translation, or nullptr when the msgid is missing or left empty.
  const std::string* find(std::string_view msgid) const;
  size_t size() const { return messages_.size(); }

 private:
  // Ids that point at one translation share its one copy.
  std::map<std::string, size_t, std::less<>> messages_;  // msgid -> index in strings_
  std::vector<std::string> strings_;
};

}  // namespace i18n
}  // namespace pz
