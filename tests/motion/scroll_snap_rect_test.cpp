// The paged scroll view: integer page layout, jumps and glides with
// clamping, the fast-swipe rule at both ends, the nearest-page rule, the
// page dots and the three warnings.
#include "motion/scroll_snap_rect.h"

#include <gtest/gtest.h>

#include "platform/components.h"
#include "platform/world.h"

namespace {

// Keeps each log line, so a test can compare the warnings word for word and also see that there
// were none.
class LogPlatform : public pz::Platform {
 public:
  std::vector<std::string> lines;
  void openUrl(std::string_view) override {}
  void quit() override {}
  void log(std::string_view line) override { lines.emplace_back(line); }
};

// What build() makes, with defaults for three pages of 800 by 400 side by side. Tests name just
// the fields they change.
struct ViewSetup {
  int pages = 3;
  pz::Vec2 size{800, 400};
  bool horizontal = true, vertical = false;
  int startingPage = 0;
  int dots = -1;            // -1: no dots; otherwise the number of dot children
  bool dotSprites = false;  // the two dot sprites set
  // The index of the one dot made without an Image; -1 matches no index, so every dot gets one.
  int dotWithoutImage = -1;
};

class MotionPagedView : public ::testing::Test {
 protected:
  // Declared before the world, so it is destroyed after it: the world reaches the platform through
  // services for as long as it lives.
  LogPlatform platform;
  pz::Services services;
  std::unique_ptr<pz::World> world;
  pz::Node* screen = nullptr;
  pz::Node* viewNode = nullptr;
  pz::Node* content = nullptr;
  pz::Node* dots = nullptr;
  ScrollSnapRect* view = nullptr;

