/*
 * Checks the parsing of the command line with a table of argument lists and what each must yield,
 * then with lists that must be refused. Each list is parsed into a new ProgramOptions, so the rows
 * do not depend on each other. One row needs a real file, because an argument that names something
 * existing is taken as a document and not as an older switch.
 */
#include "app/ProgramOptions.h"

#include <gtest/gtest.h>

#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"

namespace {

// One command line and its expected result. `present` names options that must be there and does
// not rule out others. `document` and `ini` are compared in every row, so "" means that none was
// given; a null `option` skips the check of a value.
struct Case {
  std::vector<std::string> args;
  std::vector<std::string> present;
  const char* document;
  const char* ini;
  const char* option;  // an option whose value is checked
  const char* value;
};

TEST(ProgramOptionsTest, OptionsSwitchesAndPaths) {
  platform::testing::Sandbox sandbox;
  // Kept in a variable that outlives the table, since a row holds only the pointer from its
  // c_str().
  const std::string existing = (sandbox.path() / "srv.tws").string();
  // The content does not matter: the parser asks only whether the path exists.
  platform::fs::WriteFileAtomic(existing, "x");
  // "/gallery" gives the value "lery" because "gal" is tested before "g". "/srv/menus/typo.tws"
  // leaves "rv/menus/typo.tws" after the switch letter, which holds a slash but does not begin
  // with one, so it is a document; "/i/Tmp/H.ini" leaves "/Tmp/H.ini", which does, so it is a
  // value. In "--generate m.tws" the file name is no boolean word, so the option becomes
  // "--generate=true" and the name stays the document.
  const std::vector<Case> cases = {
      {{"--ini=/tmp/temp.ini", "/tmp/menus/a b.tws"}, {"ini", "edit"}, "/tmp/menus/a b.tws", "/tmp/temp.ini", "ini", "/tmp/temp.ini"},
      {{"--edit", "m.tws", "--generate"}, {"edit", "generate"}, "m.tws", "", nullptr, nullptr},
      {{"--generate", "m.tws"}, {"generate", "edit"}, "m.tws", "", nullptr, nullptr},
      {{"--generate", "false"}, {"generate"}, "", "", nullptr, nullptr},
      {{"--fix", "--kvs", "Blue"}, {"fix", "kvs"}, "", "", "kvs", "Blue"},
      {{"/g"}, {"generate"}, "", "", nullptr, nullptr},
      {{"/gallery"}, {"gallery"}, "", "", "gallery", "lery"},
      {{"/galMy Gallery"}, {"gallery"}, "", "", "gallery", "My Gallery"},
      {{"/fixed"}, {"fix"}, "", "", nullptr, nullptr},
      {{"/i=h.ini"}, {"ini"}, "", "h.ini", nullptr, nullptr},
      {{"/xC:\\s.xml"}, {"xml"}, "", "", "xml", "C:\\s.xml"},
      {{"/sRed"}, {"kvs"}, "", "", "kvs", "Red"},
      {{"/unknown"}, {"edit"}, "/unknown", "", nullptr, nullptr},
      // A path is a document even when it starts like a switch: when it holds
      // a second slash (existing or not) or names something that exists.
      {{existing}, {"edit"}, existing.c_str(), "", nullptr, nullptr},
      {{"/srv/menus/typo.tws"}, {"edit"}, "/srv/menus/typo.tws", "", nullptr, nullptr},
      {{"/gone/x.tws", "--generate"}, {"edit", "generate"}, "/gone/x.tws", "", nullptr, nullptr},
      // A switch followed by an absolute path takes it as its value, its
      // letters as they are; a switch that takes no value leaves a document
      // after it the document.
      {{"/i/Tmp/H.ini"}, {"ini"}, "", "/Tmp/H.ini", nullptr, nullptr},
      {{"/x=/srv/Menus/S.xml"}, {"xml"}, "", "", "xml", "/srv/Menus/S.xml"},
      {{"/g", "Doc.TWS"}, {"generate", "edit"}, "Doc.TWS", "", nullptr, nullptr},
      {{"/fix", "/srv/Menus/A.tws"}, {"fix", "edit"}, "/srv/Menus/A.tws", "", nullptr, nullptr},
      {{"/g/x"}, {"edit"}, "/g/x", "", nullptr, nullptr},
      // After "--" the document is never an option nor an older switch.
      {{"--ini=/tmp/t.ini", "--", "--kvs=/home/u/.bashrc"}, {"ini", "edit"}, "--kvs=/home/u/.bashrc", "/tmp/t.ini", nullptr, nullptr},
      {{"--", "/srvmenu.tws"}, {"edit"}, "/srvmenu.tws", "", nullptr, nullptr},
      {{"--", "--generate"}, {"edit"}, "--generate", "", nullptr, nullptr},
      {{"--generate", "--", "/gmenu.tws"}, {"generate", "edit"}, "/gmenu.tws", "", nullptr, nullptr},
      {{"--help"}, {"help"}, "", "", nullptr, nullptr},
      {{"-h"}, {"help"}, "", "", nullptr, nullptr},
      {{"--version"}, {"version"}, "", "", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const ProgramOptions o(c.args);
    // Has tells only that an option was given: "--generate false" counts as present too.
    for (const std::string& name : c.present) EXPECT_TRUE(o.Has(name)) << name;
    EXPECT_EQ(o.DocumentPath, c.document);
    EXPECT_EQ(o.IniPath, c.ini);
    if (c.option != nullptr) {
      EXPECT_EQ(o.Get(c.option), c.value);
    }
  }
  EXPECT_FALSE(ProgramOptions({"/g"}).Has("gallery"));
  // Before "--", "/srvmenu.tws" would be read as /s with the value "rvmenu.tws", and the other
  // argument as the long option; after it, neither may set anything but the document.
  for (const char* option : {"kvs", "generate", "gallery", "xml", "fix"}) {
    EXPECT_FALSE(ProgramOptions({"--", "/srvmenu.tws"}).Has(option)) << option;
    EXPECT_FALSE(ProgramOptions({"--", "--kvs=/home/u/.bashrc"}).Has(option)) << option;
  }
}

TEST(ProgramOptionsTest, ParseFailuresSayInvalidCommandLineOptions) {
  // In turn: a second document where one is allowed, an unknown option, an option without its
  // required value, and a value that is not boolean.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"a.tws", "b.tws"}, {"--bogus"}, {"--ini"}, {"--generate=maybe"}}) {
    SCOPED_TRACE(args.front());
    try {
      ProgramOptions o(args);
      FAIL() << "no exception";
    } catch (const ProgramOptions::Exception& e) {
      const std::string text = e.what();
      // Only the first line is fixed. The second carries the cause's own text, so the test asks
      // only that there is one.
      EXPECT_EQ(text.substr(0, text.find('\n')), "Error: invalid command line options");
      EXPECT_NE(text.find('\n'), std::string::npos);
    }
  }
}

}  // namespace
