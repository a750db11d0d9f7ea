#include "platform/i18n.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/components.h"
#include "platform/files.h"
#include "platform/internal/template_json.h"
#include "platform/node.h"
#include "platform/services.h"
#include "platform/sprites.h"
#include "platform/world.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The first two letters of the browser's first language ("de-DE": 'd', 'e'),
// as one number: no string has to cross into the module's memory.
EM_JS(int, pz_browser_language, (), {
  var l = ((navigator.languages && navigator.languages[0]) || navigator.language || "").toLowerCase();
  var a = l.charCodeAt(0), b = l.charCodeAt(1);
  if (!(a >= 97 && a <= 122 && b >= 97 && b <= 122)) return 0;
  if (l.length > 2 && l.charAt(2) != "-" && l.charAt(2) != "_") return 0;
  return a | (b << 8);
});
#endif

namespace pz::i18n {

namespace {

constexpr std::array<Language, 4> kLanguages{{
    {"en", "English"},
    {"de", "Deutsch"},
    {"fr", "Français"},
    {"es", "Español"},
}};

struct State {
  std::string code = "en";
  Catalogue catalogue;
  uint64_t revision = 1;
  std::string dir;                 // "" = the default
  std::set<std::string> reported;  // the faults of catalogues already logged
  bool fromCommandLine = false;    // the language shown is the one --language gave
};

// Built on the first call, so it is ready however early another function here asks for it.
State& state() {
  static State s;
  return s;
}

// The language's row in the table (from 1), 0 for one not shipped.
int rowOf(std::string_view code) {
  for (size_t i = 0; i < kLanguages.size(); ++i)
    if (kLanguages[i].code == code) return static_cast<int>(i) + 1;
  return 0;
}

bool shipped(std::string_view code) { return rowOf(code) != 0; }

// A code as the log shows it: on one line and short, whatever was given.
std::string shownCode(std::string_view code) {
  constexpr size_t kShown = 32;
  std::string out;
  for (char c : code.substr(0, kShown)) out += c >= 0x20 && c < 0x7f ? c : '?';
  if (code.size() > kShown) out += "... (" + std::to_string(code.size()) + " characters)";
  return out;
}

std::string notShipped(std::string_view code) {
  std::string list;
  for (const Language& l : kLanguages) list += (list.empty() ? "" : ", ") + std::string(l.code);
  return "language: '" + shownCode(code) + "' is not one of " + list + "; showing English";
}

// The .mo format: a header of seven 32-bit words (magic, revision, count,
// offset of the msgid table, offset of the msgstr table, hash size and
// offset), then two tables of (length, offset) pairs. The magic's byte order
// is the file's.
struct Reader {
  std::string_view bytes;
  bool swap = false;
  bool word(uint64_t at, uint32_t& out) const {
    if (at + 4 > bytes.size()) return false;
    auto b = [&](uint64_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    out = swap ? b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3) : b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0);
    return true;
  }
  // String i of the table at `table`, up to its first NUL (a plural's first
  // form), and where it starts in the file.
  bool string(uint64_t table, uint32_t i, std::string_view& out, uint32_t& at) const {
    uint32_t len;
    if (!word(table + 8ull * i, len) || !word(table + 8ull * i + 4, at)) return false;
    if (uint64_t(at) + len > bytes.size()) return false;
    out = bytes.substr(at, len);
    out = out.substr(0, out.find('\0'));
    return true;
  }
};

// What all the copies of one catalogue may come to: many times any real one,
// and far less than ids that overlap in the file could make.
constexpr size_t kMaxCatalogueCopies = size_t(4) << 20;

}  // namespace

bool Catalogue::parse(std::string_view bytes, std::string& error) {
  messages_.clear();
  strings_.clear();
  Reader r{bytes};
  uint32_t magic = 0;
  if (!r.word(0, magic)) {
    error = "it is too short to be a catalogue";
    return false;
  }
  if (magic == 0xde120495u) r.swap = true;
  else if (magic != 0x950412deu) {
    error = "it is not a compiled catalogue (no .mo magic number)";
    return false;
  }
  uint32_t revision, count, ids, strs;
  if (!r.word(4, revision) || !r.word(8, count) || !r.word(12, ids) || !r.word(16, strs) ||
      bytes.size() < 28) {
    error = "its header is cut short";
    return false;
  }
  if (revision >> 16 > 1) {
    error = "its format revision " + std::to_string(revision >> 16) + " is unknown";
    return false;
  }
  std::map<std::string, size_t, std::less<>> read;
  std::vector<std::string> strings;
  std::map<std::pair<uint32_t, size_t>, size_t> copyAt;  // (offset, length) -> index in strings
  size_t copied = 0;
  for (uint32_t i = 0; i < count; ++i) {
    std::string_view id, str;
    uint32_t idAt, strAt;
    if (!r.string(ids, i, id, idAt) || !r.string(strs, i, str, strAt)) {
      error =
          "message " + std::to_string(i) + " of " + std::to_string(count) + " lies past the end of the file";
      return false;
    }
    // The header (the empty msgid) is the one long entry a catalogue has.
    if (!id.empty() && (id.size() > tpl::kMaxString || str.size() > tpl::kMaxString)) {
      error = "message " + std::to_string(i) + " is longer than " + std::to_string(tpl::kMaxString) +
              " characters";
      return false;
    }
    // The empty msgid is the header; an empty msgstr is not translated yet.
    if (id.empty() || str.empty() || read.count(id)) continue;
    auto [shared, fresh] = copyAt.emplace(std::pair{strAt, str.size()}, strings.size());
    copied += id.size() + (fresh ? str.size() : 0);
    if (copied > kMaxCatalogueCopies) {
      error = "its messages come to more than " + std::to_string(kMaxCatalogueCopies >> 20) + " MiB";
      return false;
    }
    if (fresh) strings.emplace_back(str);
    read.emplace(id, shared->second);
  }
  messages_ = std::move(read);
  strings_ = std::move(strings);
  return true;
}

