/*
 * Drives the add-in through a fake page editor and a fake designer program, then checks what
 * reached the page, the disk and the list of messages. The fixture prepares one web, one page with
 * one menu and an add-in that is not yet connected. A test sets how the designer behaves,
 * connects, clicks buttons by caption and compares the outcome. Tests that loop over cases build a
 * new FakeHost and CAddin for each one, so messages and injected faults do not carry over, while
 * the sandbox, registry and designer belong to the whole test and are reset by hand where a case
 * needs it.
 */
#include "addin/Addin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "addin/ButtonFaces.h"
#include "addin/MenuCode.h"
#include "addin/PathUtilities.h"
#include "addin/Registration.h"
#include "addin/testing/FakeDesigner.h"
#include "addin/testing/FakeHost.h"
#include "document/RegistryKey.h"
#include "platform/fs/Files.h"

namespace addin {
namespace {

namespace fs = std::filesystem;
namespace reg = platform::registry;
using testing::Fault;
using testing::FakeHost;
using testing::FakeNode;
using testing::ShownMessage;

// Written out here instead of taken from kAddinCaption, so a changed caption fails the tests.
const char kCaption[] = "Tarnwick Add-in";
// The document the page's menu names before an edit. It differs from the fake designer's default,
// "/m/new.tws", so a result shows which of the two was used.
const char kSavedAs[] = "/m/old.tws";

ShownMessage Info(const std::string& text) { return {text, kCaption, MessageIcon::Information}; }
ShownMessage Error(const std::string& text) { return {text, kCaption, MessageIcon::Error}; }

// Gives failed assertions readable text; an empty list prints as "(no message)" so that it is not
// mistaken for missing output.
std::string Describe(const std::vector<ShownMessage>& messages) {
  std::string out;
  for (const ShownMessage& m : messages) {
    out += (m.icon == MessageIcon::Error ? "[error] " : "[information] ") + m.caption + ": " + m.text + "\n";
  }
  return out.empty() ? "(no message)" : out;
}

class AddinTest : public ::testing::Test {
 protected:
  // Stops short of connecting, so a test can still inject faults, write menu files or change the
  // designer before the add-in sees them.
  void SetUp() override {
    fs::create_directories(site / "sub");
    Designer({});
    testing::RegisterDesigner(designer.string());
    Page(host);
    addin = std::make_shared<CAddin>(host.Ui());
  }

  // A page of the web below its root, with one menu around the active link:
  // its id and an object element both name menu 1 and kSavedAs.
  void Page(FakeHost& h) {
    h.webUrl = site.string();
    // The page lies one folder below the web's root, which is why links to the root's files need
    // "../".
    h.pageUrl = "file://" + (site / "sub" / "page.htm").string();
    FakeNode& menu = h.Add(h.Body(), "div", {{"id", MakeMenuId(1, kSavedAs)}});
    FakeNode& link = h.Add(menu, "a", {{"href", "../index.htm"}});
    FakeNode& object = h.Add(menu, "object", {{"id", "menuparams1"}});
    h.Add(object, "param", {{"name", "file-path"}, {"value", kSavedAs}});
    h.Add(object, "param", {{"name", "menu-id"}, {"value", "1"}});
    // The active element is the link inside the menu, not the division, so the commands have to
    // find the menu that encloses it.
    h.SetActive(&link);
  }

  // May be called again within a test to replace the designer's behaviour. An empty savedAs
  // becomes "/m/new.tws", so each run reports some document.
  void Designer(testing::FakeDesignerRun run) {
    if (run.savedAs.empty()) run.savedAs = "/m/new.tws";
    testing::WriteFakeDesigner(designer, run);
  }

  // Returns the result unchecked, because some tests expect S_FALSE. The add-in ignores the
  // connect mode and the null instance.
  HResult Connect() { return addin->OnConnection(host.Application(), 1, nullptr); }
  std::vector<ShownMessage>& Messages() { return host.Ui()->messages; }
  // The real folder name differs from run to run, so the expected text says "handover-N" and the
  // recorded arguments are masked to match. Each argument ends with a line break.
  std::string HandOverArgument() const {
    return "--ini=" + (sandbox.temp() / "handover-N" / "temp.ini").string() + "\n";
  }
  std::string DesignerArguments() const {
    return testing::MaskHandOverFolders(testing::FakeDesignerArguments(designer));
  }

  // The files are empty because only their names count, both for choosing the next menu number and
  // for deleting a menu's files.
  void MenuFiles(std::initializer_list<const char*> names) {
    fs::create_directories(site / "menu-files");
    for (const char* name : names) platform::fs::WriteFileAtomic(site / "menu-files" / name, "");
  }

