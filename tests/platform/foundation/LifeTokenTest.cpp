#include "foundation/LifeToken.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// An owner that hands out callbacks holding a plain pointer to itself.
struct Owner {
  int calls = 0;
  LifeToken life;
  std::function<void()> callback() {
    return [this, alive = life.weak()] {
      if (alive) ++calls;
    };
  }
};

TEST(LifeTokenTest, CallbacksActWhileTheOwnerLivesAndNotOnceItEndsOrGoes) {
  // How the owner goes: destroyed, or ended first and destroyed later.
  for (const bool endFirst : {false, true}) {
    SCOPED_TRACE(endFirst ? "ended" : "destroyed");
    std::optional<Owner> owner(std::in_place);
    auto callback = owner->callback();
    const LifeToken::Weak alive = owner->life.weak();
    callback();
    EXPECT_EQ(owner->calls, 1);
    EXPECT_TRUE(alive);
    if (endFirst) {
      owner->life.end();
      EXPECT_FALSE(owner->life.weak()) << "handed out after the end";
      callback();
      EXPECT_EQ(owner->calls, 1);
    }
    owner.reset();
    EXPECT_FALSE(alive);
    callback();  // would touch a destroyed owner if it acted
  }
  EXPECT_FALSE(LifeToken::Weak()) << "a weak side of no owner";
}

TEST(LifeTokenTest, ACopiedOwnerHasALifeOfItsOwn) {
  auto first = std::make_unique<Owner>();
  auto second = std::make_unique<Owner>(*first);
  const auto firstAlive = first->life.weak();
  const auto secondAlive = second->life.weak();
  first.reset();
  EXPECT_FALSE(firstAlive);
  EXPECT_TRUE(secondAlive);
  *second = Owner();  // assigned: still the same owner for its callbacks
  EXPECT_TRUE(secondAlive);
}

}  // namespace
