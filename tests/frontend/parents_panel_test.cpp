// The grown-ups' settings on the title: behind the parent gate even under
// child mode, and each switch changes the setting, the title and its mark.
#include "frontend/parents_panel.h"

#include "front_world.h"
#include "frontend/sound_toggles.h"
#include "platform/i18n.h"
#include "shell/child_mode.h"

namespace fronttest {
namespace {

// The built catalogues for one test, and English again after it: the
// language shown is the whole process's.
struct Catalogues {
  Catalogues() { pz::i18n::setLocaleDir(PZ_LOCALE_DIR); }
  ~Catalogues() {
    pz::i18n::useLanguage("en", {});
    pz::i18n::setLocaleDir("");
  }
};

class FrontParentsPanel : public FrontWorld {
 protected:
  void SetUp() override { start(false); }
  void start(bool childModeSetting) {
    if (childModeSetting) settings.setInt(kChildModeKey, 1);
    boot(GameScene::MAINMENU);
    frames(2);
    log.clear();
  }
  pz::Node* title(const std::string& path) { return at("mainMenu", path); }
  bool panelShown() { return title("parentsPanel")->activeSelf(); }
  bool on(const char* row) {
    return title(std::string("parentsPanel/card/") + row + "/switch/on")->activeSelf();
  }
  void flip(const char* row) { tap(title(std::string("parentsPanel/card/") + row + "/switch")); }
  void openPanel() {
    tap(find("parentsButton"));
    ASSERT_FALSE(panelShown()) << "not before the gate";
    passGate();
    ASSERT_TRUE(panelShown());
  }
};

TEST_F(FrontParentsPanel, OpensOnlyPastTheGate) {
  tap(find("parentsButton"));
  ASSERT_NE(gate(), nullptr);
  tap(find("closeButton"));
  frames(60);
  EXPECT_FALSE(panelShown());
  openPanel();
  EXPECT_FALSE(on("childMode"));
  EXPECT_TRUE(on("music"));
  EXPECT_TRUE(on("sounds"));
  tap(find("parentsCloseButton"));
  EXPECT_FALSE(panelShown());
}

TEST_F(FrontParentsPanel, ChildModeSwitchHidesAndBringsBackTheWaysOut) {
  openPanel();
  flip("childMode");
  EXPECT_EQ(settings.getInt(kChildModeKey), 1);
  EXPECT_TRUE(on("childMode"));
  for (const char* name : {"rateButton", "moreAppButton", "moreGamesButton"})
    EXPECT_FALSE(title(std::string("mainPanel/") + name)->activeSelf()) << name;
  EXPECT_TRUE(title("mainPanel/parentsButton")->activeSelf()) << "the way back to the settings stays";
  flip("childMode");
  EXPECT_EQ(settings.getInt(kChildModeKey), 0);
  EXPECT_FALSE(on("childMode"));
  for (const char* name : {"rateButton", "moreAppButton", "moreGamesButton"})
    EXPECT_TRUE(title(std::string("mainPanel/") + name)->activeSelf()) << name;
}

// The family's choice of the gate: off, the title's rating button opens its
// page at once; on, the gate comes first. The panel itself always asks.
TEST_F(FrontParentsPanel, TheGateSwitchDecidesWhetherWaysOutAskFirst) {
  settings.setInt(kParentGateKey, 0);
  openPanel();
  EXPECT_FALSE(on("askFirst"));
  flip("askFirst");
  EXPECT_EQ(settings.getInt(kParentGateKey), 1);
  EXPECT_TRUE(on("askFirst"));
  flip("askFirst");
  EXPECT_EQ(settings.getInt(kParentGateKey), 0);
  EXPECT_FALSE(on("askFirst"));
  tap(find("parentsCloseButton"));
  log.clear();
  tap(title("mainPanel/rateButton"));
  EXPECT_EQ(gate(), nullptr);
  EXPECT_EQ(only("url:"), std::vector<std::string>{"url:rateUsUrl"});
}

// Each family switch writes its own settings key and no other's, and its
// mark follows it.
TEST_F(FrontParentsPanel, EachFamilySwitchFlipsItsOwnSetting) {
  struct Row {
    const char* row;
    const char* key;
  };
  const Row rows[] = {{"childMode", kChildModeKey},
                      {"askFirst", kParentGateKey},
                      {"shortStory", kShortStoryKey},
                      {"lessMotion", kReducedMotionKey}};
  settings.setInt(kParentGateKey, 0);
  openPanel();
  for (const Row& r : rows) {
    flip(r.row);
    for (const Row& other : rows)
      EXPECT_EQ(settings.getInt(other.key, 0), other.key == r.key ? 1 : 0)
          << r.row << " flipped, " << other.key;
    EXPECT_TRUE(on(r.row)) << r.row;
    flip(r.row);
    EXPECT_EQ(settings.getInt(r.key, 0), 0) << r.row;
    EXPECT_FALSE(on(r.row)) << r.row;
  }
}

// A switch the command line turned on shows on, greyed, with its note in
// place of its hint; a tap changes nothing. The others stay live.
TEST_F(FrontParentsPanel, ASwitchHeldOnByTheCommandLineShowsItAndTakesNoTaps) {
  struct Row {
    const char* row;
    const char* key;
    const char* live;  // another row, which still works
    const char* liveKey;
  };
  const Row rows[] = {{"childMode", kChildModeKey, "shortStory", kShortStoryKey},
                      {"askFirst", kParentGateKey, "shortStory", kShortStoryKey},
                      {"shortStory", kShortStoryKey, "childMode", kChildModeKey},
                      {"lessMotion", kReducedMotionKey, "shortStory", kShortStoryKey}};
  for (const Row& r : rows) {
    settings.setInt(r.key, 0);
    forceSwitch(r.key, true);
    struct Unforce {
      const char* key;
      ~Unforce() { releaseSwitch(key); }
    } unforce{r.key};
    openPanel();
    std::string row = std::string("parentsPanel/card/") + r.row;
    EXPECT_TRUE(on(r.row)) << r.row;
    EXPECT_TRUE(title(row + "/note")->activeSelf()) << r.row;
    EXPECT_FALSE(title(row + "/hint")->activeSelf()) << r.row;
    EXPECT_FALSE(title(row + "/switch")->get<pz::Button>()->interactable) << r.row;
    log.clear();
    flip(r.row);
    EXPECT_EQ(settings.getInt(r.key, 0), 0) << r.row;
    EXPECT_TRUE(on(r.row)) << r.row;
    EXPECT_TRUE(log.empty()) << r.row << ": not even a click";
    flip(r.live);
    EXPECT_EQ(settings.getInt(r.liveKey, 0), 1) << r.row << " held: " << r.live << " stays live";
    EXPECT_FALSE(title(std::string("parentsPanel/card/") + r.live + "/note")->activeSelf()) << r.live;
    flip(r.live);
    tap(find("parentsCloseButton"));
  }
  openPanel();
  for (const Row& r : rows) {
    std::string path = std::string("parentsPanel/card/") + r.row;
    EXPECT_FALSE(title(path + "/note")->activeSelf()) << r.row;
    EXPECT_TRUE(title(path + "/hint")->activeSelf()) << r.row;
    EXPECT_TRUE(title(path + "/switch")->get<pz::Button>()->interactable) << r.row;
  }
}

// The language row goes round: the system's choice, then each language in
// its own name, then the system's again; the setting follows, and the card
// itself is re-shown in the chosen language.
TEST_F(FrontParentsPanel, TheLanguageRowGoesRoundEveryLanguageAndBack) {
  Catalogues catalogues;
  pz::i18n::setLanguage(*world, "");  // whatever the machine running the test speaks
  openPanel();
  pz::Text* name = title("parentsPanel/card/language/choice/name")->get<pz::Text>();
  pz::Text* heading = title("parentsPanel/card/heading")->get<pz::Text>();
  EXPECT_EQ(name->message(), "System");
  struct Step {
    int setting;
    const char* shown;  // the name on the row
    const char* code;   // the language shown after the tap
  };
  const Step round[] = {{1, "English", "en"},
                        {2, "Deutsch", "de"},
                        {3, "Français", "fr"},
                        {4, "Español", "es"},
                        {0, "System", nullptr}};
  for (const Step& s : round) {
    log.clear();
    tap(title("parentsPanel/card/language/choice"));
    EXPECT_EQ(settings.getInt(std::string(pz::i18n::kSettingKey), -1), s.setting) << s.shown;
    EXPECT_EQ(name->message(), s.shown);
    EXPECT_TRUE(saw("sound:PlayClickSound")) << s.shown;
    if (!s.code) continue;
    EXPECT_EQ(pz::i18n::current(), s.code);
    EXPECT_EQ(name->text, s.shown) << "a language's own name is never translated";
    EXPECT_EQ(heading->text == "For grown-ups", std::string_view(s.code) == "en")
        << s.shown << ": " << heading->text;
  }
  EXPECT_TRUE(panelShown());
}

// Started in a language by the command line, with no choice in the settings:
// the row names that language, not "System", and goes on from it.
TEST_F(FrontParentsPanel, TheLanguageRowNamesALanguageTheCommandLineChose) {
  Catalogues catalogues;
  std::string system = pz::i18n::systemLanguage([](const char* v) { return std::getenv(v); });
  // A shipped language the system does not speak and that is not the last,
  // and the one after it in the row's round.
  auto languages = pz::i18n::languages();
  size_t at = 1;
  while (languages[at].code == system) ++at;
  ASSERT_LT(at + 1, languages.size());
  std::string_view others[] = {languages[at].code, languages[at + 1].code};
  pz::i18n::useLanguage(others[0], {});
  openPanel();
  pz::Text* name = title("parentsPanel/card/language/choice/name")->get<pz::Text>();
  auto ownName = [](std::string_view code) {
    for (const pz::i18n::Language& l : pz::i18n::languages())
      if (l.code == code) return std::string(l.name);
    return std::string();
  };
  EXPECT_EQ(name->text, ownName(others[0]));
  tap(title("parentsPanel/card/language/choice"));
  EXPECT_EQ(pz::i18n::chosenLanguage(&settings), others[1]) << "the next one after it";
  EXPECT_EQ(name->text, ownName(others[1]));
}

// Under "System" the row's hint names what the system gave, in that
// language's own name, whichever language is shown.
TEST_F(FrontParentsPanel, TheLanguageHintNamesWhatTheSystemGave) {
  Catalogues catalogues;
  struct Env {
    const char* name;
    std::string was;
    bool had;
  } vars[] = {
      {"LANGUAGE", "", false}, {"LC_ALL", "", false}, {"LC_MESSAGES", "", false}, {"LANG", "", false}};
  for (Env& v : vars) {
    const char* now = std::getenv(v.name);
    v.had = now != nullptr;
    if (now) v.was = now;
  }
  struct Restore {
    Env* vars;
    ~Restore() {
      for (int i = 0; i < 4; ++i)
        if (vars[i].had) setenv(vars[i].name, vars[i].was.c_str(), 1);
        else unsetenv(vars[i].name);
    }
  } restore{vars};
  for (Env& v : vars) unsetenv(v.name);
  const std::pair<const char*, const char*> cases[] = {
      {"fr_FR.UTF-8", "Français"}, {"C", "English"}, {"es_ES", "Español"}};
  for (auto [lang, named] : cases) {
    setenv("LANG", lang, 1);
    pz::i18n::setLanguage(*world, "");
    openPanel();
    const std::string& hint = title("parentsPanel/card/language/hint")->get<pz::Text>()->text;
    EXPECT_NE(hint.find(named), std::string::npos) << lang << ": " << hint;
    EXPECT_EQ(hint.find("{language}"), std::string::npos) << hint;
    tap(find("parentsCloseButton"));
  }
}

class FrontParentsPanelInChildMode : public FrontParentsPanel {
 protected:
  void SetUp() override { start(true); }
};

TEST_F(FrontParentsPanelInChildMode, TheGateStillOpensForTheSettings) {
  openPanel();
  EXPECT_TRUE(on("childMode"));
  flip("childMode");
  tap(find("parentsCloseButton"));
  tap(find("rateButton"));
  EXPECT_NE(gate(), nullptr) << "out of child mode the ways out ask the gate again";
}

TEST_F(FrontParentsPanel, SoundSwitchesAreTheTitlesOwn) {
  openPanel();
  auto* toggles = world->findFirst<SoundToggles>();
  flip("music");
  EXPECT_TRUE(toggles->musicMuted());
  EXPECT_FALSE(on("music"));
  EXPECT_EQ(settings.getInt("musicMuted"), 1);
  EXPECT_TRUE(audio.musicMuted);
  flip("sounds");
  EXPECT_TRUE(toggles->cuesMuted());
  EXPECT_FALSE(on("sounds"));
  EXPECT_TRUE(audio.cuesMuted);
  flip("music");
  EXPECT_FALSE(toggles->musicMuted());
  EXPECT_TRUE(on("music"));
}

TEST_F(FrontParentsPanel, AGatePassedAfterTheTitleWentOpensNothing) {
  tap(find("parentsButton"));
  ASSERT_NE(gate(), nullptr);
  nav->SetGameScene(GameScene::SELECTION);
  frames(2);
  passGate();
  frames(1);
  EXPECT_EQ(find("mainMenu"), nullptr);
  EXPECT_NE(find("Selection"), nullptr);
}

}  // namespace
}  // namespace fronttest
