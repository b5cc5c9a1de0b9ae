// The designer run as a user runs it: the built program in its program
// folder, driven by its command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "document/MenuDocument.h"
#include "document/MenuTree.h"
#include "generator/ChildProcessRunner.h"
#include "generator/PageInsertion.h"
#include "platform/fs/Files.h"
#include "platform/sqlite/Sqlite3x.h"
#include "platform/testing/Fifo.h"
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

  // A hand-over file naming `folder` as the output folder; each call writes
  // its own file, so a table of runs can name several folders.
  std::string HandOver(const fs::path& folder) {
    const std::string name = "handover" + std::to_string(++handOvers_) + ".ini";
    return "--ini=" + Write(name, "[Output]\r\nOutputDir=" + folder.string() + "\r\nOutputName=index.htm\r\n").string();
  }

  // An older installation in the sandbox, named by the settings: the bitmap
  // schemes with their .sbs files and pictures, the others' .kvs files only,
  // and a gallery "Test" of `gallery` (lines ending CR LF).
  fs::path OlderInstallation(const std::vector<std::string>& bitmapSchemes, const std::vector<std::string>& otherSchemes,
                             const std::vector<std::string>& gallery) {
    const fs::path older = sandbox.path() / "older";
    const fs::path runtime = fs::path(VELLIARD_SOURCE_DIR) / "runtime";
    fs::create_directories(older / "Schemes");
    fs::create_directories(older / "Graphics");
    for (const std::string& scheme : bitmapSchemes) {
      for (const char* extension : {".kvs", ".sbs"}) {
        fs::copy_file(runtime / "Schemes" / (scheme + extension), older / "Schemes" / (scheme + extension));
      }
      fs::copy(runtime / "Graphics" / scheme, older / "Graphics" / scheme, fs::copy_options::recursive);
    }
    for (const std::string& scheme : otherSchemes) {
      fs::copy_file(runtime / "Schemes" / (scheme + ".kvs"), older / "Schemes" / (scheme + ".kvs"));
    }
    std::string list;
    for (const std::string& name : gallery) list += name + "\r\n";
    Write("older/Schemes/Test.gal", list);
    fs::create_directories(sandbox.path() / "config" / "Quandor" / "registry");
    Write("config/Quandor/registry/HKEY_CURRENT_USER.reg",
          "[Software\\Quandor\\TarnwickStudio\\Settings]\n\"ProgramPath\"=sz:\"" + older.string() +
              "\"\n\"Version\"=sz:\"4.0.3\"\n");
    return older;
  }

  std::string SampleDocument(const std::string& name = "menu.tws") {
    const fs::path copy = sandbox.path() / name;
    fs::copy_file(fs::path(VELLIARD_SOURCE_DIR) / "samples" / "sample.tws", copy,
                  fs::copy_options::overwrite_existing);
    return copy.string();
  }

  // The designer run by user 65534 with a home of its own and nothing else
  // of this process's environment but the sanitizers' options.
  RunResult VelliardAs65534(const fs::path& home, const std::vector<std::string>& arguments) {
    const fs::path program = ProgramFolderFor65534();
    std::vector<std::string> args = {"/usr/bin/env", "-i", "HOME=" + home.string(), "PATH=/usr/bin:/bin",
                                     "LD_LIBRARY_PATH=" + program.string(),
                                     "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                     (program / "Velliard").string()};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) args.insert(args.begin() + 2, std::string(name) + "=" + value);
    }
    args.insert(args.end(), arguments.begin(), arguments.end());
    RunResult result;
    result.code = RunRedirectedFor(CommandLine::FromArguments(args), false, result.output, std::chrono::seconds(120));
    return result;
  }

  // The build's program folder when user 65534 can read it, else a copy of
  // it in the sandbox: a clone in a private folder (root's home is 0700) is
  // out of that user's reach. Links where the file system allows them.
  fs::path ProgramFolderFor65534() {
    if (program65534_) return *program65534_;
    const fs::path built = VELLIARD_BIN_DIR;
    std::string output;
    const int readable = RunRedirectedFor(
        CommandLine::FromArguments({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                    "/usr/bin/test", "-r", (built / "libvelliard-core.so").string()}),
        false, output, std::chrono::seconds(60));
    if (readable == 0) return *(program65534_ = built);
    const fs::path copy = sandbox.path() / "program";
    std::error_code ec;
    fs::copy(built, copy, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec) {
      fs::remove_all(copy);
      fs::copy(built, copy, fs::copy_options::recursive);
    }
    return *(program65534_ = copy);
  }
  std::optional<fs::path> program65534_;

  static std::string Read(const fs::path& p) {
    std::string s;
    EXPECT_TRUE(platform::fs::ReadFile(p, s)) << p;
    return s;
  }

  platform::testing::Sandbox sandbox;
  int handOvers_ = 0;
  const fs::path site = sandbox.path() / "site";
};

