/*
 * Tests the two steps that fit the runtime script to a menu: turning settings into defines, and
 * running the optimiser over the script with them. The defines are checked as text, while
 * OptimizerFolder links the built tool into a sandbox so that its output can be compared byte for
 * byte. A destination left from one run is input to the next, because its first line lists
 * features to keep, so tests that want a fresh result remove it. Later tests count tool starts and
 * check what is delivered when the tool fails.
 */
#include <gtest/gtest.h>

#include "document/MenuModel.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorTesting.h"
#include "generator/OutputCreator.h"

namespace {

using namespace generator_testing;
namespace stdfs = std::filesystem;

// The text starts as "stale", so a result that was added to instead of replaced would show.
std::string Defines(const MenuSettings& settings, bool optimize = true, bool bitmapPopups = false,
                    bool scan = false) {
  OutputContext context;
  context.scanFlag = scan;
  std::string defines = "stale";
  OutputCreator::WriteFeatureDefines(optimize, bitmapPopups, settings, context, defines);
  return defines;
}

TEST(FeatureDefinesTest, DefaultMenuAndAllDefinesWithoutOptimisation) {
  MenuModel model;
  model.Reset();  // a new menu: no frames
  model.ValidateSettings();
  EXPECT_TRUE(MatchesGolden(Defines(model.settings), "default-feature-defines.txt"));

  model.settings.popupOpacity = 50;
  model.settings.shadowOn = 1;
  EXPECT_EQ(Defines(model.settings, false, true, true), "#alldef\n");
}

TEST(FeatureDefinesTest, EveryFeatureInItsPlace) {
  GeneratorSandbox box;
  // Advanced gives hover type 2, which adds the EX define to the plain bitmap one. The file is
  // read because hasBitmapScheme, skinName and topGenerationMethod are set below.
  WriteBytes(box.program() / "Schemes" / "Glass.sbs", "[BitmapSchemeFileSettings]\nHoverType=Advanced\n");
  MenuModel model;
  MenuSettings& s = model.settings;
  s.popupOpacity = 80;
  s.scrollOutTime = 5;
  s.fadeTime = 5;
  s.popupScrollbar = 1;
  s.glowOn = 1;
  s.reverseExpand = 1;
  s.orientation = 1;
  s.generateFrameset = 1;
  s.popupsInMenuFrame = 0;
  s.scriptLanguage = 2;
  s.treeSyncWithUrl = 1;
  s.popupUnderlineLinks = 1;
  s.extraHighlightColors = "red";
  s.boldOnHover = 1;
  s.hasBitmapScheme = 1;
  s.skinName = "Glass";
  s.topGenerationMethod = 1;
  s.keepOnTopWhenScrolling = 1;
  s.forceKeepOnTop = 1;
  s.iconColumnWidth = 16;
  s.clickSound = "click.wav";
  // Compared whole, so the order of the lines is fixed as well. MENU_TOP_DYNAMIC_CREATION is
  // absent although scriptLanguage is 2, because a bitmap bar rules it out.
  EXPECT_EQ(Defines(s, true, true, true),
            "#define MENU_TRANSPARENCY_EFFECT\n#define MENU_SCROLL_EFFECT\n#define MENU_DELAY_EFFECT\n"
            "#define MENU_SCROLL\n#define MENU_FILTERS\n#define MENU_BITMAP_POPUPS\n"
            "#define MENU_ENABLE_REVERSED_POPUPS\n#define MENU_VERTICAL\n#define MENU_SEPARATE_FRAME\n"
            "#define MENU_SYNCHRONIZATION\n#define MENU_POPUP_DYNAMIC_CREATION\n"
            "#define MENU_POPUP_UNDERLINE_ITEMS\n#define MENU_MULTIPLE_BACKGROUNDS\n#define MENU_BOLD_ON_HOVER\n"
            "#define MENU_BITMAP_TOP_LEVEL_ITEMS\n#define MENU_EX_BITMAP_TOP_LEVEL_ITEMS\n"
            "#define MENU_KEEP_VISIBLE\n#define FIX_IE_SELECT_BUG\n#define SHOW_ICONS\n#define PLAY_SOUNDS\n");

  // Without a bitmap bar the top level is created dynamically.
  s.topGenerationMethod = 0;
  // With method 0 the scheme file is not read either, hence the define for no bitmap items. The
  // icon width is still 16, but without the scan flag SHOW_ICONS stays out.
  const std::string defines = Defines(s, true, false, false);
  EXPECT_NE(defines.find("#define MENU_TOP_DYNAMIC_CREATION\n#define MENU_SYNCHRONIZATION\n"), std::string::npos);
  EXPECT_NE(defines.find("#define MENU_NO_BITMAP_POPUPS\n"), std::string::npos);
  EXPECT_NE(defines.find("#define MENU_NO_BITMAP_TOP_LEVEL_ITEMS\n"), std::string::npos);
  EXPECT_EQ(defines.find("SHOW_ICONS"), std::string::npos);
}

TEST(ScriptOptimizerTest, CommandLineQuotesEveryArgument) {
  ProgramPathOverride program("/opt/velliard");
  const CommandLine command = OutputCreator::GetOptimizerCommandLine(
      "/opt/velliard/scripts/menu_dom.js", "/tmp/KVTemp/qdrAbc123", "/srv/www/menu/menu_dom.js");
  EXPECT_TRUE(MatchesGolden(command.text, "optimizer-command.txt"));
  // Without a defines.txt the fifth argument is an empty string rather than left out, so the
  // source stays the sixth.
  EXPECT_EQ(command.arguments,
            (std::vector<std::string>{"/opt/velliard/extensions/Quellix", "-x", "/srv/www/menu/menu_dom.js",
                                      "/tmp/KVTemp/qdrAbc123", "", "/opt/velliard/scripts/menu_dom.js"}));
}

// The program folder holds the optimiser built beside the program, reached
// through a folder spelt in another case.
struct OptimizerFolder {
  GeneratorSandbox box;
  RecordingGenerationLog log;
  ScopedGenerationLog scopedLog{log};
  stdfs::path source = box.path() / "menu_dom.js";
  stdfs::path defines = box.path() / "defines.tmp";
  stdfs::path destination = box.path() / "out" / "menu_dom.js";

