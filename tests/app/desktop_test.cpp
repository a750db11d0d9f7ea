// The desktop platform's safety rules for links, its log and quit reports,
// the trace lines, and the letterbox that turns pixels into canvas units.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/desktop_platform.h"
#include "app/monkey.h"
#include "app/observed_prefs.h"
#include "app/trace.h"
#include "app/window.h"
#include "platform/world.h"
#include "support/mem_prefs.h"
#include "support/open_files.h"

namespace pz::app {
namespace {

// The braces fill Observed in member order: kind, text, extra, a, f. The defaults let a kind that
// needs only a text, or nothing, be written briefly.
Observed obs(Observed::Kind k, std::string text = {}, std::string extra = {}, int a = 0, float f = 0) {
  return {k, std::move(text), std::move(extra), a, f};
}

TEST(DesktopLinks, OnlyHttpLinksOfTheConfigurationOpen) {
  Services s;
  // Maps a link's name to its URL. Being listed here is not enough to be opened: most entries
  // exist to be refused for their scheme, host, length, characters or user part. "long" comes to
  // 20 + 204800 bytes, far over the limit of 2048.
  s.links = {{"rateUsUrl", "https://example.org/rate"},
             {"promo1", "http://example.org/app?id=1"},
             {"storeUrl", "market://details?id=x"},
             {"bad", "https://exa mple.org"},
             {"sneaky", "javascript:alert(1)"},
             {"noHost", "https:///etc/passwd"},
             {"turned", "https://exa\xE2\x80\xAEgro.elpmaxe/"},
             {"isolated", "https://example.org/\xE2\x81\xA6x"},
             {"long", "https://example.org/" + std::string(200 * 1024, 'a')},
             {"accented", "https://example.org/caf\xC3\xA9"},
             {"softHyphen", "https://exa\xC2\xADmple.org/"},
             {"hangulFiller", "https://example.org/\xE3\x85\xA4"},
             {"halfwidthFiller", "https://example.org/\xEF\xBE\xA0"},
             {"lineSeparator", "https://example.org/\xE2\x80\xA8x"},
             {"paragraphSeparator", "https://example.org/\xE2\x80\xA9x"},
             {"mongolianVowel", "https://example.org/\xE1\xA0\x8Ex"},
             {"tag", "https://example.org/\xF3\xA0\x80\x81"},
             {"brokenUtf8", "https://example.org/\xC3"},
             {"userPart", "https://example.com@evil.example/"},
             {"userAndPassword", "https://a:b@evil.example/"},
             {"atInThePath", "https://example.org/a@b"},
             {"atInTheQuery", "https://example.org/?to=a@b"}};
  struct Case {
    const char* in;
    const char* url;  // "" refused
    const char* why;
  } cases[] = {
      {"rateUsUrl", "https://example.org/rate", ""},
      {"promo1", "http://example.org/app?id=1", ""},
      {"https://example.org/rate", "https://example.org/rate", ""},
      {"https://example.org/elsewhere", "", "not a link of the configuration"},
      {"file:///etc/passwd", "", "not a link of the configuration"},
      {"storeUrl", "", "only http and https"},
      {"bad", "", "only http and https"},
      {"sneaky", "", "only http and https"},
      {"noHost", "", "only http and https"},
      {"turned", "", "invisible direction"},
      {"isolated", "", "invisible direction"},
      {"long", "", "longer than 2048"},
      {"accented", "https://example.org/caf\xC3\xA9", ""},
      {"softHyphen", "", "invisible"},
      {"hangulFiller", "", "invisible"},
      {"halfwidthFiller", "", "invisible"},
      {"lineSeparator", "", "invisible"},
      {"paragraphSeparator", "", "invisible"},
      {"mongolianVowel", "", "invisible"},
      {"tag", "", "invisible"},
      {"brokenUtf8", "", "not UTF-8"},
      {"userPart", "", "user part"},
      {"userAndPassword", "", "user part"},
      {"atInThePath", "https://example.org/a@b", ""},
      {"atInTheQuery", "https://example.org/?to=a@b", ""},
      {"", "", "not a link"},
  };
  for (auto& c : cases) {
    // Fresh for each case, so a reason left by an earlier refusal cannot satisfy a later one.
    std::string why;
    EXPECT_EQ(DesktopPlatform::resolveLink(s, c.in, why), c.url) << c.in;
    // An empty expected reason is found in any string, so for accepted links this check passes
    // whatever why holds; the URL comparison does the work there.
    EXPECT_NE(why.find(c.why), std::string::npos) << c.in << ": " << why;
  }
}

TEST(DesktopPlatformReports, UrlsLogAndQuitReachTheObservers) {
  Services s;
  s.links = {{"rateUsUrl", "https://example.org/rate"}};
  // With openBrowser false the link is still resolved and reported to the observers, which is what
  // the test reads.
  DesktopPlatform p(s, /*openBrowser=*/false);
  p.setEchoLog(false);
  std::vector<Observed> seen;
  // The callback holds seen by reference, so nothing may emit through these observers after seen
  // is gone.
  s.observers.subscribe([&](const Observed& o) { seen.push_back(o); });
  p.openUrl("rateUsUrl");
  p.openUrl("ftp://example.org");
  p.quit();
  p.quit();
  // Four calls give three events: one Url, one Log for the refused link and a single Quit, because
  // the second quit() reports nothing more.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].kind, Observed::Url);
  EXPECT_EQ(seen[0].text, "https://example.org/rate");
  EXPECT_EQ(seen[1].kind, Observed::Log);
  EXPECT_NE(seen[1].text.find("refused to open 'ftp://example.org'"), std::string::npos);
  EXPECT_EQ(seen[2].kind, Observed::Quit);
  EXPECT_TRUE(p.quitRequested());
}

// line() turns an event, a frame number and a time in seconds into text without needing a writer
// or a file; 0.2 is frame 12 at 60 frames a second. An ad without a network leaves that key out
// instead of writing it empty, quotes inside a URL are escaped, and a Log event gives an empty
// line, meaning it has no place in the trace.
TEST(Trace, OneJsonLineForEachObservableKind) {
  struct Case {
    Observed o;
    const char* line;
  } cases[] = {
      {obs(Observed::Scene, "LEVEL0"), R"({"frame":12,"t":0.2,"event":"scene","scene":"LEVEL0"})"},
      {obs(Observed::Sound, "PlayClickSound"),
       R"({"frame":12,"t":0.2,"event":"sound","cue":"PlayClickSound"})"},
      {obs(Observed::Ad, "ShowInterstitial", "network1"),
       R"({"frame":12,"t":0.2,"event":"ad","op":"ShowInterstitial","network":"network1"})"},
      {obs(Observed::Ad, "ShowInterstitial"), R"({"frame":12,"t":0.2,"event":"ad","op":"ShowInterstitial"})"},
      {obs(Observed::Url, "https://e.org/\"q\""),
       R"({"frame":12,"t":0.2,"event":"url","url":"https://e.org/\"q\""})"},
      {obs(Observed::Pref, "doughButton", "", 1),
       R"({"frame":12,"t":0.2,"event":"pref","key":"doughButton","value":1})"},
      {obs(Observed::Progress, "KneadFlour", "happy", 4, 0.5f),
       R"({"frame":12,"t":0.2,"event":"progress","controller":"KneadFlour","count":4,"fill":0.5,"state":"happy"})"},
      {obs(Observed::Quit), R"({"frame":12,"t":0.2,"event":"quit"})"},
      {obs(Observed::Log, "hello"), ""},
  };
  for (auto& c : cases) EXPECT_EQ(TraceWriter::line(c.o, 12, 0.2), c.line);
}

TEST(Trace, WritesWhatIsObservedLineByLineWithTheFrame) {
  Services s;
  World w(s, 60);
  // The process id keeps test processes that run at the same time from writing to each other's
  // file.
  std::string path = ::testing::TempDir() + "pz_trace_test_" + std::to_string(::getpid()) + ".jsonl";
  {
    // The inner block bounds the writer's life: the file is read once while it is open, and the
    // event after the block is emitted when it no longer exists.
    TraceWriter t(path, w);
    ASSERT_TRUE(t.ok());
    auto held = pztest::openFilesContaining("pz_trace_test_" + std::to_string(::getpid()));
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(held[0].closeOnExec) << "a browser started from the game must not inherit the trace";
    w.tick();
    w.tick();
    // Two ticks have passed, so the line must carry frame 2 and the time 2/60 = 0.0333 seconds.
    s.observers.emit(obs(Observed::Scene, "SELECTION"));
    std::ifstream in(path);  // flushed already, before the writer closes
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, R"({"frame":2,"t":0.03333333333333333,"event":"scene","scene":"SELECTION"})");
  }
  s.observers.emit(obs(Observed::Scene, "LEVEL0"));  // after the writer is gone: nothing, no crash
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  // One newline means one line: the SELECTION event was written once, and LEVEL0, emitted after
  // the writer's end, added nothing.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  std::remove(path.c_str());
}

TEST(ObservedPrefs, EveryWriteIsReportedAndPassedOn) {
  pztest::MemPrefs inner;
  // This local hides the obs() helper for the rest of the test.
  Observers obs;
  std::vector<std::pair<std::string, int>> seen;
  obs.subscribe([&](const Observed& o) {
    if (o.kind == Observed::Pref) seen.emplace_back(o.text, o.a);
  });
  ObservedPrefStore p(inner, obs);
  p.setInt("doughButton", 1);
  p.setInt("final", 2);
  // Reads the inner store directly, to prove the write went through the wrapper and not just to
  // the observers.
  EXPECT_EQ(inner.getInt("doughButton", 0), 1);
  EXPECT_EQ(p.getInt("final"), 2);
  EXPECT_EQ(p.getInt("absent", 7), 7);
  EXPECT_TRUE(p.has("final"));
  // The reads above ran before this comparison, so it also shows that getInt and has report no
  // Pref event. Order counts: events arrive in the order of the writes.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"doughButton", 1}, {"final", 2}}));
}

TEST(Letterbox, PixelsBecomeCanvasUnitsCentredWithYUp) {
  // The 1024x768 canvas is scaled by the smaller of the two side ratios and centred. For 1280x800
  // that is 800/768 = 1.0417, so the canvas is 1066.67 pixels wide and its left edge lies at 640 -
  // 533.33. For 800x900 it is 800/1024 = 0.78125; a point 150 pixels below the centre is
  // 150/0.78125 = 192 units down, hence -192 with y up.
  struct Case {
    Vec2 px;
    int w, h;
    Vec2 canvas;
  } cases[] = {
      {{512, 384}, 1024, 768, {0, 0}},
      {{0, 0}, 1024, 768, {-512, 384}},
      {{1024, 768}, 1024, 768, {512, -384}},
      {{640, 400}, 1280, 800, {0, 0}},  // wider display: bars left and right
      {{640 - 533.333f, 0}, 1280, 800, {-512, 384}},
      {{0, 0}, 2048, 1536, {-512, 384}},        // twice the pixels
      {{400, 450 + 150}, 800, 900, {0, -192}},  // taller display: bars above and below (0.78 px a unit)
  };
  for (auto& c : cases) {
    Vec2 got = pixelsToCanvas(c.px, c.w, c.h);
    EXPECT_NEAR(got.x, c.canvas.x, 0.01) << c.w << "x" << c.h;
    EXPECT_NEAR(got.y, c.canvas.y, 0.01) << c.w << "x" << c.h;
  }
}

TEST(Monkey, SameSeedSameEventsOnTheCanvas) {
  auto a = monkeyEvents(500, 42), b = monkeyEvents(500, 42), c = monkeyEvents(500, 43);
  ASSERT_EQ(a.size(), 500u);
  // Indexed by the event's kind, so kinds have to stay within 0 to 3; a fifth kind needs a larger
  // array.
  int kinds[4] = {};
  bool differs = false;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].kind, b[i].kind);
    EXPECT_EQ(a[i].from, b[i].from);
    EXPECT_EQ(a[i].to, b[i].to);
    EXPECT_EQ(a[i].frames, b[i].frames);
    EXPECT_EQ(a[i].waitAfter, b[i].waitAfter);
    // One differing start point among the 500 is enough; single events of two seeds may coincide.
    differs = differs || !(a[i].from == c[i].from);
    ++kinds[a[i].kind];
    for (Vec2 p : {a[i].from, a[i].to}) {
      // The canvas has its origin in the middle, so a point is on it when each coordinate is at
      // most half the side.
      EXPECT_LE(std::abs(p.x), kCanvasWidth / 2);
      EXPECT_LE(std::abs(p.y), kCanvasHeight / 2);
    }
    EXPECT_GE(a[i].frames, 1);
  }
  EXPECT_TRUE(differs);
  for (int k : kinds) EXPECT_GT(k, 10) << "every kind of event occurs";
}

// On a wide screen the monkey reaches the whole canvas, the edge buttons
// included; at 4:3 its events are what they always were.
TEST(Monkey, ReachesTheWholeWidthOfAWideCanvas) {
  auto square = monkeyEvents(500, 42), wide = monkeyEvents(500, 42, kMaxCanvasWidth);
  float widest = 0;
  for (size_t i = 0; i < wide.size(); ++i) {
    EXPECT_EQ(wide[i].kind, square[i].kind);
    // The width only stretches x: the same seed gives the same kinds in the same order, with each
    // start point scaled by the ratio of the two widths.
    EXPECT_NEAR(wide[i].from.x, square[i].from.x * kMaxCanvasWidth / kCanvasWidth, 0.01f);
    for (Vec2 p : {wide[i].from, wide[i].to}) {
      EXPECT_LE(std::abs(p.x), kMaxCanvasWidth / 2);
      widest = std::max(widest, std::abs(p.x));
    }
  }
  // The 4:3 canvas ends 512 units from the middle, so 800 can only be reached in the side areas.
  EXPECT_GT(widest, 800) << "taps beside the 4:3 middle";
}

}  // namespace
}  // namespace pz::app