TEST_F(CommandLineTest, HelpListsTheOptions) {
  for (const char* option : {"--help", "-h"}) {
    const RunResult run = Velliard({option});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.output.rfind("Usage: Velliard [OPTION]... [DOCUMENT]\n", 0), 0u) << run.output;
    for (const char* listed : {"--edit", "--gallery", "--fix", "--ini", "--generate", "--xml", "--kvs", "--version"}) {
      EXPECT_NE(run.output.find(listed), std::string::npos) << listed;
    }
  }
  const RunResult version = Velliard({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.output.rfind("Velliard ", 0), 0u) << version.output;
}

// A command line that cannot be read is told on the terminal with the way
// to the help, and ends with 2 before anything starts.
TEST_F(CommandLineTest, UsageErrorsExitWithTwo) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--bogus"}, {"a.tws", "b.tws"}, {"--ini"}, {"--generate=maybe"}}) {
    SCOPED_TRACE(args.front());
    const RunResult run = Velliard(args);
    EXPECT_EQ(run.code, 2) << run.output;
    EXPECT_EQ(run.output.rfind("Velliard: Error: invalid command line options\n", 0), 0u) << run.output;
    EXPECT_NE(run.output.find("\nTry 'Velliard --help' for more information.\n"), std::string::npos) << run.output;
  }
  // A generation needs a menu: one from a document or an XML structure.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--generate"}, {"/g", HandOver(site)}, {"--fix", "--generate=true"}}) {
    SCOPED_TRACE(args.front());
    const RunResult run = Velliard(args);
    EXPECT_EQ(run.code, 2) << run.output;
    EXPECT_EQ(run.output.rfind("Velliard: --generate needs a menu document", 0), 0u) << run.output;
  }
  EXPECT_FALSE(fs::exists(site));
}

// The older switches do what the options do: "/g" generates the document
// after it, "/i" takes an absolute path, whose letters stay as they are.
TEST_F(CommandLineTest, GeneratesTheDocumentIntoTheHandOversFolder) {
  const fs::path mixedCase = sandbox.path() / "Site Of Mine";
  const fs::path ini =
      Write("Hand Over.INI", "[Output]\r\nOutputDir=" + mixedCase.string() + "\r\nOutputName=index.htm\r\n");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--generate", HandOver(site), SampleDocument()}, {"/g", "/i" + ini.string(), SampleDocument()}}) {
    SCOPED_TRACE(args.front());
    const RunResult run = Velliard(args);
    ASSERT_EQ(run.code, 0) << run.output;
    const fs::path folder = args.front() == "/g" ? mixedCase : site;
    const std::string page = Read(folder / "index.htm");
    EXPECT_NE(page.find("Sample folder 1"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "menu_dom.js"));
  }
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
  // The gallery is the database that ships with the program, not one made
  // from the shipped files at the start.
  const SkinRepository built((fs::path(VELLIARD_BIN_DIR) / "skins.db").string(), {VELLIARD_BIN_DIR},
                             SkinDatabaseMapper::Access::kReadOnly);
  EXPECT_EQ(skins.GetDatabaseValue("ShippedDatabase"), built.GetDatabaseValue("ShippedDatabase"));
  EXPECT_NE(built.GetDatabaseValue("ShippedDatabase"), "");
}

TEST_F(CommandLineTest, GalleryPagesOfAnOlderInstallationDrawBitmapSamplesWithTheProgramsOwnPlugIn) {
  // The older installation has two bitmap schemes and a gallery naming
  // them, but neither the image plug-in nor the page templates.
  const fs::path older = OlderInstallation({"AzureGlossy", "AzureFlat"}, {}, {"AzureGlossy", "AzureFlat"});
  const RunResult run = Velliard({"--gallery=Test"});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(Read(older / "Gallery" / "0.htm").find("AzureGlossy"), std::string::npos);
  for (const char* picture : {"AzureGlossy_m1_i0.png", "AzureGlossy_m1_i0h.png", "AzureFlat_m2_i1.png"}) {
    EXPECT_TRUE(fs::exists(older / "Gallery" / picture)) << picture;
  }
}