  // Must stay the first member: the paths below are built from it, and as it is destroyed last,
  // the add-in and the host are gone before the sandbox is.
  testing::AddinSandbox sandbox;
  FakeHost host;
  const fs::path site = sandbox.path() / "site";
  const fs::path designer = sandbox.path() / "bin" / "Velliard";
  std::shared_ptr<CAddin> addin;
};

// The bar is temporary, at the top, with four icon buttons whose light grey
// shows in the system's button-face colour.
TEST_F(AddinTest, ConnectionAddsTheBarWithItsFourButtons) {
  ASSERT_EQ(Connect(), S_OK) << Describe(Messages());
  EXPECT_TRUE(Messages().empty());
  const auto bars = host.Bars().Bars();
  // An ASSERT, not an EXPECT, since the lines below index the first bar.
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0]->name, kCaption);
  EXPECT_EQ(bars[0]->position, 1);
  EXPECT_TRUE(bars[0]->temporary);
  EXPECT_TRUE(bars[0]->visible);

  struct Want {
    const char* caption;
    const char* tooltip;
    int bitmap;
  };
  // Listed in the order of the buttons on the bar, with the same bitmap ids that the connection
  // passes.
  const Want want[] = {{"Insert", "Insert menu", 213}, {"Edit", "Edit menu", 214}, {"Remove", "Remove menu", 215},
                       {"Help", "Tarnwick Add-in Help", 219}};
  ASSERT_EQ(bars[0]->buttons.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(want[i].caption);
    const host::MemoryButton& button = *bars[0]->buttons[i];
    EXPECT_EQ(button.caption, want[i].caption);
    EXPECT_EQ(button.tooltip, want[i].tooltip);
    EXPECT_EQ(button.style, 1);
    EXPECT_TRUE(button.visible);
    EXPECT_TRUE(button.enabled);
    EXPECT_EQ(button.handlers.size(), 1u);
    ASSERT_TRUE(button.face.has_value());
    // The face as loaded, before any colour is replaced; the pasted face is compared with it pixel
    // by pixel.
    const Bitmap original = LoadButtonFace(want[i].bitmap).value();
    // Checks for 256 pixels before the loop reads the pasted face by index.
    ASSERT_EQ(button.face->pixels.size(), 16u * 16u);
    int grey = 0;
    for (std::size_t p = 0; p < original.pixels.size(); ++p) {
      if (original.pixels[p] == kLightGrey) {
        ++grey;
        EXPECT_EQ(button.face->pixels[p], host.Ui()->faceColour) << p;
      } else {
        EXPECT_EQ(button.face->pixels[p], original.pixels[p]) << p;
      }
    }
    // Without a single light grey pixel the colour check above would pass without having tested
    // anything.
    EXPECT_GT(grey, 0);
  }

  // The same add-in then disconnects, which must take the bar away and stay silent.
  EXPECT_EQ(addin->OnDisconnection(0), S_OK) << Describe(Messages());
  EXPECT_TRUE(host.Bars().Bars().empty());
  EXPECT_TRUE(Messages().empty());
}

// The welcome flag is read and cleared under its own key, which is not the
// one the registration writes; only a 1 opens the help page, once.
TEST_F(AddinTest, WelcomeFlagOpensTheHelpPageOnce) {
  // The help page is looked for beside the designer registered in SetUp.
  const std::string help = (designer.parent_path() / "Help" / "Help.html").string();
  const std::string welcomeKey = kWelcomeKey;
  const std::string registeredKey = "Software\\Microsoft\\Office\\FrontPage\\Addins\\Tarnwick.Addin";
  struct Case {
    std::string key;  // empty: no key
    std::uint32_t value;
    bool opens;
  };
  // The value 2 tells "equal to 1" from "not zero", and the 1 under the registration's key shows
  // that this key is not consulted.
  for (const Case& c : {Case{"", 0, false}, Case{welcomeKey, 2, false}, Case{registeredKey, 1, false},
                        Case{welcomeKey, 1, true}}) {
    SCOPED_TRACE(c.key + " = " + std::to_string(c.value));
    // Drops what the previous case wrote. The designer's registration lies under a different key
    // and survives, which the last case needs to find the help page.
    reg::DeleteKey(reg::Root::CurrentUser, {"Software", "Microsoft"});
    if (!c.key.empty()) {
      RegistryKey("HKEY_CURRENT_USER\\" + c.key).Create();
      ASSERT_TRUE(WriteUserDword(c.key, "ShowWelcome", c.value));
    }
    // The second round stands for a later start with a new editor and add-in, when a flag that was
    // already used must open nothing.
    for (int run = 0; run < 2; ++run) {
      FakeHost h;
      auto a = std::make_shared<CAddin>(h.Ui());
      ASSERT_EQ(a->OnConnection(h.Application(), 1, nullptr), S_OK) << Describe(h.Ui()->messages);
      EXPECT_EQ(h.Ui()->opened, c.opens && run == 0 ? std::vector<std::string>{help} : std::vector<std::string>{});
    }
    // Connecting without a flag must not create the key either.
    if (c.key.empty()) {
      EXPECT_FALSE(RegistryKey("HKEY_CURRENT_USER\\" + welcomeKey).Exists());
    } else {
      // Only a flag that opened the page is reset to 0; in the other cases the stored value stays,
      // so the 2 is still a 2.
      EXPECT_EQ(ReadUserDword(c.key, "ShowWelcome"), c.opens ? 0u : c.value);
    }
  }
}

