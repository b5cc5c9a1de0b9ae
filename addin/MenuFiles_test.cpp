/*
 * Checks how names are parsed, how the next number is chosen and which files a removal takes. The
 * parsing test needs only strings; the others fill a menu folder inside a sandbox with empty
 * files, since names alone decide the outcome.
 */
#include "addin/MenuFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"

namespace addin {
namespace {

namespace fs = std::filesystem;

// Offers a web folder inside a sandbox of its own. The menu folder is not there until a test
// creates it or calls Files, which lets a test begin with the folder missing.
class MenuFilesTest : public ::testing::Test {
 protected:
  void Files(std::initializer_list<const char*> names) {
    fs::create_directories(folder);
    for (const char* name : names) platform::fs::WriteFileAtomic(folder / name, "");
  }

  // The order of these members matters: web is built from sandbox, and folder from web.
  platform::testing::Sandbox sandbox;
  const fs::path web = sandbox.path() / "web";
  const fs::path folder = web / "menu-files";
};

TEST(MenuNumberTest, NumberIsTheDigitsBeforeTheFirstUnderscore) {
  struct Case {
    const char* name;
    std::optional<int> want;
  };
  // Digits may be followed by other characters, as in "menu3x", but zero, no digits, no
  // underscore, a capital M or a number too large for an int give nothing.
  for (const Case& c : {Case{"menu12_m12_scr.js", 12}, Case{"menu3x_scr.js", 3}, Case{"menu0_scr.js", {}},
                        Case{"menu_scr.js", {}}, Case{"menu7scr.js", {}}, Case{"Menu7_scr.js", {}},
                        Case{"menu99999999999_scr.js", {}}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseMenuNumber(c.name), c.want);
  }
}

// Numbers come from the script files alone: the smallest free one is taken,
// so a number freed by a removal is used again.
TEST_F(MenuFilesTest, NextNumberIsTheSmallestWithoutScriptFiles) {
  EXPECT_EQ(GetNextMenuNumber(web.string()), 1);  // no folder
  fs::create_directories(folder);
  EXPECT_EQ(GetNextMenuNumber(web.string()), 1);
  Files({"menu1_m1_scr.js", "menu2_m2_scr.js", "menu2_copy_scr.js", "menu12_m12_scr.js", "menu3_m3.js",
         "menu3_m3_SCR.JS", "Menu3_m3_scr.js"});
  // A folder with a fitting name does not take a number, so 3 is still free below.
  fs::create_directory(folder / "menu3_dir_scr.js");
  EXPECT_EQ(GetNextMenuNumber(web.string()), 3);
  // The numbers in use are now 1, 2, 2, 3, 4 and 12, which makes 5 the first gap.
  Files({"menu3_m3_scr.js", "menu4_m4_scr.js"});
  EXPECT_EQ(GetNextMenuNumber(web.string()), 5);
}

TEST_F(MenuFilesTest, RemovalDeletesOnlyTheMenusOwnFiles) {
  Files({"menu1_m1_scr.js", "menu1_arrow.gif", "menu10_m10_scr.js", "menu1.txt", "menu2_m2_scr.js"});
  fs::create_directory(folder / "menu1_folder");
  // A number of 0 must leave the folder untouched; the list below would show a loss.
  DeleteMenuFiles(0, web.string());
  DeleteMenuFiles(1, web.string());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"menu1.txt", "menu10_m10_scr.js", "menu1_folder", "menu2_m2_scr.js"}));
}

}  // namespace
}  // namespace addin
