// How a contact begin walks a contact table: keys by name or by tag, exact
// and case-sensitive; every matching row in table order; conditions; one
// counter shared by all rows of a tool. A small table of probe rows makes
// each rule visible on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../steps/step_world.h"
#include "platform/node.h"
#include "tools/applicator_listener.h"
#include "tools/contact_table.h"

namespace {

std::vector<std::string> ran;

void rowA(ApplicatorListener& t, pz::Node&) { ran.push_back("A" + std::to_string(++t.Collision)); }
void rowB(ApplicatorListener& t, pz::Node&) { ran.push_back("B" + std::to_string(++t.Collision)); }
void rowC(ApplicatorListener&, pz::Node&) { ran.push_back("C"); }
void rowD(ApplicatorListener&, pz::Node&) { ran.push_back("D"); }
void rowE(ApplicatorListener& t, pz::Node&) {
  t.Collision = 0;
  ran.push_back("E");
}
bool atMostTwo(const ApplicatorListener& t) { return t.Collision <= 2; }

constexpr ContactRow kProbeRows[] = {
    {byName("knife"), byName("head"), nullptr, rowA},
    {byName("knife"), byTag("onion"), nullptr, rowB},
    {byTag("tomato"), byName("dough"), nullptr, rowC},
    {byName("rolling pin"), byName("dangerZone"), atMostTwo, rowD},
    {byName("knife"), byName("reset"), nullptr, rowE},
};

class ContactDispatch : public steptest::StepWorld {
 protected:
  pz::Node* root = nullptr;
  void SetUp() override {
    StepWorld::SetUp();
    ran.clear();
    root = screen(std::make_unique<pz::Node>("screen"));
  }
  ApplicatorListener* tool(const char* name, const char* tag = "") {
    pz::Node* n = child(root, name);
    n->setTag(tag);
    return n->add<ApplicatorListener>();
  }
  pz::Node* food(const char* name, const char* tag = "") {
    pz::Node* n = child(root, name);
    n->setTag(tag);
    return n;
  }
  void touch(ApplicatorListener* t, pz::Node* other) { dispatchContact(kProbeRows, *t, *other); }
};

TEST_F(ContactDispatch, KeysMatchExactlyByNameOrByTag) {
  struct Case {
    const char* toolName;
    const char* toolTag;
    const char* foodName;
    const char* foodTag;
    std::vector<std::string> ran;
  };
  const Case cases[] = {
      {"knife", "", "head", "", {"A1"}},       {"Knife", "", "head", "", {}},  // names are case-sensitive
      {"knife", "", "head ", "", {}},                                          // and exact
      {"knife", "", "onion", "", {}},           // a tag key does not match a name
      {"knife", "", "slice", "onion", {"B1"}},  // it matches the tag
      {"piece", "tomato", "dough", "", {"C"}},  // a tool known by its tag
      {"tomato", "", "dough", "", {}},          // whose name does not count
      {"knife", "tomato", "dough", "", {"C"}},  // name and tag both tried
      {"spoon", "", "head", "onion", {}},       // no row for the tool: nothing at all
  };
  for (const Case& c : cases) {
    ran.clear();
    touch(tool(c.toolName, c.toolTag), food(c.foodName, c.foodTag));
    EXPECT_EQ(ran, c.ran) << c.toolName << "/" << c.toolTag << " on " << c.foodName << "/" << c.foodTag;
  }
}

TEST_F(ContactDispatch, EveryMatchingRowRunsInTableOrderOnOneCounter) {
  ApplicatorListener* knife = tool("knife");
  pz::Node* head = food("head", "onion");
  touch(knife, head);
  touch(knife, food("slice", "onion"));
  touch(knife, head);
  EXPECT_EQ(ran, (std::vector<std::string>{"A1", "B2", "B3", "A4", "B5"}));
  EXPECT_EQ(knife->Collision, 5);
}

TEST_F(ContactDispatch, AConditionIsReadWhenItsRowIsTested) {
  ApplicatorListener* pin = tool("rolling pin");
  pz::Node* danger = food("dangerZone");
  const std::pair<int, bool> cases[] = {{0, true}, {2, true}, {3, false}, {9, false}};
  for (auto [collision, runs] : cases) {
    ran.clear();
    pin->Collision = collision;
    touch(pin, danger);
    EXPECT_EQ(!ran.empty(), runs) << "Collision " << collision;
  }
}

TEST_F(ContactDispatch, ARowThatResetsTheCounterResetsItForTheTool) {
  ApplicatorListener* knife = tool("knife");
  touch(knife, food("head"));
  touch(knife, food("head"));
  touch(knife, food("reset"));
  touch(knife, food("head"));
  EXPECT_EQ(ran, (std::vector<std::string>{"A1", "A2", "E", "A1"}));
}

TEST_F(ContactDispatch, ToolsKeepCountersOfTheirOwn) {
  ApplicatorListener* a = tool("knife");
  ApplicatorListener* b = tool("knife");
  pz::Node* head = food("head");
  touch(a, head);
  touch(a, head);
  touch(b, head);
  EXPECT_EQ(ran, (std::vector<std::string>{"A1", "A2", "A1"}));
}

TEST_F(ContactDispatch, AContactWithoutARowOfTheGameTableChangesNothing) {
  ApplicatorListener* flour = tool("flour");
  touch(flour, food("bowl"));
  dispatchContact(contactTable(), *flour, *food("bowl"));
  EXPECT_EQ(flour->Collision, 0);
  EXPECT_TRUE(log.empty()) << "not even a sound";
}

}  // namespace
