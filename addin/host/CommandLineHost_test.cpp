// The command-line page editor run as a user runs it: the built program and
// module in the program folder, a registry and temporary folder of the
// test's own, and a stand-in designer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "addin/ComServer.h"
#include "addin/HandOver.h"
#include "addin/MenuCode.h"
#include "addin/testing/FakeDesigner.h"
#include "addin/testing/FakeHost.h"
#include "platform/dl/DynamicLibrary.h"
#include "platform/fs/Files.h"
#include "platform/xml/HtmlPage.h"
#include "platform/process/ChildProcess.h"

namespace addin {
namespace {

namespace fs = std::filesystem;
namespace reg = platform::registry;

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

std::string Read(const fs::path& p) {
  std::string s;
  platform::fs::ReadFile(p, s);
  return s;
}

std::string Quoted(const reg::Value& v) {
  if (v.type == reg::kDword && v.data.size() == 4) {
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(v.data[static_cast<std::size_t>(i)]);
    return "REG_DWORD " + std::to_string(n);
  }
  std::string text = v.data;
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return (v.type == reg::kString ? "REG_SZ \"" : "type " + std::to_string(v.type) + " \"") + text + "\"";
}

// Every key and value of the two roots the registration writes, one per
// line, sorted; the module's path reads %MODULE%.
std::string Dump() {
  std::vector<std::string> lines;
  for (reg::Root root : {reg::Root::ClassesRoot, reg::Root::CurrentUser}) {
    std::vector<reg::KeyListing> keys;
    if (reg::ListTree(root, {}, keys) != reg::Status::Ok) continue;
    for (const reg::KeyListing& key : keys) {
      if (key.path.empty()) continue;
      const std::string name = std::string(reg::RootName(root)) + "\\" + key.path;
      lines.push_back(name);
      for (const auto& [valueName, value] : key.values) {
        lines.push_back(name + " " + (valueName.empty() ? std::string("@") : "\"" + valueName + "\"") + " = " +
                        Quoted(value));
      }
    }
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  const std::string module = fs::canonical(SKELLBRIDGE_MODULE).string();
  for (std::size_t at = out.find(module); at != std::string::npos; at = out.find(module)) {
    out.replace(at, module.size(), "%MODULE%");
  }
  return out;
}

class CommandLineHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(site / "sub");
    platform::fs::WriteFileAtomic(page, kPage);
    Designer({});
  }

  void Designer(testing::FakeDesignerRun run) {
    testing::WriteFakeDesigner(designer, run);
    testing::RegisterDesigner(designer.string());
  }

  // A run of the program that goes on while the test does.
  struct Running {
    std::unique_ptr<platform::process::Process> process;
    fs::path out;
    fs::path err;
  };

