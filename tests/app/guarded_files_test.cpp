// Every file the game reads goes through one reader: a FIFO, a link to
// /dev/zero, a folder or a file past its kind's limit, given as a script, an
// include, a catalogue or a sprite, is refused at once with one clear line,
// and a script cannot make the reader read without end through includes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/script.h"
#include "platform/i18n.h"
#include "platform/sprites.h"
#include "platform/templates.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr unsigned kSlowdown = 10;  // a sanitised debug build reads a million lines that much slower
#else
constexpr unsigned kSlowdown = 1;
#endif

// Runs `body` in a child that a blocked open or a runaway read cannot keep:
// its exit code, or 128 + the signal that ended it (the alarm, the memory).
int inChild(const std::function<int()>& body, unsigned seconds = 10) {
  pid_t pid = fork();
  if (pid == 0) {
    alarm(seconds * kSlowdown);
#if !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)  // the sanitisers' shadow memory needs the room
    rlimit mem{size_t(2) << 30, size_t(2) << 30};
    setrlimit(RLIMIT_AS, &mem);
#endif
    int code = 1;
    try {
      code = body();
    } catch (...) {
      code = 99;
    }
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Special {
  const char* what;
  std::function<void(const fs::path&)> make;
  const char* says;  // what the one line says of it
};

const std::vector<Special>& specials() {
  static const std::vector<Special> s = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "not a regular file"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "folder"},
      {"huge file",
       [](const fs::path& p) {
         std::ofstream f(p, std::ios::binary);
         f << "wait 1\n";
         f.seekp(40 << 20);
         f << "\n";
       },
       "larger than"},
  };
  return s;
}

class GuardedFiles : public ::testing::Test {
 protected:
  fs::path dir =
      fs::temp_directory_path() / ("pz_guarded_" + std::to_string(::getpid()) + "_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  void reset() {
    TearDown();
    SetUp();
  }
};

TEST_F(GuardedFiles, AScriptOrAnIncludeThatIsNoFileIsAScriptErrorAtOnce) {
  for (const Special& s : specials()) {
    for (bool asInclude : {false, true}) {
      SCOPED_TRACE(std::string(s.what) + (asInclude ? " as an include" : " as the script"));
      reset();
      fs::path special = dir / "special.txt";
      s.make(special);
      fs::path main = special;
      if (asInclude) write(main = dir / "main.txt", "wait 1\ninclude special.txt\n");
      int code = inChild([&] {
        try {
          pz::app::loadScript(main.string());
        } catch (const pz::app::ScriptError& e) {
          std::string m = e.what();
          bool named = m.find("special.txt") != std::string::npos && m.find(s.says) != std::string::npos;
          if (!named) std::fprintf(stderr, "message: %s\n", m.c_str());
          return named && (!asInclude || m.find("main.txt:2:") != std::string::npos) ? 0 : 2;
        }
        return 3;  // read as if it were a script
      });
      EXPECT_EQ(code, 0) << "0 refused with its reason, 2 the wrong words, 3 read, 142 blocked";
    }
  }
}

// Each file including the next twice doubles the lines: 2^23 of them.
TEST_F(GuardedFiles, IncludesCannotMultiplyTheLinesPastTheBound) {
  for (int i = 0; i < 23; ++i) {
    std::string next = "f" + std::to_string(i + 1) + ".txt";
    write(dir / ("f" + std::to_string(i) + ".txt"),
          i == 22 ? "wait 0\n" : "include " + next + "\ninclude " + next + "\n");
  }
  int code = inChild(
      [&] {
        try {
          pz::app::loadScript((dir / "f0.txt").string());
        } catch (const pz::app::ScriptError& e) {
          std::string m = e.what();
          if (m.find("1000000 lines") == std::string::npos) std::fprintf(stderr, "message: %s\n", m.c_str());
          return m.find("1000000 lines") != std::string::npos ? 0 : 2;
        }
        return 3;
      },
      60);
  EXPECT_EQ(code, 0) << "0 refused, 2 other words, 3 read it all, 142 too slow, 134 out of memory";
}

TEST_F(GuardedFiles, ACatalogueThatIsNoFileLeavesEnglishWithOneLine) {
  for (const Special& s : specials()) {
    SCOPED_TRACE(s.what);
    reset();
    fs::create_directories(dir / "de");
    s.make(dir / "de" / "pizzaiolo.mo");
    int code = inChild([&] {
      pz::i18n::setLocaleDir(dir.string());
      std::vector<std::string> lines;
      pz::i18n::useLanguage("de", [&](std::string_view l) { lines.emplace_back(l); });
      if (pz::i18n::current() != "en") return 3;
      if (lines.size() != 1 || lines[0].find(s.says) == std::string::npos) {
        for (auto& l : lines) std::fprintf(stderr, "line: %s\n", l.c_str());
        return 2;
      }
      return 0;
    });
    EXPECT_EQ(code, 0) << "0 English with its reason, 2 the wrong line, 142 blocked, 134 aborted";
  }
}

// A sprite is checked at the template check; what is no file is refused
// there with the reason, not taken for a missing one.
TEST_F(GuardedFiles, ASpriteThatIsNoFileIsRefusedAtTheTemplateCheck) {
  for (const Special& s : specials()) {
    SCOPED_TRACE(s.what);
    reset();
    fs::create_directories(dir / "art");
    fs::create_directories(dir / "scenes");
    if (std::string(s.what) == "huge file") {
      std::ofstream f(dir / "art" / "special.svg", std::ios::binary);
      f << "<svg viewBox='0 0 10 10'>";
      f.seekp(40 << 20);
      f << "</svg>";
    } else {
      s.make(dir / "art" / "special.svg");
    }
    write(dir / "scenes" / "t.json", R"({ "name": "T", "root": { "name": "T",
      "components": [ { "type": "Image", "sprite": "special.svg" } ] } })");
    int code = inChild([&] {
      pz::setAssetDir(dir.string());
      pz::TemplateLibrary lib;
      try {
        lib.loadDir((dir / "scenes").string());
      } catch (const pz::TemplateError& e) {
        std::string m = e.what();
        const char* says = s.says;
        bool ok = m.find("special.svg") != std::string::npos && m.find(says) != std::string::npos &&
                  m.find("t.json") != std::string::npos;
        if (!ok) std::fprintf(stderr, "message: %s\n", m.c_str());
        return ok ? 0 : 2;
      }
      return 3;
    });
    EXPECT_EQ(code, 0) << "0 refused with its reason, 2 the wrong words, 3 passed, 142 blocked";
  }
}

}  // namespace
