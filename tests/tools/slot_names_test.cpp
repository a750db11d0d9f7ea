// Every named slot holds, on every shipped screen, the node its name says:
// a template whose list is reordered, or a tool whose obj list is not named,
// fails here by name rather than breaking a step in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../steps/step_world.h"
#include "frontend/selection_view.h"
#include "frontend/story_slots.h"
#include "pizza/pizza_slots.h"
#include "platform/node.h"
#include "shell/steps.h"
#include "steps/cheese_slots.h"
#include "steps/cutting_slots.h"
#include "steps/flour_slots.h"
#include "steps/level_complete_slots.h"
#include "steps/rolling_slots.h"
#include "tools/applicator_listener.h"

namespace {

// A slot's name allows one node: "a|b" either, "*x" any name ending in x,
// an empty alternative no node at all.
bool allows(std::string_view want, const pz::Node* n) {
  while (true) {
    size_t bar = want.find('|');
    std::string_view alt = want.substr(0, bar);
    if (alt.empty()
            ? n == nullptr
            : n && (alt[0] == '*' ? std::string_view(n->name()).ends_with(alt.substr(1)) : n->name() == alt))
      return true;
    if (bar == std::string_view::npos) return false;
    want.remove_prefix(bar + 1);
  }
}

std::string shown(const pz::Node* n) { return n ? "\"" + n->name() + "\"" : "nothing"; }

/// What is wrong with E's places on `n`, a line each; empty when all hold.
template <class E>
std::vector<std::string> problems(const pz::Node& n) {
  const auto& names = Slots<E>::names;
  const size_t count = std::size(names);
  std::vector<std::string> out;
  std::vector<const pz::Node*> list;
  std::string what;
  if constexpr (Slots<E>::list == SlotList::ToolObj) {
    auto* t = n.get<ApplicatorListener>();
    if (!t) return {"carries no ApplicatorListener"};
    list.assign(t->obj.begin(), t->obj.end());
    what = "obj";
    if (list.size() > count)
      out.push_back("obj has " + std::to_string(list.size()) + " entries, " + std::to_string(count) +
                    " are named");
  } else if constexpr (Slots<E>::list == SlotList::Field) {
    auto* owner = n.get<typename Slots<E>::Owner>();
    if (!owner) return {"carries no component of the list's class"};
    const auto& entries = Slots<E>::entries(*owner);
    list.assign(entries.begin(), entries.end());
    what = "entry ";
  } else {
    for (const auto& c : n.children()) list.push_back(c.get());
    what = "child ";
  }
  for (size_t k = 0; k < count; ++k) {
    const pz::Node* at = k < list.size() ? list[k] : nullptr;
    if (!allows(names[k], at))
      out.push_back(what + "[" + std::to_string(k) + "] is " + shown(at) + ", its slot wants \"" + names[k] +
                    "\"");
  }
  return out;
}

pz::Node* at(pz::Node& root, std::string_view path) {
  pz::Node* n = &root;
  while (n && !path.empty()) {
    size_t slash = path.find('/');
    n = n->findChild(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return n;
}

/// The nodes a place names: a path from the screen's root, or "#a|b" for
/// every tool tagged a or b (the topping pieces, in the trays and on the pizza).
std::vector<pz::Node*> nodesOf(pz::Node& root, std::string_view where) {
  std::vector<pz::Node*> out;
  if (where.starts_with('#')) {
    root.visit([&](pz::Node& n) {
      if (!n.get<ApplicatorListener>() || n.tag().empty()) return;
      for (std::string_view tags = where.substr(1);;) {
        size_t bar = tags.find('|');
        if (tags.substr(0, bar) == n.tag()) out.push_back(&n);
        if (bar == std::string_view::npos) break;
        tags.remove_prefix(bar + 1);
      }
    });
  } else if (pz::Node* n = at(root, where)) {
    out.push_back(n);
  }
  return out;
}

struct Place {
  const char* screen;
  const char* where;
  const char* slots;  // the enum's name
  SlotList list;
  std::vector<std::string> (*check)(const pz::Node&);
};
// clang-format off
#define SLOTS(E) #E, Slots<E>::list, problems<E>
// clang-format on

constexpr const char* kToppings = "#mashroom|capsicum|onion|chilli|tomato|cheese|meat";

const Place kPlaces[] = {
    {"level0", "panel1/flour", SLOTS(FlourSlot)},
    {"level0", "panel1/sieve", SLOTS(SieveSlot)},
    {"level0", "panel1/sieve", SLOTS(SieveChild)},
    {"level0", "panel1/jug", SLOTS(JugSlot)},
    {"level0", "panel1/bowl", SLOTS(BowlChild)},
    {"level0", "panel2/kneading", SLOTS(KneadingChild)},
    {"level0", "panel2/kneading1", SLOTS(FoldChild)},
    {"level0", "panel2/kneading2", SLOTS(FoldChild)},
    {"level0", "panel2/kneading3", SLOTS(FoldChild)},
    {"level1", "rolling pin", SLOTS(RollingPinSlot)},
    {"level1", "kneadedflour", SLOTS(RolledDoughChild)},
    {"level2", "peelar", SLOTS(PeelerSlot)},
    {"level2", "knife", SLOTS(VegetableKnifeSlot)},
    {"level2", "onion/onionWhole/head", SLOTS(CutEndChild)},
    {"level2", "onion/onionWhole/tail", SLOTS(CutEndChild)},
    {"level2", "olives/olive0", SLOTS(OliveChild)},
    {"level2", "olives/olive4", SLOTS(OliveChild)},
    {"level3", "cheeseSlice", SLOTS(CheeseSliceSlot)},
    {"level3", "grater", SLOTS(GraterChild)},
    {"level4", "peelar", SLOTS(PeelerSlot)},
    {"level4", "knife", SLOTS(ChickenKnifeSlot)},
    {"level4", "chicken/chickenBody", SLOTS(ChickenBodyChild)},
    {"level4", "chicken/chickenBody/torso", SLOTS(TorsoChild)},
    {"level4", "chicken/breast", SLOTS(BreastChild)},
    {"level5", "ingredientScene/spoonBowl/spoon", SLOTS(SpoonSlot)},
    {"level5", "ingredientScene/spoon1Bowl/spoon1", SLOTS(SpoonSlot)},
    {"level5", "ingredientScene/gaugeRed", SLOTS(GaugeChild)},
    {"level5", "ingredientScene/gaugeWhite", SLOTS(GaugeChild)},
    {"level5", "ingredientScene/dough", SLOTS(PizzaChild)},
    {"level5", "ovenScene/ovenPizza", SLOTS(OvenPizzaChild)},
    {"level5", "ovenScene/ovenPizza/bakedCrust", SLOTS(BakedChild)},
    {"level5", "ovenScene/ovenPizza/meltedCheese", SLOTS(BakedChild)},
    {"level5", kToppings, SLOTS(ToppingSlot)},
    {"level5", kToppings, SLOTS(PieceChild)},
    {"level5", "eatingScene/eatingPanel", SLOTS(EatingPanelChild)},
    {"mainMenu", "", SLOTS(StoryPanel)},
    {"level2", "", SLOTS(FoodSlot)},
    {"level4", "", SLOTS(FoodSlot)},
    {"level0", "levelcomplete", SLOTS(LevelCompleteChild)},
    {"level1", "levelcomplete", SLOTS(LevelCompleteChild)},
    {"level2", "levelcomplete", SLOTS(LevelCompleteChild)},
    {"level3", "levelcomplete", SLOTS(LevelCompleteChild)},
    {"level4", "levelcomplete", SLOTS(LevelCompleteChild)},
    {"level5", "levelcomplete", SLOTS(LevelCompleteChild)},
};

// Every place of the table as (place, node), instancing each screen once
// into `screens`; a place whose node is missing comes with nullptr.
std::vector<std::pair<const Place*, pz::Node*>> everyPlace(std::vector<std::unique_ptr<pz::Node>>& screens) {
  std::vector<std::pair<const Place*, pz::Node*>> out;
  auto screen = [&](std::string_view name) -> pz::Node& {
    for (auto& s : screens)
      if (s->name() == name) return *s;
    screens.push_back(steptest::templates().instantiate(name));
    return *screens.back();
  };
  for (const Place& p : kPlaces) {
    std::vector<pz::Node*> nodes = nodesOf(screen(p.screen), p.where);
    if (nodes.empty()) out.push_back({&p, nullptr});
    for (pz::Node* n : nodes) out.push_back({&p, n});
  }
  return out;
}

TEST(SlotNames, EveryNamedSlotHoldsTheNodeItsNameSays) {
  std::vector<std::unique_ptr<pz::Node>> screens;
  for (auto [p, n] : everyPlace(screens)) {
    SCOPED_TRACE(std::string(p->screen) + " \"" + p->where + "\" by " + p->slots);
    ASSERT_NE(n, nullptr) << "no such node";
    for (const std::string& problem : p->check(*n)) ADD_FAILURE() << n->path() << ": " << problem;
  }
}

// A tool with an obj list that no slot enum names would be reached by bare
// numbers again.
TEST(SlotNames, EveryToolsObjListIsNamed) {
  std::vector<std::unique_ptr<pz::Node>> screens;
  std::set<const pz::Node*> named;
  for (auto [p, n] : everyPlace(screens))
    if (p->list == SlotList::ToolObj) named.insert(n);
  for (const char* level : {"level0", "level1", "level2", "level3", "level4", "level5"}) {
    auto it = std::find_if(screens.begin(), screens.end(), [&](auto& s) { return s->name() == level; });
    ASSERT_NE(it, screens.end()) << level << " has no named slots";
    (*it)->visit([&](pz::Node& n) {
      auto* t = n.get<ApplicatorListener>();
      if (t && !t->obj.empty() && !named.count(&n))
        ADD_FAILURE() << n.path() << "'s obj list has no slot enum";
    });
  }
}

// The map's lists follow the step catalogue: a stall a row, its button named
// as the catalogue names it.
TEST(SlotNames, TheMapHasAStallForEveryStepInCatalogueOrder) {
  auto screen = steptest::templates().instantiate("Selection");
  auto* map = screen->get<SelectionView>();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->button.size(), kStepCount);
  ASSERT_EQ(map->popUp.size(), kStepCount);
  for (size_t i = 0; i < kStepCount; ++i) {
    ASSERT_NE(map->button[i], nullptr) << i;
    ASSERT_NE(map->popUp[i], nullptr) << i;
    EXPECT_EQ(map->button[i]->name(), kSteps[i].button) << "stall " << i;
    EXPECT_EQ(map->popUp[i]->name(), "popUp" + std::to_string(i)) << "stall " << i;
  }
}

// The check itself: a list put in another order is reported at the first
// place it breaks, with what it found and what the slot wants.
struct Reordered {
  const char* name;
  const char* screen;
  void (*reorder)(pz::Node& screen);
  std::vector<std::string> (*check)(const pz::Node&);
  const char* where;
  const char* reported;
};
const Reordered kReordered[] = {
    {"the bowl's first child moved last", "level0",
     [](pz::Node& s) {
       pz::Node* bowl = at(s, "panel1/bowl");
       pz::Node* aside = at(s, "panel1");
       pz::Node* first = bowl->child(0);
       first->setParentKeepWorld(aside);
       first->setParentKeepWorld(bowl);
     },
     problems<BowlChild>, "panel1/bowl", "child [0] is \"flourHeap\", its slot wants \"flourLayer\""},
    {"the sieve's heap and layer swapped", "level0",
     [](pz::Node& s) {
       auto& obj = at(s, "panel1/sieve")->get<ApplicatorListener>()->obj;
       std::swap(obj[1], obj[2]);
     },
     problems<SieveSlot>, "panel1/sieve", "obj[1] is \"flourLayer\", its slot wants \"flourHeap\""},
    {"the sieve's list one short", "level0",
     [](pz::Node& s) { at(s, "panel1/sieve")->get<ApplicatorListener>()->obj.pop_back(); },
     problems<SieveSlot>, "panel1/sieve", "obj[2] is nothing, its slot wants \"flourLayer\""},
    {"two story panels swapped", "mainMenu",
     [](pz::Node& s) {
       auto& convo = s.get<MainPanel>()->convo;
       std::swap(convo[3], convo[4]);
     },
     problems<StoryPanel>, "", "entry [3] is \"convo4\", its slot wants \"convo3\""},
};

class SlotCheck : public ::testing::TestWithParam<Reordered> {};

TEST_P(SlotCheck, ReportsTheSlotAReorderBreaks) {
  const Reordered& c = GetParam();
  auto screen = steptest::templates().instantiate(c.screen);
  pz::Node* n = at(*screen, c.where);
  ASSERT_NE(n, nullptr);
  ASSERT_TRUE(c.check(*n).empty()) << "the shipped screen holds";
  c.reorder(*screen);
  std::vector<std::string> found = c.check(*n);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front(), c.reported);
}

INSTANTIATE_TEST_SUITE_P(Lists, SlotCheck, ::testing::ValuesIn(kReordered), [](const auto& info) {
  std::string s;
  for (const char* p = info.param.name; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) s += *p;
  return s;
});

// The slices of each cut lie in the order the cuts open them: the cut that
// brings the knife's count to n opens the child n - 1 of the slices, named
// by that number.
struct SliceRun {
  const char* screen;
  const char* where;
  size_t first, count;  // the children a cut opens, by their number in the name
};
constexpr SliceRun kSliceRuns[] = {
    {"level2", "onion/onionSlices", 0, 9},
    {"level2", "capsicum/capsicumSlices", 1, 8},
    {"level4", "chicken/breast/breastSlices", 0, 8},
};

TEST(SlotNames, SlicesLieInTheOrderTheCutsOpenThem) {
  for (const SliceRun& r : kSliceRuns) {
    SCOPED_TRACE(std::string(r.screen) + " " + r.where);
    auto screen = steptest::templates().instantiate(r.screen);
    pz::Node* slices = at(*screen, r.where);
    ASSERT_NE(slices, nullptr);
    ASSERT_GE(slices->childCount(), r.first + r.count);
    for (size_t k = r.first; k < r.first + r.count; ++k)
      EXPECT_EQ(slices->child(k)->name(), "slice" + std::to_string(k));
  }
}

}  // namespace