  Running Start(std::vector<std::string> args, const std::string& name = "run",
                const std::string& program = SKELLBRIDGE_PATH) {
    args.insert(args.begin(), program);
    Running run{std::make_unique<platform::process::Process>(), sandbox.path() / (name + ".out"),
                sandbox.path() / (name + ".err")};
    const int outFd = ::open(run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = ::open(run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (run.process->Start(args, -1, outFd, errFd) != 0) run.process.reset();
    ::close(outFd);
    ::close(errFd);
    return run;
  }

  Outcome Finish(Running run) {
    Outcome outcome;
    if (run.process == nullptr) return outcome;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (run.process->Running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (run.process->Running()) run.process->Terminate();
    run.process->GetExitCode(outcome.code);
    outcome.out = Read(run.out);
    outcome.err = Read(run.err);
    return outcome;
  }

  Outcome Skellbridge(std::vector<std::string> args) { return Finish(Start(std::move(args))); }

  std::vector<std::string> PageArgs(const char* command, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {command, page.string(), "--web", site.string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  static constexpr const char* kPage =
      "<!DOCTYPE html>\n<html><head><title>Shop</title></head>\n<body>\n<h1>Shop</h1>\n"
      "<div id=\"nav\"><!--caret--></div>\n<p>Intro</p>\n</body></html>\n";
  const char* const kMenuLink = "//div[starts-with(@id,'TWSMenu')]//a";

  testing::AddinSandbox sandbox;
  const fs::path site = sandbox.path() / "site";
  const fs::path page = site / "sub" / "page.html";
  const fs::path designer = sandbox.path() / "bin" / "Velliard";
};

TEST_F(CommandLineHostTest, UsageErrorsAndAMissingRegistration) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  for (const Case& c : {Case{{}, 2, "no command given\nTry 'Skellbridge --help' for more information.\n"},
                        Case{{"frobnicate"}, 2, "unknown command \"frobnicate\""},
                        Case{{"insert"}, 2, "no page given"},
                        Case{{"insert", "a.html", "b.html"}, 2, "unexpected argument \"b.html\""},
                        Case{{"edit", "a.html", "--view-mode", "one"}, 2, "option \"--view-mode\" needs a value"},
                        Case{{"bar", "--yes"}, 2, "unexpected argument \"--yes\""},
                        Case{{"insert", "a.html", "--yes=no"}, 2, "option \"--yes\" takes no value"},
                        Case{{"insert", "--view-mode=one", "a.html"}, 2, "option \"--view-mode\" needs a value"},
                        Case{{"insert", "--frobnicate=1", "a.html"}, 2, "unexpected argument \"--frobnicate=1\""},
                        Case{{"insert", "--", "a.html", "b.html"}, 2, "unexpected argument \"b.html\""},
                        Case{{"register", "--", "--module"}, 2, "unexpected argument \"--module\""},
                        // Read as the designer reads them: these get as far as the registration.
                        Case{{"insert", "--web=/w", "--view-mode=1", "a.html"}, 1,
                             "the add-in is not registered"},
                        Case{{"insert", "--web", "/w", "--", "-a.html"}, 1, "the add-in is not registered"},
                        Case{{"insert", "a.html"}, 1, "the add-in is not registered"}}) {
    const Outcome run = Skellbridge(c.args);
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find(c.says), std::string::npos);
  }
  for (const char* option : {"--help", "-h"}) {
    const Outcome help = Skellbridge({option});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("Usage: Skellbridge COMMAND [PAGE]", 0), 0u) << help.out;
  }
  const Outcome version = Skellbridge({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("Skellbridge ", 0), 0u) << version.out;
}

// The registration writes the class, its ProgIDs, the application id and
// the page editor's add-in key; doing it twice changes nothing, and undoing
// it leaves every key the add-in shares with others.
TEST_F(CommandLineHostTest, RegistrationWritesTheAddinsKeysAndRemovesOnlyThose) {
  reg::DeleteKey(reg::Root::CurrentUser, {"Software"});  // the designer's key, which is not the add-in's
  ASSERT_EQ(Skellbridge({"register"}).code, 0);
  reg::DeleteKey(reg::Root::CurrentUser, {"Software", "Quandor"});  // the designer's record, tested below
  const std::string golden = Read(fs::path(VELLIARD_SOURCE_DIR) / "testdata" / "addin" / "registration.txt");
  EXPECT_EQ(Dump(), golden);
  ASSERT_EQ(Skellbridge({"register", "--module", SKELLBRIDGE_MODULE}).code, 0);
  reg::DeleteKey(reg::Root::CurrentUser, {"Software", "Quandor"});
  EXPECT_EQ(Dump(), golden);

  bool created = false;
  reg::CreateKey(reg::Root::ClassesRoot, {"CLSID", "{00000000-1111-2222-3333-444444444444}"}, created);
  reg::CreateKey(reg::Root::CurrentUser, {"Software", "Microsoft", "Office", "FrontPage", "Addins", "Other.Addin"},
                 created);
  ASSERT_EQ(Skellbridge({"unregister"}).code, 0);
  EXPECT_EQ(Dump(),
            "HKEY_CLASSES_ROOT\\AppID\n"
            "HKEY_CLASSES_ROOT\\CLSID\n"
            "HKEY_CLASSES_ROOT\\CLSID\\{00000000-1111-2222-3333-444444444444}\n"
            "HKEY_CURRENT_USER\\Software\n"
            "HKEY_CURRENT_USER\\Software\\Microsoft\n"
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\n"
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\FrontPage\n"
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\FrontPage\\Addins\n"
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Office\\FrontPage\\Addins\\Other.Addin\n");
  EXPECT_EQ(Skellbridge({"unregister"}).code, 0);
}

// Damaged settings never stop the registration: the file is kept aside, said
// so, and the add-in registered afresh. Settings that cannot be written make
// it fail with that reason instead of claiming a registration that is lost.
TEST_F(CommandLineHostTest, DamagedSettingsAreSetAsideAndUnwritableOnesFailTheRegistration) {
  const fs::path settings = reg::StoreFile(reg::Root::CurrentUser);
  platform::fs::WriteFileAtomic(settings, "[Software\\Quandor]\r\n\"ProgramPath\"=sz:\"/ho");
  const Outcome damaged = Skellbridge({"register"});
  EXPECT_EQ(damaged.code, 0) << damaged.err;
  EXPECT_NE(damaged.err.find("Skellbridge: The settings file \"" + settings.string() + "\" is damaged. It was kept as"),
            std::string::npos)
      << damaged.err;
  std::vector<reg::KeyListing> keys;
  ASSERT_EQ(reg::ListTree(reg::Root::CurrentUser, {"Software", "Microsoft", "Office", "FrontPage", "Addins"}, keys),
            reg::Status::Ok);

  // A file where the settings folder should be.
  fs::remove_all(settings.parent_path());
  ASSERT_TRUE(platform::fs::WriteTextFile(settings.parent_path(), "in the way"));
  const Outcome unwritable = Skellbridge({"register"});
  EXPECT_EQ(unwritable.code, 1);
  EXPECT_NE(unwritable.err.find("Skellbridge: the add-in cannot be registered while the settings cannot be written"),
            std::string::npos)
      << unwritable.err;
  EXPECT_EQ(unwritable.err.find("0x"), std::string::npos) << unwritable.err;
  fs::remove(settings.parent_path());
}

// Registering with --designer records the program that the add-in starts,
// as an installation would; a designer that is not there is refused.
TEST_F(CommandLineHostTest, RegistrationCanRecordTheDesigner) {
  reg::DeleteKey(reg::Root::CurrentUser, {"Software"});
  const Outcome missing = Skellbridge({"register", "--designer", (sandbox.path() / "nowhere").string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("no program stands at"), std::string::npos);
  EXPECT_EQ(GetPlugInProgramPath(kFrontPage), "");

  ASSERT_EQ(Skellbridge({"register", "--designer", designer.string()}).code, 0);
  EXPECT_EQ(GetPlugInProgramPath(kFrontPage), fs::canonical(designer).string());

  // An installed launcher is a link elsewhere: the program folder is where
  // the link leads, so the help beside the designer is found.
  const fs::path link = sandbox.path() / "launchers" / "Velliard";
  fs::create_directories(link.parent_path());
  fs::create_symlink(fs::relative(designer, link.parent_path()), link);
  ASSERT_EQ(Skellbridge({"register", "--designer", link.string()}).code, 0);
  EXPECT_EQ(GetPlugInProgramPath(kFrontPage), fs::canonical(designer).string());
  const Outcome help = Skellbridge({"help"});
  ASSERT_EQ(help.code, 0) << help.err;
  EXPECT_EQ(help.out, (fs::canonical(designer).parent_path() / "Help" / "Help.html").string() + "\n");

  // Without --designer a recorded designer that is still there stays, and
  // with none the one installed beside the add-in's program is recorded.
  ASSERT_EQ(Skellbridge({"register"}).code, 0);
  EXPECT_EQ(GetPlugInProgramPath(kFrontPage), fs::canonical(designer).string());
  fs::remove(designer);
  ASSERT_EQ(Skellbridge({"register"}).code, 0);
  const fs::path beside = fs::canonical(SKELLBRIDGE_PATH).parent_path() / "Velliard";
  EXPECT_EQ(GetPlugInProgramPath(kFrontPage), fs::canonical(beside).string());
}

// A copy of the program with no designer beside it and none recorded says
// so, rather than recording an empty path that fails at the first insert.
TEST_F(CommandLineHostTest, RegistrationWithoutADesignerToRecordFails) {
  reg::DeleteKey(reg::Root::CurrentUser, {"Software"});
  const fs::path alone = sandbox.path() / "alone" / "Skellbridge";
  fs::create_directories(alone.parent_path());
  fs::copy_file(SKELLBRIDGE_PATH, alone);
  const Outcome outcome = Finish(Start({"register", "--module", SKELLBRIDGE_MODULE}, "alone", alone.string()));
  EXPECT_EQ(outcome.code, 1) << outcome.err;
  EXPECT_NE(outcome.err.find("no designer stands beside this program at \"" + (alone.parent_path() / "Velliard").string() +
                             "\"; name it with --designer"),
            std::string::npos)
      << outcome.err;
  EXPECT_EQ(GetPlugInProgramPath(kFrontPage), "");
}

// Insert at the caret, edit and remove the menu through the module the
// registration names, on a page file.
TEST_F(CommandLineHostTest, InsertEditAndRemoveAMenuInAPageFile) {
  ASSERT_EQ(Skellbridge({"register"}).code, 0);
  Designer(testing::DesignerRun(0, true, "/m/first.tws"));
  Outcome run = Skellbridge(PageArgs("insert"));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(testing::MaskHandOverFolders(testing::FakeDesignerArguments(designer)),
            "--ini=" + (sandbox.temp() / "handover-N" / "temp.ini").string() + "\n");
  EXPECT_TRUE(fs::exists(site / "menu-files" / "menu1_m1_scr.js"));
  {
    platform::xml::HtmlPage doc = platform::xml::HtmlPage::Parse(Read(page), "page");
    const auto menus = doc.Select("//div[@id='nav']/div");
    ASSERT_EQ(menus.size(), 1u) << Read(page);
    EXPECT_EQ(doc.Attribute(menus[0], "id").value_or(""), MakeMenuId(1, "/m/first.tws"));
    EXPECT_EQ(doc.Attribute(doc.Select("//div/a").at(0), "href").value_or(""), "../index.htm");
    EXPECT_TRUE(doc.Select("//comment()").empty());
  }

  Designer(testing::DesignerRun(0, true, "/m/second.tws", "<b>edited</b>"));
  run = Skellbridge(PageArgs("edit", {"--active", kMenuLink}));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(testing::MaskHandOverFolders(testing::FakeDesignerArguments(designer)),
            "--ini=" + (sandbox.temp() / "handover-N" / "temp.ini").string() + "\n--\n/m/first.tws\n");
  {
    platform::xml::HtmlPage doc = platform::xml::HtmlPage::Parse(Read(page), "page");
    const auto menus = doc.Select("//div[@id='nav']/div[b]");
    ASSERT_EQ(menus.size(), 1u) << Read(page);
    EXPECT_EQ(doc.Attribute(menus[0], "id").value_or(""), MakeMenuId(1, "/m/second.tws"));
    EXPECT_TRUE(doc.Select("//a").empty());
  }

  run = Skellbridge(PageArgs("remove", {"--active", "//div/b", "--yes"}));
  ASSERT_EQ(run.code, 0) << run.err;
  platform::xml::HtmlPage doc = platform::xml::HtmlPage::Parse(Read(page), "page");
  EXPECT_TRUE(doc.Select("//div[@id='nav']/*").empty()) << Read(page);
  EXPECT_EQ(doc.Select("//h1").size(), 1u);
  EXPECT_FALSE(fs::exists(site / "menu-files" / "menu1_m1_scr.js"));
}

// Inserting, editing and removing a menu change the page's bytes only where
// the menu's division goes: odd but valid markup, comments, mixed CR LF and
// LF line ends, bytes outside ASCII, an XML declaration and an XHTML doctype
// all stay as they were, and the text after the caret stays in its
// paragraph. What only looks like the caret, in a script's string, inside
// another comment or in an attribute, is left alone.
TEST_F(CommandLineHostTest, MenuEditsChangeOnlyTheMenusDivision) {
  const std::string before =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<HEAD><Title>Caf\xC3\xA9 Shop</Title>\r\n"
      "<script type=\"text/javascript\">var c = \"<!--caret-->\";\n"
      "if (a < b && c > d) document.write(\"<div>x</div>\");</script>\r\n"
      "</HEAD>\n<body   class=main>\r\n<!-- an old <div> and <!--caret--> -->\n"
      "<DIV title=\"<!--caret-->\">Before ";
  const std::string after =
      "after the menu<br/>\r\n&nbsp;&copy; \xE9t\xE9 <b>bold</B></DIV>\n<ul><li>one<li>two</ul>\r\n"
      "<div class='box'><div>in</div></div>\n<img src='a.gif' alt=\"x > y\">\r\n</body>\r\n</html>\n";
  platform::fs::WriteFileAtomic(page, before + "<!--caret-->" + after);
  ASSERT_EQ(Skellbridge({"register"}).code, 0);

  // What stands between the two untouched parts.
  auto middle = [&]() -> std::string {
    const std::string now = Read(page);
    if (now.size() < before.size() + after.size() || now.compare(0, before.size(), before) != 0 ||
        now.compare(now.size() - after.size(), after.size(), after) != 0) {
      ADD_FAILURE() << "the page changed outside the menu:\n" << now;
      return std::string();
    }
    return now.substr(before.size(), now.size() - before.size() - after.size());
  };

  Designer(testing::DesignerRun(0, true, "/m/first.tws"));
  Outcome run = Skellbridge(PageArgs("insert"));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(middle(), MakeMenuDivision(MakeMenuId(1, "/m/first.tws"), "<a href=\"../index.htm\">Home</a>"));

  // Every edit replaces the division alone; the line break pasted after it
  // stays the one line break, however often the menu is edited.
  for (const char* document : {"/m/second.tws", "/m/third.tws"}) {
    SCOPED_TRACE(document);
    Designer(testing::DesignerRun(0, true, document, "<b>edited</b>"));
    run = Skellbridge(PageArgs("edit", {"--active", "//div[starts-with(@id,'TWSMenu')]/*"}));
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(middle(), MakeMenuDivision(MakeMenuId(1, document), "<b>edited</b>"));
  }

  run = Skellbridge(PageArgs("remove", {"--active", "//div/b", "--yes"}));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(middle(), "\n");
}

// A caret that stands where no markup may go is no place for the menu: the
// insertion is refused and the page keeps every byte. Beside a real caret
// such a look-alike is only text.
TEST_F(CommandLineHostTest, ACaretWhereNoMarkupMayGoIsRefused) {
  ASSERT_EQ(Skellbridge({"register"}).code, 0);
  const fs::path arguments = designer.string() + ".args";
  struct Case {
    std::string page;
    const char* says;
  };
  for (const Case& c :
       {Case{"<html><body><form><textarea name=\"t\"><!--caret--></textarea></form></body></html>\n",
             "Skellbridge: the caret <!--caret--> stands inside <textarea>, where no menu can go"},
        Case{"<html><head><title>Shop<!--caret--></title></head><body><p>x</p></body></html>\n", "inside <title>"},
        Case{"<html><body><svg><style><![CDATA[ rect{fill:red} <!--caret--> ]]></style></svg></body></html>\n",
             "in a CDATA section"},
        Case{"<html><body><p>Intro <!--caret--> more</p></body></html>\n", "inside <p>"},
        Case{"<html><body><table><tr><!--caret--><td>x</td></tr></table></body></html>\n", "inside <tr>"}}) {
    SCOPED_TRACE(c.page);
    platform::fs::WriteFileAtomic(page, c.page);
    fs::remove(arguments);
    const Outcome run = Skellbridge(PageArgs("insert"));
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(arguments)) << "the designer ran";
    EXPECT_EQ(Read(page), c.page);
  }

  const std::string before = "<html><body><textarea><!--caret--></textarea>\n<svg><![CDATA[ a<b ]]></svg>\n<div>";
  const std::string after = "</div></body></html>\n";
  platform::fs::WriteFileAtomic(page, before + "<!--caret-->" + after);
  Designer(testing::DesignerRun(0, true, "/m/first.tws"));
  const Outcome run = Skellbridge(PageArgs("insert"));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Read(page), before + MakeMenuDivision(MakeMenuId(1, "/m/first.tws"), "<a href=\"../index.htm\">Home</a>") +
                            after);
}

// A page whose lines all end in CR LF keeps them so with the menu in it.
TEST_F(CommandLineHostTest, TheMenuTakesTheLineEndsOfACrLfPage) {
  const std::string before = "<html>\r\n<body>\r\n<div>Before ";
  const std::string after = " after</div>\r\n</body>\r\n</html>\r\n";
  platform::fs::WriteFileAtomic(page, before + "<!--caret-->" + after);
  ASSERT_EQ(Skellbridge({"register"}).code, 0);
  Designer(testing::DesignerRun(0, true, "/m/first.tws", "<b>one</b>\n<b>two</b>"));
  const Outcome run = Skellbridge(PageArgs("insert"));
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string now = Read(page);
  ASSERT_EQ(now.compare(0, before.size(), before), 0) << now;
  ASSERT_EQ(now.compare(now.size() - after.size(), after.size(), after), 0) << now;
  EXPECT_NE(now.find("<b>one</b>\r\n<b>two</b>"), std::string::npos) << now;
  for (std::size_t i = now.find('\n'); i != std::string::npos; i = now.find('\n', i + 1)) {
    ASSERT_EQ(now[i - 1], '\r') << "a lone LF at " << i << " in\n" << now;
  }
}

// A page command that fails or does nothing, whatever the reason, ends with
// 1 and leaves the page as it was; a page that cannot be saved is refused
// before the designer starts. Only a page changed and saved, where asked,
// ends with 0.
TEST_F(CommandLineHostTest, EveryFailureAndEveryNoOpExitsWithOne) {
  ASSERT_EQ(Skellbridge({"register"}).code, 0);
  const std::string withMenu = "<html><body>\n" +
                               MakeMenuDivision(MakeMenuId(1, "/m/a.tws"), "<a href=\"../x.htm\">X</a>") +
                               "<p>text</p>\n</body></html>\n";
  const fs::path arguments = designer.string() + ".args";
  std::string crowded = "<html><body><p";
  for (int i = 0; i < 1025; ++i) crowded += " a" + std::to_string(i) + "=\"v\"";
  crowded += ">x</p><!--caret--></body></html>\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    testing::FakeDesignerRun run;
    std::string page;
    const char* says;
    bool readOnly = false;
    bool noDesigner = false;
  };
  const std::vector<Case> cases = {
      {"cancelled in the designer", PageArgs("insert"), testing::DesignerRun(1, true), kPage, "was not changed"},
      {"no result from the designer", PageArgs("insert"), testing::DesignerRun(0, false), kPage, "was not changed"},
      {"in another view", PageArgs("insert", {"--view-mode", "2"}), {}, kPage,
       "Tarnwick Add-in: Menu can be inserted in Design mode only."},
      {"nothing to edit", PageArgs("edit"), {}, kPage, "Tarnwick Add-in: No menu object is selected."},
      {"nothing to remove", PageArgs("remove", {"--yes"}), {}, kPage, "Tarnwick Add-in: No menu object is selected."},
      {"removal declined", PageArgs("remove", {"--active", "//div/a"}), {}, withMenu,
       "Are you sure you want to remove the selected menu?"},
      {"no designer", PageArgs("insert"), {}, kPage, "Tarnwick Add-in: Execute (): Cannot execute '\"\" --ini=\"",
       false, true},
      {"read-only page", PageArgs("insert"), {}, kPage, "Skellbridge: cannot write", true},
      {"a folder for a page", {"insert", site.string()}, {}, kPage, "cannot read the page"},
      {"an element of 1025 attributes", PageArgs("insert"), {}, crowded, "with more than 1024 attributes"},
      {"no such element", PageArgs("insert", {"--active", "//table"}), {}, kPage,
       "the XPath expression \"//table\" selects no element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(site / "menu-files");  // so that the next menu is number 1
    fs::permissions(page, fs::perms::owner_write, fs::perm_options::add);
    platform::fs::WriteFileAtomic(page, c.page);
    if (c.readOnly) fs::permissions(page, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Designer(c.run);
    if (c.noDesigner) reg::DeleteKey(reg::Root::CurrentUser, {"Software", "Quandor"});
    fs::remove(arguments);
    const Outcome run = Skellbridge(c.args);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(Read(page), c.page);
    if (c.readOnly) {
      EXPECT_FALSE(fs::exists(arguments)) << "the designer ran";
    }
  }
  fs::permissions(page, fs::perms::owner_write, fs::perm_options::add);
  platform::fs::WriteFileAtomic(page, kPage);

  Designer({});
  fs::remove_all(site / "menu-files");
  const fs::path out = sandbox.path() / "out.html";
  Outcome run = Skellbridge(PageArgs("insert", {"-o", out.string()}));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Read(page), kPage);
  EXPECT_NE(Read(out).find("TWSMenu1_"), std::string::npos);
}

// A page names the menu's document in a form of its own choosing; one that
// looks like an option of the designer is refused before the designer runs,
// and the page stays as it was.
TEST_F(CommandLineHostTest, APagesDocumentPathThatIsAnOptionStartsNothing) {
  ASSERT_EQ(Skellbridge({"register"}).code, 0);
  const fs::path victim = sandbox.path() / "victim.tws";
  const fs::path arguments = designer.string() + ".args";
  const std::string inject = "--kvs=" + victim.string();
  for (const std::string& division :
       {"<div id=\"TWSMenu1_\" menu-id=\"1\" file-path=\"" + inject + "\"><a href=\"x.htm\">X</a></div>",
        "<div id=\"TWSMenu1_\"><a href=\"x.htm\">X</a><object id=\"menuparams1\"><param name=\"file-path\" value=\"" +
            inject + "\"><param name=\"menu-id\" value=\"1\"></object></div>"}) {
    SCOPED_TRACE(division);
    const std::string text = "<html><body>\n" + division + "\n</body></html>\n";
    platform::fs::WriteFileAtomic(page, text);
    fs::remove(arguments);
    const Outcome run = Skellbridge(PageArgs("edit", {"--active", "//div/a"}));
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("Tarnwick Add-in: The menu's document \"" + inject + "\" is not a menu document"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(arguments)) << "the designer ran";
    EXPECT_FALSE(fs::exists(victim));
    EXPECT_EQ(Read(page), text);
  }
}

// Two page editors insert at once, really at the same time: into two webs,
// each designer works with its own hand-over file, and each web gets its own
// menu's files; into one web, where both would take the same menu number,
// the second is refused while the first runs.
TEST_F(CommandLineHostTest, TwoInsertionsAtOnce) {
  ASSERT_EQ(Skellbridge({"register"}).code, 0);
  // The designers wait for the test to let them finish.
  testing::FakeDesignerRun gated;
  gated.gate = (sandbox.path() / "gate").string();
  Designer(gated);
  const fs::path arguments = designer.string() + ".args";
  const fs::path otherSite = sandbox.path() / "other";
  const fs::path otherPage = otherSite / "page.html";
  const fs::path samePage = site / "second.html";
  fs::create_directories(otherSite);
  platform::fs::WriteFileAtomic(otherPage, kPage);
  platform::fs::WriteFileAtomic(samePage, kPage);
  // Waits until the first designer runs: then its web is taken.
  auto waitForDesigner = [&] {
    for (int i = 0; i < 2000 && !fs::exists(arguments); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(arguments));
  };

  fs::remove(arguments);
  Running first = Start(PageArgs("insert"), "first");
  waitForDesigner();
  fs::remove(arguments);
  Running second = Start({"insert", otherPage.string()}, "second");
  waitForDesigner();
  const Outcome thirdRun = Skellbridge({"insert", samePage.string(), "--web", site.string()});
  platform::fs::WriteFileAtomic(gated.gate, "");
  const Outcome firstRun = Finish(std::move(first));
  const Outcome secondRun = Finish(std::move(second));
  EXPECT_EQ(firstRun.code, 0) << firstRun.err;
  EXPECT_EQ(secondRun.code, 0) << secondRun.err;
  EXPECT_EQ(thirdRun.code, 1);
  EXPECT_NE(thirdRun.err.find("Tarnwick Add-in: Another menu is being inserted into this website."),
            std::string::npos)
      << thirdRun.err;

  EXPECT_NE(Read(page).find("TWSMenu1_"), std::string::npos);
  EXPECT_NE(Read(otherPage).find("TWSMenu1_"), std::string::npos);
  EXPECT_EQ(Read(samePage), kPage);
  EXPECT_TRUE(fs::exists(site / "menu-files" / "menu1_m1_scr.js"));
  EXPECT_TRUE(fs::exists(otherSite / "menu-files" / "menu1_m1_scr.js"));
  EXPECT_FALSE(fs::exists(site / "menu-files" / "menu2_m2_scr.js"));

  // Once the first is done, the web is free again.
  Designer({});
  const Outcome again = Skellbridge({"insert", samePage.string(), "--web", site.string()});
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_NE(Read(samePage).find("TWSMenu2_"), std::string::npos);
}

TEST_F(CommandLineHostTest, BarAndHelpWithoutAPage) {
  ASSERT_EQ(Skellbridge({"register"}).code, 0);
  Outcome run = Skellbridge({"bar"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "Tarnwick Add-in (top, temporary, visible)\n"
            "  Insert \"Insert menu\" icon only, visible, enabled, face 16x16\n"
            "  Edit \"Edit menu\" icon only, visible, enabled, face 16x16\n"
            "  Remove \"Remove menu\" icon only, visible, enabled, face 16x16\n"
            "  Help \"Tarnwick Add-in Help\" icon only, visible, enabled, face 16x16\n");
  run = Skellbridge({"help"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, (designer.parent_path() / "Help" / "Help.html").string() + "\n");
}

// The module serves its one class, and may be unloaded only when no object
// of it lives and no lock holds it.
TEST(ModuleTest, ServesTheAddinClassAndTellsWhenItCanGo) {
  platform::dl::DynamicLibrary module(SKELLBRIDGE_MODULE);
  const auto getClassObject = module.Find<DllGetClassObjectFunction>("DllGetClassObject");
  const auto canUnloadNow = module.Find<DllCanUnloadNowFunction>("DllCanUnloadNow");
  ASSERT_NE(getClassObject, nullptr);
  ASSERT_NE(canUnloadNow, nullptr);
  EXPECT_NE(module.Find<DllRegisterServerFunction>("DllRegisterServer"), nullptr);
  EXPECT_NE(module.Find<DllUnregisterServerFunction>("DllUnregisterServer"), nullptr);

  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClassObject("{00000000-1111-2222-3333-444444444444}", kIidIClassFactory, &object),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(getClassObject(kClsidAddin, kIidIDTExtensibility2, &object), E_NOINTERFACE);
  ASSERT_EQ(getClassObject("{70dcd97b-eccd-462e-97eb-ee534d57a8eb}", kIidIClassFactory, &object), S_OK);
  auto& factory = *static_cast<ClassFactory*>(object);

  const auto ui = std::make_shared<testing::FakeUi>();
  std::shared_ptr<AddinObject> addin;
  EXPECT_EQ(factory.CreateInstance(kIidIClassFactory, ui, addin), E_NOINTERFACE);
  EXPECT_EQ(canUnloadNow(), S_OK);
  ASSERT_EQ(factory.CreateInstance(kIidIDTExtensibility2, ui, addin), S_OK);
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  EXPECT_EQ(factory.LockServer(true), S_OK);
  addin.reset();
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  EXPECT_EQ(factory.LockServer(false), S_OK);
  EXPECT_EQ(canUnloadNow(), S_OK);
}

}  // namespace
}  // namespace addin
