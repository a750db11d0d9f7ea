// Every template the game ships loads, passes every check and instantiates:
// a typo in any screen file fails here, with its file and place.
#include <gtest/gtest.h>

#include "platform/node.h"
#include "platform/templates.h"

namespace pz {
namespace {

TEST(ShippedTemplates, EveryTemplateLoadsAndInstantiates) {
  TemplateLibrary lib;
  try {
    lib.loadDir(PZ_ASSET_DIR "/scenes");
  } catch (const TemplateError& e) {
    FAIL() << e.what();
  }
  if (lib.names().empty()) GTEST_SKIP() << "no templates shipped yet";
  for (const std::string& name : lib.names()) {
    SCOPED_TRACE(name);
    auto roots = lib.instantiateStored(name);
    ASSERT_FALSE(roots.empty());
    if (!lib.isStored(name)) {
      ASSERT_EQ(roots.size(), 1u) << "a screen has one root";
      EXPECT_EQ(roots[0]->name(), name) << "a screen's root is named as its template";
    }
  }
}

}  // namespace
}  // namespace pz
