/*
 * Puts small INI files into a sandbox folder and checks what Profile makes of them: values, name
 * lists, strict integers, and writing with its failure. Each test first writes its own bytes to
 * the fixture's one file and then goes through Profile alone.
 */
#include "document/Profile.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"

namespace {

using Utilities::Profile;

class ProfileTest : public ::testing::Test {
 protected:
  void Write(const std::string& bytes) { platform::fs::WriteFileAtomic(file_, bytes); }

  platform::testing::Sandbox sandbox_;
  // Has to stay below `sandbox_`: members are initialised in the order of declaration, and this
  // path is built from the sandbox's.
  std::string file_ = (sandbox_.path() / "temp.ini").string();
};

TEST_F(ProfileTest, ReadsValuesAndLists) {
  const std::string long300(300, 'v');
  Write("[Output]\r\nOutputDir=/srv/web\r\nLong=" + long300 + "\r\n[General]\r\nMode=x\r\n[Raw]\r\n");
  const Profile profile(file_);
  EXPECT_EQ(profile.GetSection("output").GetKey("OUTPUTDIR").GetString(), "/srv/web");
  EXPECT_EQ(profile.GetSection("Output").GetKey("Long").GetString(), long300);
  // The length is given because the literal holds NULs: 6 + 1 + 7 + 1 + 3 = 18. Without it the
  // string would end after "Output".
  EXPECT_EQ(Profile::Read(file_, "", ""), std::string("Output\0General\0Raw", 18));
  EXPECT_EQ(Profile::Read(file_, "Output", ""), std::string("OutputDir\0Long", 14));
  EXPECT_EQ(Profile::Read(file_, "Raw", ""), "");
  EXPECT_EQ(profile.GetSection("Output").GetKey("Missing").GetString(), "");
  EXPECT_EQ(Profile((sandbox_.path() / "none.ini").string()).GetSection("A").GetKey("b").GetString(), "");
}

TEST_F(ProfileTest, GetIntIsStrict) {
  Write("[Output]\r\nN=12\r\nBlank=\" 12\"\r\nTail=12a\r\nEmpty=\r\n");
  const Profile::Section s = Profile(file_).GetSection("Output");
  EXPECT_EQ(s.GetKey("N").GetInt(), 12);
  for (const char* key : {"Blank", "Tail", "Empty", "Missing"}) {
    SCOPED_TRACE(key);
    EXPECT_THROW(s.GetKey(key).GetInt(), boost::bad_lexical_cast);
  }
}

TEST_F(ProfileTest, SetStringWritesAndReportsFailure) {
  Write("[General]\r\nMode=x\r\n");
  // The file has no such section yet, so this covers adding section and key; "Mode" must come
  // through the write unchanged.
  Profile(file_).GetSection("Web Menu").GetKey("Saved As").SetString("/menus/a.tws");
  EXPECT_EQ(Profile(file_).GetSection("web menu").GetKey("saved as").GetString(), "/menus/a.tws");
  EXPECT_EQ(Profile(file_).GetSection("General").GetKey("Mode").GetString(), "x");

  // The folder "missing" is not created, so the write has nowhere to go and must fail.
  const Profile::Key bad((sandbox_.path() / "missing" / "x.ini").string(), "A", "b");
  try {
    bad.SetString("1");
    FAIL() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Utilities.Profile: cannot set key value");
  }
}

}  // namespace
