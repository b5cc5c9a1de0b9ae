// The designer run as a user runs it: the built program in its program
// folder, driven by its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "generator/ChildProcessRunner.h"
#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"
#include "skins/SkinRepository.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int code;
  std::string output;  // standard output and error together
};

class CommandLineTest : public ::testing::Test {
 protected:
  RunResult Velliard(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(VELLIARD_BIN_DIR) + "/Velliard");
    RunResult run;
    run.code = RunRedirectedFor(CommandLine::FromArguments(args), false, run.output, std::chrono::seconds(120));
    return run;
  }

  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path p = sandbox.path() / name;
    platform::fs::WriteFileAtomic(p, text);
    return p;
  }

  // A hand-over file naming `folder` as the output folder.
  std::string HandOver(const fs::path& folder) {
    return "--ini=" + Write("handover.ini", "[Output]\r\nOutputDir=" + folder.string() + "\r\nOutputName=index.htm\r\n")
                          .string();
  }

  std::string SampleDocument() {
    const fs::path copy = sandbox.path() / "menu.tws";
    fs::copy_file(fs::path(VELLIARD_SOURCE_DIR) / "samples" / "sample.tws", copy);
    return copy.string();
  }

  static std::string Read(const fs::path& p) {
    std::string s;
    EXPECT_TRUE(platform::fs::ReadFile(p, s)) << p;
    return s;
  }

  platform::testing::Sandbox sandbox;
  const fs::path site = sandbox.path() / "site";
};

TEST_F(CommandLineTest, HelpListsTheOptions) {
  const RunResult run = Velliard({"--help"});
  EXPECT_EQ(run.code, 0);
  for (const char* option : {"--edit", "--gallery", "--fix", "--ini", "--generate", "--xml", "--kvs"}) {
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
  }
}

TEST_F(CommandLineTest, GeneratesTheDocumentIntoTheHandOversFolder) {
  const RunResult run = Velliard({"--generate", HandOver(site), SampleDocument()});
  ASSERT_EQ(run.code, 0) << run.output;
  const std::string page = Read(site / "index.htm");
  EXPECT_NE(page.find("Sample folder 1"), std::string::npos);
  EXPECT_TRUE(fs::exists(site / "menu_dom.js"));
}

TEST_F(CommandLineTest, AFirstBatchStartHasEveryShippedSkinAndANewDocumentWearsTheDefault) {
  const RunResult run = Velliard({"--kvs=Fresh"});
  ASSERT_EQ(run.code, 0) << run.output;
  const std::string catalogue = Read(fs::path(VELLIARD_BIN_DIR) / "kvsguid.tsv");
  const int shipped = static_cast<int>(std::count(catalogue.begin(), catalogue.end(), '\n'));
  ASSERT_GT(shipped, 0);

  const SkinRepository skins((sandbox.path() / "data" / "Quandor" / "Tarnwick" / "skins").string(), {VELLIARD_BIN_DIR});
  EXPECT_EQ(skins.Count(), shipped);
  EXPECT_GT(skins.Count("blue shiny"), 0);
  const Skin standard = skins.GetDefault();
  EXPECT_FALSE(standard.HasBlankSnapshot());
  fs::path saved;
  for (const auto& entry : fs::recursive_directory_iterator(sandbox.path())) {
    if (entry.path().filename() == "Fresh.kvs") saved = entry.path();
  }
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(Read(saved), standard.components.front().data);  // the default skin's .kvs comes first
}

TEST_F(CommandLineTest, GalleryPagesOfAnOlderInstallationDrawBitmapSamplesWithTheProgramsOwnPlugIn) {
  // The older installation has two bitmap schemes and a gallery naming
  // them, but neither the image plug-in nor the page templates.
  const fs::path older = sandbox.path() / "older";
  const fs::path runtime = fs::path(VELLIARD_SOURCE_DIR) / "runtime";
  fs::create_directories(older / "Schemes");
  fs::create_directories(older / "Graphics");
  for (const char* scheme : {"AzureGlossy", "AzureFlat"}) {
    for (const char* extension : {".kvs", ".sbs"}) {
      fs::copy_file(runtime / "Schemes" / (std::string(scheme) + extension),
                    older / "Schemes" / (std::string(scheme) + extension));
    }
    fs::copy(runtime / "Graphics" / scheme, older / "Graphics" / scheme, fs::copy_options::recursive);
  }
  Write("older/Schemes/Test.gal", "AzureGlossy\r\nAzureFlat\r\n");
  fs::create_directories(sandbox.path() / "config" / "Quandor" / "registry");
  Write("config/Quandor/registry/HKEY_CURRENT_USER.reg",
        "[Software\\Quandor\\TarnwickStudio\\Settings]\n\"ProgramPath\"=sz:\"" + older.string() +
            "\"\n\"Version\"=sz:\"4.0.3\"\n");

  const RunResult run = Velliard({"--gallery=Test"});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(Read(older / "Gallery" / "0.htm").find("AzureGlossy"), std::string::npos);
  for (const char* picture : {"AzureGlossy_m1_i0.png", "AzureGlossy_m1_i0h.png", "AzureFlat_m2_i1.png"}) {
    EXPECT_TRUE(fs::exists(older / "Gallery" / picture)) << picture;
  }
}