// Nor the picture, text and XML libraries: a batch run maps only what it
// uses, and these are the dearest part of a start.
TEST_F(CommandLineTest, BatchRunsLoadNothingOfTheWindowsNorOfPicturesTextOrXml) {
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
    for (const char* library : {"velliard-ui.so", "libgtk-3", "libgdk-3", "webkit2gtk", "javascriptcoregtk",
                                "litehtml", "libgdk_pixbuf", "libglib", "libcairo", "libpango", "libfontconfig",
                                "velliard-xml.so", "libxml2", "libxslt", "libicu"}) {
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

TEST_F(CommandLineTest, AMissingBitmapSkinIsToldAndTheRunEndsWithThree) {
  // A hand-over that names a bitmap skin the gallery does not hold.
  const fs::path ini = Write("handover.ini", "[Output]\r\nOutputDir=" + site.string() +
                                                 "\r\nOutputName=index.htm\r\n[Raw]\r\ngi2004=1\r\ngs2000=Nowhere\r\n");
  const RunResult run = Velliard({"--generate", "--ini=" + ini.string(), SampleDocument()});
  EXPECT_EQ(run.code, 3) << run.output;
  EXPECT_NE(run.output.find("The current menu project uses \"Nowhere\" skin which is unavailable. Default menu skin "
                            "will be applied."),
            std::string::npos)
      << run.output;
  // The menu is there, in the default skin.
  EXPECT_NE(Read(site / "index.htm").find("Sample folder 1"), std::string::npos);
}

// A document's sound options name files that the run copies onto the site:
// only a sound goes there, and a run asked for anything else fails with the
// option's name, putting nothing of that file on the site.
TEST_F(CommandLineTest, ASoundOptionPutsOnlyASoundOnTheSite) {
  const std::string wav("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\0\0\0\0", 44);
  const fs::path notes = Write("notes.wav", "my private notes\n");
  const fs::path click = Write("click.wav", wav);
  struct Case {
    std::string raw;
    int code;
    const char* says;
  };
  for (const Case& c : {Case{"gs3108=" + notes.string(), 1, "Item hover sound"},
                        Case{"gs3112=/etc/passwd", 1, "Item click sound"},
                        // A tree menu copies its sounds too.
                        Case{"gi1944=1\r\ngi3324=1\r\ngs3116=" + notes.string(), 1, "Popup open sound"},
                        Case{"gi1944=1\r\ngi3324=1\r\ngs3116=" + click.string(), 0, nullptr},
                        Case{"gs3116=" + click.string(), 0, nullptr}}) {
    SCOPED_TRACE(c.raw);
    fs::remove_all(site);
    fs::create_directories(site);
    const fs::path ini = Write("sound.ini", "[Output]\r\nOutputDir=" + site.string() +
                                                "\r\nOutputName=index.htm\r\n[Raw]\r\n" + c.raw + "\r\n");
    const RunResult run = Velliard({"--generate", "--ini=" + ini.string(), SampleDocument()});
    EXPECT_EQ(run.code, c.code) << run.output;
    if (c.says != nullptr) {
      EXPECT_NE(run.output.find(std::string("Error: the sound of the option \"") + c.says + "\" is not copied"),
                std::string::npos)
          << run.output;
    }
    int sounds = 0;
    for (const auto& entry : fs::recursive_directory_iterator(site)) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = Read(entry.path());
      EXPECT_EQ(bytes.find("my private notes"), std::string::npos) << entry.path();
      EXPECT_EQ(bytes.find("root:x:0:0:"), std::string::npos) << entry.path();
      if (bytes == wav) {
        ++sounds;
        EXPECT_EQ(entry.path().extension(), ".wav");
      }
    }
    EXPECT_EQ(sounds, c.code == 0 ? 1 : 0);
    // A refused sound is found before anything is written: the site stays
    // as it was.
    if (c.code != 0) {
      EXPECT_TRUE(fs::is_empty(site));
    }
    if (c.code == 0 && c.raw.find("gi3324=1") != std::string::npos) {
      EXPECT_TRUE(fs::exists(site / "tree_dom.js"));
    }
  }
}

// A document's item icons name files that the run copies onto the site:
// only a picture goes there, and a run asked for anything else fails with
// the option's name, putting nothing of that file on the site.
TEST_F(CommandLineTest, AnItemIconPutsOnlyAPictureOnTheSite) {
  const std::string gif("GIF89a\x01\0\x01\0\x80\0\0\xFF\xFF\xFF\0\0\0!\xF9\x04\x01\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02"
                        "D\x01\0;",
                        43);
  const fs::path home = Write("home.gif", gif);
  const fs::path notes = Write("notes.gif", "my private notes\n");
  const fs::path page = Write("page.html", gif + "<script>alert(1)</script>");
  struct Case {
    const char* property;
    std::string icon;
    std::string raw;
    int code;
    const char* says;
  };
  const std::string tree = "gi1944=1\r\ngi3324=1";
  for (const Case& c : {Case{"LeftIcon", notes.string(), "", 1, "Main (left) Icon"},
                        Case{"RightIcon", "/etc/passwd", "", 1, "Additional (right) Icon"},
                        Case{"RightIcon", page.string(), "", 1, "Additional (right) Icon"},
                        Case{"LeftIcon", home.string(), "", 0, nullptr},
                        // A tree menu copies its icons too.
                        Case{"LeftIcon", notes.string(), tree, 1, "Main (left) Icon"},
                        Case{"LeftIcon", home.string(), tree, 0, nullptr}}) {
    SCOPED_TRACE(c.icon + " " + c.raw);
    fs::remove_all(site);
    fs::create_directories(site);
    const fs::path document = sandbox.path() / "icons.tws";
    {
      Menu::Document doc;
      doc.Clear();
      doc.New();
      MenuItemData item;
      item.text = "With an icon";
      item.properties = {{"URL", "icon.htm"}, {c.property, c.icon}};
      const ItemId parent = MenuTree::InsertItem(false, 0, std::move(item), kRootId, -1, doc.GetModel(), nullptr);
      // With a pop-up: a top-level item shows its right icon only then.
      MenuItemData inner;
      inner.text = "Inner";
      inner.properties = {{"URL", "inner.htm"}};
      MenuTree::InsertItem(false, 0, std::move(inner), parent, -1, doc.GetModel(), nullptr);
      MenuTree::EnsurePlaceholders(kRootId, doc.GetModel(), nullptr);
      doc.Save(document.string());
    }
    const fs::path ini = Write("icon.ini", "[Output]\r\nOutputDir=" + site.string() +
                                               "\r\nOutputName=index.htm\r\n[Raw]\r\n" + c.raw + "\r\n");
    const RunResult run = Velliard({"--generate", "--ini=" + ini.string(), document.string()});
    EXPECT_EQ(run.code, c.code) << run.output;
    if (c.says != nullptr) {
      EXPECT_NE(run.output.find(std::string("Error: the picture of the option \"") + c.says + "\" is not copied"),
                std::string::npos)
          << run.output;
    }
    int pictures = 0;
    for (const auto& entry : fs::recursive_directory_iterator(site)) {
      if (!entry.is_regular_file()) continue;
      const std::string bytes = Read(entry.path());
      EXPECT_EQ(bytes.find("my private notes"), std::string::npos) << entry.path();
      EXPECT_EQ(bytes.find("root:x:0:0:"), std::string::npos) << entry.path();
      EXPECT_EQ(bytes.find("<script>alert(1)"), std::string::npos) << entry.path();
      if (bytes == gif) {
        ++pictures;
        EXPECT_EQ(entry.path().extension(), ".gif");
      }
    }
    EXPECT_EQ(pictures, c.code == 0 ? 1 : 0);
    if (c.code == 0) {
      EXPECT_NE(Read(site / "index.htm").find("With an icon"), std::string::npos);
    }
  }
}

// The file named is written, and one that is there is replaced: a batch
// run asks no question.
TEST_F(CommandLineTest, WritesTheSchemeIntoTheFileNamed) {
  fs::create_directories(site);
  const fs::path target = site / "look.kvs";
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing);
    if (existing) platform::fs::WriteFileAtomic(target, "old");
    const RunResult run = Velliard({"--kvs=" + target.string(), SampleDocument()});
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output.find("replace"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("The scheme is written to \"" + target.string() + "\".\n"), std::string::npos)
        << run.output;
    std::string bytes;
    ASSERT_TRUE(platform::fs::ReadFile(target, bytes));
    EXPECT_GT(bytes.size(), 100u);
  }
}

