/*
 * Turns argument strings into Options and builds the help text. parseArgs looks a flag up in the
 * table of switches, then in the table of words, and handles --fps and --size itself because their
 * values must pass a number check. The first bad argument ends the loop with an error; flags that
 * exclude each other are compared after it, so their order does not matter. Options may be partly
 * filled when error is set, so error has to be looked at first.
 */
#include "app/cli.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "shell/game_scene.h"

namespace pz::app {

namespace {

// The flags that take no value: each sets one option to one value.
struct Switch {
  std::string_view flag;
  // A pointer to member, so a row can name its field before an Options object exists; parseArgs
  // applies it with o.*.
  bool Options::*field;
  bool value;
};
// --windowed and --fullscreen write the same field, so the later one wins. The two parent gate
// flags write separate fields, which lets parseArgs see that both were given.
constexpr Switch kSwitches[] = {
    {"--windowed", &Options::windowed, true},
    {"--fullscreen", &Options::windowed, false},
    {"--headless", &Options::headless, true},
    {"--autoplay", &Options::autoplay, true},
    {"--help", &Options::help, true},
    {"-h", &Options::help, true},
    {"--version", &Options::version, true},
    {"--parent-gate", &Options::parentGate, true},
    {"--no-parent-gate", &Options::noParentGate, true},
    {"--child-mode", &Options::childMode, true},
    {"--short-story", &Options::shortStory, true},
    {"--bench-first-frame", &Options::benchFirstFrame, true},
};
// The flags whose value is a word kept as it stands.
struct Word {
  std::string_view flag;
  std::string Options::*field;
};
// A new row is enough for parseArgs to accept the flag, but usageText is written by hand and needs
// its own line.
constexpr Word kWords[] = {
    {"--data-dir", &Options::dataDir},
    {"--script", &Options::script},
    {"--launch", &Options::launch},
    {"--screenshots", &Options::screenshots},
    {"--trace", &Options::trace},
    {"--language", &Options::language},
    {"--bench-peak-art", &Options::benchPeakArt},
};
// Works for either table, as it needs only a flag member in the row. The match is exact, so
// abbreviations are not found; null means the flag is not in this table.
template <class Row, size_t N>
const Row* rowFor(const Row (&rows)[N], std::string_view flag) {
  for (const Row& row : rows)
    if (row.flag == flag) return &row;
  return nullptr;
}

bool parseFps(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  // The whole text must be used up: "59.94" passes, while "60fps" stops at the 'f' and fails. An
  // out-of-range number such as 1001 has already been written to out when this returns false.
  return ec == std::errc() && p == end && std::isfinite(out) && out >= 1 && out <= 1000;
}

// "WxH", each side from 16 to 16384 pixels.
bool parseSize(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos) return false;
  const char* mid = s.data() + x;
  const char* end = s.data() + s.size();
  // The first number must end exactly at the 'x' and the second at the end of the text.
  // "1920x1080" gives 1920 and 1080; "1920x" has no second number, and "1920x1080x2" stops at the
  // second 'x', so both fail.
  auto [p1, e1] = std::from_chars(s.data(), mid, w);
  auto [p2, e2] = std::from_chars(mid + 1, end, h);
  return e1 == std::errc() && p1 == mid && e2 == std::errc() && p2 == end && w >= 16 && h >= 16 &&
         w <= 16384 && h <= 16384;
}

}  // namespace

