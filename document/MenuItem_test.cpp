#include "document/MenuItem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

std::string Listing(const PropertyMap& map) {
  std::string out;
  for (const auto& [name, value] : map) out += name + "=" + value + ";";
  return out;
}

// Names match without regard to case, the first spelling stays, and the
// properties come out ordered by name whatever order they went in.
TEST(PropertyMapTest, NamesMatchWithoutCaseAndStayOrdered) {
  PropertyMap map;
  EXPECT_TRUE(map.emplace("TextColor", "red").second);
  EXPECT_TRUE(map.emplace("URL", "a.htm").second);
  EXPECT_TRUE(map.emplace("bgColor", "blue").second);
  EXPECT_FALSE(map.emplace("url", "b.htm").second);  // already there: kept
  EXPECT_EQ(Listing(map), "bgColor=blue;TextColor=red;URL=a.htm;");

  ASSERT_NE(map.find("BGCOLOR"), map.end());
  EXPECT_EQ(map.find("BGCOLOR")->second, "blue");
  EXPECT_EQ(map.find("Frame"), map.end());
  EXPECT_EQ(map.count("textcolor"), 1u);
  EXPECT_EQ(map.at("Url"), "a.htm");
  EXPECT_THROW(map.at("Frame"), std::out_of_range);

  map["FRAME"] = "_top";     // a new name goes to its place
  map["textcolor"] = "green";  // a present one keeps its spelling
  EXPECT_EQ(Listing(map), "bgColor=blue;FRAME=_top;TextColor=green;URL=a.htm;");
  EXPECT_EQ(map.erase("Bgcolor"), 1u);
  EXPECT_EQ(map.erase("Bgcolor"), 0u);
  EXPECT_EQ(map, (PropertyMap{{"URL", "a.htm"}, {"TextColor", "green"}, {"FRAME", "_top"}}));
  EXPECT_NE(map, (PropertyMap{{"URL", "a.htm"}}));
}

}  // namespace
