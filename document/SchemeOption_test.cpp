/*
 * Exercises the scheme option classes on small hand-built trees, without the catalogue or any
 * settings. It covers path lookup and ownership, how each kind takes and shows a text, the line
 * GetText forms from binding and value, dispatch to a visitor, and the chained exception text. An
 * option holds its value as text, and its kind decides what SetValue accepts and how GetText
 * writes it out. Options are shared pointers handed to a parent with Add, and the parent then
 * shows up as their GetOwner.
 */
#include "document/SchemeOption.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/SchemeOptionVisitor.h"

namespace {

using Document::BoolSchemeOption;
using Document::CompoundSchemeOption;
using Document::EnumSchemeOption;
using Document::SchemeNameOption;
using Document::SchemeOption;
using Binding = SchemeOption::Binding;

constexpr Binding TextAt(std::int32_t field) { return Binding{field, Binding::kTextField}; }
constexpr Binding IntAt(std::int32_t field) { return Binding{field, Binding::kIntegerField}; }

std::shared_ptr<SchemeOption> Group(const std::string& name) {
  return std::make_shared<SchemeOption>(SchemeOption::kGroup, name, "");
}

// The value is passed as text, so tests can also give an integer option something that is not a
// number, such as "12abc".
std::shared_ptr<SchemeOption> Integer(const std::string& name, const std::string& value, std::int32_t field) {
  return std::make_shared<SchemeOption>(SchemeOption::kInteger, name, "", value, IntAt(field));
}

TEST(SchemeOptionTest, FindFollowsNamesExactlyAndTakesTheFirstMatch) {
  SchemeOption root(SchemeOption::kGroup, "Scheme", "");
  auto top = Group("Top");
  auto popup = Group("Popup");
  top->Add(Integer("X", "1", 4));
  popup->Add(Integer("X", "2", 8));
  // A second "X" in the same group: lookup returns the one added first, with value "2", and this
  // one stays out of reach by path.
  popup->Add(Integer("X", "3", 12));
  root.Add(top);
  root.Add(popup);

  ASSERT_NE(root.Find({"Popup", "X"}), nullptr);
  EXPECT_EQ(root.Find({"Popup", "X"})->GetValue(), "2");
  EXPECT_EQ(root.Find({"Top", "X"})->GetValue(), "1");
  EXPECT_EQ(root.Find({"Popup"}), popup.get());
  EXPECT_EQ(root.Find({"Popup", "X"})->GetOwner(), popup.get());
  EXPECT_EQ(popup->GetOwner(), &root);

  // Paths that lead nowhere: wrong case at either level, a step below an option without children,
  // the root's own name (paths start below the root), an unknown name and the empty path.
  for (const SchemeOption::Path& path : std::vector<SchemeOption::Path>{
           {"popup", "X"}, {"Popup", "x"}, {"Popup", "X", "Z"}, {"Scheme"}, {"Missing"}, {}}) {
    EXPECT_EQ(root.Find(path), nullptr) << ::testing::PrintToString(path);
  }
}

TEST(SchemeOptionTest, ChildOutlivingItsGroupHasNoOwner) {
  std::shared_ptr<SchemeOption> child = Integer("X", "0", 4);
  {
    SchemeOption group(SchemeOption::kGroup, "G", "");
    // The local shared pointer keeps the child alive when the group is destroyed at the end of
    // this block. GetOwner then has to give null instead of the address of the dead group.
    group.Add(child);
  }
  EXPECT_EQ(child->GetOwner(), nullptr);
}

TEST(SchemeOptionTest, SkinNameTakesOnlyLettersDigitsBlanksHyphensUnderscoresAndBangs) {
  SchemeNameOption option("Skin name", "", "Untitled", TextAt(2000));
  option.SetValue("My Skin-2_!");
  EXPECT_EQ(option.GetValue(), "My Skin-2_!");

  // Blanks do not include the newline, and letters do not include the byte 0xE9. The empty name is
  // refused as well.
  for (const char* refused : {"Skin.1", "a&b", "", "Skin\n", "caf\xe9", "a/b"}) {
    SCOPED_TRACE(refused);
    try {
      option.SetValue(refused);
      // Reached only when SetValue did not throw; it records a failure without ending the loop.
      ADD_FAILURE() << "accepted";
    } catch (const SchemeOption::InvalidValueException& e) {
      EXPECT_STREQ(e.what(), "Invalid scheme name.");
      EXPECT_EQ(e.GetOptionName(), "Skin name");
      EXPECT_EQ(e.GetRejectedText(), refused);
    }
    // A refused text leaves the last accepted value in place.
    EXPECT_EQ(option.GetValue(), "My Skin-2_!");
  }
}

TEST(SchemeOptionTest, BooleanIsYesInAnyCaseAndNoOtherwise) {
  struct Case {
    const char* text;
    bool yes;
  };
  BoolSchemeOption option("Show arrows", "", true, IntAt(1988));
  EXPECT_EQ(option.GetValue(), "Yes");
  // The text is kept exactly as set, and the flag is derived from it by comparing with "yes"
  // regardless of case. So "True" and "1" count as no, and GetText writes 0 for them.
  for (const Case& c : {Case{"yes", true}, Case{"YES", true}, Case{"Yes", true}, Case{"True", false}, Case{"1", false},
                        Case{"No", false}, Case{"", false}}) {
    SCOPED_TRACE(c.text);
    option.SetValue(c.text);
    EXPECT_EQ(option.GetValue(), c.text);
    EXPECT_EQ(option.GetBool(), c.yes);
    EXPECT_EQ(option.GetText(), c.yes ? "gi1988=1" : "gi1988=0");
  }
  // Anything but zero means yes, and the text becomes the standard spelling "Yes" or "No".
  option.SetBool(5);
  EXPECT_EQ(option.GetValue(), "Yes");
  option.SetBool(0);
  EXPECT_EQ(option.GetValue(), "No");
}

TEST(SchemeOptionTest, EnumerationListsEntriesByValueAndSelectsByExactText) {
  EnumSchemeOption option("Text alignment", "", 100, IntAt(2640));
  // Added out of order on purpose: the entries below come back sorted by value, 100, 101, 102.
  option.AddValue("Right", 102);
  option.AddValue("Left", 100);
  option.AddValue("Center", 101);
  EXPECT_FALSE(option.IsIndexed());

  std::vector<std::string> texts;
  for (const auto& [value, entry] : option.GetEntries()) {
    texts.push_back(std::to_string(value) + " " + entry.text);
    // -1 marks an entry added without an index, which is why IsIndexed is false above.
    EXPECT_EQ(entry.index, -1);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"100 Left", "101 Center", "102 Right"}));
  EXPECT_EQ(option.GetValue(), "Left");

  option.SetValue("Center");
  EXPECT_EQ(option.GetCurrent(), 101);
  EXPECT_EQ(option.GetText(), "gi2640=101");

  for (const char* unknown : {"Centre", "center", ""}) {
    // Starts each round from a known entry (102), so that the 0 below shows an unknown text
    // resetting the choice and not just leaving it alone.
    option.SetValue("Right");
    option.SetValue(unknown);
    EXPECT_EQ(option.GetCurrent(), 0) << unknown;
    EXPECT_EQ(option.GetValue(), "") << unknown;
  }

  // A value that no entry has (as settings may hold) shows as no text.
  option.SetCurrent(7);
  EXPECT_EQ(option.GetValue(), "");
  EXPECT_EQ(option.GetText(), "gi2640=7");
}