TEST_F(AddinTest, InsertPastesTheMenuTheDesignerMade) {
  // The arguments are the exit code, whether a result is written, and the document's path. The
  // path contains a space and so also tests how it is carried.
  Designer(testing::DesignerRun(0, true, "/home/u/My Menus/main.tws"));
  // Number 1 is taken by this file, so the new menu must become number 2 in both its id and its
  // script's name.
  MenuFiles({"menu1_m1_scr.js"});
  ASSERT_EQ(Connect(), S_OK);
  ASSERT_TRUE(host.Click("Insert"));
  EXPECT_TRUE(Messages().empty()) << Describe(Messages());
  // A new menu has no document yet, so the hand-over file is the only argument.
  EXPECT_EQ(DesignerArguments(), HandOverArgument());
  ASSERT_EQ(host.pasted.size(), 1u);
  // The link is relative to the page's folder, and the text ends with a line break, which an edit
  // leaves out.
  EXPECT_EQ(host.pasted[0],
            "<div id=\"TWSMenu2_L2hvbWUvdS9NeSUyME1lbnVzL21haW4udHdz\">\n<a href=\"../index.htm\">Home</a>\n</div>\n");
  EXPECT_TRUE(fs::exists(site / "menu-files" / "menu2_m2_scr.js"));
}

// The designer gets the menu's document; the division is replaced with one
// that names the document the designer saved. The line break pasted after
// the division is still in the page, so the new one brings none.
TEST_F(AddinTest, EditHandsTheDocumentOverAndReplacesTheDivision) {
  ASSERT_EQ(Connect(), S_OK);
  ASSERT_TRUE(host.Click("Edit"));
  EXPECT_TRUE(Messages().empty()) << Describe(Messages());
  // The document comes on its own line after "--", which ends the options.
  EXPECT_EQ(DesignerArguments(), HandOverArgument() + "--\n" + kSavedAs + "\n");
  ASSERT_EQ(host.replaced.size(), 1u);
  // The division is replaced as a whole, although the active element is the link inside it.
  EXPECT_EQ(host.replaced[0].first->tag, "DIV");
  // The number stays 1 while the rest of the id changes, because it now stands for the newly saved
  // document.
  EXPECT_EQ(host.replaced[0].second,
            "<div id=\"TWSMenu1_L20vbmV3LnR3cw==\">\n<a href=\"../index.htm\">Home</a>\n</div>");
}

// A page's "file-path" reaches the designer only as a document, after the
// end of its options; a value that is no menu document starts nothing.
TEST_F(AddinTest, EditGivesThePagesPathOnlyAsAMenuDocument) {
  const std::string page = (site / "sub").string();
  struct Case {
    const char* value;
    std::string document;  // empty: refused
  };
  // The first five are refused: two begin with a dash, one has another ending, one carries a line
  // break with more text behind it, and one has no name before ".tws". The others pass: absolute
  // and drive paths unchanged, with the extension in either case, and relative ones joined to the
  // page's folder. That is why "../--x.tws" is accepted: once joined, it no longer begins with a
  // dash.
  for (const Case& c : {Case{"--kvs=/home/u/.bashrc.tws", ""}, Case{"-x.tws", ""}, Case{"/etc/passwd", ""},
                        Case{"/m/menu.tws\n--generate", ""}, Case{"/m/.tws", ""}, Case{"/srvmenu.tws", "/srvmenu.tws"},
                        Case{"/m/Main.TWS", "/m/Main.TWS"}, Case{"menus/a b.tws", page + "/menus/a b.tws"},
                        Case{"../--x.tws", page + "/../--x.tws"}, Case{"C:\\Menus\\a.tws", "C:\\Menus\\a.tws"}}) {
    SCOPED_TRACE(c.value);
    const fs::path arguments = designer.string() + ".args";
    // The fake designer records its arguments here. Removing the record of the previous case makes
    // its presence prove that the designer ran in this one.
    fs::remove(arguments);
    FakeHost h;
    h.webUrl = site.string();
    h.pageUrl = "file://" + (site / "sub" / "page.htm").string();
    // This menu carries its number and path as attributes of the division, without an object
    // element, so the tested value is found there as it stands.
    FakeNode& menu = h.Add(h.Body(), "div", {{"id", "TWSMenu1_"}, {"menu-id", "1"}, {"file-path", c.value}});
    h.SetActive(&h.Add(menu, "a", {{"href", "../index.htm"}}));
    auto a = std::make_shared<CAddin>(h.Ui());
    ASSERT_EQ(a->OnConnection(h.Application(), 1, nullptr), S_OK);
    ASSERT_TRUE(h.Click("Edit"));
    if (c.document.empty()) {
      std::string shown = c.value;
      // The message shows a line break in the path as "?", so the expected text needs the same
      // change.
      std::replace(shown.begin(), shown.end(), '\n', '?');
      EXPECT_EQ(h.Ui()->messages, std::vector<ShownMessage>{Info("The menu's document \"" + shown +
                                                                 "\" is not a menu document (.tws file).\n\n"
                                                                 "The designer was not started.")});
      EXPECT_FALSE(fs::exists(arguments)) << "the designer ran";
      EXPECT_TRUE(h.replaced.empty());
    } else {
      EXPECT_TRUE(h.Ui()->messages.empty()) << Describe(h.Ui()->messages);
      // The whole value arrives as one argument, with its spaces kept.
      EXPECT_EQ(DesignerArguments(), HandOverArgument() + "--\n" + c.document + "\n");
    }
  }
}

