#include "document/MenuItem.h"

#include <gtest/gtest.h>

#include <algorithm>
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

std::vector<ItemId> Ids(const MenuIdList& list) { return std::vector<ItemId>(list.begin(), list.end()); }

// A list keeps its first ids in itself and the rest elsewhere: every edit
// that crosses that limit, either way and at either end, gives the ids a
// vector would hold, and copies and moves made on either side of it stand
// alone.
TEST(MenuIdListTest, EditsAcrossTheInlineLimitKeepEveryId) {
  enum Op { kAppend, kInsert, kEraseAt, kErasePrefix, kRemove, kRemoveAll, kSet };
  struct Step {
    Op op;
    int at;  // position, count or id to remove
    ItemId id;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"append past the limit", {{kAppend, 0, 1}, {kAppend, 0, 2}, {kAppend, 0, 3}, {kAppend, 0, 4}, {kAppend, 0, 5}}},
      {"insert in front at the limit", {{kAppend, 0, 1}, {kAppend, 0, 2}, {kInsert, 0, 3}, {kInsert, 0, 4}}},
      {"insert between at the limit", {{kAppend, 0, 1}, {kAppend, 0, 2}, {kInsert, 1, 3}, {kInsert, 2, 4}}},
      {"insert past the end appends", {{kInsert, 5, 1}, {kInsert, -2, 2}, {kInsert, 2, 3}, {kInsert, -1, 4}}},
      {"erase back under the limit",
       {{kAppend, 0, 1}, {kAppend, 0, 2}, {kAppend, 0, 3}, {kEraseAt, 0, 0}, {kEraseAt, 1, 0}, {kEraseAt, 0, 0}}},
      {"grow again after erasing",
       {{kAppend, 0, 1}, {kAppend, 0, 2}, {kAppend, 0, 3}, {kEraseAt, 2, 0}, {kEraseAt, 1, 0}, {kAppend, 0, 4},
        {kInsert, 0, 5}, {kInsert, 1, 6}}},
      {"prefix across the limit",
       {{kAppend, 0, 1}, {kAppend, 0, 2}, {kAppend, 0, 3}, {kAppend, 0, 4}, {kAppend, 0, 5}, {kErasePrefix, 3, 0},
        {kErasePrefix, 2, 0}, {kAppend, 0, 6}}},
      {"remove by id",
       {{kAppend, 0, 7}, {kAppend, 0, 8}, {kAppend, 0, 9}, {kRemove, 8, 0}, {kRemove, 8, 0}, {kRemove, 7, 0},
        {kRemove, 9, 0}}},
      {"emptied and filled again",
       {{kAppend, 0, 1}, {kAppend, 0, 2}, {kAppend, 0, 3}, {kRemoveAll, 0, 0}, {kAppend, 0, 4}, {kAppend, 0, 5},
        {kAppend, 0, 6}}},
      {"replaced in place", {{kAppend, 0, 1}, {kAppend, 0, 2}, {kSet, 1, 9}, {kAppend, 0, 3}, {kSet, 2, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MenuIdList list;
    std::vector<ItemId> want;
    for (const Step& step : c.steps) {
      const MenuIdList before = list;
      const std::vector<ItemId> had = want;
      switch (step.op) {
        case kAppend:
          list.Append(step.id);
          want.push_back(step.id);
          break;
        case kInsert:
          list.InsertAt(step.at, step.id);
          want.insert(step.at >= 0 && static_cast<std::size_t>(step.at) < want.size() ? want.begin() + step.at : want.end(),
                      step.id);
          break;
        case kEraseAt:
          list.EraseAt(static_cast<std::size_t>(step.at));
          want.erase(want.begin() + step.at);
          break;
        case kErasePrefix:
          list.ErasePrefix(static_cast<std::size_t>(step.at));
          want.erase(want.begin(), want.begin() + step.at);
          break;
        case kRemove: {
          const auto it = std::find(want.begin(), want.end(), step.at);
          EXPECT_EQ(list.Remove(step.at), it != want.end());
          if (it != want.end()) want.erase(it);
          break;
        }
        case kRemoveAll:
          list.RemoveAll();
          want.clear();
          break;
        case kSet:
          list.Set(static_cast<std::size_t>(step.at), step.id);
          want[static_cast<std::size_t>(step.at)] = step.id;
          break;
      }
      ASSERT_EQ(Ids(list), want);
      ASSERT_EQ(list.size(), want.size());
      if (!want.empty()) {
        EXPECT_EQ(list.front(), want.front());
        EXPECT_EQ(list.back(), want.back());
        EXPECT_EQ(list.IndexOf(want.back()), static_cast<int>(want.size()) - 1);
      }
      // The copy taken before the edit kept what it had.
      EXPECT_EQ(Ids(before), had);
      EXPECT_EQ(before == list, had == want);

      MenuIdList copy;
      copy.Append(99);
      copy.Append(98);
      copy.Append(97);
      copy = list;
      EXPECT_EQ(copy, list);
      MenuIdList moved(std::move(copy));
      EXPECT_EQ(Ids(moved), want);
      // A list moved from is empty and takes ids again.
      EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move)
      copy.Append(1);
      EXPECT_EQ(Ids(copy), std::vector<ItemId>{1});
      MenuIdList assigned{5, 6, 7, 8};
      assigned = std::move(moved);
      EXPECT_EQ(Ids(assigned), want);
      const MenuIdList& same = assigned;
      assigned = same;  // a list assigned to itself keeps its ids
      EXPECT_EQ(Ids(assigned), want);
    }
  }
}

// Of names given twice in one go, the first is kept, as emplace keeps it.
TEST(PropertyMapTest, AssignKeepsTheFirstOfEqualNames) {
  PropertyMap::Entry entries[] = {{"URL", "first"}, {"Frame", "f"}, {"url", "second"}, {"URL", "third"}};
  PropertyMap map;
  map.Assign(std::begin(entries), std::end(entries));
  EXPECT_EQ(Listing(map), "Frame=f;URL=first;");
}

}  // namespace