// A bare name is a scheme of the user's schemes folder: the extension is
// added once, whether or not the name carries it, and the run says where.
TEST_F(CommandLineTest, ASchemeNamedWithOrWithoutItsExtensionGetsItOnce) {
  struct Case {
    const char* name;
    const char* file;
  };
  for (const Case& c : {Case{"Plain", "Plain.kvs"}, Case{"Dotted.kvs", "Dotted.kvs"}, Case{"Loud.KVS", "Loud.kvs"}}) {
    SCOPED_TRACE(c.name);
    const RunResult run = Velliard({std::string("--kvs=") + c.name, SampleDocument()});
    ASSERT_EQ(run.code, 0) << run.output;
    const std::string said = "The scheme is written to \"";
    const std::size_t from = run.output.find(said);
    ASSERT_NE(from, std::string::npos) << run.output;
    const std::size_t begin = from + said.size();
    const fs::path written = run.output.substr(begin, run.output.find('"', begin) - begin);
    EXPECT_EQ(written.filename(), c.file);
    EXPECT_EQ(written.parent_path().filename(), "Schemes");
    EXPECT_TRUE(fs::is_regular_file(written)) << written;
  }
}

// A scheme written by name in a bitmap skin gets the skin's .sbs file and
// pictures beside it, so that a gallery naming it shows it.
TEST_F(CommandLineTest, ASchemeInABitmapSkinIsWrittenWithWhatItNeeds) {
  const fs::path legacy = sandbox.path() / "data" / "Quandor" / "Tarnwick" / "Legacy";
  struct Case {
    const char* scheme;
    std::string raw;  // the skin the hand-over gives the menu
    const char* sbs;  // what must lie beside the scheme
  };
  for (const Case& c : {Case{"Navy", "gi2004=1\r\ngs2000=NavyGlossy", "NavyGlossy"}, Case{"Plain", "gi2004=0", nullptr}}) {
    SCOPED_TRACE(c.scheme);
    const fs::path ini = Write("skin.ini", "[Output]\r\nOutputDir=" + site.string() +
                                               "\r\nOutputName=index.htm\r\n[Raw]\r\n" + c.raw + "\r\n");
    const RunResult written = Velliard({std::string("--kvs=") + c.scheme, "--ini=" + ini.string(), SampleDocument()});
    ASSERT_EQ(written.code, 0) << written.output;
    ASSERT_TRUE(fs::exists(legacy / "Schemes" / (std::string(c.scheme) + ".kvs"))) << written.output;
    if (c.sbs != nullptr) {
      EXPECT_TRUE(fs::exists(legacy / "Schemes" / (std::string(c.sbs) + ".sbs")));
      EXPECT_FALSE(fs::is_empty(legacy / "Graphics" / c.sbs));
    }
    Write("data/Quandor/Tarnwick/Legacy/Schemes/Mine.gal", std::string(c.scheme) + "\r\n");
    const RunResult gallery = Velliard({"--gallery=Mine"});
    EXPECT_EQ(gallery.code, 0) << gallery.output;
    EXPECT_NE(Read(legacy / "Gallery" / "0.htm").find(std::string(c.scheme) + "</a>"), std::string::npos);
  }
}