const std::string* Catalogue::find(std::string_view msgid) const {
  auto it = messages_.find(msgid);
  return it == messages_.end() ? nullptr : &strings_[it->second];
}

std::span<const Language> languages() { return kLanguages; }

std::optional<std::string_view> languageOfRow(int row) {
  if (row == 0) return std::string_view{};
  if (row < 1 || static_cast<size_t>(row) > kLanguages.size()) return std::nullopt;
  return kLanguages[static_cast<size_t>(row) - 1].code;
}

std::string chosenLanguage(const PrefStore* settings) {
  return std::string(languageOfRow(settings ? settings->getInt(kSettingKey, 0) : 0).value_or(""));
}

std::string systemOrEnglish() {
  std::string code = systemLanguage([](const char* name) { return std::getenv(name); });
  return code.empty() ? "en" : code;
}

std::string languageOfLocale(std::string_view locale) {
  std::string lang;
  for (char c : locale) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    lang += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  if (lang.size() < 2 || lang.size() > 3) return "";  // "C", "POSIX", ""
  for (char c : lang)
    if (c < 'a' || c > 'z') return "";
  return lang;
}

std::string systemLanguage(const std::function<const char*(const char*)>& env) {
#ifdef __EMSCRIPTEN__
  (void)env;
  // The first letter is in the low byte: "de" arrives as 100 + 101 * 256 = 25956.
  int two = pz_browser_language();
  std::string lang = two ? std::string{static_cast<char>(two & 0xff), static_cast<char>(two >> 8)} : "";
  return shipped(lang) ? lang : "";
#else
  auto get = [&](const char* name) -> std::string_view {
    const char* v = env(name);
    return v ? v : "";
  };
  // The first variable that is not empty decides, even if it names no language: LC_ALL=C hides
  // LANG=de_DE, and LANGUAGE is then ignored too.
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (!(locale = get(name)).empty()) break;
  std::string lang = languageOfLocale(locale);
  // LANGUAGE is a list of preferences, heeded unless the locale is C (gettext's rule).
  if (!lang.empty()) {
    std::string_view list = get("LANGUAGE");
    // Entries are tried from left to right and those not shipped are passed over: "pt:fr" gives
    // "fr". If none fits, the locale's own language is used below.
    while (!list.empty()) {
      size_t colon = list.find(':');
      std::string each = languageOfLocale(list.substr(0, colon));
      if (shipped(each)) return each;
      list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
  }
  return shipped(lang) ? lang : "";
#endif
}

void startLanguage(std::string_view commandLine, const PrefStore* settings,
                   const std::function<void(std::string_view)>& log) {
  std::string code(commandLine);
  if (code.empty()) {
    int row = settings ? settings->getInt(kSettingKey, 0) : 0;
    auto chosen = languageOfRow(row);
    if (!chosen) {
      if (log) log("language: the setting " + std::to_string(row) + " names no language; showing English");
      code = "en";
    } else {
      code = *chosen;
    }
  }
  if (code.empty()) code = systemOrEnglish();
  if (!shipped(code)) {
    if (log) log(notShipped(code));
    code = "en";
  }
  useLanguage(code, log);
  state().fromCommandLine = !commandLine.empty() && shipped(commandLine);
}

bool givenOnCommandLine() { return state().fromCommandLine; }

void useLanguage(std::string_view code, const std::function<void(std::string_view)>& log) {
  State& s = state();
  Catalogue next;
  std::string error;
  if (code != "en") {
    std::string path = localeDir() + "/" + std::string(code) + "/pizzaiolo.mo", bytes;
    if (std::string why; !readFile(path, FileKind::Catalogue, bytes, &why))
      error = "it cannot be read: " + why;
    else next.parse(bytes, error);
    if (!error.empty()) {
      if (s.reported.insert(path + ": " + error).second && log)
        log("language: the catalogue " + path + " is not usable (" + error + "); showing English");
      code = "en";
    }
  }
  s.code = std::string(code);
  s.catalogue = std::move(next);
  ++s.revision;
}

void setLanguage(World& world, std::string_view code) {
  Services& services = world.services();
  auto log = [p = services.platform](std::string_view line) {
    if (p) p->log(line);
  };
  int row = rowOf(code);
  std::string use(code);
  if (code.empty()) {
    use = systemOrEnglish();
  } else if (!row) {
    log(notShipped(code));
    use = "en";
  }
  if (services.settings && (row || code.empty())) services.settings->setInt(kSettingKey, row);
  useLanguage(use, log);
  state().fromCommandLine = false;
  world.forEachNode([](Node& n) {
    if (Text* t = n.get<Text>()) t->relocalise();
  });
  world.touch();
}

std::string_view current() { return state().code; }

uint64_t revision() { return state().revision; }

// The result refers either to the catalogue's string or to the argument itself. Copy it if it must
// outlive a change of language or a temporary msgid.
const std::string& translate(const std::string& msgid) {
  const std::string* t = state().catalogue.find(msgid);
  return t ? *t : msgid;
}

std::string localeDir() {
  const State& s = state();
  if (!s.dir.empty()) return s.dir;
  // An asset folder "/opt/game/assets" gives "/opt/game/locale".
  return (std::filesystem::path(assetDir()).parent_path() / "locale").string();
}

// Loads nothing by itself: the new folder counts from the next useLanguage() on.
void setLocaleDir(std::string dir) { state().dir = std::move(dir); }

}  // namespace pz::i18n
