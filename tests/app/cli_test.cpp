// The command line: every flag of the contract, and clear errors for the rest.
#include "app/cli.h"

#include <gtest/gtest.h>

namespace pz::app {
namespace {

// A braced list at a call site becomes this vector. The program name is not part of it, so
// parse({}) stands for a command line with no arguments at all.
ParsedArgs parse(std::vector<std::string> a) { return parseArgs(a); }

TEST(Cli, DefaultsAreFullScreenWindowAtSixtyFrames) {
  Options o = parse({}).options;
  EXPECT_FALSE(o.windowed);
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(o.fps, 60);
  EXPECT_TRUE(o.dataDir.empty() && o.script.empty() && o.launch.empty());
}

// All flags go through one parse call, so a flag that swallowed its neighbour or dropped its value
// would shift the ones after it. The value "more game scene" shows that an argument with spaces
// stays whole.
TEST(Cli, EveryFlagTakesItsValue) {
  ParsedArgs r =
      parse({"--windowed", "--headless", "--fps", "30", "--data-dir", "/d", "--script", "s.txt", "--launch",
             "more game scene", "--screenshots", "shots", "--trace", "t.jsonl", "--language", "de"});
  // An assertion rather than an expectation: the options below only mean something once the parse
  // has succeeded, which an empty error signals.
  ASSERT_EQ(r.error, "");
  const Options& o = r.options;
  EXPECT_TRUE(o.windowed);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.fps, 30);
  EXPECT_EQ(o.dataDir, "/d");
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.launch, "more game scene");
  EXPECT_EQ(o.screenshots, "shots");
  EXPECT_EQ(o.trace, "t.jsonl");
  EXPECT_EQ(o.language, "de");
  EXPECT_EQ(parse({}).options.language, "") << "no flag: the setting, else the system's";
}

// Every flag without a value: off unless asked, it turns on its own option
// and no other, takes no value and is in the help.
TEST(Cli, EverySwitchSetsOnlyItsOwnOption) {
  // Pairs a flag with a pointer to the bool member it sets, so one loop can read any option
  // through options.*on.
  struct Switch {
    const char* flag;
    bool Options::*on;
  };
  // --help and -h point at the same member. A new switch without a value belongs here;
  // --fullscreen has no member of its own and is checked after the loop.
  const Switch switches[] = {
      {"--windowed", &Options::windowed},
      {"--headless", &Options::headless},
      {"--autoplay", &Options::autoplay},
      {"--help", &Options::help},
      {"-h", &Options::help},
      {"--version", &Options::version},
      {"--child-mode", &Options::childMode},
      {"--parent-gate", &Options::parentGate},
      {"--no-parent-gate", &Options::noParentGate},
      {"--short-story", &Options::shortStory},
      {"--bench-first-frame", &Options::benchFirstFrame},
  };
  for (const Switch& s : switches) {
    EXPECT_FALSE(parse({}).options.*s.on) << s.flag;
    ParsedArgs r = parse({s.flag});
    ASSERT_EQ(r.error, "") << s.flag;
    // Compares members, not flag texts: after "-h" the "--help" row must read true as well, while
    // every row with another member must stay false.
    for (const Switch& other : switches)
      EXPECT_EQ(r.options.*other.on, other.on == s.on) << s.flag << " sets " << other.flag;
    // The second character tells long flags from short ones: '-' in "--help", 'h' in "-h".
    if (s.flag[1] == '-') {  // "-h=1" is no flag at all
      EXPECT_NE(parse({std::string(s.flag) + "=1"}).error.find("takes no value"), std::string::npos)
          << s.flag;
    }
    EXPECT_NE(usageText().find(s.flag), std::string::npos) << s.flag;
  }
  // --fullscreen works by clearing windowed, so it has to come second here to show any effect.
  EXPECT_FALSE(parse({"--windowed", "--fullscreen"}).options.windowed);
}

TEST(Cli, SizeTakesWidthByHeight) {
  Options o = parse({"--size", "2340x1080"}).options;
  EXPECT_EQ(o.width, 2340);
  EXPECT_EQ(o.height, 1080);
  // The whole Options value is replaced, so 2340x1080 from the first parse cannot satisfy the
  // checks on the --size= form.
  o = parse({"--size=768x1024"}).options;
  EXPECT_EQ(o.width, 768);
  EXPECT_EQ(o.height, 1024);
  o = parse({}).options;
  EXPECT_EQ(o.width, 0) << "no --size: the default shape";
}

TEST(Cli, LastWindowModeWinsAndEqualsFormWorks) {
  Options o = parse({"--windowed", "--fullscreen", "--fps=24"}).options;
  EXPECT_FALSE(o.windowed);
  EXPECT_EQ(o.fps, 24);
}

TEST(Cli, BadCommandLinesSayWhat) {
  // mentions is a fragment of the expected error, not the full text. args must hold at least one
  // entry, because args[0] labels a failure. Range errors are told apart from malformed values:
  // "8x8" parses but is too small, while "1920x" is quoted back. "-1920x1080" is still taken as
  // the value of --size despite its leading dash.
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"level1"}, "unknown option 'level1'"},
      {{"--fps"}, "--fps needs a value"},
      {{"--language"}, "--language needs a value"},
      {{"--language="}, "--language needs a non-empty value"},
      {{"--fps", "fast"}, "not 'fast'"},
      {{"--fps", "0"}, "from 1 to 1000"},
      {{"--fps", "60x"}, "not '60x'"},
      {{"--script"}, "--script needs a value"},
      {{"--launch="}, "non-empty"},
      {{"--headless=yes"}, "takes no value"},
      {{"--autoplay", "--script", "a.txt"}, "cannot be used together"},
      {{"--size"}, "--size needs a value"},
      {{"--size", "1920"}, "not '1920'"},
      {{"--size", "1920x"}, "not '1920x'"},
      {{"--size", "x1080"}, "not 'x1080'"},
      {{"--size", "1920x1080x2"}, "not '1920x1080x2'"},
      {{"--size", "8x8"}, "from 16 to 16384"},
      {{"--size", "99999x1080"}, "from 16 to 16384"},
      {{"--size", "-1920x1080"}, "not '-1920x1080'"},
      {{"--parent-gate", "--no-parent-gate"}, "cannot be used together"},
      {{"--bench-peak-art"}, "--bench-peak-art needs a value"},
      {{"--headless", "--bench-peak-art", "art.txt"}, "needs a window"},
  };
  for (auto& c : cases) {
    ParsedArgs r = parse(c.args);
    // A command line that is wrongly accepted leaves the error empty, so the search finds nothing
    // and the case fails too.
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.args[0] << ": " << r.error;
  }
}

TEST(Cli, HelpListsTheContractFlags) {
  std::string u = usageText();
  // Covers flags the switch table above leaves out, such as --fullscreen and those that take a
  // value.
  for (const char* f :
       {"--windowed", "--fullscreen", "--headless", "--fps", "--data-dir", "--script", "--autoplay",
        "--launch", "--screenshots", "--trace", "--size", "--help", "--version"})
    EXPECT_NE(u.find(f), std::string::npos) << f;
}

}  // namespace
}  // namespace pz::app