TEST_F(AddinTest, RemoveAsksFirstAndDeletesTheMenusFiles) {
  // The second file belongs to menu 1 without being its script. The third only shares the
  // beginning "menu1" and belongs to menu 10, so it must survive.
  MenuFiles({"menu1_m1_scr.js", "menu1_arrow.gif", "menu10_m10_scr.js"});
  ASSERT_EQ(Connect(), S_OK);
  // The first answer is no, after which both the page and the files must be unchanged.
  host.Ui()->answers = {false};
  ASSERT_TRUE(host.Click("Remove"));
  EXPECT_EQ(host.Ui()->questions, std::vector<std::string>{"Are you sure you want to remove the selected menu?"});
  EXPECT_TRUE(host.replaced.empty());
  EXPECT_TRUE(fs::exists(site / "menu-files" / "menu1_m1_scr.js"));

  host.Ui()->answers = {true};
  // The same menu can be removed on the second try because the refused one left it in place.
  ASSERT_TRUE(host.Click("Remove"));
  EXPECT_TRUE(Messages().empty()) << Describe(Messages());
  ASSERT_EQ(host.replaced.size(), 1u);
  // An empty replacement takes the division out of the page.
  EXPECT_EQ(host.replaced[0].second, "");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(site / "menu-files")) left.push_back(entry.path().filename());
  // Comparing the complete listing shows both that menu 1's files are gone and that menu 10's file
  // was kept.
  EXPECT_EQ(left, std::vector<std::string>{"menu10_m10_scr.js"});
}

// A designer that is cancelled, or ends without a result, changes nothing
// and says nothing; the hand-over's files go with it, and a result file
// lying in the temporary folder is never taken for the designer's.
TEST_F(AddinTest, DesignerWithoutANewResultChangesNothing) {
  // Lies directly in the temporary folder, outside any hand-over folder. If it were picked up, its
  // text would end up in the page.
  platform::fs::WriteFileAtomic(sandbox.temp() / "menu1.txt", "<body>stale</body>");
  struct Case {
    const char* what;
    testing::FakeDesignerRun run;
  };
  // A result counts only together with exit code 0: the first case writes one but exits with 1,
  // and the last exits with 0 but writes none.
  for (const Case& c : {Case{"cancelled after writing", testing::DesignerRun(1, true)},
                        Case{"other exit code", testing::DesignerRun(3, false)},
                        Case{"no result", testing::DesignerRun(0, false)}}) {
    SCOPED_TRACE(c.what);
    Designer(c.run);
    FakeHost h;
    Page(h);
    auto a = std::make_shared<CAddin>(h.Ui());
    ASSERT_EQ(a->OnConnection(h.Application(), 1, nullptr), S_OK);
    // Insert and edit run one after the other on the same page, as both depend on the same
    // hand-over and must both leave the page alone.
    ASSERT_TRUE(h.Click("Insert"));
    ASSERT_TRUE(h.Click("Edit"));
    EXPECT_TRUE(h.Ui()->messages.empty()) << Describe(h.Ui()->messages);
    EXPECT_TRUE(h.pasted.empty());
    EXPECT_TRUE(h.replaced.empty());
    for (const auto& entry : fs::directory_iterator(sandbox.temp())) {
      // A search from the end limited to position 0 can match only at the start, so npos means the
      // name does not begin with "handover-".
      EXPECT_EQ(entry.path().filename().string().rfind("handover-", 0), std::string::npos) << entry.path();
    }
  }
}

// Two hand-overs at once, from two page editors on two webs: each has its
// own hand-over file, so each designer finds the web it was started for,
// however the two runs overlap.
TEST_F(AddinTest, TwoHandOversAtOnceKeepTheirOwnFiles) {
  testing::FakeDesignerRun slow;
  // Long enough for the second insertion to be started while the first designer is still running.
  slow.seconds = 0.3;
  Designer(slow);
  const fs::path other = sandbox.path() / "other";
  fs::create_directories(other / "sub");
  FakeHost second;
  Page(second);
  // Set after Page, which has just pointed this host at the first web and would overwrite these
  // addresses if called later.
  second.webUrl = other.string();
  second.pageUrl = "file://" + (other / "sub" / "page.htm").string();
  // Each add-in has its own busy flag, so the first hand-over does not make this one refuse.
  auto secondAddin = std::make_shared<CAddin>(second.Ui());
  ASSERT_EQ(secondAddin->OnConnection(second.Application(), 1, nullptr), S_OK);
  ASSERT_EQ(Connect(), S_OK);
  // The second insertion starts and ends while the first designer runs.
  host.Ui()->pending.push_back([&] { EXPECT_TRUE(second.Click("Insert")); });
  ASSERT_TRUE(host.Click("Insert"));
  // An empty queue proves that the second insertion really was started; otherwise the test could
  // pass without any overlap.
  EXPECT_TRUE(host.Ui()->pending.empty());
  for (FakeHost* h : {&host, &second}) {
    EXPECT_TRUE(h->Ui()->messages.empty()) << Describe(h->Ui()->messages);
    EXPECT_EQ(h->pasted.size(), 1u);
  }
  // Both menus get number 1, since numbers are counted within each web and neither web had menu
  // files.
  EXPECT_TRUE(fs::exists(site / "menu-files" / "menu1_m1_scr.js"));
  EXPECT_TRUE(fs::exists(other / "menu-files" / "menu1_m1_scr.js"));
}

