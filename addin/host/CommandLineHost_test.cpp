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

  Outcome Skellbridge(std::vector<std::string> args) {
    args.insert(args.begin(), SKELLBRIDGE_PATH);
    const fs::path out = sandbox.path() / "stdout";
    const fs::path err = sandbox.path() / "stderr";
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    platform::process::Process process;
    Outcome run;
    const int started = process.Start(args, -1, outFd, errFd);
    ::close(outFd);
    ::close(errFd);
    if (started != 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (process.Running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (process.Running()) process.Terminate();
    process.GetExitCode(run.code);
    run.out = Read(out);
    run.err = Read(err);
    return run;
  }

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
  for (const Case& c : {Case{{}, 2, "no command given"},
                        Case{{"frobnicate"}, 2, "unknown command \"frobnicate\""},
                        Case{{"insert"}, 2, "no page given"},
                        Case{{"insert", "a.html", "b.html"}, 2, "unexpected argument \"b.html\""},
                        Case{{"edit", "a.html", "--view-mode", "one"}, 2, "option \"--view-mode\" needs a value"},
                        Case{{"bar", "--yes"}, 2, "unexpected argument \"--yes\""},
                        Case{{"insert", "a.html"}, 1, "the add-in is not registered"}}) {
    const Outcome run = Skellbridge(c.args);
    SCOPED_TRACE(run.err);
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find(c.says), std::string::npos);
  }
  const Outcome help = Skellbridge({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("Usage: Skellbridge", 0), 0u);
}

// The registration writes the class, its ProgIDs, the application id and
// the page editor's add-in key; doing it twice changes nothing, and undoing
// it leaves every key the add-in shares with others.
TEST_F(CommandLineHostTest, RegistrationWritesTheAddinsKeysAndRemovesOnlyThose) {
  reg::DeleteKey(reg::Root::CurrentUser, {"Software"});  // the designer's key, which is not the add-in's
  ASSERT_EQ(Skellbridge({"register"}).code, 0);
  const std::string golden = Read(fs::path(VELLIARD_SOURCE_DIR) / "testdata" / "addin" / "registration.txt");
  EXPECT_EQ(Dump(), golden);
  ASSERT_EQ(Skellbridge({"register", "--module", SKELLBRIDGE_MODULE}).code, 0);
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
}

// Insert at the caret, edit and remove the menu through the module the
// registration names, on a page file.
TEST_F(CommandLineHostTest, InsertEditAndRemoveAMenuInAPageFile) {
  ASSERT_EQ(Skellbridge({"register"}).code, 0);
  Designer(testing::DesignerRun(0, true, "/m/first.tws"));
  Outcome run = Skellbridge(PageArgs("insert"));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(testing::FakeDesignerArguments(designer), "--ini=" + (sandbox.temp() / "temp.ini").string() + "\n");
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
  EXPECT_EQ(testing::FakeDesignerArguments(designer),
            "--ini=" + (sandbox.temp() / "temp.ini").string() + "\n/m/first.tws\n");
  {
    platform::xml::HtmlPage doc = platform::xml::HtmlPage::Parse(Read(page), "page");
    const auto menus = doc.Select("//div[@id='nav']/div[b]");
    ASSERT_EQ(menus.size(), 1u) << Read(page);
    EXPECT_EQ(doc.Attribute(menus[0], "id").value_or(""), MakeMenuId(1, "/m/second.tws"));
    EXPECT_TRUE(doc.Select("//a").empty());
  }

  const std::string edited = Read(page);
  run = Skellbridge(PageArgs("remove", {"--active", "//div/b"}));
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.err.find("Are you sure you want to remove the selected menu?"), std::string::npos);
  EXPECT_EQ(Read(page), edited);
  run = Skellbridge(PageArgs("remove", {"--active", "//div/b", "--yes"}));
  ASSERT_EQ(run.code, 0) << run.err;
  platform::xml::HtmlPage doc = platform::xml::HtmlPage::Parse(Read(page), "page");
  EXPECT_TRUE(doc.Select("//div[@id='nav']/*").empty()) << Read(page);
  EXPECT_EQ(doc.Select("//h1").size(), 1u);
  EXPECT_FALSE(fs::exists(site / "menu-files" / "menu1_m1_scr.js"));
}

// A page is written only when the add-in changed it, and only where asked.
TEST_F(CommandLineHostTest, PageIsSavedOnlyWhenChanged) {
  ASSERT_EQ(Skellbridge({"register"}).code, 0);
  const fs::path stale = sandbox.temp() / "menu1.txt";
  struct Case {
    const char* what;
    testing::FakeDesignerRun run;
    bool stale;
    int code;
    const char* says;
  };
  for (const Case& c : {Case{"cancelled", testing::DesignerRun(1, true), false, 0, ""},
                        Case{"no new result", testing::DesignerRun(0, false), true, 0, ""},
                        Case{"in another view", {}, false, 0, "Menu can be inserted in Design mode only."}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(site / "menu-files");  // so that the next menu is number 1
    Designer(c.run);
    if (c.stale) platform::fs::WriteFileAtomic(stale, "<body>stale</body>");
    std::vector<std::string> more;
    if (std::string(c.says).find("Design") != std::string::npos) more = {"--view-mode", "2"};
    const Outcome run = Skellbridge(PageArgs("insert", more));
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(Read(page), kPage);
    EXPECT_FALSE(c.stale && fs::exists(stale));
  }

  Designer({});
  fs::remove_all(site / "menu-files");
  const fs::path out = sandbox.path() / "out.html";
  Outcome run = Skellbridge(PageArgs("insert", {"-o", out.string()}));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Read(page), kPage);
  EXPECT_NE(Read(out).find("TWSMenu1_"), std::string::npos);

  reg::DeleteKey(reg::Root::CurrentUser, {"Software", "Quandor"});
  run = Skellbridge(PageArgs("insert"));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("Tarnwick Add-in: Execute (): Cannot execute '\"\" --ini=\""), std::string::npos) << run.err;
  EXPECT_EQ(Read(page), kPage);

  EXPECT_EQ(Skellbridge({"insert", site.string()}).code, 1);  // a folder is no page
  run = Skellbridge(PageArgs("insert", {"--active", "//table"}));
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("the XPath expression \"//table\" selects no element"), std::string::npos) << run.err;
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
