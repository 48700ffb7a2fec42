// Class names as the logs, the console and the table kit show them.
#include "foundation/TypeName.h"

#include <gtest/gtest.h>

#include "foundation/NSObject.h"

class TypeNameShownObject : public NSObject {};

namespace {

class HiddenObject : public TypeNameShownObject {};

TEST(TypeNameTest, NamesTheDynamicClassReadably) {
  HiddenObject hidden;
  const NSObject& asBase = hidden;
  EXPECT_EQ(TypeName::of(typeid(TypeNameShownObject)), "TypeNameShownObject");
  EXPECT_EQ(TypeName::ofObject(asBase), "(anonymous namespace)::HiddenObject");
  EXPECT_EQ(TypeName::of(typeid(int)), "int");
}

}  // namespace