TEST_F(CommandLineTest, FailuresExitWithOneAndLeaveTheOutputAlone) {
  fs::create_directories(site);
  platform::fs::WriteFileAtomic(site / "index.htm", "good page");
  const fs::path damaged = Write("damaged.tws", std::string("XCOMPFILE\0\x05\0\0\0junk", 18));
  const fs::path blocker = Write("blocker", "a file where a folder must be");
  const std::string noOutputFolder =
      "--ini=" + Write("nowhere.ini", "[Output]\r\nOutputName=index.htm\r\n").string();
  const std::string noOutputName =
      "--ini=" + Write("nameless.ini", "[Output]\r\nOutputDir=" + site.string() + "\r\n").string();
  const std::string missingIni = (sandbox.path() / "none.ini").string();
  // Runs that opened it would wait for a writer; the time limit of each run
  // ends such a wait, and the FIFO lets the reader go after a while.
  const platform::testing::UnwrittenFifo fifo(sandbox.path() / "pipe");

  const std::string menu = SampleDocument();
  const std::string fifoPath = fifo.path().string();
  const std::string missingDocument = (sandbox.path() / "none.tws").string();

  // `first`: how the first line begins, the file and the reason the terminal
  // is told before the whole chain.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string reason;
    std::string first;
  };
  const std::vector<Case> cases = {
      {"missing document", {"--generate", HandOver(site), missingDocument}, "The menu document cannot be found under",
       missingDocument + ": No such file or directory\n"},
      // Its first letter once made it a switch ("/s": write a scheme).
      {"mistyped absolute document", {"--generate", HandOver(site), "/srv-velliard-none/menus/typo.tws"},
       "The menu document cannot be found under", "/srv-velliard-none/menus/typo.tws: No such file or directory\n"},
      {"damaged document", {"--generate", HandOver(site), damaged.string()}, "Cannot open file. Invalid file format.",
       damaged.string() + ": "},
      // The folder that cannot be made, with the system's reason.
      {"unwritable output", {"--generate", HandOver(blocker / "site"), menu},
       "could not create " + (blocker / "site").string() + ": Not a directory",
       menu + ": could not create " + (blocker / "site").string() + ": Not a directory\n"},
      {"missing INI file", {"--generate", "--ini=" + missingIni, menu},
       "The INI file cannot be found under \"" + missingIni + "\".", missingIni + ": No such file or directory\n"},
      {"INI file that cannot be reached", {"--generate", "--ini=" + (blocker / "h.ini").string(), menu},
       "The INI file cannot be found under", (blocker / "h.ini").string() + ": Not a directory\n"},
      {"missing gallery", {"--gallery=None"}, "The gallery \"None.gal\" cannot be found under", "None.gal: "},
      // The advice is for a command line, not for the designer's windows.
      {"no output folder", {"--generate", noOutputFolder, menu},
       "Error: Output directory for menu files not specified. Name it as OutputDir in the [Output] section of a "
       "file given with --ini, or save it in the menu document.",
       menu + ": Output directory for menu files not specified."},
      {"no output name", {"--generate", noOutputName, menu},
       "Error: Invalid output file name: none is given. Name it as OutputName in the [Output] section of a file "
       "given with --ini, or save it in the menu document.",
       menu + ": Invalid output file name: none is given."},
      {"FIFO as the document", {"--generate", HandOver(site), fifoPath}, "not a regular file", fifoPath + ": "},
      {"FIFO as the hand-over", {"--generate", "--ini=" + fifoPath, SampleDocument("fifo.tws")}, "not a regular file",
       fifoPath + ": "},
      {"device as the hand-over", {"--generate", "--ini=/dev/zero", SampleDocument("device.tws")},
       "not a regular file", "/dev/zero: "},
      {"FIFO as the XML structure", {"--generate", "--xml=" + fifoPath, HandOver(site)}, "not a regular file",
       fifoPath + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleDocument();  // as it was, whatever an earlier run did
    const RunResult run = Velliard(c.args);
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_EQ(run.output.rfind("Velliard: " + c.first, 0), 0u) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("window"), std::string::npos) << run.output;
    // The program did start: only the action's own failure is told.
    EXPECT_EQ(run.output.find("unable to initialize"), std::string::npos) << run.output;
    EXPECT_EQ(Read(site / "index.htm"), "good page");
  }
}

