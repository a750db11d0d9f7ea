// What both cutting screens promise for every stroke of the knife or the
// peeler: the food answers at once, also when the stroke only counts.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/components.h"
#include "platform/node.h"
#include "steps/cutting_ingredients.h"

namespace steptest {

/// Runs `stroke` on `piece` of the step's item number `item` and checks what
/// the player sees in that same frame: the item's squash starts over and
/// bits burst from the piece touched.
inline void expectStrokeSeen(const CuttingIngredients& step, size_t item, const pz::Node& piece,
                             const std::function<void()>& stroke, const std::string& what) {
  ASSERT_LT(item, step.crumbs.size()) << what;
  pz::Animator* squash = step.ingredient[item]->get<pz::Animator>();
  const pz::ParticleSystem* bits = step.crumbs[item]->get<pz::ParticleSystem>();
  ASSERT_NE(squash, nullptr) << what;
  ASSERT_NE(bits, nullptr) << what;
  size_t before = bits->particles().size();
  pz::Vec2 at = piece.worldPosition().xy();
  stroke();
  EXPECT_EQ(squash->state, "squash") << what;
  EXPECT_FLOAT_EQ(squash->time, 0) << what << ": each stroke starts the squash over";
  EXPECT_GT(bits->particles().size(), before) << what;
  EXPECT_LT((step.crumbs[item]->worldPosition().xy() - at).length(), 0.01f)
      << what << ": from the piece touched";
}

}  // namespace steptest
