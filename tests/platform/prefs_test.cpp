/*
 * Exercises the integer preference store against real files, along with the household overlay and
 * the functions that find the data and config folders. The store fixture owns a temporary folder,
 * the path under test and one list of log lines, and its helpers plant a file, open a store on it
 * and list what is left on disk. A typical test writes or damages a file, opens a store, checks
 * values and log, then opens a second store to prove the state came from disk. Tests about
 * blocking, sudden death or two writers run the store in a forked child and judge it by its exit
 * status.
 */
#include "platform/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Holds the state one test shares with the stores it opens. Googletest builds a new fixture object
// per test, so the folder and the log start empty each time.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "pz-prefs-XXXXXX").string();
    // mkdtemp replaces the X's inside the buffer, so tmpl holds the real folder name only after
    // this call and must not be copied to dir before it.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    file = (fs::path(dir) / "prefs.json").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Reads `file` at the moment of the call, so a test may point `file` elsewhere first. The
  // callback captures the fixture and appends to its one log: several stores share that list,
  // hence the log.clear() calls between phases. A returned store must not outlive the fixture.
  pz::FilePrefStore open() {
    return pz::FilePrefStore(file, [this](std::string_view l) { log.emplace_back(l); });
  }
  // The temporary stream is flushed and closed at the end of the statement, so a store opened on
  // the next line sees the full text. Binary mode and the string's own length keep zero bytes
  // intact.
  void writeFile(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  // Directory iteration has no defined order; sorting lets tests compare the result with a literal
  // list.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir, file;
  std::vector<std::string> log;
};

TEST_F(PrefsTest, FirstRunIsEmptyAndQuiet) {
  auto s = open();
  EXPECT_FALSE(s.has("doughButton"));
  EXPECT_EQ(s.getInt("doughButton"), 0);
  // A fallback other than 0 tells "key missing" apart from "0 stored".
  EXPECT_EQ(s.getInt("doughButton", 7), 7);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(entries().empty()) << "reading alone writes nothing";
}

TEST_F(PrefsTest, ValuesSurviveReopen) {
  {
    // The inner scope destroys the first store before the second opens, so the values checked
    // below have to come from the file.
    auto s = open();
    s.setInt("doughButton", 1);
    // The smallest int is written as a difference because 2147483648 does not fit an int, so its
    // negation would have a wider type.
    s.setInt("final", -2147483647 - 1);
    s.setInt("music", 2147483647);
    s.setInt("doughButton", 2);
  }
  auto s = open();
  EXPECT_EQ(s.getInt("doughButton"), 2);
  EXPECT_EQ(s.getInt("final"), -2147483647 - 1);
  EXPECT_EQ(s.getInt("music"), 2147483647);
  EXPECT_TRUE(s.has("final"));
  EXPECT_FALSE(s.has("cheeseButton"));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(entries(), (std::vector<std::string>{"prefs.json", "prefs.json.last-good"}))
      << "no temporary file is left behind";
}

TEST_F(PrefsTest, CreatesMissingFolder) {
  // Two folder levels are missing, so making only the direct parent would not be enough. The two
  // open() calls below are separate temporaries; the second can know the value only from disk.
  file = (fs::path(dir) / "a" / "b" / "settings.json").string();
  open().setInt("muteMusic", 1);
  EXPECT_EQ(open().getInt("muteMusic"), 1);
}

// `text` is a std::string because one case contains a zero byte. `what` labels the case and also
// becomes part of the test name.
struct BadFile {
  const char* what;
  std::string text;
};
// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile.
// It prints the label in place of raw file bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.what; }

class PrefsBadFileTest : public PrefsTest, public ::testing::WithParamInterface<BadFile> {};

// Follows one unusable file through its life: it is renamed, reported in a single line, and a new
// file is then written in its place without touching the renamed one.
TEST_P(PrefsBadFileTest, IsKeptAsideAndStoreStartsEmpty) {
  writeFile(GetParam().text);
  {
    auto s = open();
    EXPECT_FALSE(s.has("doughButton"));
    // ASSERT rather than EXPECT, since the next lines index log[0] and must not run on an empty
    // log.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(file), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("prefs.json.damaged-1"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("first run"), std::string::npos) << log[0];
    s.setInt("doughButton", 1);
  }
  std::ifstream aside(file + ".damaged-1", std::ios::binary);
  std::stringstream kept;
  kept << aside.rdbuf();
  EXPECT_EQ(kept.str(), GetParam().text) << "the damaged file is kept as it was";
  log.clear();
  EXPECT_EQ(open().getInt("doughButton"), 1);
  EXPECT_TRUE(log.empty());
}

