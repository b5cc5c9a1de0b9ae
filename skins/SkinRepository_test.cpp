/*
 * Checks the text parser on its own and then the repository against database files in a sandbox
 * folder. The fixture gives each test a new repository with an empty catalogue, so the skins a
 * test stores are the only ones it can find. Most tests walk a table of cases and trace the
 * current input, so that a failure names its case. Searches are checked through both Find and
 * Count, which must agree.
 */
#include "skins/SkinRepository.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/testing/Sandbox.h"
#include "skins/KnownSchemes.h"
#include "skins/SkinsTesting.h"

namespace {

namespace fs = std::filesystem;
using skins::testing::MakeSkin;

// The table fixes the less obvious rules: a tab inside the text does not separate terms, though
// blanks, tabs and line ends are trimmed from both ends; an empty phrase adds no tag; and a phrase
// opened with one kind of quote may be closed with the other.
TEST(TagParserTest, SplitsOnBlanksAndKeepsQuotedPhrases) {
  struct Case {
    const char* text;
    std::set<std::string> tags;
  };
  const Case cases[] = {
      {"", {}},
      {" \t\r\n ", {}},
      {"tag1 tag2 \"tag3 and 4\" tag5", {"tag1", "tag2", "tag3 and 4", "tag5"}},
      {"  tag1   tag2  \"tag3 and 4\"   tag5  ", {"tag1", "tag2", "tag3 and 4", "tag5"}},
      {"'single quoted\" mixed", {"single quoted", "mixed"}},
      {"open \"phrase never closed", {"open", "phrase never closed"}},
      {"a \"\" b", {"a", "b"}},
      {"ab\"cd\"ef", {"ab", "cdef"}},
      {"Blue blue\tgreen", {"Blue", "blue\tgreen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TagParser::ParseString(c.text), c.tags);
  }
}

TEST(TagParserTest, TakesTheWordsOfANameAsTags) {
  struct Case {
    const char* name;
    std::set<std::string> words;
  };
  // The accented name is written as two adjoining literals because B is a hex digit and would
  // otherwise be read as part of the \xA9 escape. Its two high bytes count as small letters, so
  // the capital B after them starts a new word.
  const Case cases[] = {
      {"ForestTab", {"forest", "tab"}},
      {"AmberDarkFlatVertical", {"amber", "dark", "flat", "vertical"}},
      {"HTMLMenu2", {"html", "menu", "2"}},
      {"blue_glass-bar 2010.old", {"blue", "glass", "bar", "2010", "old"}},
      {"ABlue", {"blue"}},                   // a single letter tells nothing
      {"MyFavoriteRed", {"my", "red"}},      // the favourite mark is the user's
      {"Caf\xC3\xA9" "Bar", {"caf\xC3\xA9", "bar"}},  // other scripts stay whole
      {"", {}},
      {"--", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TagParser::WordsOf(c.name), c.words);
  }
}

class SkinRepositoryTest : public ::testing::Test {
 protected:
  // Members are made in this order and destroyed in reverse: the catalogue needs the sandbox
  // folder, the repository needs the catalogue files, and the repository is gone before the
  // sandbox is.
  platform::testing::Sandbox sandbox;
  const fs::path catalogue = skins::testing::EmptyCatalogue(sandbox.path() / "program");
  SkinRepository repository{(sandbox.path() / "skins").string(), {catalogue.string()}};
};

TEST_F(SkinRepositoryTest, TheDefaultDatabaseLiesInTheCommonDataFolder) {
  EXPECT_EQ(SkinRepository::GetDefaultDatabasePath(),
            (sandbox.path() / "data" / "Quandor" / "Tarnwick" / "skins").string());
  try {
    // The empty catalogue brings no default skin, so the look-up throws the base class's exception
    // instead of returning an invalid skin.
    repository.GetDefault();
    ADD_FAILURE() << "no exception";
  } catch (const SkinDatabaseMapper::Exception& e) {
    EXPECT_STREQ(e.what(), "SkinDatabaseMapper: unable to get skin \"2B943C70A6E14C2991BF859C5377D5E5\"");
  }
}

TEST_F(SkinRepositoryTest, FindsAndCountsBySearchText) {
  for (const auto& [guid, tags] : {std::pair<std::string, std::set<std::string>>{"G1", {"Yellow", "round"}},
                                   {"G2", {"yellowish"}}, {"G3", {"green"}}}) {
    Skin skin = MakeSkin(guid, "Skin " + guid, {{guid + ".kvs", "k", "application/x-kvs", 1}});
    skin.tags = tags;
    repository.PutSkin(skin);
  }
  // Case is ignored and a term may match the beginning of a tag: "yellow" finds both "Yellow" and
  // "yellowish". Adding "round" leaves only G1, since each term has to match.
  EXPECT_EQ(repository.Find("yellow").size(), 2u);
  EXPECT_EQ(repository.Count("yellow"), 2);
  EXPECT_EQ(repository.Count("yellow round"), 1);
  EXPECT_EQ(repository.Find("  ").size(), 3u);
  // Skipping one of the three skins leaves two, which just fill the page of two.
  EXPECT_EQ(repository.Find("", 2, 1).size(), 2u);
  // The overload without arguments comes from the base class; the repository's own Count would
  // hide it without the using declaration.
  EXPECT_EQ(repository.Count(), 3);
}

TEST_F(SkinRepositoryTest, FindsByNameAsWellAsByTag) {
  for (const auto& [guid, name, tag] : {std::tuple<std::string, std::string, std::string>{"G1", "ForestTab", "green"},
                                        {"G2", "Forest", "tab"},
                                        {"G3", "OceanBar", "blue"}}) {
    Skin skin = MakeSkin(guid, name, {{guid + ".kvs", "k", "application/x-kvs", 1}});
    skin.tags = {tag};
    repository.PutSkin(skin);
  }
  struct Case {
    const char* text;
    std::set<std::string> names;
  };
  // Separate terms may be met by different fields of one skin, but a quoted phrase must match
  // within one of them, so "forest tab" in quotes leaves out the skin named Forest with the tag
  // "tab". "ocean green" finds nothing because its terms match two different skins. The hyphen and
  // the percent sign must not prevent a match.
  const Case cases[] = {
      {"ForestTab", {"ForestTab"}},
      {"forest tab", {"ForestTab", "Forest"}},  // Forest by its name and its tag
      {"\"forest tab\"", {"ForestTab"}},
      {"forest-tab", {"ForestTab"}},
      {"ocean blue", {"OceanBar"}},
      {"ocean green", {}},
      {"bar%", {"OceanBar"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::set<std::string> names;
    for (const Skin& skin : repository.Find(c.text)) names.insert(skin.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(repository.Count(c.text), static_cast<int>(c.names.size()));
    // The total does not depend on the page size: "forest tab" reports two matches with one skin
    // on the page.
    const SkinRepository::SearchResult page = repository.Search(c.text, 1, 0);
    EXPECT_EQ(page.total, static_cast<int>(c.names.size()));
    EXPECT_EQ(page.skins.size(), c.names.empty() ? 0u : 1u);
  }
}

// Case is ignored in every script, in names and in tags, whichever form of
// an accented letter was typed.
TEST_F(SkinRepositoryTest, SearchIgnoresCaseInEveryScript) {
  for (const auto& [guid, name, tag] :
       {std::tuple<std::string, std::string, std::string>{"G1", "Тема Ночь", "тёмный"},
        {"G2", "Ägypten", "sand"},
        {"G3", "Plain", "Straße"},
        {"G4", "ΣΊΣΥΦΟΣ", "greek"}}) {
    Skin skin = MakeSkin(guid, name, {{guid + ".kvs", "k", "application/x-kvs", 1}});
    skin.tags = {tag};
    repository.PutSkin(skin);
  }
  struct Case {
    const char* text;
    std::set<std::string> names;
  };
  // Matching needs full case folding, not a letter-by-letter change: "STRASSE" has to find
  // "Straße", and the final "ς" has to equal "Σ". A letter with a combining mark equals its
  // composed form, yet the accent still counts, so "agypten" finds nothing.
  const Case cases[] = {
      {"тема", {"Тема Ночь"}},
      {"НОЧЬ", {"Тема Ночь"}},
      {"ТЁМНЫЙ", {"Тема Ночь"}},
      {"ägypten", {"Ägypten"}},
      {"A\xCC\x88GYPTEN", {"Ägypten"}},  // A and a combining diaeresis
      {"agypten", {}},
      {"STRASSE", {"Plain"}},
      {"σίσυφος", {"ΣΊΣΥΦΟΣ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::set<std::string> names;
    for (const Skin& skin : repository.Find(c.text)) names.insert(skin.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(repository.Count(c.text), static_cast<int>(c.names.size()));
  }
}

TEST_F(SkinRepositoryTest, FindsTheRotatedCounterpart) {
  struct Case {
    const char* name;
    const char* stored;  // the component the pair is found by; "" for none
  };
  // Only the prefix is swapped and its case is ignored. The last row has no counterpart stored and
  // must give an invalid skin, not an exception.
  const Case cases[] = {
      {"vertical_blue.sbs", "hor_blue.sbs"},
      {"vertical_blue.sbs", "horizontal_blue.sbs"},
      {"VERTICAL_blue.sbs", "blue.sbs"},
      {"blue.sbs", "vertical_blue.sbs"},
      {"blue.sbs", "verticalblue.sbs"},
      {"blue.sbs", "v_blue.sbs"},
      {"hor_blue.sbs", "ver_blue.sbs"},
      {"red.sbs", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " -> " + c.stored);
    // Each case gets a database file of its own, "pairs0", "pairs1" and so on, so a counterpart
    // stored for an earlier row cannot satisfy a later one.
    SkinRepository fresh((sandbox.path() / ("pairs" + std::to_string(n++))).string(), {catalogue.string()});
    // The unrelated skin makes sure that a look-up does not simply return whatever is stored.
    fresh.PutSkin(MakeSkin("OTHER", "Other", {{"unrelated.sbs", "s", "application/x-sbs", 1}}));
    if (*c.stored) fresh.PutSkin(MakeSkin("PAIR", "Pair", {{c.stored, "s", "application/x-sbs", 1}}));
    const Skin pair = fresh.FindPair(c.name);
    EXPECT_EQ(pair.IsValid(), *c.stored != '\0');
    if (*c.stored) {
      EXPECT_EQ(pair.GetGuid(), "PAIR");
    }
  }
  try {
    repository.FindPair("");
    ADD_FAILURE() << "no exception";
  } catch (const SkinRepository::Exception& e) {
    EXPECT_STREQ(e.what(), "SkinRepository: unable to find pair");
  }
}

TEST_F(SkinRepositoryTest, NoCatalogueNoRepository) {
  try {
    // A folder that does not exist makes the constructor itself throw, so no repository without a
    // catalogue comes into being.
    SkinRepository((sandbox.path() / "other").string(), {(sandbox.path() / "nowhere").string()});
    ADD_FAILURE() << "no exception";
  } catch (const KnownSchemes::Exception& e) {
    // Only the 42 characters up to the blank after "in" are compared; the rest of the message is
    // left open.
    EXPECT_EQ(std::string(e.what()).substr(0, 42), "KnownSchemes: required files not found in ");
  }
}

}  // namespace
