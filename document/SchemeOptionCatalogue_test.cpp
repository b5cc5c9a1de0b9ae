/*
 * Checks the scheme option catalogue against the menu settings its options are bound to. The tests
 * build a SchemeOptionSet, reach its options by path or collect them with a visitor, and let a
 * SchemeOptionBinder move values: Store goes from the options to the model's settings, Load from
 * the settings back to the options. A binding's field number doubles as the offset that
 * MenuSettingsFields looks up, so both ends can be compared. Names, field numbers and defaults are
 * spelled out here, so a change to them in the catalogue has to be matched in these tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "document/MenuModel.h"
#include "document/SchemeOptionBinder.h"
#include "document/SchemeOptionSet.h"
#include "document/SchemeOptionVisitor.h"
#include "document/SettingsFields.h"

namespace {

using Document::BoolSchemeOption;
using Document::CompoundSchemeOption;
using Document::EnumSchemeOption;
using Document::SchemeOption;
using Binding = SchemeOption::Binding;

// Every option that holds a value of its own, in tree order.
class Leaves : public SchemeOptionVisitor {
 public:
  std::vector<SchemeOption*> options;
  // Kept apart because a container has no value of its own to store; the members of a compound
  // still end up in options.
  std::vector<SchemeOption*> containers;  // groups and compounds

  // Starts at the root's children, so the root group itself is not among the containers. The
  // collected pointers are borrowed from the set and dangle once BuildCatalogue replaces the tree.
  explicit Leaves(SchemeOptionSet& set) {
    for (const auto& category : set.GetRoot().GetChildren()) category->Accept(*this);
  }

  void VisitGroup(SchemeOption& o) override { Container(o); }
  void VisitText(SchemeOption& o) override { options.push_back(&o); }
  void VisitBool(BoolSchemeOption& o) override { options.push_back(&o); }
  void VisitInteger(SchemeOption& o) override { options.push_back(&o); }
  void VisitColour(SchemeOption& o) override { options.push_back(&o); }
  void VisitEnumeration(EnumSchemeOption& o) override { options.push_back(&o); }
  void VisitCompound(CompoundSchemeOption& o) override { Container(o); }

 private:
  void Container(SchemeOption& o) {
    containers.push_back(&o);
    // Descending here is what brings nested options in; without it the lists would end at the
    // categories.
    VisitChildren(o);
  }
};

std::vector<std::string> Texts(SchemeOptionSet& set) {
  std::vector<std::string> texts;
  // The range binds to a member of the temporary Leaves, which keeps the whole temporary alive
  // until the loop ends.
  for (const SchemeOption* option : Leaves(set).options) texts.push_back(option->GetText());
  return texts;
}

TEST(SchemeOptionCatalogueTest, TreeHasTheCategoriesAndFindsOptionsByPath) {
  SchemeOptionSet set;
  EXPECT_EQ(set.GetRoot().GetName(), "Scheme");
  EXPECT_TRUE(set.GetRoot().GetChildren().empty());
  EXPECT_EQ(set.GetSkinName(), nullptr);

  set.BuildCatalogue();
  std::vector<std::string> categories;
  for (const auto& category : set.GetRoot().GetChildren()) {
    categories.push_back(category->GetName());
    EXPECT_EQ(category->GetKind(), SchemeOption::kGroup);
  }
  EXPECT_EQ(categories, (std::vector<std::string>{"Output", "Top-level menu", "Pop-up menus",
                                                  "Vertical menu without popups (variable size)", "Bitmap scheme",
                                                  "Frames", "Misc"}));

  const SchemeOption* x = set.Find({"Pop-up menus", "Positioning", "Distance to menu bar", "X"});
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->GetBinding().field, 2764);
  EXPECT_EQ(x->GetBinding().type, Binding::kIntegerField);
  // Path lookup is case-sensitive: a lower-case "pop-up menus" finds nothing.
  EXPECT_EQ(set.Find({"pop-up menus", "Positioning", "Distance to menu bar", "X"}), nullptr);

  // The same names under both menus, told apart by their path.
  EXPECT_EQ(set.Find({"Top-level menu", "Fonts & Colors", "Font size"})->GetText(), "gs1284=11px");
  EXPECT_EQ(set.Find({"Pop-up menus", "Fonts & Colors", "Font size"})->GetText(), "gs1292=11px");

  EXPECT_EQ(set.GetSkinName(), set.Find({"Output", "Skin name"}));
  EXPECT_EQ(set.GetSkinName()->GetText(), "gs2000=Untitled");

  // Building again starts over at the defaults.
  set.GetSkinName()->SetValue("Other");
  set.Find({"Pop-up menus", "Menu width"})->SetValue("99");
  set.BuildCatalogue();
  // Both sides are looked up again, since x and any other pointer from before the rebuild now
  // refer to released options.
  EXPECT_EQ(set.GetSkinName(), set.Find({"Output", "Skin name"}));
  EXPECT_EQ(set.GetSkinName()->GetValue(), "Untitled");
  EXPECT_EQ(set.Find({"Pop-up menus", "Menu width"})->GetValue(), "150");
}

TEST(SchemeOptionCatalogueTest, EveryBindingLandsOnAFieldOfItsType) {
  SchemeOptionSet set;
  set.BuildCatalogue();
  const Leaves leaves(set);
  // A fixed count, so adding or removing a catalogue option means changing this number too.
  EXPECT_EQ(leaves.options.size(), 91u);

  MenuSettings settings;
  std::set<std::int32_t> fields;
  for (const SchemeOption* option : leaves.options) {
    SCOPED_TRACE(option->GetName());
    const Binding& b = option->GetBinding();
    // insert reports false in second when the field is already in the set, which exposes two
    // options that would overwrite each other's setting.
    EXPECT_TRUE(fields.insert(b.field).second) << "field " << b.field << " bound twice";
    // Colours are kept as strings like "#000000", so they share the text fields; flags, integers
    // and enumerations are all held as integers.
    const bool text = option->GetKind() == SchemeOption::kText || option->GetKind() == SchemeOption::kColour;
    EXPECT_EQ(b.type, text ? Binding::kTextField : Binding::kIntegerField);
    const auto offset = static_cast<std::uint32_t>(b.field);
    if (text) {
      // A non-null result shows that a string field sits at exactly this offset; the integer
      // branch asks the same of the integer fields.
      EXPECT_NE(MenuSettingsFields().String(settings, offset), nullptr) << b.field;
    } else {
      EXPECT_NE(MenuSettingsFields().Int(settings, offset), nullptr) << b.field;
    }
  }
  for (const SchemeOption* container : leaves.containers) {
    EXPECT_EQ(container->GetBinding().type, Binding::kUnbound) << container->GetName();
    EXPECT_EQ(container->GetText(), "") << container->GetName();
  }
}

TEST(SchemeOptionCatalogueTest, NewCatalogueStoresItsDefaults) {
  MenuModel model;
  SchemeOptionSet set;
  set.BuildCatalogue();
  SchemeOptionBinder(set, model).Store();

  const MenuSettings& s = model.settings;
  EXPECT_EQ(s.popupMenuWidth, 150);
  EXPECT_EQ(s.topFixedWidth, 0);  // its option's default is the empty text
  EXPECT_EQ(s.skinName, "Untitled");
  // 100 is the value behind "Left", the default choice for pop-up menus.
  EXPECT_EQ(s.popupTextAlignment, 100);
  EXPECT_EQ(s.topUnderlineLinks, 1);
  EXPECT_EQ(s.popupOpacity, 75);
  EXPECT_EQ(s.topOpacity, 100);
  EXPECT_EQ(s.popupScrollbar, 1);
  EXPECT_EQ(s.forceKeepOnTop, 0);
  EXPECT_EQ(*MenuSettingsFields().String(s, 836), "#000000");
  EXPECT_EQ(*MenuSettingsFields().String(s, 1452), "#B2CFEB");
  EXPECT_EQ(s.treeLevelOffset, "20");
}

// A value other than the option's default, legal for its kind.
void SetOtherValue(SchemeOption& option) {
  // The field number goes into the new text because no two options share a field. Text and integer
  // options thus get distinct values, and a mix-up between two fields shows after the round trip.
  const std::string n = std::to_string(option.GetBinding().field);
  switch (option.GetKind()) {
    case SchemeOption::kText:
    case SchemeOption::kColour:
      switch (option.GetValueKind()) {
        case Document::ValueKind::kColour:
        // Pads the number to six digits: field 836 gives "#000836". This needs a number of at most
        // six characters, as the unsigned subtraction would wrap beyond that.
        case Document::ValueKind::kColourList: option.SetValue("#" + std::string(6 - n.size(), '0') + n); break;
        case Document::ValueKind::kFontSize: option.SetValue(n + "pt"); break;
        case Document::ValueKind::kLength: option.SetValue(n + "%"); break;
        case Document::ValueKind::kPixels: option.SetValue("-" + n); break;
        // Letters, a blank and digits only, because the skin name option refuses texts with other
        // punctuation such as a dot.
        default: option.SetValue("Skin " + n);
      }
      break;
    case SchemeOption::kInteger:
      // A plain decimal number, so that the text Load produces from the stored integer is the same
      // as the one set here.
      option.SetValue("-" + n);
      break;
    case SchemeOption::kBool: {
      auto& flag = static_cast<BoolSchemeOption&>(option);
      flag.SetBool(!flag.GetBool());
      break;
    }
    case SchemeOption::kEnumeration: {
      auto& choice = static_cast<EnumSchemeOption&>(option);
      const auto& entries = choice.GetEntries();
      // Takes the entry with the highest value, as the entries are ordered by value. When that one
      // is already current, or there are no entries, it uses 3, which need not be an entry because
      // SetCurrent keeps any number.
      choice.SetCurrent(entries.empty() || entries.rbegin()->first == choice.GetCurrent() ? 3
                                                                                          : entries.rbegin()->first);
      break;
    }
    default:
      // FAIL returns from this function only; the calling test goes on with its next option.
      FAIL() << option.GetName();
  }
}

TEST(SchemeOptionCatalogueTest, StoreThenLoadCarriesEveryOptionThroughTheSettings) {
  MenuModel model;
  SchemeOptionSet set;
  set.BuildCatalogue();
  for (SchemeOption* option : Leaves(set).options) SetOtherValue(*option);
  const std::vector<std::string> changed = Texts(set);
  SchemeOptionBinder(set, model).Store();

  SchemeOptionSet fresh;
  fresh.BuildCatalogue();
  const std::vector<std::string> defaults = Texts(fresh);
  ASSERT_EQ(defaults.size(), changed.size());
  // Proves that SetOtherValue changed each option. An option still at its default would pass the
  // comparison after Load even if Store or Load skipped it.
  for (std::size_t i = 0; i < changed.size(); ++i) EXPECT_NE(defaults[i], changed[i]);

  SchemeOptionBinder(fresh, model).Load();
  EXPECT_EQ(Texts(fresh), changed);
}

TEST(SchemeOptionCatalogueTest, IntegerTextsStoreAsAtoiReadsThem) {
  struct Case {
    const char* text;
    std::int32_t stored;
  };
  MenuModel model;
  SchemeOptionSet set;
  set.BuildCatalogue();
  SchemeOption& width = *set.Find({"Pop-up menus", "Menu width"});
  // Reading skips leading blanks, takes a sign and stops at the first other character, so "12abc"
  // gives 12 and "abc" gives 0. Numbers out of range end at the nearest 32-bit limit. The lowest
  // one is written as -2147483647 - 1 because 2147483648 does not fit an int before the minus is
  // applied.
  for (const Case& c : {Case{"12abc", 12}, Case{" -3", -3}, Case{"abc", 0}, Case{"", 0}, Case{"+7", 7},
                        Case{"99999999999", 2147483647}, Case{"-99999999999", -2147483647 - 1}}) {
    SCOPED_TRACE(c.text);
    width.SetValue(c.text);
    SchemeOptionBinder(set, model).Store();
    EXPECT_EQ(model.settings.popupMenuWidth, c.stored);
  }

  // Setting the compound splits the text into "5" and " -3" for its two members. The blank stays
  // in the second text and is skipped when Store reads the number.
  set.Find({"Pop-up menus", "Positioning", "Distance to menu bar"})->SetValue("5; -3");
  SchemeOptionBinder(set, model).Store();
  EXPECT_EQ(model.settings.topPopupOffsetX, 5);
  EXPECT_EQ(model.settings.topPopupOffsetY, -3);
}

TEST(SchemeOptionCatalogueTest, LoadTakesStoredValuesAsTheyAre) {
  for (const char* stored : {"", "Skin.1", "Old & (gold)"}) {
    SCOPED_TRACE(stored);
    MenuModel model;
    SchemeOptionSet set;
    set.BuildCatalogue();
    // Written straight into the settings, past the check in SetValue, the way a stored document
    // may hold a name that could not be typed.
    model.settings.skinName = stored;
    model.settings.popupMenuWidth = 222;
    model.settings.treeFolderImageSet = 3;  // an image, not an entry
    model.settings.arrowStyle = 40;         // no such style

    SchemeOptionBinder(set, model).Load();
    EXPECT_EQ(set.GetSkinName()->GetValue(), stored);
    EXPECT_EQ(set.Find({"Pop-up menus", "Menu width"})->GetValue(), "222");
    EXPECT_EQ(set.Find({"Vertical menu without popups (variable size)", "'Expand/collapse folder' images"})->GetText(),
              "gi3328=3");
    // A number without an entry survives loading unchanged, so storing again would not lose it.
    EXPECT_EQ(set.Find({"Misc", "'Expand pop-up' arrow style"})->GetText(), "gi2800=40");

    // The user still cannot type such a name.
    EXPECT_THROW(set.GetSkinName()->SetValue(stored), SchemeOption::InvalidValueException);
  }
}

TEST(SchemeOptionCatalogueTest, ChoicesAreDeclaredWithTheirEntries) {
  SchemeOptionSet set;
  set.BuildCatalogue();
  auto choice = [&](const SchemeOption::Path& path) -> EnumSchemeOption& {
    SchemeOption* option = set.Find(path);
    EXPECT_NE(option, nullptr);
    EXPECT_EQ(option->GetKind(), SchemeOption::kEnumeration);
    return static_cast<EnumSchemeOption&>(*option);
  };

  EnumSchemeOption& arrows = choice({"Misc", "'Expand pop-up' arrow style"});
  EXPECT_TRUE(arrows.IsIndexed());
  EXPECT_EQ(arrows.GetEntries().size(), 15u);
  // Selecting by text sets the value of the matching entry, here 4.
  arrows.SetValue("Blue");
  EXPECT_EQ(arrows.GetCurrent(), 4);

  EnumSchemeOption& images =
      choice({"Vertical menu without popups (variable size)", "'Expand/collapse folder' images"});
  // With no entries there is no text to show for any current value, hence the empty GetValue
  // below.
  EXPECT_TRUE(images.GetEntries().empty());
  EXPECT_EQ(images.GetValue(), "");

  // The two menus declare the same option names with different defaults, so each one is checked by
  // its full path.
  EXPECT_EQ(choice({"Pop-up menus", "Text alignment"}).GetValue(), "Left");
  EXPECT_EQ(choice({"Top-level menu", "Text alignment"}).GetValue(), "Center");
  EXPECT_EQ(choice({"Top-level menu", "Fonts & Colors", "Underline links"}).GetValue(), "Underline links on hover");
  EXPECT_EQ(choice({"Pop-up menus", "Fonts & Colors", "Underline links"}).GetValue(), "Never underline links");
  EXPECT_FALSE(choice({"Top-level menu", "Menu orientation"}).IsIndexed());
}

}  // namespace
