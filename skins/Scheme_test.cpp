/*
 * Checks how one scheme takes over another's files through Update, and when two schemes count as
 * equal. Two builders make small schemes in memory, so no disk is involved, and a single time
 * given to a builder stamps every component it makes. Each test then varies a name, a time, some
 * bytes or the style, and looks at both the result of Update and the contents left behind.
 */
#include "skins/Scheme.h"

#include <gtest/gtest.h>

namespace {

SchemeComponent Component(const std::string& name, const std::string& data, std::int32_t kind, std::int32_t time) {
  return SchemeComponent{name, data, kind, time};
}

// The scheme name is the file name up to its last dot, so "Bar.kvs" gives "Bar"; a name without a
// dot would be kept whole.
Scheme Simple(const std::string& kvsName, const std::string& data, std::int32_t time) {
  Scheme s;
  s.name = kvsName.substr(0, kvsName.rfind('.'));
  s.type = Scheme::kDropDown;
  s.orientation = Scheme::kHorizontal;
  s.kvs = Component(kvsName, data, SchemeComponent::kKvs, time);
  return s;
}

Scheme Bitmap(const std::string& kvsName, const std::string& data, std::int32_t time) {
  Scheme s = Simple(kvsName, data, time);
  s.style = Scheme::kBitmap;
  s.sbs = Component("Bar.sbs", "[BitmapPaths]\r\na=a.gif\r\n", SchemeComponent::kSbs, time);
  s.images.insert(Component("a.gif", "GIF-a", SchemeComponent::kImage, time));
  return s;
}

TEST(SchemeTest, UpdateTakesOnlyNewerDifferingFiles) {
  struct Case {
    const char* what;
    Scheme self;
    Scheme other;
    bool changed;
    std::string kvsData;  // afterwards
  };
  // The third case also spells the file name in other letter case, so "BAR.KVS" must still count
  // as the same scheme as "Bar.kvs".
  const Case cases[] = {
      {"other without style data", Simple("Bar.kvs", "old", 1), Scheme(), false, "old"},
      {"self without style data takes the other whole", Scheme(), Simple("Other.kvs", "new", 1), true, "new"},
      {"newer and different", Simple("Bar.kvs", "old", 1), Simple("BAR.KVS", "new", 2), true, "new"},
      {"newer but the same bytes", Simple("Bar.kvs", "old", 1), Simple("Bar.kvs", "old", 2), false, "old"},
      {"same time", Simple("Bar.kvs", "old", 5), Simple("Bar.kvs", "new", 5), false, "old"},
      {"older", Simple("Bar.kvs", "old", 5), Simple("Bar.kvs", "new", 4), false, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Update changes its object, and the cases are const, so each one works on a copy.
    Scheme self = c.self;
    EXPECT_EQ(self.Update(c.other), c.changed);
    EXPECT_EQ(self.kvs.data, c.kvsData);
  }

  Scheme self = Simple("Bar.kvs", "old", 1);
  try {
    self.Update(Simple("Foo.kvs", "new", 2));
    ADD_FAILURE() << "no exception";
  } catch (const Scheme::Exception& e) {
    EXPECT_STREQ(e.what(), "Scheme: cannot update \"Bar.kvs\" scheme with \"Foo.kvs\"");
  }
}

TEST(SchemeTest, UpdateBetweenSimpleAndBitmapSchemes) {
  Scheme simple = Simple("Bar.kvs", "simple", 1);
  // Both sides carry time 1, so the change comes from the differing style and not from a newer
  // file.
  ASSERT_TRUE(simple.Update(Bitmap("Bar.kvs", "bitmap", 1)));
  EXPECT_EQ(simple, Bitmap("Bar.kvs", "bitmap", 1));

  // A bitmap scheme that became simple loses its bitmap parts and its style,
  // so it is never stored as a bitmap scheme without a bitmap-scheme file.
  Scheme bitmap = Bitmap("Bar.kvs", "bitmap", 1);
  // Differs from the horizontal orientation that Simple sets, so the last check can tell that
  // Update kept the scheme's own.
  bitmap.orientation = Scheme::kVertical;
  ASSERT_TRUE(bitmap.Update(Simple("Bar.kvs", "simple", 1)));
  EXPECT_EQ(bitmap.style, Scheme::kSimple);
  EXPECT_EQ(bitmap.kvs.data, "simple");
  EXPECT_TRUE(bitmap.sbs.name.empty());
  EXPECT_TRUE(bitmap.images.empty());
  EXPECT_EQ(bitmap.orientation, Scheme::kVertical);
}

TEST(SchemeTest, UpdateMergesImagesByNameIgnoringCase) {
  Scheme other = Bitmap("Bar.kvs", "k", 1);
  other.images.clear();
  other.images.insert(Component("A.GIF", "GIF-A", SchemeComponent::kImage, 9));
  other.images.insert(Component("b.gif", "GIF-b", SchemeComponent::kImage, 9));

  Scheme self = Bitmap("Bar.kvs", "k", 1);
  ASSERT_TRUE(self.Update(other));
  // Two and not three: "A.GIF" takes the place of "a.gif", and only "b.gif" is added.
  ASSERT_EQ(self.images.size(), 2u);
  EXPECT_EQ(self.images.begin()->name, "A.GIF");  // replaced whole, in the other's spelling
  EXPECT_EQ(self.images.begin()->data, "GIF-A");
  EXPECT_EQ(std::next(self.images.begin())->name, "b.gif");

  // An older image replaces nothing, and nothing is removed.
  Scheme newer = Bitmap("Bar.kvs", "k", 1);
  // The style data and times match on both sides, so the images alone, 20 against 10, decide the
  // result.
  newer.images = {Component("a.gif", "GIF-new", SchemeComponent::kImage, 20)};
  other.images = {Component("A.gif", "GIF-old", SchemeComponent::kImage, 10)};
  EXPECT_FALSE(newer.Update(other));
  EXPECT_EQ(newer.images.begin()->data, "GIF-new");
}

TEST(SchemeTest, SimpleSchemesCompareWithoutTheirBitmapParts) {
  Scheme a = Simple("Bar.kvs", "k", 1);
  Scheme b = Simple("Bar.kvs", "k", 2);  // timestamps take no part
  b.sbs = Component("x.sbs", "x", SchemeComponent::kSbs, 0);
  EXPECT_EQ(a, b);
  // The extra bitmap-scheme file in b, ignored until now, counts once both styles are bitmap.
  a.style = b.style = Scheme::kBitmap;
  EXPECT_NE(a, b);
  b = Bitmap("Bar.kvs", "k", 1);
  a = Bitmap("Bar.kvs", "k", 7);
  EXPECT_EQ(a, b);
  a.images.insert(Component("z.gif", "z", SchemeComponent::kImage, 0));
  EXPECT_NE(a, b);
}

}  // namespace