// A template page used as it was stored, because its file changed since
// the import or could not be imported again, is told, and the run ends
// with 4: the page is written, but not from what the file holds now.
TEST_F(CommandLineTest, ATemplateUsedAsStoredIsToldAndTheRunEndsWithFour) {
  const std::string stored = "<html><head></head><body><!--menu--></body></html>\n";
  const std::string edited = "<html><head></head><body>edited<!--menu--></body></html>\n";
  const fs::path page = Write("template.htm", stored);
  struct Case {
    const char* what;
    bool autoImport;
    std::string now;  // the template file at the run
    std::string says;
  };
  const std::vector<Case> cases = {
      {"as imported", false, stored, ""},
      {"changed since its import", false, edited,
       "Warning: The template file " + page.string() +
           " has been changed since the last time it was imported. Generating output using old version of the "
           "template file... (You will need to re-import the template in the Template window to use the new "
           "version.)"},
      {"imported again", true, edited, ""},
      {"imported again, but without the marker", true, "<html><head></head><body>edited</body></html>\n",
       "Error: Could not auto-import template. Reason: Could not find text marking the insertion point: <!--menu-->"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path document = sandbox.path() / "templated.tws";
    {
      Menu::Document doc;
      doc.Clear();
      doc.New();
      MenuSettings& s = doc.GetModel().settings;
      s.templateFile = page.string();
      s.templateText = stored;
      s.insertionPoint = static_cast<std::int32_t>(stored.find("<!--menu-->") + 11);
      std::uint32_t crc = 0;
      ASSERT_TRUE(ComputeTextCrc32(stored, crc));
      s.templateCrc = static_cast<std::int32_t>(crc);
      s.autoImportTemplate = c.autoImport ? 1 : 0;
      s.insertionMarkerText = "<!--menu-->";
      doc.Save(document.string());
    }
    platform::fs::WriteFileAtomic(page, c.now);
    fs::remove_all(site);
    const RunResult run = Velliard({"--generate", HandOver(site), document.string()});
    EXPECT_EQ(run.code, c.says.empty() ? 0 : 4) << run.output;
    if (c.says.empty()) {
      EXPECT_EQ(run.output.find("Warning:"), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("Error:"), std::string::npos) << run.output;
    } else {
      EXPECT_NE(run.output.find(c.says + "\n"), std::string::npos) << run.output;
    }
    const std::string written = Read(site / "index.htm");
    EXPECT_NE(written.find("Sample folder 1"), std::string::npos);
    EXPECT_EQ(written.find("edited") != std::string::npos, c.autoImport && c.says.empty()) << written;
  }
}

// A gallery line whose scheme is gone is told once, the pages are written
// with the others, and the run ends with 4; a line may name the scheme's
// file. Every run says where the pages are.
TEST_F(CommandLineTest, AGalleryLineWithoutItsSchemeIsToldAndThePagesAreWritten) {
  const fs::path older = OlderInstallation({"AzureFlat", "AmberFlat"}, {}, {});
  struct Case {
    const char* lines;
    int code;
    const char* gone;  // the line told, once
  };
  for (const Case& c : {Case{"AzureFlat\r\nAmberFlat\r\n", 0, nullptr}, Case{"AzureFlat.kvs\r\nAmberFlat.KVS\r\n", 0, nullptr},
                        Case{"AzureFlat\r\nGoneFlat\r\nAmberFlat\r\n", 4, "GoneFlat"}}) {
    SCOPED_TRACE(c.lines);
    fs::remove_all(older / "Gallery");
    Write("older/Schemes/Test.gal", c.lines);
    const RunResult run = Velliard({"--gallery=Test"});
    EXPECT_EQ(run.code, c.code) << run.output;
    EXPECT_NE(run.output.find("The gallery pages are written to \"" + (older / "Gallery").string() + "\".\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("unable to initialize"), std::string::npos) << run.output;
    const std::string first = Read(older / "Gallery" / "0.htm");
    for (const char* scheme : {"AzureFlat", "AmberFlat"}) EXPECT_NE(first.find(scheme), std::string::npos) << scheme;
    if (c.gone != nullptr) {
      const std::size_t at = run.output.find(c.gone);
      EXPECT_NE(at, std::string::npos) << run.output;
      EXPECT_EQ(run.output.find(c.gone, run.output.find('\n', at)), std::string::npos) << run.output;
    }
  }
}

// A re-run with nothing new leaves every page, script and picture as it was
// (same inode, same time); after one scheme changed, only what shows it is
// written again.
TEST_F(CommandLineTest, AGalleryReRunRewritesOnlyWhatAChangedSchemeShows) {
  const fs::path older = OlderInstallation({"AzureFlat", "AmberFlat"}, {"AmberDarkClassic", "AmberDarkFlat"},
                                          {"AzureFlat", "AmberDarkClassic", "AmberFlat", "AmberDarkFlat"});
  const fs::path runtime = fs::path(VELLIARD_SOURCE_DIR) / "runtime";
  // Each file of the pages' folder by name: its inode and time.
  const auto files = [&older] {
    std::map<std::string, std::pair<std::uint64_t, std::int64_t>> found;
    for (const auto& entry : fs::directory_iterator(older / "Gallery")) {
      if (entry.path().filename().string()[0] == '.') continue;  // the run's own notes
      const auto id = platform::fs::IdentityOf(entry.path());
      if (id) found[entry.path().filename().string()] = {id->inode, id->modifiedNs};
    }
    return found;
  };

  ASSERT_EQ(Velliard({"--gallery=Test"}).code, 0);
  const auto first = files();
  ASSERT_GT(first.size(), 8u);
  const RunResult again = Velliard({"--gallery=Test"});
  ASSERT_EQ(again.code, 0) << again.output;
  EXPECT_NE(again.output.find("The gallery pages are written to"), std::string::npos) << again.output;
  EXPECT_EQ(files(), first);

  // One simple and one bitmap scheme take another look: the page shows
  // both anew, and the bitmap one has new pictures.
  for (const auto& [scheme, look] : {std::pair<const char*, const char*>{"AmberDarkFlat", "AmberDarkClassic"},
                                     std::pair<const char*, const char*>{"AmberFlat", "AzureFlat"}}) {
    std::string bytes = Read(runtime / "Schemes" / (std::string(look) + ".kvs"));
    Write("older/Schemes/" + std::string(scheme) + ".kvs", bytes);
  }
  ASSERT_EQ(Velliard({"--gallery=Test"}).code, 0);
  const auto changed = files();
  EXPECT_NE(Read(older / "Gallery" / "0.htm"), "");
  std::set<std::string> rewritten;
  for (const auto& [name, id] : changed) {
    const auto before = first.find(name);
    if (before == first.end() || before->second != id) rewritten.insert(name);
  }
  EXPECT_TRUE(rewritten.count("0.htm"));
  for (const std::string& name : rewritten) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(name == "0.htm" || name.rfind("AmberDarkFlat_", 0) == 0 || name.rfind("AmberFlat_", 0) == 0);
  }
  EXPECT_TRUE(std::any_of(rewritten.begin(), rewritten.end(),
                          [](const std::string& name) { return name.rfind("AmberFlat_", 0) == 0; }));
  // And nothing more the time after.
  ASSERT_EQ(Velliard({"--gallery=Test"}).code, 0);
  EXPECT_EQ(files(), changed);
}

TEST_F(CommandLineTest, AGalleryThatCannotBeWrittenIsReadAndTheGenerationGoesOn) {
  if (::geteuid() != 0 || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "another user's run needs root and setpriv";
  // Another user, whose gallery and the folder it lies in are not theirs to write.
  const fs::path home = sandbox.path() / "home";
  fs::create_directories(home);
  fs::create_directories(site);
  fs::permissions(sandbox.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  const std::string menu = SampleDocument();
  const std::string handOver = HandOver(site);
  auto run = [&] { return VelliardAs65534(home, {"--generate", handOver, menu}); };
  ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown(site.c_str(), 65534, 65534), 0);
  const RunResult first = run();  // makes the user's folders and gallery
  ASSERT_EQ(first.code, 0) << first.output;
  const fs::path folder = home / ".local" / "share" / "Quandor" / "Tarnwick";
  const fs::path gallery = folder / "skins";
  // A page the generation never reads is damaged, and a run before met
  // it: a gallery that cannot be set aside is not checked for it at every
  // start, and is read as it is.
  const fs::path mark = gallery.string() + ".check";
  {
    int root = 0;
    int pageSize = 0;
    {
      sqlite3x::sqlite3_connection reading(gallery.string(), sqlite3x::open_mode::immutable);
      root = reading.execute_int("SELECT rootpage FROM sqlite_master WHERE name = 'TagsByName'");
      pageSize = reading.execute_int("PRAGMA page_size");
    }
    ASSERT_GT(root, 1);
    std::fstream file(gallery, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(root - 1) * pageSize);
    file << std::string(static_cast<std::size_t>(pageSize), '\xff');
    ASSERT_TRUE(file.flush());
    platform::fs::WriteFileAtomic(mark, "damage met: database disk image is malformed\n");
  }
  for (const auto& entry : fs::recursive_directory_iterator(folder)) ASSERT_EQ(::chown(entry.path().c_str(), 0, 0), 0);
  ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
  fs::permissions(gallery, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = Read(gallery);
  fs::remove(site / "index.htm");

  const RunResult later = run();
  EXPECT_EQ(later.code, 0) << later.output;
  EXPECT_NE(later.output.find("The skin gallery \"" + gallery.string() + "\" cannot be written"), std::string::npos)
      << later.output;
  EXPECT_EQ(later.output.find("damaged"), std::string::npos) << later.output;
  EXPECT_NE(Read(site / "index.htm").find("Sample folder 1"), std::string::npos);
  EXPECT_TRUE(Read(gallery) == before);
  EXPECT_TRUE(fs::exists(mark));
}

// A hand-over file its user may not read is named, with the system's reason.
TEST_F(CommandLineTest, AnIniFileThatCannotBeReadIsNamedWithTheReason) {
  if (::geteuid() != 0 || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "another user's run needs root and setpriv";
  const fs::path home = sandbox.path() / "home";
  fs::create_directories(home);
  fs::permissions(sandbox.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
  const std::string menu = SampleDocument();
  const fs::path ini = HandOver(site).substr(std::string("--ini=").size());
  fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write);  // root's alone
  const RunResult run = VelliardAs65534(home, {"--generate", "--ini=" + ini.string(), menu});
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_EQ(run.output.rfind("Velliard: " + ini.string() + ": ", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("Permission denied"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(site / "index.htm"));
}

// The program's folder is shared by every user of the machine; a run writes
// the skin it generates with into the user's own data folder, even when the
// program's folder is the user's to write (here the build's, as root).
TEST_F(CommandLineTest, SkinsAreWrittenToTheUsersFolderNotTheProgramsFolder) {
  const fs::path shipped = fs::path(VELLIARD_BIN_DIR) / "Schemes" / "AmberFlat.sbs";
  struct stat before {};
  ASSERT_EQ(::stat(shipped.c_str(), &before), 0);
  const fs::path ini = Write("handover.ini", "[Output]\r\nOutputDir=" + site.string() +
                                                 "\r\nOutputName=index.htm\r\n[Raw]\r\ngs2000=AmberFlat\r\ngi2004=1\r\n");
  const RunResult run = Velliard({"--generate", "--ini=" + ini.string(), SampleDocument()});
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(Read(site / "index.htm").find(".png"), std::string::npos);  // drawn with the bitmap skin
  const fs::path own = sandbox.path() / "data" / "Quandor" / "Tarnwick" / "Program";
  EXPECT_EQ(Read(own / "Schemes" / "AmberFlat.sbs"), Read(shipped));
  struct stat after {};
  ASSERT_EQ(::stat(shipped.c_str(), &after), 0);
  // Neither replaced nor written; its change time is not looked at, since a
  // test that links the program folder's files for another user changes it.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// What runs killed in the middle of an open, a save or a generation left in
// the temporary folder goes with the next run; the folder of a run that is
// still going (here this test, which holds it) stays.
TEST_F(CommandLineTest, TheNextRunRemovesTheLeftoversOfKilledRuns) {
  const fs::path tmp = sandbox.path() / "tmp";
  fs::create_directories(tmp);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  const fs::path kvtemp = platform::fs::PrivateTempRoot() / "KVTemp";
  const auto old = std::chrono::system_clock::now() - platform::fs::kLeftoverAge - std::chrono::seconds(5);
  for (const char* name : {"~KVUP11", "~KVUP12up"}) {
    fs::create_directories(kvtemp / name);
    Write(fs::relative(kvtemp / name / "in.ses", sandbox.path()).string(), std::string(100000, 'x'));
    ASSERT_TRUE(platform::fs::SetModificationTime(kvtemp / name, old));
  }
  const platform::fs::TempFolder live(kvtemp, "~KVUP");
  ASSERT_TRUE(platform::fs::SetModificationTime(live.path(), old));

  const RunResult run = Velliard({"--generate", HandOver(site), SampleDocument()});
  ::unsetenv("TMPDIR");
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_FALSE(fs::exists(kvtemp / "~KVUP11"));
  EXPECT_FALSE(fs::exists(kvtemp / "~KVUP12up"));
  EXPECT_TRUE(fs::exists(live.path()));
  // The run's own folders went with it.
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(kvtemp)) left.push_back(entry.path());
  EXPECT_EQ(left, std::vector<fs::path>{live.path()});
}

}  // namespace