TEST(SchemeOptionTest, EnumerationWithRepeatedTextSelectsTheLowerValue) {
  EnumSchemeOption option("'Expand pop-up' arrow style", "", 0, IntAt(2800));
  // The higher "Blue" goes in first, so that selecting by text can show that value order decides
  // and not the order of adding.
  option.AddValue(13, "Blue", 13);
  option.AddValue(4, "Blue", 4);
  option.AddValue(0, "Black", 0);
  EXPECT_TRUE(option.IsIndexed());
  option.SetValue("Blue");
  EXPECT_EQ(option.GetCurrent(), 4);

  // Adding a value again replaces its entry.
  option.AddValue("Navy", 4);
  EXPECT_EQ(option.GetEntries().at(4).text, "Navy");
  EXPECT_EQ(option.GetEntries().at(4).index, -1);
  // Value 4 is now "Navy", so the search goes on to the remaining "Blue" at 13.
  option.SetValue("Blue");
  EXPECT_EQ(option.GetCurrent(), 13);
}

TEST(SchemeOptionTest, CompoundSplitsAtSemicolonsAndCommasWithoutTrimming) {
  struct Case {
    const char* text;
    const char* x;
    const char* y;
  };
  // Runs of separators count as one and leading ones are skipped: ";;4,,;8" gives "4" and "8".
  // Pieces beyond the members are dropped, as the 3 in "1,2,3". A blank is a piece of its own, so
  // "; " sets X to " ".
  for (const Case& c : {Case{"5; -3", "5", " -3"}, Case{"7", "7", "0"}, Case{"1,2,3", "1", "2"},
                        Case{";;4,,;8", "4", "8"}, Case{"", "0", "0"}, Case{"; ", " ", "0"}}) {
    SCOPED_TRACE(c.text);
    // A new compound for each case. Its members start at "0", which is what a member without a
    // piece of text reads afterwards.
    CompoundSchemeOption option("Distance to menu bar", "");
    option.Add(Integer("X", "0", 2764));
    option.Add(Integer("Y", "0", 2768));
    option.SetValue(c.text);
    EXPECT_EQ(option.Find({"X"})->GetValue(), c.x);
    EXPECT_EQ(option.Find({"Y"})->GetValue(), c.y);
    // Members are joined with "; " and keep their own blanks, so "5; -3" reads back with two
    // blanks before -3.
    EXPECT_EQ(option.GetValue(), std::string(c.x) + "; " + c.y);
    EXPECT_EQ(option.GetText(), "");
  }
}