// While the designer runs the buttons stay clickable: insert, edit and
// remove are refused, help still opens, and a disconnection that drops the
// last outside reference does not end the running command.
TEST_F(AddinTest, CommandsAreRefusedWhileTheDesignerRuns) {
  testing::FakeDesignerRun slow;
  // The designer must outlast the five queued actions below.
  slow.seconds = 0.5;
  Designer(slow);
  ASSERT_EQ(Connect(), S_OK);
  // If a removal slipped through, this yes would let it go ahead and the check on replaced would
  // catch it.
  host.Ui()->answers = {true};
  auto& pending = host.Ui()->pending;
  for (const char* caption : {"Insert", "Edit", "Remove", "Help"}) {
    pending.push_back([this, caption] { EXPECT_TRUE(host.Click(caption)); });
  }
  // Queued last, because disconnecting takes the handlers away and the clicks before it still need
  // them.
  pending.push_back([this] {
    EXPECT_EQ(addin->OnDisconnection(0), S_OK);
    // Drops the test's own reference, so the running command itself must keep the add-in alive
    // until it is finished.
    addin.reset();
  });
  ASSERT_TRUE(host.Click("Insert"));
  EXPECT_TRUE(pending.empty());
  // Three refusals, for insert, edit and remove; help shows no message and is counted below as an
  // opened document.
  EXPECT_EQ(Messages(), std::vector<ShownMessage>(3, Info(kDesignerRunningText)));
  // Removal is refused before its question is asked.
  EXPECT_TRUE(host.Ui()->questions.empty());
  EXPECT_EQ(host.Ui()->opened.size(), 1u);
  // The insertion that was waiting still pastes its menu, although the add-in was disconnected in
  // the meantime.
  EXPECT_EQ(host.pasted.size(), 1u);
  EXPECT_TRUE(host.replaced.empty());
  EXPECT_EQ(addin, nullptr);
}

// After a connection that failed part-way only the connected sinks are
// disconnected, and the bar still goes.
TEST_F(AddinTest, DisconnectionAfterAFailedConnectionRemovesTheBar) {
  // Two calls succeed and the third fails, so Insert and Edit are connected while Remove and Help
  // never are.
  host.Inject("Button.Advise", Fault::kFail, 2);
  EXPECT_EQ(Connect(), S_FALSE);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(addin->OnDisconnection(0), S_OK) << Describe(Messages());
  // Still the one message from the connection: disconnecting added none.
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_TRUE(host.Bars().Bars().empty());
}

TEST_F(AddinTest, DesignerThatCannotStartIsReportedWithItsCommandLine) {
  const std::string handOver = (sandbox.temp() / "handover-N" / "temp.ini").string();
  const std::string notProgram = (site / "sub").string();
  // One row gives the state of the registration and the message expected from each of the two
  // buttons; a help message with empty text means that none is expected.
  struct Case {
    const char* what;
    bool keyOnly;         // the plug-in key without "ProgramPath"
    std::string program;  // else this "ProgramPath"; empty: no key at all
    ShownMessage insert;
    ShownMessage help;
  };
  const ShownMessage helpFails = Error("Unknown error while showing help.");
  // In the first two cases a program path is obtained, even if empty, so only starting it fails
  // and help raises nothing. In the third, reading the path already fails, so both buttons report
  // an error. Its insert text stands without the command's prefix, which is how RunCommand shows a
  // standard exception on insert.
  for (const Case& c :
       {Case{"no designer registered", false, "", Error("Execute (): Cannot execute '\"\" --ini=\"" + handOver + "\"'"),
             {}},
        Case{"a folder registered", false, notProgram,
             Error("Execute (): Cannot execute '\"" + notProgram + "\" --ini=\"" + handOver + "\"'"), {}},
        Case{"a key without the value", true, "", Error("Cannot get value \"HKEY_CURRENT_USER\\Software\\Quandor\\"
                                                        "Tarnwick\\Plugin\\FrontPage\\ProgramPath\""),
             helpFails}}) {
    SCOPED_TRACE(c.what);
    // Removes the registration made in SetUp, or the one from the case before, so that each case
    // starts without a key.
    reg::DeleteKey(reg::Root::CurrentUser, {"Software", "Quandor", "Tarnwick", "Plugin", "FrontPage"});
    if (c.keyOnly) RegistryKey("HKEY_CURRENT_USER\\Software\\Quandor\\Tarnwick\\Plugin\\FrontPage").Create();
    if (!c.program.empty()) testing::RegisterDesigner(c.program);
    FakeHost h;
    Page(h);
    auto a = std::make_shared<CAddin>(h.Ui());
    ASSERT_EQ(a->OnConnection(h.Application(), 1, nullptr), S_OK);
    ASSERT_TRUE(h.Click("Insert"));
    ASSERT_TRUE(h.Click("Help"));
    // In the order of the clicks, insert before help.
    std::vector<ShownMessage> want = {c.insert};
    if (!c.help.text.empty()) want.push_back(c.help);
    std::vector<ShownMessage> shown = h.Ui()->messages;
    // Masks a copy, since the messages contain the real name of the hand-over folder; a failing
    // comparison still prints the originals.
    for (ShownMessage& m : shown) m.text = testing::MaskHandOverFolders(m.text);
    EXPECT_EQ(shown, want) << Describe(h.Ui()->messages);
    EXPECT_TRUE(h.pasted.empty());
  }
}

