// The title menu: each button's case and the order of its actions, the
// story's timetable to the frame, and the exit dialog on the back key.
#include "frontend/main_panel.h"

#include "front_world.h"

namespace fronttest {
namespace {

// A change of the story's panels, in whole seconds after the play button.
struct Switch {
  int second, hidden, shown;  // shown -1: none
};

class FrontTitleMenu : public FrontWorld {
 protected:
  MainPanel* panel = nullptr;
  void SetUp() override {
    boot(GameScene::MAINMENU);
    frames(2);
    panel = world->findFirst<MainPanel>();
    ASSERT_NE(panel, nullptr);
    log.clear();
  }
  pz::Node* title(const std::string& path) { return at("mainMenu", path); }
  bool shown(const std::string& path) { return title(path)->activeSelf(); }
  bool convoShown(int i) { return panel->convo[static_cast<size_t>(i)]->activeSelf(); }
  void playsTimetable(const std::vector<Switch>& table, int endSecond);
};

TEST_F(FrontTitleMenu, StartsOnTheMenu) {
  EXPECT_TRUE(shown("mainPanel"));
  EXPECT_FALSE(shown("storyPanel"));
  EXPECT_FALSE(shown("exitGame"));
  ASSERT_EQ(panel->convo.size(), 12u);
  EXPECT_TRUE(convoShown(0));
  for (int i = 1; i < 12; ++i) EXPECT_FALSE(convoShown(i)) << i;
}

struct ButtonCase {
  const char* path;
  std::vector<std::string> actions;
};

TEST_F(FrontTitleMenu, EachButtonDoesItsActionsInOrder) {
  // A link waits for the parent gate: what it does shows once the gate is passed.
  const ButtonCase links[] = {
      {"mainPanel/rateButton", {"url:rateUsUrl"}},
      {"mainPanel/moreAppButton", {"url:developerPageUrl"}},
  };
  for (const ButtonCase& c : links) {
    log.clear();
    tap(title(c.path));
    EXPECT_TRUE(only("url:").empty()) << c.path;
    passGate();
    EXPECT_EQ(only("url:"), c.actions) << c.path;
  }
  const ButtonCase cases[] = {
      {"mainPanel/playButton", {"ad:ShowNetwork2Interstitial", "sound:PlayClickSound"}},
  };
  for (const ButtonCase& c : cases) {
    log.clear();
    tap(title(c.path));
    EXPECT_EQ(log, c.actions) << c.path;
  }
  EXPECT_FALSE(shown("mainPanel"));
  EXPECT_TRUE(shown("storyPanel"));
}

TEST_F(FrontTitleMenu, SkipGoesStraightToTheMap) {
  tap(title("mainPanel/skipButton"));
  EXPECT_EQ(log, (std::vector<std::string>{"ad:ShowNetwork2Interstitial", "sound:PlayClickSound",
                                           "scene:SELECTION"}));
  EXPECT_EQ(find("mainMenu"), nullptr);
  EXPECT_NE(find("Selection"), nullptr);
}

TEST_F(FrontTitleMenu, ExitDialogButtons) {
  title("exitGame")->setActive(true);
  tap(title("exitGame/noButton"));
  EXPECT_TRUE(log.empty()) << "no sound, no ad";
  EXPECT_FALSE(shown("exitGame"));

  title("exitGame")->setActive(true);
  tap(title("exitGame/yesButton"));
  EXPECT_TRUE(only("quit").empty()) << "not before the parent gate";
  passGate();
  EXPECT_EQ(only("quit"), std::vector<std::string>{"quit"});
}

TEST_F(FrontTitleMenu, AControlOfAnotherNameDoesNothing) {
  tap(title("mainPanel/soundControl/musicButton"));
  log.clear();
  panel->onFuncbtn();  // the selected control is the music switch
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(shown("mainPanel"));
}

// Plays the story from the play button: each switch happens in its frame and
// not one before, the panels it never shows stay hidden, and the map replaces
// the title at `endSecond`.
void FrontTitleMenu::playsTimetable(const std::vector<Switch>& table, int endSecond) {
  tap(title("mainPanel/playButton"));
  const int64_t start = world->frame();  // the click ran in this frame
  std::vector<bool> used(12, false);
  used[0] = true;
  for (const Switch& s : table)
    if (s.shown >= 0) used[static_cast<size_t>(s.shown)] = true;
  for (const Switch& s : table) {
    frames(static_cast<int>(start + s.second * 60 - 1 - world->frame()));
    EXPECT_TRUE(convoShown(s.hidden)) << "just before " << s.second << " s";
    if (s.shown >= 0) {
      EXPECT_FALSE(convoShown(s.shown)) << "just before " << s.second << " s";
    }
    frames(1);
    EXPECT_FALSE(convoShown(s.hidden)) << "at " << s.second << " s";
    if (s.shown >= 0) {
      EXPECT_TRUE(convoShown(s.shown)) << "at " << s.second << " s";
    }
    for (int i = 0; i < 12; ++i)
      EXPECT_TRUE(used[static_cast<size_t>(i)] || !convoShown(i)) << "panel " << i << " is never shown";
  }
  EXPECT_TRUE(only("scene:").empty());
  frames(static_cast<int>(start + endSecond * 60 - 1 - world->frame()));
  EXPECT_TRUE(only("scene:").empty());
  EXPECT_NE(find("mainMenu"), nullptr);
  frames(1);
  EXPECT_EQ(only("scene:"), std::vector<std::string>{"scene:SELECTION"});
  EXPECT_EQ(find("mainMenu"), nullptr);
}

TEST_F(FrontTitleMenu, StorySwitchesPanelsOnItsTimetable) {
  playsTimetable({{4, 0, 1},
                  {9, 1, 2},
                  {14, 2, 3},
                  {24, 3, 4},
                  {29, 4, 5},
                  {33, 5, 6},
                  {39, 6, 7},
                  {44, 7, 8},
                  {48, 8, 9},
                  {51, 9, 10},
                  {55, 10, -1}},
                 57);
}

// The grown-ups' short story: the hello, the pizza and the call to cook, and
// the map 15 s after the tap instead of 57.
TEST_F(FrontTitleMenu, TheShortStoryShowsThreePanelsAndEndsTheSameWay) {
  settings.setInt(kShortStoryKey, 1);
  playsTimetable({{4, 0, 3}, {9, 3, 10}, {13, 10, -1}}, 15);
}

TEST_F(FrontTitleMenu, SkipDuringTheStoryEndsIt) {
  tap(title("mainPanel/playButton"));
  untilTime(10);
  tap(title("storyPanel/skipButton"));
  EXPECT_EQ(only("scene:"), std::vector<std::string>{"scene:SELECTION"});
  untilTime(70);
  EXPECT_EQ(only("scene:").size(), 1u) << "the story's routine ended with its screen";
}

TEST_F(FrontTitleMenu, StoryTextsTypeThemselves) {
  pz::Text* text = title("storyPanel/convo0/text")->get<pz::Text>();
  const std::string full = "Hello! I love to cook.";
  ASSERT_EQ(text->text, full) << "the template holds the sentence";
  tap(title("mainPanel/playButton"));
  EXPECT_EQ(text->text, "H");
  frames(static_cast<int>(6 * (full.size() - 1)));
  EXPECT_EQ(text->text, full);
}

// One press, one answer: "no" closes the dialog for good while the key is
// still held, and the next press brings it back.
TEST_F(FrontTitleMenu, ABackPressShowsTheExitDialogOnceHoweverLongItIsHeld) {
  world->events().setBackKey(true);
  frames(1);
  EXPECT_TRUE(shown("exitGame"));
  tap(title("exitGame/noButton"));
  EXPECT_FALSE(shown("exitGame"));
  frames(30);
  EXPECT_FALSE(shown("exitGame")) << "still the same press";
  world->events().setBackKey(false);
  frames(1);
  world->events().setBackKey(true);
  frames(1);
  EXPECT_TRUE(shown("exitGame")) << "a new press";
  EXPECT_TRUE(only("scene:").empty()) << "the navigation does nothing on the title";
}

TEST_F(FrontTitleMenu, TheStoryGoesOnBehindTheExitDialog) {
  tap(title("mainPanel/playButton"));
  world->events().setBackKey(true);
  untilTime(6);
  EXPECT_TRUE(shown("exitGame"));
  EXPECT_TRUE(convoShown(1));
}

TEST_F(FrontTitleMenu, WithoutABackKeyTheDialogNeverShows) {
  platform.backKey = false;
  world->events().setBackKey(true);
  frames(10);
  EXPECT_FALSE(shown("exitGame"));
}

}  // namespace
}  // namespace fronttest
