// Every form of every scenario command, checked before anything runs: the
// message a wrong line gets, word for word (scripts kept outside this
// repository are judged by them), and what a right line is read as, with the
// defaults of its optional arguments.
#include "app/scenario_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pz::app {
namespace {

// Runs one line of text through the real script parser, so quoting is handled as in a script file.
// The newline ends the line as it would end there. The result is returned by value and the caller
// must keep it in a named variable, because a compiled command points back to its line.
ScriptLine lineOf(const std::string& text) {
  std::vector<ScriptLine> lines = parseScript(text + "\n", "t.txt", "");
  EXPECT_EQ(lines.size(), 1u) << text;
  // The check above does not stop the test, so an empty parse still gets here; a blank line is
  // handed back instead of indexing an empty vector.
  return lines.empty() ? ScriptLine{} : lines[0];
}

// Messages are compared whole, so rewording one in the compiler breaks its row here. The rows also
// fix which fault wins: "drag knife by 1" is too short and is told both drag forms, while "drag
// knife by 1 2 3 4" is told only the "by" form.
TEST(ScriptCommands, AWrongLineIsToldExactlyWhatIsWrong) {
  struct Case {
    const char* line;
    const char* what;
  } cases[] = {
      {"jump high", "unknown command 'jump'"},
      {"wait", "wants a time: wait S"},
      {"wait 1 2", "wants a time: wait S"},
      {"frames", "wants a count: frames N"},
      {"frames -1", "a frame count cannot be negative"},
      {"tap", "wants one node"},
      {"press a b", "wants one node"},
      {"release now", "wants no arguments"},
      {"quit now", "wants no arguments"},
      {"hold knob", "wants a node and a time: hold NODE S"},
      {"drag knife", "wants drag NODE to TARGET [S] or drag NODE by DX DY [S]"},
      {"drag knife to", "wants drag NODE to TARGET [S] or drag NODE by DX DY [S]"},
      {"drag knife by 1", "wants drag NODE to TARGET [S] or drag NODE by DX DY [S]"},
      {"drag knife to dough 1 2", "wants drag NODE to TARGET [S]"},
      {"drag knife by 1 2 3 4", "wants drag NODE by DX DY [S]"},
      {"drag knife by x 2", "DX must be a number, not 'x'"},
      {"rub knife onto dough 3", "wants rub NODE on TARGET N [S]"},
      {"rub knife on dough", "wants rub NODE on TARGET N [S]"},
      {"rub knife on dough 3 0.3 1", "wants rub NODE on TARGET N [S]"},
      {"rub knife on dough 0", "a contact count must be at least 1"},
      {"key", "wants key back"},
      {"key home", "knows only the back key, not 'home'"},
      {"hold-key back", "wants hold-key back S"},
      {"hold-key home 1", "knows only the back key, not 'home'"},
      {"set pref doughButton", "wants set pref KEY VALUE"},
      {"set prefs doughButton 1", "wants set pref KEY VALUE"},
      {"set pref doughButton 1.5", "a preference value must be a whole number, not '1.5'"},
      {"goto", "wants a screen: goto SCENE"},
      {"shot", "wants a name: shot NAME"},
      {"dump a b", "wants a file: dump FILE"},
      {"shot a/b", "a shot's name is a file name inside the screenshots folder, not 'a/b'"},
      {"monkey", "wants monkey N [SEED]"},
      {"monkey 1 2 3", "wants monkey N [SEED]"},
      {"monkey -1", "an event count cannot be negative"},
      {"expect", "wants something to expect"},
      {"expect no", "wants expect no sound CUE or expect no ad OP or expect no url"},
      {"expect no scene LEVEL1", "wants expect no sound CUE or expect no ad OP or expect no url"},
      {"expect colour knob red", "cannot expect 'colour'"},
      {"expect scene", "wants one value"},
      {"expect no sound", "wants one value"},
      {"expect url a b", "wants one value"},
      {"expect history", "wants a count: expect history N"},
      {"expect history x", "a history size must be a number, not 'x'"},
      {"expect history -1", "a history size cannot be negative"},
      {"expect alpha playButton 256", "the expected alpha must be from 0 to 255, not '256'"},
      {"expect alpha playButton -1", "the expected alpha must be from 0 to 255, not '-1'"},
      {"set pref \"\" 1", "a preference key cannot be empty"},
      {"monkey 1 4294967296", "a seed must be a whole number from 0 to 4294967295, not '4294967296'"},
      {"monkey 1 -1", "a seed must be a whole number from 0 to 4294967295, not '-1'"},
      {"monkey 1 1.5", "a seed must be a whole number from 0 to 4294967295, not '1.5'"},
      {"expect active", "wants one node"},
      {"expect missing a b", "wants one node"},
      {"expect fill knob", "wants a node and a value"},
      {"expect scale knob 1 2", "wants a node and a value"},
      {"expect state knob", "wants a node and a state"},
      {"expect text knob", "wants a node and the text it shows"},
      {"expect position knob 1", "wants expect position NODE X Y [TOL]"},
      {"expect position knob 1 y", "Y must be a number, not 'y'"},
      // The value is read before the node: the first fault of a line is the one told.
      {"expect fill \"a//b\" x", "the expected value must be a number, not 'x'"},
  };
  for (const Case& c : cases) {
    ScriptLine l = lineOf(c.line);
    try {
      compileCommand(l);
      // Reached only when compileCommand returns instead of throwing. The failure is recorded
      // without leaving the loop, so one accepted line does not hide the results of the rows after
      // it.
      ADD_FAILURE() << c.line << " was taken";
    } catch (const ScenarioStop& s) {
      // Code 2 is expected for every malformed line, whatever its message.
      EXPECT_EQ(s.code, 2) << c.line;
      EXPECT_EQ(s.what, c.what) << c.line;
    }
  }
}

// Defaults are expected in the same list as the given numbers, after them: "drag a by -10 +20"
// must give {-10, 20, 0.5}, and "monkey 5" must give {5, 1}. Numbers are compared exactly, with no
// tolerance.
TEST(ScriptCommands, ARightLineIsReadWithItsDefaults) {
  struct Case {
    const char* line;
    // Only how many nodes were read is checked, not which: "drag a to b" has two, "drag a by 1 2
    // 3" has one.
    size_t nodes;
    std::vector<double> nums;
    // Arguments that are neither nodes nor numbers. "set pref final 1" is split between the lists:
    // "final" goes here and 1 goes to nums.
    std::vector<std::string> words;
  } cases[] = {
      {"wait 0.25", 0, {0.25}, {}},
      {"frames 3", 0, {3}, {}},
      {"tap knob", 1, {}, {}},
      {"press knob", 1, {}, {}},
      {"release", 0, {}, {}},
      {"hold knob 2", 1, {2}, {}},
      {"drag a to b", 2, {0.5}, {}},
      {"drag a to b 1.5", 2, {1.5}, {}},
      {"drag a by -10 +20", 1, {-10, 20, 0.5}, {}},
      {"drag a by 1 2 3", 1, {1, 2, 3}, {}},
      {"rub a on b 4", 2, {4, 0.3}, {}},
      {"rub a on b 4 1", 2, {4, 1}, {}},
      {"key back", 0, {}, {}},
      {"hold-key back 2", 0, {2}, {}},
      {"set pref final 1", 0, {1}, {"final"}},
      {"goto LEVEL2", 0, {}, {"LEVEL2"}},
      {"shot one", 0, {}, {"one"}},
      {"dump tree.json", 0, {}, {"tree.json"}},
      {"monkey 5", 0, {5, 1}, {}},
      {"monkey 5 9", 0, {5, 9}, {}},
      {"quit", 0, {}, {}},
      {"expect scene LEVEL0", 0, {}, {"LEVEL0"}},
      {"expect history 3", 0, {3}, {}},
      {"expect inactive knob", 1, {}, {}},
      {"expect fill knob 0.5", 1, {0.5}, {}},
      {"expect alpha knob 128", 1, {128}, {}},
      {"expect state knob happy", 1, {}, {"happy"}},
      {"expect text question \"Quit the game?\"", 1, {}, {"Quit the game?"}},
      {"expect position knob 1 2", 1, {1, 2, 0.01}, {}},
      {"expect position knob 1 2 0.5", 1, {1, 2, 0.5}, {}},
      {"expect no sound PlayClickSound", 0, {}, {"PlayClickSound"}},
      {"expect ad ShowInterstitial", 0, {}, {"ShowInterstitial"}},
      {"expect url rateUsUrl", 0, {}, {"rateUsUrl"}},
      {"expect log ready", 0, {}, {"ready"}},
  };
  for (const Case& c : cases) {
    // Must outlive cmd, which keeps a pointer to it.
    ScriptLine l = lineOf(c.line);
    try {
      ScenarioCommand cmd = compileCommand(l);
      EXPECT_EQ(cmd.nodes.size(), c.nodes) << c.line;
      EXPECT_EQ(cmd.nums, c.nums) << c.line;
      EXPECT_EQ(cmd.words, c.words) << c.line;
      // Compares addresses, not contents: the command has to refer to the caller's own line, not
      // to a copy.
      EXPECT_EQ(cmd.line, &l) << c.line;
    } catch (const ScenarioStop& s) {
      ADD_FAILURE() << c.line << ": " << s.what;
    }
  }
}

// Splits on whitespace alone and knows nothing of quotes, which is enough for usage strings, where
// a bracketed argument such as [S] is one word.
std::vector<std::string> wordsOf(std::string_view s) {
  std::vector<std::string> out;
  std::istringstream in{std::string(s)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}
// Tells a usage's placeholders from its literal words by the first character: NODE and [S] are
// arguments, "drag" and "to" are not. The word must not be empty; wordsOf never yields an empty
// one.
bool isArgument(const std::string& w) { return w[0] == '[' || (w[0] >= 'A' && w[0] <= 'Z'); }

// A form added to the table is written as its usage says, and a line written
// so reaches it, with and without its optional arguments: no earlier form
// takes its lines, and its usage counts its arguments right.
TEST(ScriptCommands, EachFormTakesTheLinesItsUsageWrites) {
  std::set<std::string_view> seen;
  for (const CommandForm& f : commandForms()) {
    SCOPED_TRACE(std::string(f.usage));
    EXPECT_TRUE(seen.insert(f.words).second) << "two forms with the same words";
    std::vector<std::string> w = wordsOf(f.words), u = wordsOf(f.usage);
    // Stops the test here because the loop below indexes u with positions from w. The usage may be
    // longer, since arguments can follow the last matched word.
    ASSERT_LE(w.size(), u.size());
    // A "*" has to line up with an argument in the usage; any other word must be the same in both.
    for (size_t i = 0; i < w.size(); ++i)
      EXPECT_TRUE(w[i] == "*" ? isArgument(u[i]) : w[i] == u[i]) << "word " << i;
    // The first pass leaves out bracketed arguments and the second includes them. For a form
    // without any, both passes build the same line.
    for (bool optional : {false, true}) {
      std::string line;
      // Each argument is written as 1, which passes as a node name, a word, a time, a whole number
      // or a count of at least one. A usage of "rub NODE on TARGET N [S]" becomes "rub 1 on 1 1",
      // then "rub 1 on 1 1 1".
      for (const std::string& x : u)
        if (!isArgument(x) || x[0] != '[' || optional)
          line += (line.empty() ? "" : " ") + (isArgument(x) ? "1" : x);
      ScriptLine l = lineOf(line);
      try {
        // Compares addresses, so the command must point at this very table entry. An earlier form
        // that takes the line fails here even if it reads the arguments the same way.
        EXPECT_EQ(compileCommand(l).form, &f) << line;
      } catch (const ScenarioStop& s) {
        ADD_FAILURE() << line << ": " << s.what;
      }
    }
  }
}

// Only literal words are looked up; placeholders are passed over. The search is a plain substring
// match over the whole text, so it shows that a word occurs, not that its form is explained.
TEST(ScriptCommands, TheDocumentationNamesEveryCommandWord) {
  // If the document cannot be opened, the text stays empty and every literal word fails, so a
  // moved file does not pass unnoticed.
  std::ifstream in(PZ_SOURCE_DIR "/docs/SCENARIOS.md");
  std::stringstream doc;
  doc << in.rdbuf();
  for (const CommandForm& f : commandForms())
    for (const std::string& w : wordsOf(f.usage))
      EXPECT_TRUE(isArgument(w) || doc.str().find(w) != std::string::npos) << w << " of " << f.usage;
}

}  // namespace
}  // namespace pz::app