// One table for the error policy: which failure becomes which message box.
// Fatal failures show within the command's prefix with the error icon;
// conditions the user can fix show alone as information; the page editor's
// own errors show as unknown errors.
TEST_F(AddinTest, EachFailureShowsOneMessageAsItsCommandSays) {
  // The add-in's own list of commands is local to its source file, so the test needs one of its
  // own.
  enum class Do { kConnect, kDisconnect, kInsert, kEdit, kRemove };
  struct Row {
    Do command;
    const char* operation;
    Fault fault;
    // How many calls of this operation succeed before the fault strikes; 0 hits the first call.
    int skip;
    ShownMessage want;
  };
  const std::string install = "Problem when installing Add-in.\n\nDetails: ";
  const std::string uninstall = "Problem when removing Add-in.\n\nDetails: ";
  const std::string insert = "Problem when inserting menu.\n\nDetails: ";
  const std::string edit = "Problem when editing menu.\n\nDetails: ";
  const std::string remove = "Problem when removing menu.\n\nDetails: ";
  // Rows follow the order in which a command makes its calls, so a fault in one step shows that
  // the earlier ones passed. The skip count separates steps that share an operation:
  // Element.QueryElement fails with a different text after 2, 3 and 7 good calls, and
  // Button.PasteFace with 3 fails on the fourth button. The kSFalse rows show that S_FALSE counts
  // as a failure where RaiseIfFailed is used. A null page window is the user's kind of problem,
  // while a failed call for it is fatal.
  const std::vector<Row> rows = {
      {Do::kConnect, "Application.QueryApplication", Fault::kFail, 0, Error(install + "Incorrect argument (interface).")},
      {Do::kConnect, "Application.QueryApplication", Fault::kNoInterface, 0,
       Error(install + "Unable to retrieve FrontPage command bars.")},
      {Do::kConnect, "Application.CommandBars", Fault::kSFalse, 0,
       Error(install + "Unable to retrieve FrontPage command bars.")},
      {Do::kConnect, "CommandBars.Add", Fault::kNull, 0, Error(install + "Unable to add a command bar.")},
      {Do::kConnect, "CommandBars.Add", Fault::kFail, 0, Error(install + "Unknown error while connecting.")},
      {Do::kConnect, "CommandBar.Controls", Fault::kNull, 0, Error(install + "Unable to retrieve command bar controls")},
      {Do::kConnect, "Controls.Add", Fault::kNull, 0, Error(install + "Unable to add button.")},
      {Do::kConnect, "Control.QueryButton", Fault::kNoInterface, 0, Error(install + "Unable to create button.")},
      {Do::kConnect, "Button.PasteFace", Fault::kFail, 3, Error(install + "Unable to set button bitmap.")},
      {Do::kConnect, "Button.Caption", Fault::kFail, 0, Error(install + "Unknown error while connecting.")},
      {Do::kConnect, "CommandBar.Visible", Fault::kThrow, 0, Error(install + "Unknown error while connecting.")},
      {Do::kConnect, "Button.Advise", Fault::kFail, 2, Error(install + "Unable to connect event. \nReload the Add-In.")},

      {Do::kDisconnect, "Button.Unadvise", Fault::kFail, 1, Error(uninstall + "Unable to disconnect event.")},
      {Do::kDisconnect, "Application.CommandBars", Fault::kFail, 0,
       Error(uninstall + "Unable to retrieve FrontPage command bars.")},
      {Do::kDisconnect, "CommandBars.Item", Fault::kNull, 0,
       Error(uninstall + "Unable to retrieve the add-in's command bar.")},
      {Do::kDisconnect, "CommandBar.Delete", Fault::kFail, 0, Error(uninstall + "Unknown error while disconnecting")},

      {Do::kInsert, "Application.ActivePageWindow", Fault::kFail, 0, Error(insert + "Unable to retrieve active page.")},
      {Do::kInsert, "Application.ActivePageWindow", Fault::kNull, 0, Info("No page is being edited.")},
      {Do::kInsert, "PageWindow.ViewMode", Fault::kFail, 0, Error(insert + "Unable to retrieve current view mode.")},
      {Do::kInsert, "PageWindow.QueryDispatch", Fault::kNoInterface, 0, Error(insert + "Unable to retrieve document.")},
      {Do::kInsert, "PageWindow.GetIdOfName", Fault::kFail, 0, Error(insert + "Unable to retrieve function name.")},
      {Do::kInsert, "PageWindow.ActiveDocument", Fault::kThrow, 0,
       Error(insert + "Unable to retrieve document. Result code = -2147467259")},
      {Do::kInsert, "Document.QueryPageDocument", Fault::kNoInterface, 0,
       Error(insert + "Unable to retrieve document.")},
      {Do::kInsert, "Application.ActiveWeb", Fault::kNull, 0, Error(insert + "Unable to retrieve active website.")},
      {Do::kInsert, "Web.Url", Fault::kFail, 0, Error(insert + "Unable to retrieve web URL.")},
      {Do::kInsert, "Web.Url", Fault::kThrow, 0, Error(insert + "Unknown error.")},
      {Do::kInsert, "Document.QueryDispatch", Fault::kNoInterface, 0,
       Error(insert + "Unable to retrieve document dispatch.")},
      {Do::kInsert, "Document.URL", Fault::kFail, 0, Error(insert + "Unable to retrieve document URL.")},
      {Do::kInsert, "Document.URL", Fault::kNull, 0, Error(insert + "Unable to retrieve document path")},
      {Do::kInsert, "Document.selection", Fault::kFail, 0, Error(insert + "Unable to get selection from document.")},
      {Do::kInsert, "Selection.createRange", Fault::kNull, 0, Error(insert + "Unable to create range dispatch.")},
      {Do::kInsert, "Range.QueryTextRange", Fault::kNoInterface, 0, Error(insert + "Unable to create range.")},
      {Do::kInsert, "Range.pasteHTML", Fault::kSFalse, 0, Error(insert + "Unable to paste menu code.")},

      {Do::kEdit, "Document.activeElement", Fault::kNull, 0, Info("Switch to Design mode.")},
      {Do::kEdit, "Document.activeElement", Fault::kFail, 0, Error(edit + "Unable to retrieve active element.")},
      {Do::kEdit, "Document.QueryDispatch", Fault::kNoInterface, 0, Error(edit + "Unable to retrieve interface.")},
      {Do::kEdit, "Document.body", Fault::kFail, 0, Error(edit + "Unable to retrieve body element.")},
      {Do::kEdit, "Element.all", Fault::kFail, 0, Error(edit + "Unable to retrieve elements from document.")},
      {Do::kEdit, "All.QueryCollection", Fault::kNoInterface, 0,
       Error(edit + "Unable to retrieve elements' dispatch from document.")},
      {Do::kEdit, "All.tags", Fault::kFail, 0, Error(edit + "Unable to retrieve div element.")},
      {Do::kEdit, "Tags.QueryCollection", Fault::kNoInterface, 0,
       Error(edit + "Unable to retrieve div elements' dispatch.")},
      {Do::kEdit, "Tags.length", Fault::kFail, 0, Error(edit + "Unable to retrieve div elements count.")},
      {Do::kEdit, "Tags.item", Fault::kNull, 0, Error(edit + "Unable to retrieve div element.")},
      {Do::kEdit, "Element.QueryElement", Fault::kNoInterface, 2, Error(edit + "Unable to retrieve div element dispatch.")},
      {Do::kEdit, "Element.getAttribute", Fault::kFail, 0, Error(edit + "Unable to retrieve attribute.")},
      {Do::kEdit, "Element.contains", Fault::kFail, 0, Error(edit + "Unable to get active element location.")},
      {Do::kEdit, "Element.all", Fault::kFail, 1, Error(edit + "Unable to retrieve descedant elements.")},
      {Do::kEdit, "All.length", Fault::kFail, 0, Error(edit + "Unable to retrieve elements count.")},
      {Do::kEdit, "All.item", Fault::kFail, 0, Error(edit + "Unable to retrieve element.")},
      {Do::kEdit, "Element.QueryElement", Fault::kNoInterface, 3, Error(edit + "Unable to retrieve element dispatch.")},
      {Do::kEdit, "Element.tagName", Fault::kFail, 0, Error(edit + "Unable to retrieve element name.")},
      {Do::kEdit, "Element.children", Fault::kFail, 0, Error(edit + "Unable to retrieve element's children.")},
      {Do::kEdit, "Children.QueryCollection", Fault::kNoInterface, 0, Error(edit + "Unable to retrieve element dispatch.")},
      {Do::kEdit, "Children.length", Fault::kFail, 0, Error(edit + "Unable to retrieve elements count.")},
      {Do::kEdit, "Children.item", Fault::kFail, 0, Error(edit + "Unable to retrieve element.")},
      {Do::kEdit, "Element.QueryElement", Fault::kNoInterface, 7, Error(edit + "Internal error.")},
      {Do::kEdit, "Element.outerHTML", Fault::kFail, 0, Error(edit + "Unable to paste menu code.")},

      {Do::kRemove, "Application.ActivePageWindow", Fault::kNull, 0, Info("No active page.")},
      {Do::kRemove, "Document.activeElement", Fault::kThrow, 0, Error(remove + "Unknown error.")},
      {Do::kRemove, "Element.outerHTML", Fault::kFail, 0, Error(remove + "Unable to remove the menu object.")},
  };
  for (const Row& row : rows) {
    // Names the failing call counted from 1, so a skip of 2 prints as "#3".
    SCOPED_TRACE(std::string(row.operation) + " #" + std::to_string(row.skip + 1));
    FakeHost h;
    Page(h);
    // Lets the removal rows get past the question, to the steps where their faults lie.
    h.Ui()->answers = {true};
    auto a = std::make_shared<CAddin>(h.Ui());
    if (row.command == Do::kConnect) {
      // Connection rows need the fault in place beforehand.
      h.Inject(row.operation, row.fault, row.skip);
      EXPECT_EQ(a->OnConnection(h.Application(), 1, nullptr), S_FALSE);
    } else {
      ASSERT_EQ(a->OnConnection(h.Application(), 1, nullptr), S_OK) << Describe(h.Ui()->messages);
      // Injected only after a good connection, which uses some of the same operations and would
      // otherwise run into the fault itself.
      h.Inject(row.operation, row.fault, row.skip);
      switch (row.command) {
        case Do::kDisconnect:
          EXPECT_EQ(a->OnDisconnection(0), S_FALSE);
          break;
        case Do::kInsert:
          ASSERT_TRUE(h.Click("Insert"));
          break;
        case Do::kEdit:
          ASSERT_TRUE(h.Click("Edit"));
          break;
        // Stands for the removal rows alone, as connection rows took the branch above.
        default:
          ASSERT_TRUE(h.Click("Remove"));
          break;
      }
    }
    // Compares the whole list, so a second message fails the row just as a wrong text or icon
    // does.
    EXPECT_EQ(h.Ui()->messages, std::vector<ShownMessage>{row.want}) << Describe(h.Ui()->messages);
  }
}

