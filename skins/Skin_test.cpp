/*
 * Checks a skin's validity, equality and generated identifiers in memory, without a database. The
 * tests start from one complete skin and change a single aspect at a time, so each expectation
 * depends on that change alone.
 */
#include "skins/Skin.h"

#include <gtest/gtest.h>

#include <set>

namespace {

Skin Valid() {
  Skin skin;
  skin.guid = "2B943C70A6E14C2991BF859C5377D5E5";
  skin.name = "Blue";
  skin.components = {{"Blue.kvs", "", "application/x-kvs", 1}, {"a.gif", "GIF", "image/gif", 2}};
  return skin;
}

TEST(SkinTest, ValidWithGuidNameAndAComponent) {
  EXPECT_FALSE(Skin().IsValid());
  EXPECT_TRUE(Valid().IsValid());
  // The unary plus turns each lambda into a plain function pointer, giving the list one element
  // type to loop over.
  for (auto clear : {+[](Skin& s) { s.guid.clear(); }, +[](Skin& s) { s.name.clear(); },
                     +[](Skin& s) { s.components.clear(); }}) {
    Skin skin = Valid();
    clear(skin);
    EXPECT_FALSE(skin.IsValid());
  }
}

TEST(SkinTest, EqualityIgnoresTimestampsButNotOrderOrPixels) {
  EXPECT_EQ(Skin(), Skin());
  Skin other = Valid();
  other.components[0].timestamp = 99;
  EXPECT_EQ(other, Valid());
  std::swap(other.components[0], other.components[1]);
  EXPECT_NE(other, Valid());
  other = Valid();
  other.snapshot.GetDC()->Set(15, 15, 1);
  EXPECT_NE(other, Valid());
  other = Valid();
  other.tags.insert("blue");
  EXPECT_NE(other, Valid());
}

TEST(SkinTest, GeneratedGuidsAreThirtyTwoUpperCaseHexDigits) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    Skin skin;
    skin.GenerateGuid();
    ASSERT_EQ(skin.GetGuid().size(), 32u);
    EXPECT_EQ(skin.GetGuid().find_first_not_of("0123456789ABCDEF"), std::string::npos) << skin.GetGuid();
    seen.insert(skin.GetGuid());
  }
  // The set drops duplicates, so a size of 50 proves that no identifier was repeated.
  EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