  OptimizerFolder() {
    stdfs::create_directories(box.program() / "Extensions");
    stdfs::create_directories(destination.parent_path());
    stdfs::create_symlink(stdfs::path(VELLIARD_BIN_DIR) / "extensions" / "Quellix",
                          box.program() / "Extensions" / "quellix");
    // The script mixes line ends, indents some directives and ends without a line break, so the
    // results show that kept lines pass unchanged. Lines a and e stand outside the blocks,
    // MENU_SCROLL decides between b and c, and d needs MENU_VERTICAL undefined.
    WriteBytes(source,
               "a\r\n//#ifdef MENU_SCROLL\r\nb\r\n//#else\r\nc\r\n//#endif\r\n"
               "  //#ifndef MENU_VERTICAL\nd\n  //#endif\ne");
  }
  // Calls the optimiser without the fallback copy, so a failure shows as false. The old
  // destination is left in place for the run to read.
  bool Optimize(const std::string& defineText) {
    WriteBytes(defines, defineText);
    return OutputCreator::RunScriptOptimizer(source.string(), defines.string(), destination.string());
  }
};

TEST(ScriptOptimizerTest, KeepsTheBlocksOfTheDefinedFeatures) {
  OptimizerFolder f;
  ASSERT_TRUE(f.Optimize("#define MENU_SCROLL\n#define MENU_HORIZONTAL\n"));
  // The first line names the defines sorted, not in the order given, and includes MENU_HORIZONTAL,
  // which no block asks about.
  EXPECT_EQ(ReadBytes(f.destination), "//#features MENU_HORIZONTAL MENU_SCROLL\na\r\nb\r\nd\ne");
  EXPECT_TRUE(f.log.Contains("Optimizing JavaScript file: " + f.destination.string()));

  stdfs::remove(f.destination);
  ASSERT_TRUE(f.Optimize("#alldef\n"));
  // With #alldef MENU_VERTICAL counts as defined too, so the #ifndef block loses d.
  EXPECT_EQ(ReadBytes(f.destination), "//#features *\na\r\nb\r\ne");

  // The global define file of the program folder counts as well.
  stdfs::remove(f.destination);
  WriteBytes(f.box.program() / "defines.txt", "#define MENU_VERTICAL\n");
  const CommandLine command = OutputCreator::GetOptimizerCommandLine("s", "f", "d");
  EXPECT_EQ(command.arguments[4], (f.box.program() / "defines.txt").string());
  ASSERT_TRUE(f.Optimize(""));
  EXPECT_EQ(ReadBytes(f.destination), "//#features MENU_VERTICAL\na\r\nc\r\ne");

  // A script without blocks comes out as it is.
  WriteBytes(f.source, "var a;\n// #ifdef in a comment\nvar s = '//#ifdef X';\n");
  // The destination still carries a feature line from the last run, yet none is added here. A
  // space after the slashes, or other text before them, keeps a line from being a directive.
  ASSERT_TRUE(f.Optimize(""));
  EXPECT_EQ(ReadBytes(f.destination), "var a;\n// #ifdef in a comment\nvar s = '//#ifdef X';\n");
}

// Menus that share a script folder share its runtime: a later menu without
// a feature keeps the code an earlier one needed. Only a well-formed first
// line of the destination counts.
TEST(ScriptOptimizerTest, AMenuKeepsTheFeaturesOfEarlierMenusInItsFolder) {
  OptimizerFolder f;
  ASSERT_TRUE(f.Optimize("#define MENU_SCROLL\n"));
  // The destination stays, so this run takes MENU_SCROLL from its first line and works with both
  // features: b is kept and d goes.
  ASSERT_TRUE(f.Optimize("#define MENU_VERTICAL\n"));
  EXPECT_EQ(ReadBytes(f.destination), "//#features MENU_SCROLL MENU_VERTICAL\na\r\nb\r\ne");
  ASSERT_TRUE(f.Optimize("#alldef\n"));
  ASSERT_TRUE(f.Optimize(""));
  EXPECT_EQ(ReadBytes(f.destination), "//#features *\na\r\nb\r\ne");

  // The feature list starts mid-line, stands on the second line, or holds characters not accepted
  // in a name. It is then ignored whole, so c comes out instead of b.
  for (const char* earlier : {"var x; //#features MENU_SCROLL\n", "\n//#features MENU_SCROLL\n",
                              "//#features MENU_SCROLL;alert(1) M-X\n"}) {
    SCOPED_TRACE(earlier);
    WriteBytes(f.destination, earlier);
    ASSERT_TRUE(f.Optimize("#define MENU_VERTICAL\n"));
    EXPECT_EQ(ReadBytes(f.destination), "//#features MENU_VERTICAL\na\r\nc\r\ne");
  }
}

// Many pages made one after another: a run like an earlier one writes what
// the tool wrote then, and anything the tool reads that differs starts it.
TEST(ScriptOptimizerTest, InsideAReuseScopeOnlyANewRunStartsTheTool) {
  OptimizerFolder f;
  struct Step {
    const char* name;
    const char* source;  // null: as before
    const char* defines;
    bool keepDestination;
    const char* want;
    int toolRuns;
  };
  // "again" repeats the inputs of "first" and starts nothing. "earlier script" has the same source
  // and defines, but the kept destination is part of the comparison, so the tool runs. The last
  // source has no //# and is written straight out, hence 0.
  const Step steps[] = {
      {"first", nullptr, "#define MENU_SCROLL\n", false, "//#features MENU_SCROLL\na\r\nb\r\nd\ne", 1},
      {"again", nullptr, "#define MENU_SCROLL\n", false, "//#features MENU_SCROLL\na\r\nb\r\nd\ne", 0},
      {"other features", nullptr, "#define MENU_VERTICAL\n", false, "//#features MENU_VERTICAL\na\r\nc\r\ne", 1},
      // The features the existing script lists count.
      {"earlier script", nullptr, "#define MENU_SCROLL\n", true,
       "//#features MENU_SCROLL MENU_VERTICAL\na\r\nb\r\ne", 1},
      {"other source", "x\n//#ifdef MENU_SCROLL\ny\n//#endif\n", "#define MENU_SCROLL\n", false,
       "//#features MENU_SCROLL\nx\ny\n", 1},
      {"no directives", "var a = 1;\r\n// #ifdef\n", "", false, "var a = 1;\r\n// #ifdef\n", 0},
  };
  // Must outlive the loop and the failed runs below, since the remembered runs are freed with the
  // outermost scope.
  OutputCreator::OptimizerRunsReused reuse;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.source) WriteBytes(f.source, step.source);
    if (!step.keepDestination) stdfs::remove(f.destination);
    // The counter is a running total for the thread, so a step is judged by the difference.
    const int before = OutputCreator::OptimizerRunsReused::ToolRuns();
    ASSERT_TRUE(f.Optimize(step.defines));
    EXPECT_EQ(ReadBytes(f.destination), step.want);
    EXPECT_EQ(OutputCreator::OptimizerRunsReused::ToolRuns() - before, step.toolRuns);
  }

  // A failed run is not remembered: it fails again.
  WriteBytes(f.source, "x\n//#ifdef MENU_SCROLL\ny\n");
  // The missing #endif makes the tool fail, and the function returns before anything is stored, so
  // both rounds start it.
  for (int i = 0; i < 2; ++i) {
    stdfs::remove(f.destination);
    const int before = OutputCreator::OptimizerRunsReused::ToolRuns();
    EXPECT_FALSE(f.Optimize("#alldef\n"));
    EXPECT_EQ(OutputCreator::OptimizerRunsReused::ToolRuns() - before, 1);
    EXPECT_FALSE(stdfs::exists(f.destination));
  }
}