TEST(SchemeOptionTest, TextLineNamesTheFieldAndItsType) {
  struct Case {
    std::shared_ptr<SchemeOption> option;
    const char* text;
  };
  // "gs" marks a text field and "gi" an integer field, followed by the field number and the value
  // as typed, even "12abc" or nothing. An unknown binding type, here 7, gives "!ERROR!" in place
  // of the prefix, while unbound options and groups give an empty line.
  const Case cases[] = {
      {std::make_shared<SchemeNameOption>("Skin name", "", "Untitled", TextAt(2000)), "gs2000=Untitled"},
      {std::make_shared<SchemeOption>(SchemeOption::kColour, "Text color", "", "#000000", TextAt(812)),
       "gs812=#000000"},
      {Integer("Top margin", "12abc", 3048), "gi3048=12abc"},
      {Integer("Width", "", 2808), "gi2808="},
      {std::make_shared<SchemeOption>(SchemeOption::kText, "Odd", "", "x", Binding{2000, 7}), "!ERROR!2000=x"},
      {std::make_shared<SchemeOption>(SchemeOption::kText, "Loose", "", "x", Binding{2000, Binding::kUnbound}), ""},
      {Group("Output"), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.option->GetText(), c.text) << c.option->GetName();
  }
}

// Records which visit ran, by name.
class RecordingVisitor : public SchemeOptionVisitor {
 public:
  std::vector<std::string> visits;

  void VisitGroup(SchemeOption& o) override {
    visits.push_back("group " + o.GetName());
    // Accept does not descend by itself, so a visitor that wants the members has to ask for them.
    // Recording the group first gives parents before children.
    VisitChildren(o);
  }
  void VisitText(SchemeOption& o) override { visits.push_back("text " + o.GetName()); }
  void VisitBool(BoolSchemeOption& o) override { visits.push_back("bool " + o.GetName()); }
  void VisitInteger(SchemeOption& o) override { visits.push_back("integer " + o.GetName()); }
  void VisitColour(SchemeOption& o) override { visits.push_back("colour " + o.GetName()); }
  void VisitEnumeration(EnumSchemeOption& o) override { visits.push_back("enumeration " + o.GetName()); }
  void VisitCompound(CompoundSchemeOption& o) override {
    visits.push_back("compound " + o.GetName());
    VisitChildren(o);
  }
};

TEST(SchemeOptionTest, AcceptRunsTheVisitOfTheKind) {
  SchemeOption root(SchemeOption::kGroup, "Scheme", "");
  // A skin name option has no visit of its own and arrives as a text.
  root.Add(std::make_shared<SchemeNameOption>("Skin name", "", "Untitled", TextAt(2000)));
  root.Add(std::make_shared<BoolSchemeOption>("Fit width", "", false, IntAt(1908)));
  root.Add(Integer("Steps", "8", 3144));
  root.Add(std::make_shared<SchemeOption>(SchemeOption::kColour, "Border color", "", "#FFFFFF", TextAt(1960)));
  root.Add(std::make_shared<EnumSchemeOption>("Event", "", 1, IntAt(1976)));
  auto compound = std::make_shared<CompoundSchemeOption>("Distance", "");
  compound->Add(Integer("X", "0", 2764));
  root.Add(compound);

  RecordingVisitor visitor;
  root.Accept(visitor);
  EXPECT_EQ(visitor.visits,
            (std::vector<std::string>{"group Scheme", "text Skin name", "bool Fit width", "integer Steps",
                                      "colour Border color", "enumeration Event", "compound Distance", "integer X"}));
}

TEST(SchemeOptionTest, PlainOptionOfAnotherClassKindCannotBeVisited) {
  RecordingVisitor visitor;
  // These kinds promise a derived class that the visit takes as its parameter, which a plain
  // SchemeOption is not. Accept must throw instead of passing it on; 9 stands for a kind outside
  // the known ones.
  for (const auto kind :
       {SchemeOption::kBool, SchemeOption::kEnumeration, SchemeOption::kCompound, static_cast<SchemeOption::Kind>(9)}) {
    SchemeOption option(kind, "Odd", "");
    try {
      option.Accept(visitor);
      ADD_FAILURE() << "kind " << kind << " visited";
    } catch (const Document::Exception& e) {
      EXPECT_STREQ(e.what(), "Unsupported SchemeOption type.");
    }
  }
  // The exception comes before any visit has run.
  EXPECT_TRUE(visitor.visits.empty());
}

TEST(SchemeOptionTest, FullTextFollowsTheChainOfCauses) {
  const Document::Exception root("disk full");
  // The second argument is the cause. what() stays the exception's own message, and GetFullText
  // walks the causes from the outermost inwards.
  const Document::Exception middle("cannot write \"a.kvs\"", root);
  const Document::Exception outer("cannot save the skin", middle);
  EXPECT_STREQ(outer.what(), "cannot save the skin");
  EXPECT_EQ(outer.GetFullText(), "cannot save the skin because of:\ncannot write \"a.kvs\" because of:\ndisk full");
  EXPECT_EQ(root.GetFullText(), "disk full");

  // Copies, as a throw makes, keep the chain.
  const Document::Exception copy = outer;
  EXPECT_EQ(copy.GetFullText(), outer.GetFullText());
}

}  // namespace
