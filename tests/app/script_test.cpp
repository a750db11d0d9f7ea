// Reading scenario files: quoting, comments, includes.
#include "app/script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace pz::app {
namespace {

using Args = std::vector<std::string>;

// Quotes may open and close in the middle of a word and join what touches them, so a"b c"d is the
// one argument ab cd, and an empty pair still makes an argument. A # starts a comment only at the
// beginning of a word outside quotes, which keeps tag:mashroom#2 whole. A trailing carriage return
// counts as white space.
TEST(ScriptSplit, QuotingWorksAsInAShell) {
  struct Case {
    const char* line;
    Args args;
  } cases[] = {
      {"tap nextButton", {"tap", "nextButton"}},
      {"  drag   knife  to  tag:onion  0.5 ", {"drag", "knife", "to", "tag:onion", "0.5"}},
      {"tap \"rolling pin\"", {"tap", "rolling pin"}},
      {"tap \"rolling pin\"@obj[0]", {"tap", "rolling pin@obj[0]"}},
      {"tap a\"b c\"d", {"tap", "ab cd"}},
      {"expect log \"say \\\"hi\\\" \\\\ ok\"", {"expect", "log", "say \"hi\" \\ ok"}},
      {"tap \"\"", {"tap", ""}},
      {"wait 1 # a comment", {"wait", "1"}},
      {"# only a comment", {}},
      {"tap tag:mashroom#2", {"tap", "tag:mashroom#2"}},
      {"tap \"a # b\"", {"tap", "a # b"}},
      {"\ttap\tx\r", {"tap", "x"}},
  };
  for (auto& c : cases) EXPECT_EQ(splitLine(c.line), c.args) << c.line;
}

TEST(ScriptSplit, AnOpenQuoteIsAnError) { EXPECT_THROW(splitLine("tap \"rolling pin"), ScriptError); }

// Blank and comment lines yield nothing but are still counted, so the two commands are numbered 3
// and 5, as an editor shows them. The text keeps the trailing comment and loses only the outer
// spaces.
TEST(ScriptParse, KeepsFileAndLineNumbersAndSkipsBlankLines) {
  auto lines = parseScript("\n# intro\nwait 1\n\n  tap x  # go\n", "s.txt", "");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].number, 3);
  EXPECT_EQ(lines[1].number, 5);
  EXPECT_EQ(lines[1].file, "s.txt");
  EXPECT_EQ(lines[1].text, "tap x  # go");
}

// splitLine is given only the text, so the file name and line number must be added on the way out
// through parseScript.
TEST(ScriptParse, UnclosedQuoteNamesFileAndLine) {
  try {
    parseScript("wait 1\ntap \"x\n", "s.txt", "");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("s.txt:2:"), std::string::npos) << e.what();
  }
}

class ScriptFiles : public ::testing::Test {
 protected:
  // The process id and test name make the folder unique, so tests run side by side do not delete
  // each other's files in TearDown.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("pz_script_" + std::to_string(::getpid()) + "_" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir / "sub"); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The temporary stream is closed at the end of the statement, so the text is on disk before a
  // script is loaded.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

// Included lines take the place of the include line, which leaves no entry itself: four lines
// remain from three files. b.txt is found beside a.txt in sub, not beside main.txt, and its lines
// are numbered from 1 again.
TEST_F(ScriptFiles, IncludesAreRelativeToTheIncludingFile) {
  write("main.txt", "wait 1\ninclude sub/a.txt\nquit\n");
  write("sub/a.txt", "tap a\ninclude b.txt\n");
  write("sub/b.txt", "tap b\n");
  auto lines = loadScript((dir / "main.txt").string());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].args, (Args{"tap", "a"}));
  EXPECT_EQ(lines[2].args, (Args{"tap", "b"}));
  EXPECT_NE(lines[2].file.find("b.txt"), std::string::npos);
  EXPECT_EQ(lines[2].number, 1);
  EXPECT_EQ(lines[3].args, (Args{"quit"}));
}

// The loop goes through a second file, so comparing a script with its direct includer would not
// find it. The folder exists but is no script, and must be refused like an absent file instead of
// being read as empty.
TEST_F(ScriptFiles, MissingIncludeAndIncludeLoopAreErrorsThatPointAtTheLine) {
  write("missing.txt", "wait 1\ninclude nope.txt\n");
  write("loop.txt", "include loop2.txt\n");
  write("loop2.txt", "include loop.txt\n");
  std::filesystem::create_directory(dir / "folder");
  write("folder.txt", "include folder\n");
  for (auto [file, mention] :
       {std::pair{"missing.txt", "missing.txt:2: cannot read"}, std::pair{"loop.txt", "include loop"},
        std::pair{"folder.txt", "folder.txt:1: cannot read the script"}}) {
    try {
      loadScript((dir / file).string());
      ADD_FAILURE() << file;
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(mention), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace pz::app
