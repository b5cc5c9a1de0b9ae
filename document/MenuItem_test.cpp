#include "document/MenuItem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Listing(const PropertyMap& map) {
  std::string out;
  for (const auto& [name, value] : map) out += std::string(name) + "=" + std::string(value) + ";";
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

  map.Set("FRAME", "_top");     // a new name goes to its place
  map.Set("textcolor", "green");  // a present one keeps its spelling
  EXPECT_EQ(Listing(map), "bgColor=blue;FRAME=_top;TextColor=green;URL=a.htm;");
  EXPECT_EQ(map.erase("Bgcolor"), 1u);
  EXPECT_EQ(map.erase("Bgcolor"), 0u);
  EXPECT_EQ(map, (PropertyMap{{"URL", "a.htm"}, {"TextColor", "green"}, {"FRAME", "_top"}}));
  EXPECT_NE(map, (PropertyMap{{"URL", "a.htm"}}));
}

// Whatever names and values go in (names of the file's own properties or
// others, any spelling, values empty, long or holding any byte), the same
// come out, in order, and a copy is equal to its original.
TEST(PropertyMapTest, EntriesComeOutAsTheyWentIn) {
  const std::string longValue(70000, 'v');  // a length that takes three bytes
  const std::string bytes("a\0b\xff\x80", 5);
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> in;
    std::string want;
  };
  const Case cases[] = {
      {"none", {}, ""},
      {"file names", {{"URL", "a.htm"}, {"StatusText", "s"}, {"TextStyle", "Bold"}}, "StatusText=s;TextStyle=Bold;URL=a.htm;"},
      {"other spelling", {{"url", "a.htm"}, {"STATUSTEXT", "s"}}, "STATUSTEXT=s;url=a.htm;"},
      {"other names", {{"Custom", "1"}, {"", "no name"}, {"Zed", ""}}, "=no name;Custom=1;Zed=;"},
      {"empty value", {{"URL", ""}}, "URL=;"},
      {"long value", {{"StatusText", longValue}, {"A", "x"}}, "A=x;StatusText=" + longValue + ";"},
      {"long name", {{std::string(200, 'n'), "x"}}, std::string(200, 'n') + "=x;"},
      {"any byte", {{"Frame", bytes}}, "Frame=" + bytes + ";"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PropertyMap one;
    for (const auto& [name, value] : c.in) one.emplace(name, value);
    EXPECT_EQ(Listing(one), c.want);
    EXPECT_EQ(one.size(), c.in.size());
    EXPECT_EQ(one.empty(), c.in.empty());
    for (const auto& [name, value] : c.in) EXPECT_EQ(one.at(name), value) << name;

    std::vector<PropertyMap::Entry> entries;
    for (auto it = c.in.rbegin(); it != c.in.rend(); ++it) entries.push_back({it->first, it->second});
    PropertyMap all;
    all.Assign(entries.data(), entries.data() + entries.size());
    EXPECT_EQ(all, one);

    const PropertyMap copy = one;
    EXPECT_EQ(copy, one);
    PropertyMap assigned{{"Other", "x"}};
    assigned = copy;
    EXPECT_EQ(Listing(assigned), c.want);
  }
}

// Setting replaces a value in place, whatever its length before and after,
// and the entries around it stay; erasing the last one leaves an empty map
// equal to a new one.
TEST(PropertyMapTest, SetAndEraseKeepTheOtherEntries) {
  PropertyMap map{{"BgColor", "#000000"}, {"URL", "a.htm"}, {"zz", "last"}};
  map.Set("url", std::string(300, 'u'));
  EXPECT_EQ(Listing(map), "BgColor=#000000;URL=" + std::string(300, 'u') + ";zz=last;");
  map.Set("URL", "b");
  map.Set("URL", map.at("BgColor"));  // a value from the map itself
  EXPECT_EQ(Listing(map), "BgColor=#000000;URL=#000000;zz=last;");
  EXPECT_EQ(map.erase("ZZ"), 1u);
  EXPECT_EQ(map.erase("BgColor"), 1u);
  EXPECT_EQ(map.erase("url"), 1u);
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map, PropertyMap());
  EXPECT_EQ(map.begin(), map.end());
}

// Of names given twice in one go, the first is kept, as emplace keeps it.
TEST(PropertyMapTest, AssignKeepsTheFirstOfEqualNames) {
  PropertyMap::Entry entries[] = {{"URL", "first"}, {"Frame", "f"}, {"url", "second"}, {"URL", "third"}};
  PropertyMap map;
  map.Assign(std::begin(entries), std::end(entries));
  EXPECT_EQ(Listing(map), "Frame=f;URL=first;");
}

}  // namespace
