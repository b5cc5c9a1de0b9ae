#include "document/HandOver.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include "document/MenuModel.h"
#include "platform/fs/Files.h"
#include "platform/testing/Fifo.h"
#include "platform/testing/Sandbox.h"

namespace {

class HandOverTest : public ::testing::Test {
 protected:
  HandOverTest() { model.Reset(); }
  void Apply(const std::string& ini) {
    platform::fs::WriteFileAtomic(file, ini);
    ApplyHandOverFile(file.string(), model, hostMode);
  }

  platform::testing::Sandbox sandbox;
  platform::fs::Path file = sandbox.path() / "temp.ini";
  MenuModel model;
  std::int32_t hostMode = -1;
};

TEST_F(HandOverTest, RowsOfTheAddInsFile) {
  Apply(
      "[Output]\r\nScriptFolderUpload=/srv/web/js\r\nSeparateJS=TRUE\r\nObjectNumber=3\r\nOutputDir=/srv/web\r\n"
      "OutputName=index.htm\r\nScriptFolderHtml=js\r\nRelativePathPrefix=../\r\nModifyRelativePaths=true\r\n"
      "[General]\r\nOptimizeJS=True\r\nTrackPath=yes\r\n[ProjectManager]\r\nOutputObject=\r\nDataSources=\r\n");
  const MenuSettings& s = model.settings;
  EXPECT_EQ(s.optimizeScript, 1);
  EXPECT_EQ(s.trackPath, 0);  // only "true" is true
  EXPECT_EQ(s.separateScript, 1);
  EXPECT_EQ(s.relativePathPrefix, "../");
  EXPECT_EQ(s.objectNumber, 3);
  EXPECT_EQ(s.multipleObjects, 1);
  EXPECT_EQ(s.outputDir, "/srv/web");
  EXPECT_EQ(model.siteTools.siteOutputDir, "/srv/web");
  EXPECT_EQ(s.outputDirEmpty, 0);
  EXPECT_EQ(s.outputFileName, "index.htm");
  EXPECT_EQ(s.scriptFolderHtml, "js");
  EXPECT_EQ(s.scriptFolderUpload, "/srv/web/js");
  EXPECT_EQ(hostMode, 0);
}

TEST_F(HandOverTest, MissingAndEmptyValues) {
  model.settings.objectNumber = 5;
  model.settings.relativePathPrefix = "kept";
  model.settings.optimizeScript = 1;
  Apply("[Output]\r\nObjectNumber=\r\nOutputDir=\r\nModifyRelativePaths=false\r\nRelativePathPrefix=x\r\n");
  const MenuSettings& s = model.settings;
  EXPECT_EQ(s.optimizeScript, 0);  // no [General]: missing means false
  EXPECT_EQ(s.objectNumber, 5);
  EXPECT_EQ(s.multipleObjects, 1);
  EXPECT_EQ(s.outputDirEmpty, 1);
  EXPECT_EQ(s.outputDir, "");
  EXPECT_EQ(s.relativePathPrefix, "kept");

  for (const auto& [mode, want] : {std::pair<const char*, int>{"Dreamweaver", 2}, {"", 0}, {"other", 0}}) {
    Apply(std::string("[General]\r\nMode=") + mode + "\r\n");
    EXPECT_EQ(hostMode, want) << mode;
  }
}

TEST_F(HandOverTest, RawKeysWriteFieldsOfTheirKindInFileOrder) {
  model.settings.outputFileName = "before.htm";
  Apply(
      "[General]\r\nOptimizeJS=true\r\n"
      "[Raw]\r\n"
      "gi2696=0\r\n"       // beats OptimizeJS
      "gi1944=1\r\n"       // orientation
      "gi1940=-1\r\n"      // -1 cannot be set
      "ws4=/raw/dir\r\n"   // overridden later by OutputDir
      "ge1724\r\n"         // no '=': not a key
      "ge1724=\r\n"        // empty the index page names
      "gl1724=home.htm\r\n"
      "gl1724=\r\n"        // empty values are not appended
      "gl1724=main.htm\r\n"
      "gs2000=Raw skin\r\n"
      "gs1284=14px\r\n"    // an array element
      "gi1284=7\r\n"       // a string field addressed as an integer: skipped
      "gs1726=x\r\n"       // inside a list: skipped
      "gs99999999999=x\r\n"
      "xs2000=other record\r\n"
      "gq2000=unknown kind\r\n"
      "ws36=not a string\r\n"
      "[Output]\r\nOutputDir=/final\r\n");
  const MenuSettings& s = model.settings;
  EXPECT_EQ(s.optimizeScript, 0);
  EXPECT_EQ(s.orientation, 1);
  EXPECT_EQ(s.itemPadding, MenuSettings().itemPadding);
  EXPECT_EQ(model.siteTools.siteOutputDir, "/final");
  EXPECT_EQ(s.indexPageNames, (StringList{"home.htm", "main.htm"}));
  EXPECT_EQ(s.skinName, "Raw skin");
  EXPECT_EQ(s.fontSizes[1], "14px");
}

TEST_F(HandOverTest, BadObjectNumberThrowsAfterEarlierRowsApplied) {
  EXPECT_THROW(Apply("[General]\r\nOptimizeJS=true\r\n[Output]\r\nObjectNumber=x\r\nOutputName=late.htm\r\n"),
               boost::bad_lexical_cast);
  EXPECT_EQ(model.settings.optimizeScript, 1);
  EXPECT_NE(model.settings.outputFileName, "late.htm");
}

TEST_F(HandOverTest, MissingFileChangesNothing) {
  model.settings.optimizeScript = 1;
  ApplyHandOverFile((sandbox.path() / "absent.ini").string(), model, hostMode);
  EXPECT_EQ(model.settings.optimizeScript, 1);
  EXPECT_EQ(hostMode, -1);
}

// A value ends at a CR alone as at CR LF or LF: it never takes the next
// line's key into the folder or file name.
TEST_F(HandOverTest, EveryLineEndEndsAValue) {
  for (const char* end : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    const std::string e = end;
    Apply("[Output]" + e + "OutputDir=/srv/web" + e + "OutputName=index.htm" + e + "[General]" + e + "OptimizeJS=true");
    EXPECT_EQ(model.settings.outputDir, "/srv/web");
    EXPECT_EQ(model.settings.outputFileName, "index.htm");
    EXPECT_EQ(model.settings.optimizeScript, 1);
  }
}

// A FIFO or a device named as the hand-over is refused at once, not waited on
// or read without end, and the settings stay as they were.
TEST_F(HandOverTest, FifosAndDevicesAreRefusedAtOnce) {
  const platform::testing::UnwrittenFifo fifo(sandbox.path() / "handover.ini");
  model.settings.outputDir = "kept";
  for (const std::string& path : {fifo.path().string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    try {
      ApplyHandOverFile(path, model, hostMode);
      ADD_FAILURE() << "applied";
    } catch (const platform::fs::Error& e) {
      EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
    EXPECT_EQ(model.settings.outputDir, "kept");
  }
}

}  // namespace