TEST_F(CommandLineTest, BatchRunsLoadNothingOfTheWindows) {
  const std::vector<std::vector<std::string>> runs = {{"--help"}, {"--generate", HandOver(site), SampleDocument()}};
  int n = 0;
  for (std::vector<std::string> args : runs) {
    SCOPED_TRACE(args[0]);
    // The loader writes each library it maps to a log of its own.
    const fs::path log = sandbox.path() / ("loaded" + std::to_string(++n));
    args.insert(args.begin(), {"/usr/bin/env", "LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + log.string(),
                               std::string(VELLIARD_BIN_DIR) + "/Velliard"});
    std::string output;
    ASSERT_EQ(RunRedirectedFor(CommandLine::FromArguments(args), false, output, std::chrono::seconds(120)), 0)
        << output;
    std::string loaded;
    for (const fs::directory_entry& entry : fs::directory_iterator(sandbox.path())) {
      if (entry.path().filename().string().rfind(log.filename().string() + ".", 0) == 0) loaded += Read(entry.path());
    }
    // The log is there: the program's own engine library is in it.
    EXPECT_NE(loaded.find("libvelliard-core.so"), std::string::npos);
    for (const char* library :
         {"velliard-ui.so", "libgtk-3", "libgdk-3", "webkit2gtk", "javascriptcoregtk", "litehtml"}) {
      EXPECT_EQ(loaded.find(library), std::string::npos) << library;
    }
  }
  EXPECT_TRUE(fs::exists(site / "index.htm"));
}

TEST_F(CommandLineTest, AnInteractiveRunLoadsTheWindowsFromTheirModule) {
  // Without a display the module's own reason is the proof that it loaded.
  std::string output;
  const int code = RunRedirectedFor(
      CommandLine::FromArguments({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                  std::string(VELLIARD_BIN_DIR) + "/Velliard", SampleDocument()}),
      false, output, std::chrono::seconds(120));
  EXPECT_EQ(code, 1) << output;
  EXPECT_NE(output.find("Error: unable to initialize user interface"), std::string::npos) << output;
  EXPECT_NE(output.find("--generate, --gallery and --kvs run without one"), std::string::npos) << output;
}

TEST_F(CommandLineTest, ImportsAnXmlStructureAndGeneratesIt) {
  const fs::path xml = Write("structure.xml",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<sitemap><node href=\"products.htm\"><text>Products</text>"
                             "<node href=\"tools.htm\"><text>Tools</text></node></node>"
                             "<node href=\"contact.htm\"><text>Contact</text></node></sitemap>\n");
  const RunResult run = Velliard({"--xml=" + xml.string(), HandOver(site), "--generate"});
  ASSERT_EQ(run.code, 0) << run.output;
  const std::string page = Read(site / "index.htm");
  for (const char* text : {"Products", "Tools", "Contact"}) {
    EXPECT_NE(page.find(text), std::string::npos) << text;
  }
}

TEST_F(CommandLineTest, AMissingBitmapSkinIsToldAndTheRunEndsWithTwo) {
  // A hand-over that names a bitmap skin the gallery does not hold.
  const fs::path ini = Write("handover.ini", "[Output]\r\nOutputDir=" + site.string() +
                                                 "\r\nOutputName=index.htm\r\n[Raw]\r\ngi2004=1\r\ngs2000=Nowhere\r\n");
  const RunResult run = Velliard({"--generate", "--ini=" + ini.string(), SampleDocument()});
  EXPECT_EQ(run.code, 2) << run.output;
  EXPECT_NE(run.output.find("The current menu project uses \"Nowhere\" skin which is unavailable. Default menu skin "
                            "will be applied."),
            std::string::npos)
      << run.output;
  // The menu is there, in the default skin.
  EXPECT_NE(Read(site / "index.htm").find("Sample folder 1"), std::string::npos);
}

TEST_F(CommandLineTest, WritesTheSchemeIntoTheFileNamed) {
  fs::create_directories(site);
  const fs::path target = site / "look.kvs";
  const RunResult run = Velliard({"--kvs=" + target.string(), SampleDocument()});
  ASSERT_EQ(run.code, 0) << run.output;
  std::string bytes;
  ASSERT_TRUE(platform::fs::ReadFile(target, bytes));
  EXPECT_GT(bytes.size(), 100u);
}

TEST_F(CommandLineTest, FailuresExitWithOneAndLeaveTheOutputAlone) {
  fs::create_directories(site);
  platform::fs::WriteFileAtomic(site / "index.htm", "good page");
  const fs::path damaged = Write("damaged.tws", std::string("XCOMPFILE\0\x05\0\0\0junk", 18));
  const fs::path blocker = Write("blocker", "a file where a folder must be");

  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"missing document", {"--generate", HandOver(site), (sandbox.path() / "none.tws").string()},
       "The menu document cannot be found under"},
      // Its first letter once made it a switch ("/s": write a scheme).
      {"mistyped absolute document", {"--generate", HandOver(site), "/srv-velliard-none/menus/typo.tws"},
       "The menu document cannot be found under"},
      {"damaged document", {"--generate", HandOver(site), damaged.string()}, "Cannot open file. Invalid file format."},
      {"unwritable output", {"--generate", HandOver(blocker / "site"), SampleDocument()}, "Error:"},
      {"unknown option", {"--bogus"}, "invalid command line options"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (fs::exists(sandbox.path() / "menu.tws")) fs::remove(sandbox.path() / "menu.tws");
    const RunResult run = Velliard(c.args);
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    EXPECT_EQ(Read(site / "index.htm"), "good page");
  }
}

}  // namespace