TEST(ScriptOptimizerTest, WithoutAReuseScopeEveryRunStartsTheTool) {
  OptimizerFolder f;
  {
    OutputCreator::OptimizerRunsReused reuse;
    ASSERT_TRUE(f.Optimize("#define MENU_SCROLL\n"));
  }
  const int before = OutputCreator::OptimizerRunsReused::ToolRuns();
  // With the destination gone the inputs equal those of the run in the scope, so the new start is
  // due to the scope's end alone.
  stdfs::remove(f.destination);
  ASSERT_TRUE(f.Optimize("#define MENU_SCROLL\n"));
  EXPECT_EQ(OutputCreator::OptimizerRunsReused::ToolRuns() - before, 1);
}

TEST(ScriptOptimizerTest, AFailedOptimisationStillDeliversTheScript) {
  OptimizerFolder f;
  // Unbalanced blocks make the optimiser fail.
  WriteBytes(f.source, "x\n//#ifdef MENU_SCROLL\ny\n");
  EXPECT_FALSE(f.Optimize("#alldef\n"));
  // The failed tool leaves nothing behind, so the script found below must come from the copy.
  EXPECT_FALSE(stdfs::exists(f.destination));
  ASSERT_TRUE(OutputCreator::OptimizeOrCopyScript(f.source.string(), f.defines.string(), f.destination.string(),
                                                  "menu_dom.js"));
  // The copy keeps the directive lines, which are plain comments in JavaScript, and the code of
  // the whole source.
  EXPECT_EQ(ReadBytes(f.destination), "x\n//#ifdef MENU_SCROLL\ny\n");
  EXPECT_TRUE(f.log.Contains("Error: Failed to optimize JavaScript file: menu_dom.js"));

  // A missing optimiser is the same.
  stdfs::remove(f.box.program() / "Extensions" / "quellix");
  stdfs::remove(f.destination);
  WriteBytes(f.source, "z\n");
  EXPECT_TRUE(OutputCreator::OptimizeOrCopyScript(f.source.string(), "", f.destination.string(), "menu_dom.js"));
  EXPECT_EQ(ReadBytes(f.destination), "z\n");

  // Only a destination that cannot be written at all is a failure.
  stdfs::remove(f.destination);
  // A folder at the destination defeats the copy too, and the tool is already gone, so nothing is
  // left to deliver the script.
  stdfs::create_directories(f.destination);
  EXPECT_FALSE(OutputCreator::OptimizeOrCopyScript(f.source.string(), "", f.destination.string(), "menu_dom.js"));
  EXPECT_TRUE(f.log.Contains("Error: could not create " + f.destination.string() + ": cannot write \"" +
                             f.destination.string() + "\": not a regular file"));
}

}  // namespace