  // May be called again within a test: the new world replaces the old one, and node pointers taken
  // from the old one are then dead. The platform stays, and so do its lines, which is why tests
  // that build twice clear them.
  void build(const ViewSetup& s) {
    services.platform = &platform;
    world = std::make_unique<pz::World>(services, 60.0);
    auto root = std::make_unique<pz::Node>("screen");
    root->sizeDelta = {1024, 768};
    root->setLocalScale({1 / pz::kCanvasPerWorld, 1 / pz::kCanvasPerWorld, 1});
    root->add<pz::Canvas>();
    screen = world->addRoot(std::move(root));

    auto v = std::make_unique<pz::Node>("view");
    v->sizeDelta = s.size;
    v->add<pz::Image>();
    auto c = std::make_unique<pz::Node>("content");
    for (int i = 0; i < s.pages; ++i) {
      auto p = std::make_unique<pz::Node>("page" + std::to_string(i));
      p->sizeDelta = s.size;
      c->addChild(std::move(p));
    }
    content = v->addChild(std::move(c));
    auto* scroll = v->add<pz::ScrollRect>();
    scroll->content = content;
    scroll->horizontal = s.horizontal;
    scroll->vertical = s.vertical;
    // Everything on the view is set before the tick at the end, because that first tick lays out
    // the pages, picks the starting page and checks the dots.
    view = v->add<ScrollSnapRect>();
    view->startingPage = s.startingPage;
    if (s.dots >= 0) {
      auto d = std::make_unique<pz::Node>("dots");
      for (int i = 0; i < s.dots; ++i) {
        auto dot = std::make_unique<pz::Node>("dot" + std::to_string(i));
        if (i != s.dotWithoutImage) dot->add<pz::Image>();
        d->addChild(std::move(dot));
      }
      dots = screen->addChild(std::move(d));
      view->pageSelectionIcons = dots;
    }
    if (s.dotSprites) {
      // Sprites with a known native size: the shipped page dots.
      view->selectedPage = "promo/dot_on.svg";
      view->unselectedPage = "promo/dot_off.svg";
    }
    viewNode = screen->addChild(std::move(v));
    world->tick();
  }
  pz::Vec2 at() const { return content->anchoredPosition(); }
  // Ends as soon as the glide does. The limit of 600 ticks, ten seconds at 60 a second, turns a
  // glide that never ends into a failed check instead of a hanging test.
  void settle() {
    for (int i = 0; i < 600 && view->gliding(); ++i) world->tick();
  }
  /// A drag on the view by dx canvas units over `frameCount` frames.
  void drag(float dx, int frameCount, float dy = 0) {
    // The press, each move and the release get a tick of their own, so the view sees the drag as
    // it would from a finger. The moves are even steps: -200 over 6 frames goes about 33 units a
    // frame and lasts 0.1 s.
    pz::Vec2 p{0, 0};
    world->events().pointerDown(p);
    world->tick();
    for (int i = 1; i <= frameCount; ++i) {
      world->events().pointerMove({p.x + dx * i / frameCount, p.y + dy * i / frameCount});
      world->tick();
    }
    world->events().pointerUp({p.x + dx, p.y + dy});
    world->tick();
  }
  std::string dotSprite(int i) { return dots->child(static_cast<size_t>(i))->get<pz::Image>()->sprite; }
};

TEST_F(MotionPagedView, ThreePagesEightHundredWide) {
  build({});
  // Three pages of 800 make 2400. The first page's centre lies at -1200 + 400 = -800, and the
  // content must move by the opposite, 800, to bring it into view; so page positions are the
  // negated places of the pages.
  EXPECT_EQ(content->sizeDelta, (pz::Vec2{2400, 0}));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(content->child(static_cast<size_t>(i))->anchoredPosition(), (pz::Vec2{-800.f + 800.f * i, 0}))
        << i;
  EXPECT_EQ(view->pagePositions(), (std::vector<pz::Vec2>{{800, 0}, {0, 0}, {-800, 0}}));
  EXPECT_EQ(at(), (pz::Vec2{800, 0})) << "the starting page is shown";
  EXPECT_EQ(view->currentPage(), 0);
  EXPECT_TRUE(platform.lines.empty());
}

TEST_F(MotionPagedView, LayoutIsIntegerArithmetic) {
  // s = 301 (from 301.9), L = 602; L/2 = 301, s/2 = 150: positions truncate.
  build({.pages = 2, .size = {301.9f, 200}});
  EXPECT_EQ(content->sizeDelta, (pz::Vec2{602, 0}));
  // -301 + 150 gives -151, and 301 - 301 + 150 gives 150. The same sums in floats would give about
  // -150.95 and 150.95, so the two pages tell the roundings apart.
  EXPECT_EQ(content->child(0)->anchoredPosition(), (pz::Vec2{-151, 0}));
  EXPECT_EQ(content->child(1)->anchoredPosition(), (pz::Vec2{150, 0}));
  EXPECT_EQ(view->pagePositions(), (std::vector<pz::Vec2>{{151, 0}, {-150, 0}}));
}

TEST_F(MotionPagedView, VerticalPagesRunDownwards) {
  build({.pages = 3, .size = {300, 500}, .horizontal = false, .vertical = true});
  EXPECT_EQ(content->sizeDelta, (pz::Vec2{0, 1500}));
  // The first page is at the top: 750 - 250 = 500, and each further page is 500 lower. The content
  // moves up, towards +500, to show the last.
  EXPECT_EQ(content->child(0)->anchoredPosition(), (pz::Vec2{0, 500}));
  EXPECT_EQ(content->child(2)->anchoredPosition(), (pz::Vec2{0, -500}));
  EXPECT_EQ(view->pagePositions(), (std::vector<pz::Vec2>{{0, -500}, {0, 0}, {0, 500}}));
}

TEST_F(MotionPagedView, ConfusingDirectionWarnsAndPagesHorizontally) {
  // Both directions on and both off are equally unclear, and must end in the same warning and the
  // same horizontal layout.
  for (bool both : {true, false}) {
    platform.lines.clear();
    build({.horizontal = both, .vertical = both});
    EXPECT_EQ(platform.lines,
              std::vector<std::string>{
                  "Confusing setting of horizontal/vertical direction. Default set to horizontal."});
    EXPECT_EQ(content->sizeDelta, (pz::Vec2{2400, 0}));
  }
}

TEST_F(MotionPagedView, StartingPageIsClampedAndItsDotMarked) {
  for (auto [start, page] : {std::pair{7, 2}, std::pair{-3, 0}, std::pair{1, 1}}) {
    build({.startingPage = start, .dots = 3, .dotSprites = true});
    EXPECT_EQ(view->currentPage(), page) << start;
    EXPECT_EQ(at(), view->pagePositions()[static_cast<size_t>(page)]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dotSprite(i), i == page ? "promo/dot_on.svg" : "") << i;
  }
}

TEST_F(MotionPagedView, FastSwipeTurnsExactlyOnePageAndClampsAtBothEnds) {
  build({});
  drag(-200, 6);  // 0.1 s, farther than 100 and shorter than a page
  EXPECT_EQ(view->currentPage(), 1);
  settle();
  EXPECT_EQ(at(), (pz::Vec2{0, 0}));
  drag(-200, 6);
  settle();
  EXPECT_EQ(view->currentPage(), 2);
  drag(-200, 6);  // on the last page
  settle();
  EXPECT_EQ(view->currentPage(), 2);
  EXPECT_EQ(at(), (pz::Vec2{-800, 0})) << "glides back to the last page";

  // Back to the first page, so that the same swipe can be tried against the other end.
  view->SetPage(0);
  drag(200, 6);  // on the first page, the other way
  settle();
  EXPECT_EQ(view->currentPage(), 0);
  EXPECT_EQ(at(), (pz::Vec2{800, 0}));
}

struct DragCase {
  const char* what;
  float dx;
  int frames;
  int page;
};

TEST_F(MotionPagedView, SlowOrLongDragsEndOnTheNearestPage) {
  // The content starts at 800, with the pages at 800, 0 and -800. After -500 it stands at 300,
  // nearer to 0, so page 1. After -1500 it stands at -700, nearest to page 2, where a fast swipe
  // would have turned one page only. The -90 drag is quick but does not pass the 100 units a swipe
  // needs.
  const DragCase cases[] = {
      {"slow, less than half a page", -300, 30, 0},
      {"slow, more than half a page", -500, 30, 1},
      {"quick but short of the distance", -90, 6, 0},
      {"quick, short of a page", -820, 6, 1},
      {"quick but a page and a half: no fast swipe", -1500, 6, 2},
  };
  for (const DragCase& c : cases) {
    build({});
    drag(c.dx, c.frames);
    // Checked before the glide has run: the page is decided at the release, and the glide only
    // carries the content there.
    EXPECT_EQ(view->currentPage(), c.page) << c.what;
    settle();
    EXPECT_EQ(at(), view->pagePositions()[static_cast<size_t>(c.page)]) << c.what;
  }
}

// On a wide screen the view (and so the spacing) is wider than the pages are
// drawn: half of the page the child sees turns it, either way.
TEST_F(MotionPagedView, SlowDragsPastHalfOfAPageTurnItWhenPagesAreSpacedWider) {
  // Half of a drawn page is 400 and half of the spacing is 896. So -450 must already turn the
  // page, -1000 must still turn only one, and -2700 is just past one and a half spacings, 2688,
  // and reaches page 2.
  const DragCase cases[] = {
      {"slow, less than half of the drawn page", -300, 30, 0},
      {"slow, more than half of the drawn page", -450, 30, 1},
      {"slow, past half of the spacing too", -1000, 30, 1},
      {"slow, a page and a half of spacing", -2700, 60, 2},
  };
  for (const DragCase& c : cases) {
    build({.size = {1792, 400}});
    // Done after build() has laid out the pages, so they stay 1792 apart while being drawn only
    // 800 wide.
    for (size_t i = 0; i < 3; ++i) content->child(i)->sizeDelta = {800, 400};
    drag(c.dx, c.frames);
    EXPECT_EQ(view->currentPage(), c.page) << c.what;
  }
  build({.size = {1792, 400}, .startingPage = 2});
  for (size_t i = 0; i < 3; ++i) content->child(i)->sizeDelta = {800, 400};
  drag(450, 30);
  EXPECT_EQ(view->currentPage(), 1) << "back the other way";
  view->SetPage(0);
  drag(450, 30);
  EXPECT_EQ(view->currentPage(), 0) << "clamped on the first page";
}

// The content moves with the first movement of a drag too: a quick swipe made
// of one jerk is a swipe.
TEST_F(MotionPagedView, TheDragsFirstMovementCounts) {
  build({});
  // A single move carries the whole distance. If the drag's first movement were lost, the content
  // would not have moved at all and the page would stay 0.
  drag(-150, 1);
  EXPECT_EQ(view->currentPage(), 1);
}

TEST_F(MotionPagedView, GlideArrivesExactlyAndStopsTheScrollVelocity) {
  build({});
  view->NextScreen();
  world->tick();
  EXPECT_TRUE(view->gliding());
  EXPECT_NE(at(), (pz::Vec2{0, 0}));
  settle();
  EXPECT_FALSE(view->gliding());
  EXPECT_EQ(at(), (pz::Vec2{0, 0}));
  // Speed left in the ScrollRect would carry the content on past the page after the glide had
  // ended.
  EXPECT_EQ(viewNode->get<pz::ScrollRect>()->velocity, (pz::Vec2{0, 0}));
  view->PreviousScreen();
  view->PreviousScreen();
  EXPECT_EQ(view->currentPage(), 0) << "clamped";
}

TEST_F(MotionPagedView, ANewDragStopsAGlide) {
  build({});
  view->NextScreen();
  world->tick();
  world->events().pointerDown({0, 0});
  world->tick();
  // Five units are enough to count as a drag, and far too few to turn a page.
  world->events().pointerMove({-5, 0});
  world->tick();
  EXPECT_FALSE(view->gliding());
}

TEST_F(MotionPagedView, PageButtonsTurnPages) {
  build({});
  auto makeButton = [&](const char* name) {
    auto b = std::make_unique<pz::Node>(name);
    b->add<pz::Button>();
    return screen->addChild(std::move(b));
  };
  pz::Node* next = makeButton("next");
  pz::Node* prev = makeButton("prev");
  // A second view wired to the buttons at its creation.
  auto v = std::make_unique<pz::Node>("view2");
  v->sizeDelta = {800, 400};
  auto c = std::make_unique<pz::Node>("content2");
  for (int i = 0; i < 3; ++i) c->addChild(std::make_unique<pz::Node>("p"));
  pz::Node* content2 = v->addChild(std::move(c));
  v->add<pz::ScrollRect>()->content = content2;
  auto* second = v->add<ScrollSnapRect>();
  // Set before the tick below, in which the second view starts and connects itself to the buttons.
  second->nextButton = next;
  second->prevButton = prev;
  screen->addChild(std::move(v));
  world->tick();
  // Called directly, so the size and place of the buttons do not matter. Two calls without a tick
  // between them also show that the page number changes at once, without waiting for the glide.
  next->get<pz::Button>()->onClick();
  next->get<pz::Button>()->onClick();
  EXPECT_EQ(second->currentPage(), 2);
  prev->get<pz::Button>()->onClick();
  EXPECT_EQ(second->currentPage(), 1);
  EXPECT_EQ(view->currentPage(), 0) << "the first view is not wired to them";
}

TEST_F(MotionPagedView, DotsFollowTheGlideAndTakeTheirSpritesSizes) {
  build({.dots = 3, .dotSprites = true});
  // build() gives the dots no size, so 30 by 30 here and 22 by 22 below can only come from the
  // sprites. After the turn both dots must change, the old one shrinking as the new one grows.
  EXPECT_EQ(dots->child(0)->sizeDelta, (pz::Vec2{30, 30})) << "the selected dot's own size";
  view->NextScreen();
  settle();
  EXPECT_EQ(dotSprite(0), "promo/dot_off.svg");
  EXPECT_EQ(dotSprite(1), "promo/dot_on.svg");
  EXPECT_EQ(dots->child(0)->sizeDelta, (pz::Vec2{22, 22}));
  EXPECT_EQ(dots->child(1)->sizeDelta, (pz::Vec2{30, 30}));
}

TEST_F(MotionPagedView, DotsFollowTheFingerDuringADrag) {
  build({.dots = 3, .dotSprites = true});
  world->events().pointerDown({0, 0});
  world->tick();
  for (int i = 1; i <= 30; ++i) {
    // Moves 20 units a frame and ends at -600; the halfway point of 400 is passed after the 20th
    // move, with the finger still down.
    world->events().pointerMove({-20.f * i, 0});
    world->tick();
  }
  EXPECT_TRUE(world->events().pointerIsDown());
  EXPECT_EQ(dotSprite(1), "promo/dot_on.svg") << "past half a page, before the release";
  EXPECT_EQ(dotSprite(0), "promo/dot_off.svg");
}

TEST_F(MotionPagedView, DotsWithTheWrongCountAreSwitchedOff) {
  build({.dots = 2, .dotSprites = true});
  EXPECT_FALSE(view->showsPageSelection());
  EXPECT_EQ(platform.lines,
            std::vector<std::string>{
                "Different count of pages and selection icons - will not show page selection"});
  platform.lines.clear();
  // The sprites matter here: a view with neither dots nor sprites, as in the first test, starts
  // without a warning.
  build({.dots = -1, .dotSprites = true});
  EXPECT_EQ(platform.lines.size(), 1u) << "no dots at all: the same warning";
}

TEST_F(MotionPagedView, DotsNeedBothSprites) {
  build({.dots = 3, .dotSprites = false});
  EXPECT_FALSE(view->showsPageSelection());
  EXPECT_TRUE(platform.lines.empty()) << "no sprites: the dots are simply not used";
}

TEST_F(MotionPagedView, ADotWithoutAnImageIsReportedAndSkipped) {
  // The dot without an Image is the starting page's own, so the view has to get past it twice:
  // when it marks the first page and when it leaves it.
  build({.startingPage = 1, .dots = 3, .dotSprites = true, .dotWithoutImage = 1});
  EXPECT_EQ(platform.lines,
            std::vector<std::string>{"Page selection icon at position 1 is missing Image component"});
  EXPECT_TRUE(view->showsPageSelection());
  view->NextScreen();
  settle();
  EXPECT_EQ(dotSprite(2), "promo/dot_on.svg");
  EXPECT_EQ(dotSprite(0), "");
}

TEST_F(MotionPagedView, NearestPagePrefersTheFirstOfEqualDistances) {
  build({});
  // The content is 400 from both page 0 at 800 and page 1 at 0, and the tie goes to the lower
  // page. One unit further the distances are 401 and 399, and page 1 wins.
  content->setAnchoredPosition({400, 0});  // halfway between pages 0 and 1
  EXPECT_EQ(view->GetNearestPage(), 0);
  content->setAnchoredPosition({399, 0});
  EXPECT_EQ(view->GetNearestPage(), 1);
}

}  // namespace