// Pages the add-in cannot work with get the user's kind of message.
TEST_F(AddinTest, PagesOutsideTheWebOrInAnotherViewAreExplained) {
  struct Case {
    const char* what;
    int viewMode;
    std::string webUrl;
    std::string pageUrl;
    ShownMessage want;
  };
  // Each case spoils one thing: the view mode, the web's folder, or the page's place. In the last,
  // the page is on drive C: and the web is not, so no relative path leads from one to the other,
  // and the message names both.
  for (const Case& c : {Case{"preview", 2, site.string(), "file://" + (site / "p.htm").string(),
                             Info("Menu can be inserted in Design mode only.")},
                        Case{"no web folder", 1, "", "file://" + (site / "p.htm").string(),
                             Info("Unable to retrieve website root path")},
                        Case{"another drive", 1, site.string(), "file:///C:/Sites/p.htm",
                             Info("Unable to create a relative path for:\nC:/Sites/p.htm\n" + site.string())}}) {
    SCOPED_TRACE(c.what);
    FakeHost h;
    Page(h);
    // These settings follow Page, which would otherwise put back its own web and page addresses.
    h.viewMode = c.viewMode;
    h.webUrl = c.webUrl;
    h.pageUrl = c.pageUrl;
    auto a = std::make_shared<CAddin>(h.Ui());
    ASSERT_EQ(a->OnConnection(h.Application(), 1, nullptr), S_OK);
    ASSERT_TRUE(h.Click("Insert"));
    EXPECT_EQ(h.Ui()->messages, std::vector<ShownMessage>{c.want}) << Describe(h.Ui()->messages);
  }
  // With the body active no menu encloses the selection, so edit and remove both stop before a
  // designer or a question appears.
  host.SetActive(&host.Body());
  ASSERT_EQ(Connect(), S_OK);
  ASSERT_TRUE(host.Click("Edit"));
  ASSERT_TRUE(host.Click("Remove"));
  // The two texts differ only in the action and the button they name, and appear in the order of
  // the clicks.
  EXPECT_EQ(Messages(),
            (std::vector<ShownMessage>{
                Info("No menu object is selected. \n\nChoose a menu you want to modify and click the Edit button."),
                Info("No menu object is selected. \n\nChoose a menu you want to delete and click the Remove button.")}));
}

TEST(AddinObjectTest, ErrorInfoIsSupportedForItsOwnInterfaceOnly) {
  auto ui = std::make_shared<testing::FakeUi>();
  // A plain local object is enough, because only connecting and clicking need one owned by a
  // shared_ptr.
  CAddin addin(ui);
  // Written in lower case; the comparison ignores case, so the spelling of the add-in's own
  // constant does not matter.
  EXPECT_EQ(addin.InterfaceSupportsErrorInfo("{9255847e-aceb-42ab-9395-1042b613222c}"), S_OK);
  EXPECT_EQ(addin.InterfaceSupportsErrorInfo(kIidIDTExtensibility2), S_FALSE);
  EXPECT_EQ(addin.OnStartupComplete(), E_NOTIMPL);
}

}  // namespace
}  // namespace addin