std::string usageText() {
  return "usage: pizzaiolo [options]\n"
         "  --windowed / --fullscreen   window mode (full screen 1024x768 by default)\n"
         "  --headless                  no window and no audio device; a fixed-rate simulation\n"
         "                              as fast as the CPU allows\n"
         "  --fps N                     simulation rate in frames per second (default 60)\n"
         "  --data-dir DIR              folder of the saved progress and settings (default:\n"
         "                              $XDG_DATA_HOME/pizzaiolo, else ~/.local/share/pizzaiolo)\n"
         "  --script FILE               run a scenario; with --headless the process exits when it ends\n"
         "  --autoplay                  run the built-in scenario that plays the whole game\n"
         "  --launch SCENE              start on this screen (" +
         gameSceneList() +
         ",\n"
         "                              a screen's template or a stored page)\n"
         "  --screenshots DIR           where `shot` writes PNG files (and one per screen change\n"
         "                              under --autoplay)\n"
         "  --trace FILE                observable events as JSON lines\n"
         "  --size WxH                  the window's size when windowed; headless, the screen shape\n"
         "                              the canvas takes and the size of screenshots (default\n"
         "                              1024x768)\n"
         "  --child-mode                nothing leads out of the game: no links, no promotion, no\n"
         "                              quit from the title, no advertisement (also the setting\n"
         "                              \"childMode\": 1 in settings.json in the data folder)\n"
         "  --parent-gate               every way out (links, promotion, quitting) first asks a\n"
         "                              grown-up a sum (the default, and \"parentGate\": 1)\n"
         "  --no-parent-gate            the ways out act at once in this run (also \"parentGate\": 0)\n"
         "  --short-story               the story before the map in three pictures, 15 s instead of\n"
         "                              57 (also \"shortStory\": 1)\n"
         "  --language CODE             show the texts in en, de, fr or es in this run (default: the\n"
         "                              setting \"language\" in settings.json, 1 to 4 in that order,\n"
         "                              else the system's LANGUAGE, LC_ALL, LC_MESSAGES or LANG)\n"
         "  --bench-first-frame         print the time from start to the first drawn frame and exit\n"
         "  --bench-peak-art FILE       keep in FILE the size of every texture held when the memory\n"
         "                              peak last rose (the memory benchmark's floor draws them)\n"
         "  --help, --version\n"
         "exit codes with --script: 0 passed (or the game quit by itself), 1 an expectation failed,\n"
         "2 the script is wrong; 2 for a bad command line, 3 for a broken screen template\n"
         "environment: PIZZAIOLO_ASSETS names another asset folder (default: share/pizzaiolo/assets\n"
         "beside the binary's folder, or assets/ beside it in a build tree)\n";
}

// Every element is read as an option, the first included, so args must not contain the program's
// name.
ParsedArgs parseArgs(const std::vector<std::string>& args) {
  ParsedArgs r;
  Options& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i], value;
    bool inlineValue = false;
    // Only a flag with two dashes is split, and at its first '=': "--trace=a=b" becomes the flag
    // "--trace" with the value "a=b". "-h=1" stays whole and ends as an unknown option.
    if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
      inlineValue = true;
    }
    auto needValue = [&](std::string& into) {
      if (inlineValue) {
        into = value;
      } else if (i + 1 < args.size()) {
        // Moves the loop's own index, so the value is not read again as a flag. The next argument
        // is taken even when it begins with a dash.
        into = args[++i];
      } else {
        r.error = flag + " needs a value";
        return false;
      }
      // "" in Options means the flag was not given, so an empty value, as in "--script=", is
      // refused rather than silently ignored.
      if (into.empty()) {
        r.error = flag + " needs a non-empty value";
        return false;
      }
      return true;
    };
    // Refuses forms such as "--headless=0", which would otherwise switch the option on.
    auto noValue = [&] {
      if (inlineValue) r.error = flag + " takes no value";
      return !inlineValue;
    };

    if (const Switch* sw = rowFor(kSwitches, flag)) {
      if (!noValue()) return r;
      o.*(sw->field) = sw->value;
    } else if (const Word* word = rowFor(kWords, flag)) {
      if (!needValue(o.*(word->field))) return r;
    } else if (flag == "--fps") {
      std::string v;
      if (!needValue(v)) return r;
      if (!parseFps(v, o.fps)) {
        r.error = "--fps wants a number of frames per second from 1 to 1000, not '" + v + "'";
        return r;
      }
    } else if (flag == "--size") {
      std::string v;
      if (!needValue(v)) return r;
      if (!parseSize(v, o.width, o.height)) {
        r.error = "--size wants WxH in pixels, each from 16 to 16384, such as 1920x1080, not '" + v + "'";
        return r;
      }
    } else {
      // Quotes the argument as typed, since flag may have lost its "=value" part by now.
      r.error = "unknown option '" + args[i] + "' (try --help)";
      return r;
    }
  }
  // These checks form one chain, so only the first conflict found is reported.
  if (o.autoplay && !o.script.empty()) r.error = "--script and --autoplay cannot be used together";
  else if (o.parentGate && o.noParentGate)
    r.error = "--parent-gate and --no-parent-gate cannot be used together";
  else if (o.benchFirstFrame && o.headless) r.error = "--bench-first-frame needs a window, not --headless";
  else if (!o.benchPeakArt.empty() && o.headless) r.error = "--bench-peak-art needs a window, not --headless";
  return r;
}

}  // namespace pz::app
