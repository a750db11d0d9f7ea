// The promotion page and the pages around it: every app button opens its
// link, skip and next leave the page, and the paged view on the real page.
#include "frontend/more_apps.h"

#include "front_world.h"
#include "frontend/loading.h"
#include "motion/scroll_snap_rect.h"

namespace fronttest {
namespace {

// Each test starts on the promotion page, reached as a player reaches it: the title, its corner
// button, then a passed parent gate. A fatal assertion in SetUp keeps the test body from running,
// so a test can use page without a null check.
class FrontPromotionPage : public FrontWorld {
 protected:
  moreAPPs* page = nullptr;
  void SetUp() override {
    boot(GameScene::MAINMENU);
    frames(2);
    log.clear();
    tap(find("moreGamesButton"));  // the title's corner button
    ASSERT_EQ(world->findFirst<moreAPPs>(), nullptr) << "the page waits for the parent gate";
    passGate();
    // PagedViewLaysOutFourPagesAndMarksTheFirstDot ends by expecting no platform lines at all, so
    // whatever was written on the way here has to go first.
    platform.lines.clear();  // the gate's own line
    frames(1);
    page = world->findFirst<moreAPPs>();
    ASSERT_NE(page, nullptr);
  }
};

TEST_F(FrontPromotionPage, TitleCornerButtonLoadsThePage) {
  EXPECT_EQ(find("mainMenu"), nullptr) << "a stored scene replaces the screen";
  EXPECT_NE(find("moreApps"), nullptr);
  EXPECT_NE(find("managers"), nullptr) << "the resident managers stay";
  EXPECT_TRUE(saw("fullscreen:1024x768"));
  EXPECT_TRUE(saw("sound:PlayClickSound"));
}

// Runs the bound handler instead of tapping, so a tile need not lie on the page in view. The size
// check also catches a tile bound twice, which would otherwise go unnoticed because only the first
// binding is run.
TEST_F(FrontPromotionPage, EachAppButtonOpensItsOwnLink) {
  for (int n = 1; n <= 28; ++n) {
    pz::Node* tile = find("game" + std::to_string(n));
    ASSERT_NE(tile, nullptr) << n;
    const auto& bound = tile->get<pz::Button>()->clickHandlers;
    ASSERT_EQ(bound.size(), 1u) << n;
    log.clear();
    pz::invokeBinding(bound[0]);
    EXPECT_TRUE(only("url:").empty()) << "game" << n << ": not before the gate";
    passGate();
    EXPECT_EQ(only("url:"), std::vector<std::string>{"url:promo" + std::to_string(n)}) << "game" << n;
  }
}

TEST_F(FrontPromotionPage, TappingAVisibleTileOpensItsLink) {
  log.clear();
  tap(find("game3"));
  EXPECT_TRUE(only("url:").empty());
  passGate();
  EXPECT_EQ(only("url:"), std::vector<std::string>{"url:promo3"});
}

// The two screens number their buttons differently but share the link places: button 5 of the
// loading screen opens promo12, the same as game12 here, and button 11 opens promo29. Each gate is
// passed before the next call, since a second ask is ignored while one gate is open.
TEST_F(FrontPromotionPage, LinksShareTheirPlacesWithTheLoadingScreen) {
  log.clear();
  page->game12();
  passGate();
  auto* load = world->addRoot(frontTemplates().instantiate("loading"))->get<loading>();
  load->onbtnAD5();
  passGate();
  load->onbtnAD11();
  passGate();
  EXPECT_EQ(only("url:"), (std::vector<std::string>{"url:promo12", "url:promo12", "url:promo29"}));
}

// The second call shows that skipping hides the page and does not toggle it.
TEST_F(FrontPromotionPage, SkipHidesThePageAndStaysHidden) {
  page->skipbutton();
  EXPECT_FALSE(page->moregame->activeSelf());
  page->skipbutton();
  EXPECT_FALSE(page->moregame->activeSelf());
}

TEST_F(FrontPromotionPage, SkipButtonTakesThePlayerHome) {
  log.clear();
  tap(find("skipButton"));
  EXPECT_EQ(only("scene:"), std::vector<std::string>{"scene:MAINMENU"});
  EXPECT_EQ(find("moreApps"), nullptr);
  EXPECT_NE(find("mainMenu"), nullptr);
}

TEST_F(FrontPromotionPage, NextLoadsTheMoreGamesPageAndItsHomeButtonReturns) {
  // Taken before the tap, because going to the next page must not add an entry to the navigation
  // history.
  const size_t history = nav->history().size();
  tap(find("nextButton"));
  EXPECT_EQ(find("moreApps"), nullptr);
  EXPECT_NE(find("more game scene"), nullptr);
  EXPECT_NE(find("managers"), nullptr);
  EXPECT_EQ(nav->history().size(), history);
  frames(30);
  log.clear();
  tap(find("homeButton"));
  EXPECT_EQ(only("scene:"), std::vector<std::string>{"scene:MAINMENU"});
  EXPECT_EQ(find("more game scene"), nullptr) << "the page does not linger behind the title";
  EXPECT_NE(find("mainMenu"), nullptr);
}

// The four positions are centred on zero and 1792 apart: page i lies at (1.5 - i) * 1792, which
// gives 2688, 896, -896 and -2688.
TEST_F(FrontPromotionPage, PagedViewLaysOutFourPagesAndMarksTheFirstDot) {
  auto* view = world->findFirst<ScrollSnapRect>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->pageCount(), 4);
  EXPECT_TRUE(view->showsPageSelection());
  // Pages a widest canvas apart (21:9), so the next page never shows beside this one.
  EXPECT_EQ(view->pagePositions(), (std::vector<pz::Vec2>{{2688, 0}, {896, 0}, {-896, 0}, {-2688, 0}}));
  pz::Node* dots = find("dots");
  EXPECT_EQ(dots->child(0)->get<pz::Image>()->sprite, "promo/dot_on.svg");
  EXPECT_EQ(dots->child(1)->get<pz::Image>()->sprite, "promo/dot_off.svg");

  // One tap moves the content from 2688 to 896. The second of waiting lets the glide finish, and
  // the exact comparison below needs it to end on the page position itself, not merely near it.
  tap(find("pageNext"));
  frames(60);
  EXPECT_EQ(view->currentPage(), 1);
  EXPECT_FALSE(view->gliding());
  EXPECT_EQ(find("content")->anchoredPosition(), (pz::Vec2{896, 0}));
  EXPECT_EQ(dots->child(0)->get<pz::Image>()->sprite, "promo/dot_off.svg");
  EXPECT_EQ(dots->child(1)->get<pz::Image>()->sprite, "promo/dot_on.svg");
  EXPECT_TRUE(platform.lines.empty()) << "the real page logs no warning";
}

}  // namespace
}  // namespace fronttest
