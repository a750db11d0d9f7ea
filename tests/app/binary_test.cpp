// The pizzaiolo binary from outside, as a player's shell or a checker runs
// it: flags, exit codes, the trace, broken templates, and every scenario file
// under tests/scenarios (a first line "# exit N" names the code it must end with).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out;  // stdout and stderr
};

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

Outcome pizzaiolo(const std::string& args, const std::string& env = "") {
  std::string cmd = env + " " + quote(PZ_BINARY) + " " + args + " 2>&1";
  Outcome r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

using pz::testing::slurp;

class Binary : public ::testing::Test {
 protected:
  fs::path dir = fs::path(::testing::TempDir()) /
                 ("pz_bin_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "_" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string data() const { return "--data-dir " + quote((dir / "data").string()); }
  fs::path script(const std::string& name, const std::string& text) {
    fs::path p = dir / name;
    std::ofstream(p) << text;
    return p;
  }
  Outcome headless(const std::string& scriptText, const std::string& more = "") {
    return pizzaiolo("--headless " + data() + " --script " + quote(script("s.txt", scriptText).string()) +
                     " " + more);
  }
};

TEST_F(Binary, HelpVersionAndBadFlags) {
  Outcome help = pizzaiolo("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--screenshots DIR"), std::string::npos);
  EXPECT_NE(help.out.find("~/.local/share/pizzaiolo"), std::string::npos) << "the data folder is told";
  EXPECT_NE(help.out.find("PIZZAIOLO_ASSETS"), std::string::npos);
  Outcome version = pizzaiolo("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_TRUE(std::regex_search(version.out, std::regex("^pizzaiolo [0-9]+\\.[0-9]+")));
  for (const char* bad : {"--bogus", "--fps nope", "--script", "--launch NOWHERE --headless"}) {
    Outcome r = pizzaiolo(std::string(bad) + " " + data());
    EXPECT_EQ(r.code, 2) << bad << ": " << r.out;
    EXPECT_NE(r.out.find("pizzaiolo: "), std::string::npos) << bad;
  }
}

TEST_F(Binary, ScriptExitCodesAndMessagesNameTheLine) {
  Outcome ok = headless("wait 0.5\nexpect scene MAINMENU\n");
  EXPECT_EQ(ok.code, 0) << ok.out;
  Outcome fail = headless("wait 0.5\nexpect scene LEVEL3\n");
  EXPECT_EQ(fail.code, 1);
  EXPECT_NE(fail.out.find("s.txt:2: expect scene LEVEL3: the running screen is MAINMENU"), std::string::npos)
      << fail.out;
  Outcome wrong = headless("wait 0.5\ntap noSuchButton\n");
  EXPECT_EQ(wrong.code, 2);
  EXPECT_NE(wrong.out.find("s.txt:2: tap noSuchButton: "), std::string::npos) << wrong.out;
  Outcome missing = pizzaiolo("--headless " + data() + " --script " + quote((dir / "absent.txt").string()));
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.out.find("cannot read"), std::string::npos) << missing.out;
}

// A home where the data folder cannot be made (here: under a plain file, which
// stops root too) must not stop a child playing: one line says why.
TEST_F(Binary, NoDataFolderStillPlaysWithoutSaving) {
  std::ofstream(dir / "home") << "not a folder";
  fs::path s = script("s.txt", "goto SELECTION\nset pref doughButton 1\nexpect scene SELECTION\n");
  std::string env = "env -u XDG_DATA_HOME HOME=" + quote((dir / "home").string());
  Outcome r = pizzaiolo("--headless --script " + quote(s.string()), env);
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("playing without saving"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("cannot write"), std::string::npos) << "said once, not again at each write: " << r.out;
  Outcome badFlag = pizzaiolo("--headless --data-dir " + quote((dir / "home" / "d").string()) + " --script " +
                              quote(s.string()));
  EXPECT_EQ(badFlag.code, 2) << "a folder the command line names is its own mistake";
  EXPECT_NE(badFlag.out.find("cannot use the data folder"), std::string::npos) << badFlag.out;
}

// With no display to show it on, the game says so in one line and stops,
// instead of running unseen on SDL's invisible fallback driver.
TEST_F(Binary, NoDisplayIsSaidAndEndsTheRun) {
  for (const char* display : {"", "DISPLAY=:97"}) {
    std::string env = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + display +
                      " DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent timeout 30";
    Outcome r = pizzaiolo("--windowed " + data(), env);
    EXPECT_EQ(r.code, 1) << display << ": " << r.out;
    EXPECT_NE(r.out.find("needs a display"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
  }
}

TEST_F(Binary, TheGameQuittingByItselfEndsTheScriptWithSuccess) {
  fs::path trace = dir / "trace.jsonl";
  Outcome r = headless(
      "wait 12.5\nkey back\nwait 0.5\ntap yesButton\nhold tag:gateAnswer 3\nwait 1\nexpect scene LEVEL5\n",
      "--trace " + quote(trace.string()));
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(slurp(trace).find("\"event\":\"quit\""), std::string::npos) << slurp(trace);
}

TEST_F(Binary, AMonkeyOnTheTitleOpensGatesButNeverPassesOne) {
  // Random taps, presses up to a second, drags and back presses: a small child.
  fs::path trace = dir / "trace.jsonl";
  Outcome r = headless("wait 12.5\nmonkey 1500 3\nwait 1\n", "--trace " + quote(trace.string()));
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("parent gate: shown"), std::string::npos) << "the monkey never reached a way out";
  EXPECT_EQ(r.out.find("parent gate: passed"), std::string::npos) << r.out;
  EXPECT_EQ(slurp(trace).find("\"event\":\"url\""), std::string::npos);
  EXPECT_EQ(slurp(trace).find("\"event\":\"quit\""), std::string::npos);
}

// The gate on a fresh data folder, off in the child's settings or for one run
// by the flag, and on again where the household's file locks it.
TEST_F(Binary, TheGateIsOnUntilTurnedOffAndAHouseholdLockKeepsItOn) {
  const std::string asked = "wait 12.5\ntap rateButton\nexpect active parentGate\nexpect no url\n";
  const std::string opened = "wait 12.5\ntap rateButton\nexpect missing parentGate\nexpect url rateUsUrl\n";
  fs::path xdg = dir / "xdg";
  std::string env = "XDG_CONFIG_DIRS=" + quote(xdg.string());
  auto run = [&](const std::string& text, const std::string& flags = "") {
    return pizzaiolo(
        "--headless " + data() + " " + flags + " --script " + quote(script("s.txt", text).string()), env);
  };
  Outcome fresh = run(asked);
  EXPECT_EQ(fresh.code, 0) << fresh.out;
  Outcome flag = run(opened, "--no-parent-gate");
  EXPECT_EQ(flag.code, 0) << flag.out;
  std::ofstream(dir / "data" / "settings.json") << R"({"parentGate": 0})";
  Outcome off = run(opened);
  EXPECT_EQ(off.code, 0) << off.out;
  fs::create_directories(xdg / "pizzaiolo");
  std::ofstream(xdg / "pizzaiolo" / "settings.json") << R"({"parentGate": 1, "locked": ["parentGate"]})";
  Outcome locked = run(asked);
  EXPECT_EQ(locked.code, 0) << locked.out;
  EXPECT_NE(locked.out.find("locks \"parentGate\""), std::string::npos) << locked.out;
}

TEST_F(Binary, ChildModeFromTheFlagOrTheSettingsFileLeavesNoWayOut) {
  // The back key on the title opens no exit dialog; the ways out are not shown.
  const char* text =
      "wait 12.5\nhold-key back 0.5\nwait 0.5\nexpect inactive exitGame\nexpect inactive rateButton\n"
      "expect inactive moreAppButton\nexpect inactive moreGamesButton\nexpect active playButton\n";
  Outcome flag = headless(text, "--child-mode");
  EXPECT_EQ(flag.code, 0) << flag.out;
  Outcome plain = headless(text);
  EXPECT_EQ(plain.code, 1) << "without it the dialog shows: " << plain.out;
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "settings.json") << R"({"childMode": 1})";
  Outcome setting = headless(text);
  EXPECT_EQ(setting.code, 0) << setting.out;
}

// In a window the game stays open to play on after a script passes to its
// end, but `quit` or a failure ends the run there too, with its exit code (a
// checker waits for the exit). The window is SDL's dummy one, with no X
// display: with one, SDL's start-up may ask D-Bus to launch a session bus,
// which under the suite's parallel load at times never answered.
TEST_F(Binary, QuitOrAFailureEndsAWindowedRun) {
  struct Case {
    const char* text;
    int code;
    const char* says;
  };
  for (const Case& c : {Case{"frames 3\nquit\n", 0, "s.txt:2: quit: the script ends here"},
                        Case{"frames 3\nexpect scene LEVEL2\n", 1, "s.txt:2: expect scene LEVEL2: "},
                        Case{"frames 3\ntap noSuchButton\n", 2, "s.txt:2: tap noSuchButton: "}}) {
    Outcome r = pizzaiolo("--windowed " + data() + " --script " + quote(script("s.txt", c.text).string()),
                          "env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60");
    EXPECT_EQ(r.code, c.code) << c.text << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
}

// Full screen on the suite's X display, which has no window manager: the game
// sizes its window to the display itself after the GL context exists. The
// first screen must show whole in the letterboxed canvas, not only the parts
// that changed since (once, only the loading bar was drawn over black).
// The session bus is pointed nowhere so that SDL does not try to launch one.
TEST_F(Binary, FullScreenWithoutAWindowManagerShowsTheWholeFirstScreen) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X display";
  fs::path shots = dir / "shots";
  Outcome r =
      pizzaiolo(data() + " --screenshots " + quote(shots.string()) + " --script " +
                    quote(script("s.txt", "frames 20\nshot loading\nquit\n").string()),
                "env SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent timeout 60");
  ASSERT_EQ(r.code, 0) << r.out;
  SDL_Surface* raw = IMG_Load((shots / "loading.png").string().c_str());
  ASSERT_NE(raw, nullptr) << IMG_GetError();
  SDL_Surface* shot = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  ASSERT_NE(shot, nullptr);
  auto rgb = [&](double fx, double fy) {
    int x = static_cast<int>(fx * (shot->w - 1)), y = static_cast<int>(fy * (shot->h - 1));
    const auto* p = static_cast<const uint8_t*>(shot->pixels) + y * shot->pitch + x * 4;
    return p[0] + p[1] + p[2];
  };
  // The canvas takes the display's shape from 4:3 to 21:9 and the loading
  // picture is drawn that wide; a display still wider or taller would show
  // the picture carried on beside it, in shade, rather than black.
  double canvasW = std::min(1.0, (shot->h * 4.0 / 3.0) / shot->w), side = (1 - canvasW) / 2;
  for (double fx : {0.1, 0.5, 0.9})
    for (double fy : {0.05, 0.5, 0.95}) EXPECT_GT(rgb(side + fx * canvasW, fy), 60) << fx << ", " << fy;
  if (side > 0.02) {
    EXPECT_GT(rgb(side / 2, 0.5), 60) << "the bar beside the canvas";
    EXPECT_LT(rgb(side / 2, 0.5), rgb(side + 0.02 * canvasW, 0.5) + 1) << "in shade";
  }
  SDL_FreeSurface(shot);
}

// The picture's shape changes where the edge buttons stand, not how the game
// plays: the autoplay and a child's mistakes write the same trace, event for
// event, at 4:3, 5:4, 16:10, 16:9, a phone's 19.5:9, 21:9, past it, and a
// tablet and a phone held upright.
TEST_F(Binary, EveryShapePlaysTheSame) {
  const char* shapes[] = {"1024x768",  "1280x1024", "1280x800",  "1920x1080", "2340x1080",
                          "2520x1080", "1792x768",  "3440x1080", "768x1024",  "1080x2340"};
  const std::string runs[] = {
      "--autoplay",
      "--script " +
          quote((fs::path(PZ_SOURCE_DIR) / "tests/scenarios/level1_danger_strayed_often.txt").string()),
      "--script " + quote((fs::path(PZ_SOURCE_DIR) / "tests/scenarios/level0_fail.txt").string()),
  };
  for (const std::string& run : runs) {
    std::string first;
    for (const char* shape : shapes) {
      SCOPED_TRACE(run + " at " + shape);
      fs::path trace = dir / (std::string("trace_") + shape + ".jsonl");
      fs::remove_all(dir / "data");
      Outcome r = pizzaiolo("--headless " + data() + " --size " + shape + " --trace " +
                            quote(trace.string()) + " " + run);
      ASSERT_EQ(r.code, 0) << r.out;
      std::string t = slurp(trace);
      EXPECT_GT(t.size(), 200u);
      if (first.empty()) first = t;
      else EXPECT_EQ(t, first) << "the trace differs from the 4:3 one";
    }
  }
}

TEST_F(Binary, TraceRecordsScreensAndPrefsLineByLine) {
  fs::path trace = dir / "trace.jsonl";
  Outcome r = headless("frames 1\ngoto SELECTION\nset pref doughButton 1\nframes 2\n",
                       "--launch LEVEL1 --trace " + quote(trace.string()));
  ASSERT_EQ(r.code, 0) << r.out;
  std::istringstream lines(slurp(trace));
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);) {
    EXPECT_TRUE(std::regex_search(l, std::regex(R"(^\{"frame":\d+,"t":[0-9.e-]+,"event":")"))) << l;
    if (l.find("\"scene\"") != std::string::npos || l.find("\"pref\"") != std::string::npos) got.push_back(l);
  }
  ASSERT_GE(got.size(), 3u);
  EXPECT_NE(got[0].find("\"scene\":\"LEVEL1\""), std::string::npos) << got[0];
  EXPECT_NE(got[1].find("\"scene\":\"SELECTION\""), std::string::npos) << got[1];
  EXPECT_NE(got[2].find("\"event\":\"pref\",\"key\":\"doughButton\",\"value\":1"), std::string::npos)
      << got[2];
  EXPECT_NE(slurp(dir / "data" / "prefs.json").find("doughButton"), std::string::npos);
}

TEST_F(Binary, LaunchTakesAScreenItsTemplateOrAStoredScene) {
  struct Case {
    const char* launch;
    const char* script;
  } cases[] = {
      {"LEVEL3", "frames 1\nexpect scene LEVEL3\nexpect history 1\n"},
      {"Selection", "frames 1\nexpect scene SELECTION\n"},
      {"\"more game scene\"", "frames 2\nexpect active \"more game scene\"\nexpect missing mainMenu\n"},
  };
  for (auto& c : cases) {
    Outcome r = headless(c.script, std::string("--launch ") + c.launch);
    EXPECT_EQ(r.code, 0) << c.launch << ": " << r.out;
  }
}

// The app scene, the loading cover, the gate and the ad panel are templates
// but no screens: started on alone, they leave a child no way on.
TEST_F(Binary, WhatIsNoScreenIsRefusedNamingTheScreens) {
  for (const char* name : {"app", "loading", "parentGate", "adDemo"}) {
    SCOPED_TRACE(name);
    Outcome launched = headless("frames 1\n", std::string("--launch ") + name);
    EXPECT_EQ(launched.code, 2) << launched.out;
    Outcome gone = headless(std::string("frames 1\ngoto ") + name + "\n");
    EXPECT_EQ(gone.code, 2) << gone.out;
    for (const Outcome* r : {&launched, &gone}) {
      EXPECT_NE(r->out.find(std::string("'") + name + "' is not a screen"), std::string::npos) << r->out;
      for (const char* screen : {"MAINMENU", "SELECTION", "LEVEL0", "moreApps", "more game scene"})
        EXPECT_NE(r->out.find(screen), std::string::npos) << screen << " is named: " << r->out;
    }
  }
}

// A script that is no file ends at once with exit 2 and one line.
TEST_F(Binary, AScriptThatIsNoFileIsRefusedAtOnce) {
  fs::path fifo = dir / "fifo.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fs::path zero = dir / "zero.txt";
  fs::create_symlink("/dev/zero", zero);
  for (const fs::path& p : {fifo, zero}) {
    Outcome r = pizzaiolo("--headless " + data() + " --script " + quote(p.string()), "timeout 20");
    EXPECT_EQ(r.code, 2) << p << ": " << r.out;
    EXPECT_NE(r.out.find("not a regular file"), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
}

// A language nobody ships is said in one line, its name cut and on that line.
TEST_F(Binary, ALongLanguageValueIsLoggedCutOnOneLine) {
  std::string value = std::string(100 * 1024, 'x') + "\nINJECTED";
  Outcome r = headless("frames 1\n", "--language " + quote(value));
  EXPECT_EQ(r.code, 0) << r.out.substr(0, 400);
  EXPECT_LT(r.out.size(), 1000u) << r.out.substr(0, 400);
  EXPECT_EQ(r.out.find("\nINJECTED"), std::string::npos) << r.out.substr(0, 400);
  EXPECT_NE(r.out.find("showing English"), std::string::npos) << r.out.substr(0, 400);
}

TEST_F(Binary, ABrokenTemplateStopsTheGameBeforeTheFirstFrame) {
  fs::path assets = dir / "assets";
  fs::create_directories(assets / "scenes");
  fs::copy(fs::path(PZ_SOURCE_DIR) / "assets" / "scenes", assets / "scenes", fs::copy_options::recursive);
  std::ofstream(assets / "scenes" / "Selection.json")
      << R"({"name": "Selection", "root": {"name": "Selection",
    "components": [{"type": "NoSuchComponent"}]}})";
  fs::path trace = dir / "trace.jsonl";
  Outcome r = pizzaiolo("--headless " + data() + " --trace " + quote(trace.string()),
                        "PIZZAIOLO_ASSETS=" + quote(assets.string()));
  EXPECT_EQ(r.code, 3) << r.out;
  EXPECT_NE(r.out.find("Selection.json"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("NoSuchComponent"), std::string::npos) << r.out;
  EXPECT_EQ(slurp(trace), "") << "no frame ran";
}

TEST_F(Binary, ScreenshotsAreWrittenWhereAsked) {
  fs::path shots = dir / "shots";
  Outcome r = headless("wait 0.2\nshot title\n", "--screenshots " + quote(shots.string()));
  ASSERT_EQ(r.code, 0) << r.out;
  std::string png = slurp(shots / "title.png");
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

std::vector<std::string> scenarioFiles() {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(fs::path(PZ_SOURCE_DIR) / "tests" / "scenarios"))
    if (e.path().extension() == ".txt") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class ScenarioFile : public ::testing::TestWithParam<std::string> {};

TEST_P(ScenarioFile, EndsWithTheExitCodeItNames) {
  fs::path file = fs::path(PZ_SOURCE_DIR) / "tests" / "scenarios" / GetParam();
  fs::path data = fs::path(::testing::TempDir()) /
                  ("pz_scenario_" + file.stem().string() + "_" + std::to_string(::getpid()));
  fs::remove_all(data);
  std::string first;
  std::getline(std::ifstream(file) >> std::ws, first);
  std::smatch m;
  int want = std::regex_search(first, m, std::regex(R"(^# exit (\d))")) ? std::stoi(m[1]) : 0;
  // A "# flags: ..." line among the opening comments adds options (--no-parent-gate), a
  // "# household: FILE" line puts FILE (beside the script) as the household's settings.
  // Without one the household folder is empty, whatever the machine's /etc/xdg holds.
  std::string flags;
  fs::path xdg = data / "xdg";
  fs::create_directories(xdg / "pizzaiolo");
  std::ifstream in(file);
  for (std::string line; std::getline(in, line) && line.rfind("#", 0) == 0;) {
    if (std::regex_search(line, m, std::regex(R"(^# flags: (.*)$)"))) flags = m[1];
    if (std::regex_search(line, m, std::regex(R"(^# household: (.*)$)")))
      fs::copy_file(file.parent_path() / m[1].str(), xdg / "pizzaiolo" / "settings.json");
  }
  Outcome r = pizzaiolo("--headless " + flags + " --data-dir " + quote((data / "prefs").string()) +
                            " --screenshots " + quote((data / "shots").string()) + " --script " +
                            quote(file.string()),
                        "XDG_CONFIG_DIRS=" + quote(xdg.string()));
  EXPECT_EQ(r.code, want) << file.filename() << ":\n" << r.out;
  fs::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Files, ScenarioFile, ::testing::ValuesIn(scenarioFiles()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                           std::string n = fs::path(i.param).stem().string();
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(Autoplay, PlaysTheWholeGameHeadlessWithOneScreenshotPerScreenChange) {
  fs::path dir = fs::path(::testing::TempDir()) / ("pz_autoplay_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  Outcome r =
      pizzaiolo("--headless --autoplay --data-dir " + quote((dir / "data").string()) + " --screenshots " +
                quote((dir / "shots").string()) + " --trace " + quote((dir / "trace.jsonl").string()));
  EXPECT_EQ(r.code, 0) << r.out;
  std::string trace = slurp(dir / "trace.jsonl");
  size_t scenes = 0;
  for (size_t at = 0; (at = trace.find("\"event\":\"scene\"", at)) != std::string::npos; ++at) ++scenes;
  size_t pngs = 0;
  for (auto& e : fs::directory_iterator(dir / "shots")) pngs += e.path().extension() == ".png";
  EXPECT_GT(scenes, 2u) << "the autoplay goes through the title, the map and the steps";
  EXPECT_EQ(pngs, scenes);
  // The whole game, to the last bite: every unlock key is written.
  std::string prefs = slurp(dir / "data" / "prefs.json");
  for (const char* key :
       {"doughButton", "ingredientButton", "cheeseButton", "chickenButton", "pizzaButton", "final"})
    EXPECT_NE(prefs.find("\"" + std::string(key) + "\": 1"), std::string::npos) << key << " in " << prefs;
  fs::remove_all(dir);
}

}  // namespace