// No text here holds a usable key, so the store has to start empty. The binary case passes its
// length, 3 escaped bytes plus 7 letters = 10, because a plain C string would end at the leading
// zero byte. The two range cases sit outside a 32-bit int: 4294967296 is 2^32 and would turn into
// 0 if cut to 32 bits, and -2147483649 is one below the minimum.
INSTANTIATE_TEST_SUITE_P(Files, PrefsBadFileTest,
                         ::testing::Values(BadFile{"empty", ""}, BadFile{"truncated", "{\"doughBu"},
                                           BadFile{"binary", std::string("\x00\xff\x13garbage", 10)},
                                           BadFile{"array", "[1, 2, 3]"}, BadFile{"number", "1"},
                                           BadFile{"string value", "{\"doughButton\": \"1\"}"},
                                           BadFile{"float value", "{\"doughButton\": 1.5}"},
                                           BadFile{"bool value", "{\"doughButton\": true}"},
                                           BadFile{"nested", "{\"doughButton\": {\"a\": 1}}"},
                                           BadFile{"too large", "{\"doughButton\": 4294967296}"},
                                           BadFile{"too small", "{\"doughButton\": -2147483649}"}),
                         [](const auto& info) {
                           // Parameter names may hold only letters, digits and underscores and
                           // must be unique, so "string value" becomes "string_value". The cast is
                           // needed because isalnum is undefined for negative char values.
                           std::string n = info.param.what;
                           for (auto& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST_F(PrefsTest, SecondDamagedFileDoesNotOverwriteTheFirst) {
  writeFile("first");
  // The returned store is discarded at once; loading alone is what sets the file aside.
  open();
  writeFile("second");
  open();
  // prefs.json itself is absent: neither text held a usable key and nothing was set, so no new
  // file was written.
  EXPECT_EQ(entries(), (std::vector<std::string>{"prefs.json.damaged-1", "prefs.json.damaged-2"}));
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(PrefsTest, UnwritableFolderKeepsValuesAndLogsOnce) {
  // Must come before `file` is changed: this creates prefs.json as a plain file, and the next line
  // uses that same name as a folder.
  writeFile("{}");
  file = (fs::path(dir) / "prefs.json" / "inner.json").string();  // parent is a file
  auto s = open();
  s.setInt("doughButton", 1);
  s.setInt("cheeseButton", 1);
  EXPECT_EQ(s.getInt("doughButton"), 1);
  EXPECT_EQ(s.getInt("cheeseButton"), 1);
  // Two writes fail but one line is logged, while both values stay readable from memory.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("cannot write"), std::string::npos) << log[0];
}

// A child writes k0, k1, ... and reports each finished write through a pipe;
// killed at any moment, it must leave a file that holds every reported key.
// "k17": built by hand, as GCC 12 warns falsely on "k" + std::to_string(i).
std::string keyOf(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "k%d", i);
  return b;
}

TEST_F(PrefsTest, KilledWriterLeavesWholeFile) {
  // A fixed seed repeats the same sequence of write counts and delays on each execution.
  std::mt19937 rng(20240611);
  constexpr int kRuns = 40;
  for (int run = 0; run < kRuns; ++run) {
    fs::remove(file);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      pz::FilePrefStore s(file, [](std::string_view) {});
      for (int i = 0; i < 100000; ++i) {
        // The value is i + 1, so it is never 0, which is what getInt returns for a missing key.
        // The index goes into the pipe only after setInt returns, so a reported key is one whose
        // write had finished.
        s.setInt(keyOf(i), i + 1);
        // An int is far below PIPE_BUF, so each report arrives whole and never in part, even if
        // the kill falls during the write.
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
      }
      // _exit skips destructors and exit handlers, so the child does not run the test framework's
      // copy of the cleanup.
      _exit(0);
    }
    // The parent must drop its own write end; otherwise the draining loop after waitpid would
    // never see end of file and would hang.
    close(fds[1]);
    // Wait for a few finished writes, then kill after a short, varied delay.
    int wantWrites = static_cast<int>(rng() % 40);
    // -1 means nothing reported yet. With wantWrites = 5 the loop reads reports 0 to 5, six
    // finished writes, before going on.
    int last = -1, got;
    while (last < wantWrites && read(fds[0], &got, sizeof got) == sizeof got) last = got;
    usleep(rng() % 3000);
    kill(pid, SIGKILL);
    int status = 0;
    // Once the child is reaped its write end is closed, but reports may still sit in the pipe.
    // Draining them next raises `last` to the final finished write, so the check covers those keys
    // too.
    waitpid(pid, &status, 0);
    while (read(fds[0], &got, sizeof got) == sizeof got) last = got;
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer finished before it was killed";

    log.clear();
    auto s = open();
    // The message operands, log[0] among them, are evaluated only when the assertion fails, which
    // is when the log has an entry.
    ASSERT_TRUE(log.empty()) << "run " << run << ": " << log[0];
    // Keys after `last` are not checked: a write may have reached the disk just before the kill
    // without being reported.
    for (int i = 0; i <= last; ++i)
      ASSERT_EQ(s.getInt(keyOf(i)), i + 1) << "run " << run << ", key k" << i << " of " << last;
  }
}

TEST_F(PrefsTest, DefaultDataDirIsCreatedInTheUsersDataFolder) {
  std::string data = (fs::path(dir) / "data").string();
  const char* old = getenv("XDG_DATA_HOME");
  // Copied because the setenv below may invalidate the pointer getenv returned.
  std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  pz::DataDir d = pz::defaultDataDir();
  // A data home under a plain file cannot be made, even by root.
  setenv("XDG_DATA_HOME", (file + "/below-a-file").c_str(), 1);
  // The plain file has to exist before the next call, so that the folder asked for lies below a
  // file.
  writeFile("{}");
  pz::DataDir blocked = pz::defaultDataDir();
  // The environment belongs to the whole process, so it is restored before any check, and an unset
  // variable is unset again rather than left empty.
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  EXPECT_TRUE(d.problem.empty()) << d.problem;
  EXPECT_EQ(d.path, data + "/pizzaiolo");
  EXPECT_TRUE(fs::is_directory(d.path)) << d.path;
  EXPECT_FALSE(blocked.problem.empty()) << "a folder that cannot be made is said, not hidden";
}

// A child's progress saved by an earlier version, one folder deeper, is found.
TEST_F(PrefsTest, EarlierVersionsDataIsMovedIn) {
  // Two situations at once: prefs.json exists only in the deeper folder and is to be moved up,
  // while settings.json exists in both places and the upper one wins.
  fs::create_directories(fs::path(dir) / "pizzaiolo");
  std::ofstream(fs::path(dir) / "pizzaiolo" / "prefs.json") << R"({"doughButton": 1})";
  std::ofstream(fs::path(dir) / "pizzaiolo" / "settings.json") << R"({"muteMusic": 1})";
  std::ofstream(fs::path(dir) / "settings.json") << R"({"muteMusic": 0})";  // newer: it stays
  pz::moveEarlierData(dir);
  EXPECT_EQ(open().getInt("doughButton"), 1);
  // The fallback 7 proves that the 0 was read from the file.
  EXPECT_EQ(pz::FilePrefStore((fs::path(dir) / "settings.json").string(), nullptr).getInt("muteMusic", 7), 0);
  EXPECT_TRUE(fs::exists(fs::path(dir) / "pizzaiolo" / "settings.json"))
      << "the older copy is left, not lost";
  pz::moveEarlierData(dir);  // again: nothing changes, nothing breaks
  EXPECT_EQ(open().getInt("doughButton"), 1);
}

// The inputs are pointers because unset (nullptr) and empty ("") are separate cases. `expected` is
// empty when no folder can be named.
struct HomeCase {
  const char* what;
  const char* xdg;
  const char* home;
  const char* passwd;
  std::string expected;
};
void PrintTo(const HomeCase& c, std::ostream* os) { *os << c.what; }

class DataHomeTest : public ::testing::TestWithParam<HomeCase> {};

// The rule in order: an absolute xdg is used as it is; failing that a non-empty home, then the
// password database's home, each with /.local/share added; with none of them the result is empty.
// So "rel" with /home/a gives /home/a/.local/share.
TEST_P(DataHomeTest, FollowsTheBasedirRule) {
  const HomeCase& c = GetParam();
  EXPECT_EQ(pz::dataHome(c.xdg, c.home, c.passwd), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataHomeTest,
    ::testing::Values(
        HomeCase{"xdg", "/x/data", "/home/a", "/home/p", "/x/data"},
        HomeCase{"empty xdg counts as unset", "", "/home/a", "/home/p", "/home/a/.local/share"},
        HomeCase{"relative xdg is ignored", "rel", "/home/a", "/home/p", "/home/a/.local/share"},
        HomeCase{"home unset: password database", nullptr, nullptr, "/home/p", "/home/p/.local/share"},
        HomeCase{"home empty: password database", nullptr, "", "/home/p", "/home/p/.local/share"},
        HomeCase{"no home at all", nullptr, nullptr, "", ""}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (auto& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// Only "final" is unusable, being a string. The other five keys must load, and the original text
// is still set aside.
TEST_F(PrefsTest, OneBadValueKeepsEveryUsableKey) {
  writeFile(
      R"({"doughButton":1,"vegetableButton":1,"cheeseButton":1,"chickenButton":1,"pizzaButton":1,"final":"1"})");
  {
    auto s = open();
    for (const char* k : {"doughButton", "vegetableButton", "cheeseButton", "chickenButton", "pizzaButton"})
      EXPECT_EQ(s.getInt(k), 1) << k;
    EXPECT_FALSE(s.has("final"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("\"final\""), std::string::npos) << "the dropped key is named: " << log[0];
    EXPECT_NE(log[0].find("prefs.json.damaged-1"), std::string::npos) << log[0];
  }
  // Kept on disk at once, though nothing was set: the next start finds them.
  log.clear();
  auto again = open();
  EXPECT_EQ(again.getInt("pizzaButton"), 1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"prefs.json", "prefs.json.damaged-1", "prefs.json.last-good"}));
}

// A special file where the preference file should be is set aside like a
// damaged one, at once: a FIFO would block the start, /dev/zero never ends.
TEST_F(PrefsTest, SpecialFilesAreSetAsideWithoutBlocking) {
  struct Special {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  // The huge file is a little over 1 MiB, nearly all spaces. An ASSERT inside a lambda returns
  // from that lambda only, which is also why `make` returns void.
  const std::vector<Special> cases = {
      {"fifo", [](const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }},
      {"link to /dev/zero", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }},
      {"folder", [](const std::string& f) { fs::create_directory(f); }},
      {"huge file",
       [](const std::string& f) { std::ofstream(f) << "{\"a\":1," << std::string(1 << 20, ' ') << "}"; }},
  };
  for (const Special& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts in an empty folder, so the set-aside copy is always number 1.
    fs::remove_all(dir);
    fs::create_directory(dir);
    c.make(file);
    log.clear();
    // The store runs in a child so that a hang cannot stop the test program. If the alarm fires,
    // the child dies by a signal, WIFEXITED is false and the assertion reports it.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(10);  // a blocked open ends the child, and the test fails
      pz::FilePrefStore s(file, [](std::string_view) {});
      s.setInt("doughButton", 1);
      _exit(s.getInt("doughButton") == 1 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(open().getInt("doughButton"), 1);
    // symlink_status looks at the link itself and does not follow it, so the check is about the
    // renamed entry and not its target.
    EXPECT_TRUE(fs::exists(fs::symlink_status(file + ".damaged-1")));
  }
}

TEST_F(PrefsTest, EmptyPathKeepsValuesInMemoryOnly) {
  // With no path there is nowhere to write, and that counts as neither a failure nor a reason to
  // log.
  pz::FilePrefStore s("", [this](std::string_view l) { log.emplace_back(l); });
  s.setInt("doughButton", 1);
  EXPECT_EQ(s.getInt("doughButton"), 1);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(entries().empty());
}

// Two copies of the game on one data folder: each write keeps the keys the
// other copy wrote, so none is lost, and nobody logs a failure.
TEST_F(PrefsTest, TwoCopiesOnOneFolderLoseNoKey) {
  constexpr int kKeys = 400;
  int fds[2][2];
  pid_t pids[2];
  // Both children are started before either is waited for, so their writes can overlap.
  for (int c = 0; c < 2; ++c) {
    ASSERT_EQ(pipe(fds[c]), 0);
    pids[c] = fork();
    ASSERT_GE(pids[c], 0);
    if (pids[c] == 0) {
      int logged = 0;
      pz::FilePrefStore s(file, [&](std::string_view) { ++logged; });
      char key[32];
      for (int i = 0; i < kKeys; ++i) {
        // The copy's number is in the key, as in c0-17 and c1-17, so the two never write the same
        // key and a missing one means a lost update.
        std::snprintf(key, sizeof key, "c%d-%d", c, i);
        s.setInt(key, i + 1);
      }
      // The exit status carries the number of logged lines, as the child's memory is not visible
      // to the parent.
      _exit(logged);
    }
  }
  for (int c = 0; c < 2; ++c) {
    int status = 0;
    waitpid(pids[c], &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "copy " << c << " logged lines";
    close(fds[c][0]);
    close(fds[c][1]);
  }
  auto s = open();
  char key[32];
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kKeys; ++i) {
      std::snprintf(key, sizeof key, "c%d-%d", c, i);
      ASSERT_EQ(s.getInt(key), i + 1) << key;
    }
}

// Switches the target folder between impossible and possible: "a" fails and is logged, "b"
// succeeds once the blocking file is gone, "c" fails again. The success in between must not re-arm
// the log.
TEST_F(PrefsTest, AWriteFailureIsLoggedOnceEvenAfterAWriteThatWorked) {
  std::string blocker = (fs::path(dir) / "sub").string();
  file = (fs::path(blocker) / "prefs.json").string();
  std::ofstream(blocker) << "x";  // the folder cannot be made: a file holds its name
  auto s = open();
  s.setInt("a", 1);
  fs::remove(blocker);
  s.setInt("b", 1);  // works
  std::ofstream(blocker + ".tmp");
  // By now the store has made `sub` a real folder with files in it, so it takes remove_all, and
  // then a plain file can hold the name again.
  fs::remove_all(blocker);
  std::ofstream(blocker) << "x";
  s.setInt("c", 1);  // fails again
  EXPECT_EQ(log.size(), 1u);
}

// A leftover temporary file of any kind is made afresh: never waited on
// (a FIFO would block the first save), never written through (a link).
TEST_F(PrefsTest, ALeftoverTemporaryFileIsMadeAfresh) {
  // Lies inside the test folder, so the remove_all at the start of each case clears it; it exists
  // only in the link case.
  const std::string outside = (fs::path(dir) / "outside.txt").string();
  struct Leftover {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const std::vector<Leftover> cases = {
      {"fifo", [](const std::string& t) { ASSERT_EQ(mkfifo(t.c_str(), 0644), 0); }},
      {"link elsewhere",
       [&](const std::string& t) {
         std::ofstream(outside) << "keep";
         fs::create_symlink(outside, t);
       }},
      {"stale half file", [](const std::string& t) { std::ofstream(t) << "{\"doughBut"; }},
  };
  for (const Leftover& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directory(dir);
    // The leftover sits at the preference path plus ".tmp", and must be there before the child's
    // store makes its first save.
    c.make(file + ".tmp");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(10);
      int logged = 0;
      pz::FilePrefStore s(file, [&](std::string_view) { ++logged; });
      s.setInt("doughButton", 1);
      _exit(logged == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(open().getInt("doughButton"), 1);
    // Checked without following links, so a leftover link would be noticed even if its target were
    // gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file + ".tmp")));
    if (fs::exists(outside)) {
      std::ifstream in(outside);
      // The extra parentheses keep this from being parsed as a function declaration.
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(text, "keep") << "nothing is written through a link";
    }
  }
}

// A slip a grown-up makes editing settings.json by hand costs only the key
// it is in: every other key is read, and the file is set aside.
TEST_F(PrefsTest, ASlipInTheFileDropsOnlyTheKeyItIsIn) {
  struct Slip {
    const char* what;
    std::string text;
    const char* dropped;  // "" when no key is lost
  };
  // Each text has childMode and music intact. In the string case the comma is inside quotes, so
  // splitting at it would leave 2" as a false entry in front of music. 1e400 is beyond the largest
  // double, about 1.8e308. The trailing comma and the cut-short text lose no complete key, yet the
  // file is still set aside and logged.
  const std::vector<Slip> cases = {
      {"number past double", R"({"childMode":1,"music":1,"language":1e400})", "language"},
      {"NaN", R"({"childMode":1,"language":NaN,"music":1})", "language"},
      {"hexadecimal", R"({"language":0x10,"childMode":1,"music":1})", "language"},
      {"leading zero", R"({"childMode":1,"music":1,"language":01})", "language"},
      {"trailing comma", R"({"childMode":1,"music":1,})", ""},
      {"out of range", R"({"childMode":1,"music":1,"language":99999999999})", "language"},
      {"cut short", R"({"childMode":1,"music":1,"langu)", ""},
      {"a word", R"({"childMode":1,"language":english,"music":1})", "language"},
      {"string with a comma", R"({"childMode":1,"language":"1,2","music":1})", "language"},
  };
  for (const Slip& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directory(dir);
    writeFile(c.text);
    log.clear();
    {
      auto s = open();
      EXPECT_EQ(s.getInt("childMode"), 1);
      EXPECT_EQ(s.getInt("music"), 1);
      EXPECT_FALSE(s.has("language"));
      ASSERT_EQ(log.size(), 1u);
      // `dropped` is "" rather than null when no key is lost, so it can be dereferenced here.
      if (*c.dropped) {
        EXPECT_NE(log[0].find(c.dropped), std::string::npos) << log[0];
      }
      EXPECT_NE(log[0].find(".damaged-1"), std::string::npos) << log[0];
    }
    log.clear();
    auto again = open();
    EXPECT_EQ(again.getInt("childMode"), 1) << "written back at once";
    EXPECT_TRUE(log.empty());
  }
}

// Each replace is preceded by the last good copy beside the file; a file
// that can no longer be read is restored from it, and what can still be read
// of the damaged file is kept on top (a key set by hand after the copy).
TEST_F(PrefsTest, TheLastGoodCopyRestoresWhatOneBadByteWouldLose) {
  {
    auto s = open();
    for (const char* k : {"doughButton", "ingredientButton", "cheeseButton"}) s.setInt(k, 1);
  }
  EXPECT_TRUE(fs::exists(file + ".last-good"));
  struct Damage {
    const char* what;
    std::string text;
    std::vector<std::string> keys;  // expected afterwards, each with 1
  };
  // The third case shows the merge: doughButton and chickenButton are read from the damaged file,
  // ingredientButton and cheeseButton come from the copy, and "final" is in neither as a usable
  // value.
  const std::vector<Damage> cases = {
      {"garbage", std::string("\x00\xff garbage", 10), {"doughButton", "ingredientButton", "cheeseButton"}},
      {"empty", "", {"doughButton", "ingredientButton", "cheeseButton"}},
      {"a slip after a hand edit",
       R"({"doughButton":1,"chickenButton":1,"final":1e400})",
       {"doughButton", "ingredientButton", "cheeseButton", "chickenButton"}},
  };
  // Taken once, before the cases, because the stores opened in the loop write to the same folder
  // and may replace the copy. Each case puts this text back first.
  const std::string good = [&] {
    std::ifstream in(file + ".last-good");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file + ".last-good") << good;
    writeFile(c.text);
    log.clear();
    auto s = open();
    for (const std::string& k : c.keys) EXPECT_EQ(s.getInt(k), 1) << k;
    EXPECT_FALSE(s.has("final"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("last good copy"), std::string::npos) << log[0];
    log.clear();
    EXPECT_EQ(open().getInt("cheeseButton"), 1) << "the restored keys are on disk again";
    EXPECT_TRUE(log.empty());
  }
}

// A household's defaults sit under the child's own settings; its locked keys
// hold the household's value and take no writes, and the child's file keeps
// only what the child set.
TEST_F(PrefsTest, AHouseholdFileGivesDefaultsAndLocksKeys) {
  std::string household = (fs::path(dir) / "household.json").string();
  std::ofstream(household) << R"({"childMode": 1, "parentGate": 1, "shortStory": 1,
                                  "locked": ["parentGate", "musicMuted"]})";
  // Both keys are 0 here and 1 in the household file, so the value shown reveals which file won.
  writeFile(R"({"parentGate": 0, "shortStory": 0})");
  auto own = open();
  pz::HouseholdPrefStore s(own, household, [this](std::string_view l) { log.emplace_back(l); });
  struct Case {
    const char* key;
    int shown;
    bool locked;
  } cases[] = {
      {"childMode", 1, false},   // the household's default, the child has none
      {"shortStory", 0, false},  // the child's own beats a default
      {"parentGate", 1, true},   // a locked key beats the child's own
      {"musicMuted", 0, true},   // locked without a value: what it was
      {"language", 0, false},    // neither: the fallback
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.getInt(c.key), c.shown) << c.key;
    EXPECT_EQ(s.locked(c.key), c.locked) << c.key;
    // 5 differs from each `shown` value, so a write that is accepted can be told from one that is
    // ignored.
    s.setInt(c.key, 5);
    EXPECT_EQ(s.getInt(c.key), c.locked ? c.shown : 5) << c.key << " after a write";
  }
  EXPECT_FALSE(own.has("musicMuted")) << "a locked key is never written to the child's file";
  // The fallback -1 shows the child's own 0 is still stored beneath the lock, neither overwritten
  // nor erased.
  EXPECT_EQ(own.getInt("parentGate", -1), 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("locks \"parentGate\", \"musicMuted\""), std::string::npos) << log[0];
}

TEST_F(PrefsTest, AHouseholdFileThatCannotBeUsedIsSaidOnceAndChangesNothing) {
  std::string household = (fs::path(dir) / "household.json").string();
  // In order: not JSON at all, JSON that is not an object, and an object whose value and lock list
  // both have the wrong type.
  const char* bad[] = {"not json", "[1, 2]", R"({"childMode": "yes", "locked": "childMode"})"};
  for (const char* text : bad) {
    std::ofstream(household, std::ios::trunc) << text;
    log.clear();
    auto own = open();
    pz::HouseholdPrefStore s(own, household, [this](std::string_view l) { log.emplace_back(l); });
    EXPECT_EQ(s.getInt("childMode", 0), 0) << text;
    EXPECT_FALSE(s.locked("childMode")) << text;
    // prefs.json does not exist here, and a store logs nothing for a missing file, so these lines
    // come from the household store. Only a lower bound is checked.
    EXPECT_GE(log.size(), 1u) << text;
  }
}

struct HouseholdCase {
  std::string dirs;  // "{}" stands for the test's folder
  bool found;
};

TEST_F(PrefsTest, TheHouseholdFileIsInTheFirstConfigFolderThatHasOne) {
  fs::create_directories(fs::path(dir) / "b" / "pizzaiolo");
  std::ofstream(fs::path(dir) / "b" / "pizzaiolo" / "settings.json") << "{}";
  fs::create_directories(fs::path(dir) / "c" / "pizzaiolo");
  std::ofstream(fs::path(dir) / "c" / "pizzaiolo" / "settings.json") << "{}";
  // Folder `a` does not exist, while `b` and `c` both hold a file, so the first case tests order
  // as well as presence. Empty entries, as in "::", are passed over.
  const HouseholdCase cases[] = {
      {"{}/a:{}/b:{}/c", true},  // b, the first that has one
      {"{}/a", false},
      {"relative/b:{}/b", true},  // a relative folder is skipped
      {"::{}/b", true},
  };
  for (const HouseholdCase& c : cases) {
    std::string dirs = c.dirs;
    // Replaces one placeholder per pass and searches again from the start, so it ends only if
    // `dir` itself does not contain "{}".
    for (size_t at; (at = dirs.find("{}")) != std::string::npos;) dirs.replace(at, 2, dir);
    std::string got = pz::householdFile(dirs.c_str());
    EXPECT_EQ(got, c.found ? (fs::path(dir) / "b" / "pizzaiolo" / "settings.json").string() : "") << c.dirs;
  }
  // The machine may or may not have such a file, so both outcomes are accepted; rfind with
  // position 0 is a starts-with test.
  EXPECT_EQ(pz::householdFile(nullptr).rfind("/etc/xdg/", 0) == 0 || pz::householdFile(nullptr).empty(), true)
      << "unset: /etc/xdg";
}

}  // namespace
