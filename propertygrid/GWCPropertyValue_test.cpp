/*
 * Checks the conversions of GWCPropertyValue kind by kind, then the registry that hands out the
 * kind numbers. The fixture registers the basic value type around each of its tests, because
 * values can only be created by a registered kind. Tests either parse into a value's own storage
 * or bind a local variable and watch it from both sides. The registry test stands outside the
 * fixture, since it counts uses itself.
 */
#include "propertygrid/GWCPropertyValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "propertygrid/GWCValueType.h"

namespace {

class ValueTest : public ::testing::Test {
 protected:
  // Each Register needs its Unregister, as the registry counts uses; the kind globals are valid
  // only after this call.
  void SetUp() override { GWCValueTypes::Register(GWCBasicValueType::Instance()); }
  void TearDown() override { GWCValueTypes::Unregister(GWCBasicValueType::Instance()); }

  // Without `data` the value gets storage of its own; with it, parsing writes straight to the
  // caller's variable.
  static std::unique_ptr<GWCPropertyValue> Make(int kind, void* data = nullptr) {
    auto v = GWCValueTypes::Create(0, kind, data);
    EXPECT_NE(v, nullptr);
    return v;
  }
};

TEST_F(ValueTest, NumbersToTextAndBack) {
  struct Case {
    int* kind;
    const char* in;
    const char* out;
  };
  // Each text is parsed into a fresh owned value, then shown again.
  for (const Case& c : {
           // Leading blanks and trailing letters are skipped, and numbers beyond the type's range
           // stop at its limit. "abc" shows 0 only because the fresh storage began at 0, whereas
           // an empty text stores 0. The float nearest 1.005 lies just below it, hence "1.00".
           Case{&kindInt, "42", "42"},
           Case{&kindInt, " -17xyz", "-17"},
           Case{&kindInt, "", "0"},
           Case{&kindInt, "abc", "0"},
           Case{&kindInt, "99999999999", "2147483647"},
           Case{&kindInt, "-99999999999", "-2147483648"},
           Case{&kindUInt, "4294967295", "4294967295"},
           Case{&kindUInt, "-1", "4294967295"},
           Case{&kindUInt, "123456789012345", "4294967295"},
           Case{&kindShort, "40000", "32767"},
           Case{&kindShort, "-7", "-7"},
           Case{&kindUShort, "70000", "65535"},
           Case{&kindUShort, "65535", "65535"},
           Case{&kindDouble, "3.14159", "3.14"},
           Case{&kindDouble, "", "0.00"},
           Case{&kindDouble, "-2.5e1", "-25.00"},
           Case{&kindDouble, "1e-999", "0.00"},
           Case{&kindDouble, "1e999", "inf"},
           Case{&kindFloat, "1.005", "1.00"},
           Case{&kindFloat, "1e300", "340282346638528859811704183484516925440.00"},
           Case{&kindChar, "xy", "x"},
           Case{&kindChar, "", ""},
           Case{&kindCString, "a;b", "a;b"},
           Case{&kindStdString, "text", "text"},
       }) {
    SCOPED_TRACE(c.in);
    auto v = Make(*c.kind);
    v->ParseText(c.in);
    EXPECT_EQ(v->GetText(), c.out);
  }
}

TEST_F(ValueTest, ATextWithoutANumberLeavesTheVariable) {
  int i = 5;
  double d = 1.5;
  auto vi = Make(kindInt, &i);
  auto vd = Make(kindDouble, &d);
  // Blanks are not an empty text, so they go through the scan, which finds no number and leaves 5
  // in place.
  vi->ParseText("  ");
  vd->ParseText("x1");
  EXPECT_EQ(i, 5);
  EXPECT_EQ(d, 1.5);
  vd->SetPrecision(4);
  EXPECT_EQ(vd->GetText(), "1.5000");
}

TEST_F(ValueTest, BoundVariablesAreReadAnewEachTime) {
  std::string s = "one";
  auto v = Make(kindCString, &s);
  EXPECT_EQ(v->GetText(), "one");
  s = "two";
  EXPECT_EQ(v->GetText(), "two");
  v->ParseText("three");
  EXPECT_EQ(s, "three");
}

TEST_F(ValueTest, IntegerWithOptionsStoresThePositionAndShowsTheOption) {
  // The options point at these strings rather than copying them, so the strings must live as long
  // as the value.
  static std::string left = "Left", centre = "Center", right = "Right";
  int align = 0;
  auto v = Make(kindInt, &align);
  v->SetOptions(kindCString, {&left, &centre, &right});
  // "Center" is the second option, so its position 1 is stored.
  v->ParseText("Center");
  EXPECT_EQ(align, 1);
  align = 2;
  EXPECT_EQ(v->GetText(), "Right");
  v->ParseText("Middle");
  EXPECT_EQ(align, 2);
  align = 7;  // no such option
  EXPECT_EQ(v->GetText(), "");
  EXPECT_EQ(v->GetOptionCount(), 3);
  EXPECT_THROW(v->GetOption(3), GWCPropertyValue::Exception);
  EXPECT_THROW(v->GetOption(-1), GWCPropertyValue::Exception);
}

TEST_F(ValueTest, MappedIntegerUsesTheTextMap) {
  int size = 0;
  auto v = Make(kindMappedInt, &size);
  v->AddOption("Small", 10);
  v->AddOption("Large", 20);
  v->AddOption("Big", 20);
  v->ParseText("Large");
  EXPECT_EQ(size, 20);
  int datum = 0;
  // "Large" and "Big" share 20, so the text read back can differ from the one parsed.
  EXPECT_EQ(v->GetText(&datum), "Big");  // first key in key order with datum 20
  EXPECT_EQ(datum, 20);
  size = 10;
  EXPECT_EQ(v->GetText(), "Small");
  size = 15;
  EXPECT_EQ(v->GetText(), "");
  // An unknown text leaves 15, even though 15 has no text itself.
  v->ParseText("Huge");
  EXPECT_EQ(size, 15);
}

TEST_F(ValueTest, BooleanHasAFalseTruePairUntilOptionsReplaceIt) {
  bool flag = true;
  auto v = Make(kindBool, &flag);
  EXPECT_EQ(v->GetOptionCount(), 2);
  EXPECT_EQ(v->GetText(), "True");
  v->ParseText("False");
  EXPECT_FALSE(flag);
  v->ParseText("maybe");
  EXPECT_FALSE(flag);

  static std::string no = "No", yes = "Yes";
  v->SetOptions(kindCString, {&no, &yes});
  // Still 2, not 4: the "False"/"True" pair built by the reads above was dropped before the new
  // options were added.
  EXPECT_EQ(v->GetOptionCount(), 2);
  EXPECT_EQ(v->GetText(), "No");
  v->ParseText("Yes");
  EXPECT_TRUE(flag);
}

TEST_F(ValueTest, AddedOptionOfABooleanComesAfterThePair) {
  bool flag = true;
  auto v = Make(kindBool, &flag);
  // No read has built the pair yet, so AddOption must do it first, which puts "Unknown" at index
  // 2.
  v->AddOption("Unknown", 2);
  EXPECT_EQ(v->GetOptionCount(), 3);
  EXPECT_EQ(v->GetText(), "True");
  EXPECT_EQ(v->GetOption(2)->GetText(), "Unknown");
  // This datum is the option's position, which here equals the number passed to AddOption.
  EXPECT_EQ(v->GetOption(2)->GetDatum(), 2);
}

TEST_F(ValueTest, BitSetHasBitZeroLast) {
  GWCBitSet bits(3);
  bits.set(0);
  bits.set(2);
  auto v = Make(kindBitSet, &bits);
  static std::string a = "a", b = "b", c = "c";
  v->SetOptions(kindCString, {&a, &b, &c});
  EXPECT_EQ(v->GetText(), "101");
  // The shorter text still clears bit 2: all bits are reset first, then the '1', second from the
  // end, sets bit 1.
  v->ParseText("10");
  EXPECT_FALSE(bits.test(0));
  EXPECT_TRUE(bits.test(1));
  EXPECT_FALSE(bits.test(2));
  EXPECT_EQ(v->GetText(), "010");
}

// A plain TEST, because a use held by the fixture would keep the type registered when this test
// expects it gone.
TEST(ValueTypeTest, RegistryCountsUsesAndNeverReusesIds) {
  GWCBasicValueType* basic = GWCBasicValueType::Instance();
  GWCValueTypes::Register(basic);
  // Saved now, since a later registration overwrites the globals.
  const int first = kindCString;
  // The twelve kinds take consecutive numbers, from kindCString to kindBitSet.
  EXPECT_EQ(kindBitSet, first + 11);
  GWCValueTypes::Register(basic);
  EXPECT_EQ(kindCString, first);  // a second use takes no ids
  // Drops one of two uses, so the type stays registered and can still create values.
  GWCValueTypes::Unregister(basic);
  EXPECT_TRUE(GWCValueTypes::IsRegistered(basic));
  EXPECT_NE(GWCValueTypes::Create(0, kindInt, nullptr), nullptr);
  GWCValueTypes::Unregister(basic);  // gone, and deleted

  GWCBasicValueType* again = GWCBasicValueType::Instance();
  EXPECT_FALSE(GWCValueTypes::IsRegistered(again));
  // The number lies in the released run and must create nothing, even before new numbers are given
  // out.
  EXPECT_EQ(GWCValueTypes::Create(0, first + 3, nullptr), nullptr);
  GWCValueTypes::Register(again);
  // The old run ended at first + 11, so a new one can start at first + 12 at the earliest.
  EXPECT_GE(kindCString, first + 12);
  EXPECT_EQ(GWCValueTypes::Create(0, first + 3, nullptr), nullptr);  // old ids answer nothing
  EXPECT_NE(GWCValueTypes::Create(0, kindInt, nullptr), nullptr);
  // Balances the last Register, so that no use is left over for other tests.
  GWCValueTypes::Unregister(again);
}

}  // namespace
