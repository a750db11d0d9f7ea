// Node addressing: every form of the grammar, the pointer-operand skipping
// rules, and what a failed lookup says.
#include "app/address.h"

#include <gtest/gtest.h>

#include "test_world.h"

namespace pz::app {
namespace {

using testing::Kitchen;
using testing::TestWorld;

// Parsing works on the text alone, so no world is built here. In this address the dot splits class
// from field, `[9]` belongs to the field, `#1` goes to `k`, `@obj[3]` becomes `at`, and each `/`
// part after that is one step: `panel` by name, then `[2]` by child index.
TEST(AddressParse, ReadsEveryPart) {
  Address a = parseAddress("PizzaMaking.mashroom[9]#1@obj[3]/panel/[2]");
  EXPECT_EQ(a.root, Address::ClassField);
  EXPECT_EQ(a.dotted, "PizzaMaking");
  EXPECT_EQ(a.rootField.name, "mashroom");
  EXPECT_EQ(a.rootField.index, 9);
  EXPECT_EQ(a.k, 1);
  ASSERT_TRUE(a.at);
  EXPECT_EQ(a.at->name, "obj");
  EXPECT_EQ(a.at->index, 3);
  ASSERT_EQ(a.steps.size(), 2u);
  EXPECT_EQ(a.steps[0].name, "panel");
  EXPECT_EQ(a.steps[1].index, 2);

  Address t = parseAddress("tag:onion#2");
  EXPECT_EQ(t.root, Address::Tag);
  EXPECT_EQ(t.text, "onion");
  EXPECT_EQ(t.k, 2);

  // With neither a dot nor a `tag:` prefix the text alone cannot tell a class from a node name, so
  // the root stays ClassOrName until resolve sees the world. Spaces belong to the name, and an
  // index of -1 means that none was written.
  Address n = parseAddress("rolling pin@hand");
  EXPECT_EQ(n.root, Address::ClassOrName);
  EXPECT_EQ(n.text, "rolling pin");
  EXPECT_EQ(n.at->name, "hand");
  EXPECT_EQ(n.at->index, -1);
}

TEST(AddressParse, RejectsBrokenShapes) {
  // A bare `[1]` is a valid step after a slash but not after `@`, which needs a field name first;
  // hence `x@[1]` is refused.
  for (const char* bad :
       {"", "x/", "x//y", "x/[a]", "x/[1", "tag:", "#1", "x#", "x#-1", "K.f[", "K.f[x]", "x@", "x@[1]"})
    EXPECT_THROW(parseAddress(bad), std::invalid_argument) << bad;
}

// The order of the add calls matters: in hierarchy order the nodes run controller, sieve, panel
// with face, title and the first knob, then the second knob and the second controller. The `#k`
// and `[k]` expectations count along this order.
class AddressResolve : public ::testing::Test {
 protected:
  TestWorld t;
  Kitchen* kitchen = nullptr;
  Node *sieve, *b0, *b1, *panel;
  void SetUp() override {
    Node* k = t.add("controller");
    kitchen = k->add<Kitchen>();
    sieve = t.add("sieve");
    panel = t.add("panel");
    t.add("face", {}, {}, panel);
    t.add("title", {}, {}, panel);
    b0 = t.add("knob", {0, 0}, {}, panel);
    b1 = t.add("knob", {10, 0});
    kitchen->sieve = sieve;
    kitchen->button = {b0, b1};
    Node* k2 = t.add("second controller");
    // The second Kitchen's sieve holds a different node from the first one's, so a lookup that
    // ignored `#1` would give the wrong node and be caught.
    k2->add<Kitchen>()->sieve = b1;
    kitchen->other = k2->get<Kitchen>();
  }
  Node* find(const std::string& s, Lookup m = Lookup::Any) {
    return resolve(t.world, parseAddress(s), m).node;
  }
  std::string why(const std::string& s, Lookup m = Lookup::Any) {
    return resolve(t.world, parseAddress(s), m).error;
  }
};

TEST_F(AddressResolve, EveryRootForm) {
  EXPECT_EQ(find("AppTestKitchen"), &kitchen->node());
  EXPECT_EQ(find("AppTestKitchen#1")->name(), "second controller");
  EXPECT_EQ(find("AppTestKitchen.sieve"), sieve);
  // The number picks the component before its field is read, and it counts from 0.
  EXPECT_EQ(find("AppTestKitchen.sieve#1"), b1) << "the second live Kitchen's sieve";
  EXPECT_EQ(find("AppTestKitchen.button[1]"), b1);
  // A field that points at a component gives the node which carries that component.
  EXPECT_EQ(find("AppTestKitchen.other"), &kitchen->other->node());
  EXPECT_EQ(find("controller@sieve"), sieve);
  EXPECT_EQ(find("controller@button[0]"), b0);
  EXPECT_EQ(find("knob"), b0) << "first in hierarchy order: panel's child comes before the later sibling";
  EXPECT_EQ(find("knob#1"), b1);
  EXPECT_EQ(find("panel/[1]")->name(), "title");
  EXPECT_EQ(find("panel/face"), panel->child(0));
}

TEST_F(AddressResolve, TagsAndPointerSkipping) {
  Node* p0 = t.add("piece");
  Node* p1 = t.add("piece");
  Node* p2 = t.add("piece");
  for (Node* p : {p0, p1, p2}) {
    p->setTag("mashroom");
    p->add<BoxCollider2D>();
  }
  // Each piece fails differently: p0 is inactive, p1 has its collider off, and only p2 passes both
  // checks.
  p0->setActive(false);
  p1->get<BoxCollider2D>()->setEnabled(false);
  EXPECT_EQ(find("tag:mashroom"), p0);
  EXPECT_EQ(find("tag:mashroom", Lookup::Pointer), p2) << "skips the inactive and the disabled collider";
  EXPECT_EQ(find("piece", Lookup::Pointer), p1) << "a name root skips only the inactive";
  // Under Pointer, `#k` counts only the nodes left after skipping. p2 is then number 0, and number
  // 1 finds nothing.
  EXPECT_EQ(find("tag:mashroom#1", Lookup::Pointer), nullptr);
  // b0 itself stays switched on; only its parent goes off, which is enough to have it skipped.
  panel->setActive(false);
  EXPECT_EQ(find("knob", Lookup::Pointer), b1) << "inactive in the hierarchy counts";
  EXPECT_EQ(find("AppTestKitchen.button[0]", Lookup::Pointer), b0) << "field roots are not skipped";
}

TEST_F(AddressResolve, FailuresSayWhatWasFound) {
  struct Case {
    std::string address;
    std::string mentions;
    // True in the rows where a class or field name is unknown; a missing node, a wrong index or
    // the wrong kind of field leaves it false.
    bool badScript;
  } cases[] = {
      {"nothing", "no node named 'nothing'", false},
      {"knob#5", "only 2 node(s) named 'knob'", false},
      {"AppTestKitchen.nofield", "has no field 'nofield'", true},
      {"AppTestKitchen.count", "'count' is not a node field", false},
      {"AppTestKitchen.button", "give an index", false},
      {"AppTestKitchen.button[7]", "has 2 elements, [7] is out of range", false},
      {"AppTestKitchen.sieve[0]", "a single node", false},
      {"NoSuchClass.sieve", "no class 'NoSuchClass'", true},
      {"panel/[9]", "'panel' has 3 children, [9] is out of range", false},
      {"panel/door", "'panel' has no child named 'door'", false},
      {"sieve@button[0]", "no component on 'sieve' has a field 'button'", true},
      {"tag:cheese", "no node tagged 'cheese'", false},
  };
  for (auto& c : cases) {
    Resolved r = resolve(t.world, parseAddress(c.address));
    EXPECT_EQ(r.node, nullptr) << c.address;
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.address << ": " << r.error;
    EXPECT_EQ(r.badScript, c.badScript) << c.address;
  }
}

TEST_F(AddressResolve, AFieldThatPointsAtADestroyedNodeIsNotFollowed) {
  t.world.destroy(sieve);
  std::string e = why("AppTestKitchen.sieve");
  EXPECT_NE(e.find("destroyed"), std::string::npos) << e;
  // A null field gets its own message, distinct from a pointer to a node that was destroyed.
  kitchen->sieve = nullptr;
  EXPECT_NE(why("AppTestKitchen.sieve").find("is empty"), std::string::npos);
  t.frames(1);  // the memory is gone now; the pointer must still not be read
  kitchen->sieve = b0;
  // b0 is a child of panel and goes with it, while the field keeps its old non-null pointer.
  t.world.destroy(panel);
  t.frames(1);
  EXPECT_NE(why("AppTestKitchen.sieve").find("destroyed"), std::string::npos);
}

// The parser can read `v1.2` as field `2` of class `v1`. As no such class exists, resolve must
// fall back to the whole text as a node name.
TEST_F(AddressResolve, ANameWithADotIsStillANameWhenNoClassHasIt) {
  Node* dotted = t.add("v1.2");
  EXPECT_EQ(find("v1.2"), dotted);
}

}  // namespace
}  // namespace pz::app
