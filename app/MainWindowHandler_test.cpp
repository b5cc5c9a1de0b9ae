#include "app/MainWindowHandler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/DesignerApp.h"
#include "app/DesignerFrontend.h"
#include "app/Registry.h"
#include "app/UserInterface.h"
#include "document/MenuDocument.h"
#include "document/MenuTree.h"
#include "document/Profile.h"
#include "document/QuitApplication.h"
#include "document/StructureFile.h"
#include "generator/SitemapXml.h"
#include "platform/fs/EditLock.h"
#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"
#include "platform/ui/UiService.h"
#include "platform/window/HeadlessBackend.h"
#include "platform/window/Injector.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/dialogs/ScriptedDialogs.h"
#include "skins/OldTwsEnvironment.h"
#include "skins/SkinsTesting.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
namespace win = platform::window;
using platform::window::desktop::ScriptedDialogs;

namespace {

// The designer started as a person starts it, on a headless screen, with
// scripted message boxes and file dialogs.
class DesignerTest : public ::testing::Test {
 protected:
  DesignerTest() : input_(system_) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    OldTwsEnvironment::Instance().SetUpLegacy();
    Registry::SetFrontendFactory(DesignerFrontend::Create);
    InstallStructureFileIo(&SitemapXmlIo());
    skins::testing::EmptyCatalogue(sandbox_.path() / "current");
    fs::current_path(sandbox_.path() / "current");
    // No run before this one left its exit code behind.
    QuitApplication(0);
  }
  ~DesignerTest() override {
    Registry::Stop();
    fs::current_path(previous_);
  }

  // Starts an interactive run; false when it failed or ran a batch action.
  bool Start(const std::vector<std::string>& args) {
    Registry::Stop();
    Registry::SetArguments(args);
    try {
      const bool interactive = Registry::Instance().Start();
      Pump();
      return interactive;
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      return false;
    }
  }
  void Pump() { ASSERT_TRUE(system_.PumpUntilIdle()); }

  MainWindow& Main() { return Registry::Instance().GetUserInterface().GetMainWindow(); }
  bool FrameOpen() { return Registry::Instance().GetUserInterface().GetFrame().IsCreated(); }
  // Clicks apart in time: two quick clicks on a button are one double click.
  void Click(const std::string& id) {
    QueueClick(id);
    Pump();
    clock_->Advance(std::chrono::seconds(1));
  }
  void QueueClick(const std::string& id) {
    const auto e = Main().GetElementById(id);
    ASSERT_TRUE(e) << id;
    const platform::html::Rect box = e->BorderBox();
    input_.Click(win::Injector::At(Main(), {box.x + box.width / 2, box.y + box.height / 2}));
  }

  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path p = sandbox_.path() / name;
    platform::fs::WriteFileAtomic(p, text);
    return p;
  }
  std::string Sample() {
    const fs::path copy = sandbox_.path() / "menu.tws";
    if (!fs::exists(copy)) fs::copy_file(fs::path(VELLIARD_SOURCE_DIR) / "samples" / "sample.tws", copy);
    return copy.string();
  }
  // A hand-over file that sends the output to `site`.
  std::string HandOver(const fs::path& site) {
    return Write("handover.ini", "[Output]\r\nOutputDir=" + site.string() + "\r\nOutputName=menu.htm\r\n").string();
  }
  static std::string SavedAs(const std::string& ini) {
    return Utilities::Profile(ini).GetSection("Web Menu").GetKey("Saved As").GetString();
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const ui::MessageBox& b : ui_.Shown()) out.push_back(b.caption + ": " + b.text);
    return out;
  }

  platform::testing::Sandbox sandbox_;
  fs::path previous_ = fs::current_path();
  std::shared_ptr<win::FakeClock> clock_ = std::make_shared<win::FakeClock>();
  win::WindowSystem system_{std::make_unique<win::HeadlessBackend>(), clock_};
  win::Injector input_;
  ui::ScriptedUi ui_;
  ui::ScopedUi uiInstalled_{ui_};
  ScriptedDialogs dialogs_;
  platform::window::desktop::ScopedDialogs dialogsInstalled_{dialogs_};
  const fs::path site_ = sandbox_.path() / "site";
};

TEST_F(DesignerTest, DoneSavesAppliesTheHandOverGeneratesAndQuitsWithZero) {
  const std::string doc = Sample();
  const std::string ini = HandOver(site_);
  ASSERT_TRUE(Start({"--ini=" + ini, doc}));
  Menu::Document& document = Registry::Instance().GetDocument();
  document.GetModel().settings.outputDir = "elsewhere";
  document.SetModified();

  Click("button_done");
  // The document existed: no dialog; it was saved where it was.
  EXPECT_TRUE(dialogs_.Records().empty());
  EXPECT_FALSE(document.modified);
  EXPECT_EQ(document.GetModel().settings.outputDir, site_.string());
  EXPECT_TRUE(fs::exists(site_ / "menu.htm"));
  EXPECT_EQ(SavedAs(ini), doc);
  EXPECT_EQ(GetApplicationExitCode(), 0);
  EXPECT_FALSE(FrameOpen());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DesignerTest, DoneWithoutALocationAndACancelledDialogStillGenerates) {
  const std::string ini = HandOver(site_);
  ASSERT_TRUE(Start({"--ini=" + ini}));
  Click("button_done");

  const auto records = dialogs_.Records();
  ASSERT_EQ(records.size(), 1u);
  const auto& request = std::get<platform::window::desktop::FileDialogRequest>(records[0].request);
  EXPECT_EQ(request.mode, platform::window::desktop::FileDialogRequest::Mode::Save);
  EXPECT_EQ(request.title, "Select a file to save the menu");
  EXPECT_EQ(request.filters, "Tarnwick Studio Files (*.tws)|*.tws|XML Structure Files (*.xml)|*.xml|All Files (*.*)|*.*||");
  EXPECT_EQ(request.defaultExtension, "tws");
  EXPECT_EQ(request.initialName, "*.tws");
  EXPECT_EQ(request.flags, platform::window::desktop::file_flag::kOverwritePrompt);

  EXPECT_TRUE(fs::exists(site_ / "menu.htm"));
  std::string text;
  ASSERT_TRUE(platform::fs::ReadFile(ini, text));
  EXPECT_NE(text.find("[Web Menu]\r\nSaved As=\r\n"), std::string::npos) << text;
  EXPECT_EQ(GetApplicationExitCode(), 0);
  EXPECT_FALSE(FrameOpen());
}

TEST_F(DesignerTest, DoneWithoutAHandOverFileSavesGeneratesAndQuits) {
  const std::string doc = Sample();
  ASSERT_TRUE(Start({doc}));
  Registry::Instance().GetDocument().GetModel().settings.outputDir = site_.string();
  Registry::Instance().GetDocument().GetModel().settings.outputFileName = "menu.htm";
  Registry::Instance().GetDocument().SetModified();
  Click("button_done");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(Registry::Instance().GetDocument().modified);
  EXPECT_TRUE(fs::exists(site_ / "menu.htm"));
  EXPECT_EQ(GetApplicationExitCode(), 0);
  EXPECT_FALSE(FrameOpen());
}

// Standalone, with no output folder anywhere: Done asks for it, showing the
// page's name; a cancel keeps the designer open with nothing lost, a choice
// is kept in the document and the menu goes there.
TEST_F(DesignerTest, DoneWithoutAnOutputFolderAsksForOneAndKeepsIt) {
  const std::string doc = Sample();
  std::string before;
  ASSERT_TRUE(platform::fs::ReadFile(doc, before));
  ASSERT_TRUE(Start({doc}));
  Menu::Document& document = Registry::Instance().GetDocument();
  MenuSettings& s = document.GetModel().settings;
  s.outputDir.clear();
  s.scriptFolderUpload.clear();
  s.outputFileName = "menu.htm";
  document.SetModified();

  dialogs_.QueueCancel();
  Click("button_done");
  const auto records = dialogs_.Records();
  ASSERT_EQ(records.size(), 1u);
  const auto& request = std::get<platform::window::desktop::FileDialogRequest>(records[0].request);
  EXPECT_EQ(request.title, "Select the output directory for menu files");
  EXPECT_EQ(request.initialName, "menu.htm");
  EXPECT_TRUE(FrameOpen());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(document.modified);
  std::string after;
  ASSERT_TRUE(platform::fs::ReadFile(doc, after));
  EXPECT_EQ(after, before);

  fs::create_directories(site_);
  dialogs_.QueueFile((site_ / "menu.htm").string());
  Click("button_done");
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_TRUE(fs::exists(site_ / "menu.htm"));
  EXPECT_EQ(GetApplicationExitCode(), 0);
  EXPECT_FALSE(FrameOpen());
  Menu::Document reopened;
  reopened.Open(doc);
  EXPECT_EQ(reopened.GetModel().settings.outputDir, site_.string());
  EXPECT_EQ(reopened.GetModel().settings.outputFileName, "menu.htm");
}

// A menu file that names its own output somewhere outside its folder: Done
// shows where that is and asks; a place where no menu may go is refused
// before anything is saved or written, and another one may be chosen.
TEST_F(DesignerTest, DoneShowsWhereTheDocumentsOwnOutputGoesOrRefusesIt) {
  using Ask = ui::Answer;
  struct Case {
    const char* what;
    std::string page;  // the document's page name
    std::optional<Ask> answer;  // to the question; none: no question
    std::optional<std::string> chosen;  // the page chosen in the output dialog; "": cancelled
    std::string refusal;  // in the box, when refused
    std::string written;  // the page written, or ""
  };
  const fs::path other = sandbox_.path() / "other";
  const std::vector<Case> cases = {
      {"write there", "menu.htm", Ask::Yes, std::nullopt, "", (site_ / "menu.htm").string()},
      {"cancel", "menu.htm", Ask::Cancel, std::nullopt, "", ""},
      {"another folder", "menu.htm", Ask::No, (other / "page.htm").string(), "", (other / "page.htm").string()},
      {"another folder, cancelled", "menu.htm", Ask::No, "", "", ""},
      {"no web page", ".bash_aliases", std::nullopt, "", "(OutputName)", ""},
      {"no web page, another chosen", ".bash_aliases", std::nullopt, (other / "page.htm").string(), "(OutputName)",
       (other / "page.htm").string()},
  };
  fs::create_directories(sandbox_.path() / "menus");
  const fs::path doc = sandbox_.path() / "menus" / "menu.tws";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(site_);
    fs::remove_all(other);
    fs::create_directories(other);
    {
      Menu::Document made;
      made.Open(Sample());
      made.GetModel().settings.outputDir = site_.string();
      made.GetModel().settings.outputDirEmpty = 0;
      made.GetModel().settings.outputFileName = c.page;
      made.Save(doc.string());
    }
    std::string before;
    ASSERT_TRUE(platform::fs::ReadFile(doc, before));
    QuitApplication(0);
    ASSERT_TRUE(Start({doc.string()}));
    const std::size_t shown = ui_.Shown().size();
    if (c.answer) ui_.QueueAnswer(*c.answer);
    if (c.chosen && c.chosen->empty()) dialogs_.QueueCancel();
    if (c.chosen && !c.chosen->empty()) dialogs_.QueueFile(*c.chosen);
    Click("button_done");

    ASSERT_EQ(ui_.Shown().size(), shown + 1);
    const ui::MessageBox box = ui_.Shown().back();
    if (c.answer) {
      EXPECT_EQ(box.text, "This menu writes its files into \"" + site_.string() +
                              "\", outside the folder of its menu file. Write there, choose another folder, or cancel?");
      EXPECT_EQ(box.buttons, ui::Buttons::WriteChooseCancel);
    } else {
      EXPECT_NE(box.text.find(c.refusal), std::string::npos) << box.text;
    }
    EXPECT_EQ(FrameOpen(), c.written.empty());
    if (!c.written.empty()) {
      EXPECT_TRUE(fs::exists(c.written));
    }
    EXPECT_EQ(fs::exists(site_), c.written == (site_ / "menu.htm").string());
    EXPECT_FALSE(fs::exists(sandbox_.path() / "menus" / c.page));
    if (c.written.empty()) {
      std::string after;
      ASSERT_TRUE(platform::fs::ReadFile(doc, after));
      EXPECT_EQ(after, before);
    }
  }
}

TEST_F(DesignerTest, DoneStaysOpenWhenSavingOrGeneratingFails) {
  const fs::path blocker = Write("blocker", "a file where a folder must be");
  const std::string ini = HandOver(site_);
  ASSERT_TRUE(Start({"--ini=" + ini}));

  // The chosen location cannot be written: the box, and nothing else.
  const std::string bad = (blocker / "menu.tws").string();
  dialogs_.QueueFile(bad);
  Click("button_done");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].substr(0, Boxes()[0].find(" (")),
            "Error: Unable to save menu file as \"" + bad + "\"");
  EXPECT_EQ(ui_.Shown()[0].icon, ui::Icon::Warning);
  EXPECT_FALSE(fs::exists(site_));
  EXPECT_EQ(SavedAs(ini), "");
  EXPECT_TRUE(FrameOpen());

  // The output folder cannot be made: saved, but not reported as done.
  HandOver(blocker / "site");
  const std::string good = (sandbox_.path() / "saved.tws").string();
  dialogs_.QueueFile(good);
  Click("button_done");
  EXPECT_TRUE(fs::exists(good));
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].substr(0, 7), "Error: ");
  EXPECT_EQ(SavedAs(ini), "");
  EXPECT_TRUE(FrameOpen());
}

TEST_F(DesignerTest, OpeningAndSavingACopyGoByTheExactExtension) {
  ASSERT_TRUE(Start({}));
  Menu::Document& document = Registry::Instance().GetDocument();
  const std::string sample = Sample();
  const fs::path damaged = Write("damaged.tws", std::string("XCOMPFILE\0\x05\0\0\0junk", 18));
  const fs::path upper = Write("upper.TWS", "");

  // A damaged file is reported and the open menu stays.
  dialogs_.QueueFile(damaged.string());
  Click("button_import");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].substr(0, 7), "Error: ");
  EXPECT_TRUE(document.IsEmpty());
  EXPECT_TRUE(FrameOpen());
  // Another extension, or none chosen: nothing.
  dialogs_.QueueFile(upper.string());
  Click("button_import");
  Click("button_import");
  EXPECT_TRUE(document.IsEmpty());
  dialogs_.QueueFile(sample);
  Click("button_import");
  EXPECT_FALSE(document.IsEmpty());
  EXPECT_EQ(Registry::Instance().GetDocumentPath(), "");

  struct Case {
    const char* name;
    bool written;
  };
  for (const Case& c : {Case{"copy/menu.tws", true}, Case{"copy/menu.xml", true}, Case{"copy/menu.XML", false},
                        Case{"copy/menu.htm", false}}) {
    SCOPED_TRACE(c.name);
    dialogs_.QueueFile((sandbox_.path() / c.name).string());
    Click("button_export");
    EXPECT_EQ(fs::exists(sandbox_.path() / c.name), c.written);
  }
  std::string xml;
  ASSERT_TRUE(platform::fs::ReadFile(sandbox_.path() / "copy" / "menu.xml", xml));
  EXPECT_NE(xml.find("Sample folder 1"), std::string::npos);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Registry::Instance().GetDocumentPath(), "");

  // A copy that cannot be written says so.
  const fs::path blocker = Write("blocker", "a file where a folder must be");
  dialogs_.QueueFile((blocker / "menu.xml").string());
  Click("button_export");
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].substr(0, Boxes()[1].find(" (")),
            "Error: Unable to save menu file as \"" + (blocker / "menu.xml").string() + "\"");
}

TEST_F(DesignerTest, ANewOrSampleMenuReplacesItemsOnlyWhenThePersonAgrees) {
  ASSERT_TRUE(Start({}));
  Menu::Document& document = Registry::Instance().GetDocument();
  MainWindowHandler& handler = Registry::Instance().GetUserInterface().GetMainWindowHandler();
  // An empty menu is replaced without a question.
  handler.OnCommand(MainWindow::Command::Sample);
  EXPECT_FALSE(document.IsEmpty());
  EXPECT_TRUE(ui_.Shown().empty());

  Main().SelectTab(MainWindow::Tab::Help);
  ui_.QueueAnswer(ui::Answer::No);
  handler.OnCommand(MainWindow::Command::RemoveAll);
  EXPECT_FALSE(document.IsEmpty());
  ASSERT_EQ(ui_.Shown().size(), 1u);
  EXPECT_EQ(ui_.Shown()[0].caption, "New");
  EXPECT_EQ(ui_.Shown()[0].text, "Do you want to remove all menu elements?");
  EXPECT_EQ(ui_.Shown()[0].buttons, ui::Buttons::YesNo);

  // No default skin in the gallery: the menu is emptied all the same, and
  // the failure is told.
  ui_.QueueAnswer(ui::Answer::Yes);
  handler.OnCommand(MainWindow::Command::RemoveAll);
  EXPECT_TRUE(document.IsEmpty());
  EXPECT_TRUE(document.modified);
  EXPECT_EQ(Main().GetAttribute(Main().SelectFirst(Main().GetRootElement(), "[panel][selected]"), "id"),
            "tab_structure");
  ASSERT_EQ(ui_.Shown().size(), 3u);
  EXPECT_EQ(ui_.Shown()[2].caption, "Error");

  // A menu of one's own is kept unless the person agrees.
  const fs::path xml = Write("one.xml",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<sitemap><node href=\"a.htm\"><text>Only</text></node></sitemap>\n");
  document.ImportXml(xml.string());
  const std::size_t own = document.GetModel().items.size();
  ui_.QueueAnswer(ui::Answer::No);
  handler.OnCommand(MainWindow::Command::Sample);
  ASSERT_EQ(ui_.Shown().size(), 4u);
  EXPECT_EQ(ui_.Shown()[3].caption, "Quick Sample");
  EXPECT_EQ(ui_.Shown()[3].text, "Do you want to replace your current menu structure with sample items?");
  EXPECT_EQ(document.GetModel().items.size(), own);
  ui_.QueueAnswer(ui::Answer::Yes);
  handler.OnCommand(MainWindow::Command::Sample);
  EXPECT_GT(document.GetModel().items.size(), own);
}

TEST_F(DesignerTest, TheTreesEditsAndTurnsMarkTheDocumentChanged) {
  ASSERT_TRUE(Start({}));
  Menu::Document& document = Registry::Instance().GetDocument();
  Registry::Instance().GetUserInterface().GetMainWindowHandler().OnCommand(MainWindow::Command::Sample);
  // The change reached the tree's handler, which updated the buttons.
  EXPECT_FALSE(Main().GetElementById("button_remove_all")->HasAttribute("disabled"));

  document.modified = false;
  const std::size_t before = document.GetModel().items.size();
  Click("button_insert");
  EXPECT_EQ(document.GetModel().items.size(), before + 1);
  EXPECT_TRUE(document.modified);

  document.modified = false;
  const std::int32_t orientation = document.GetOrientation();
  Click("button_rotate");
  EXPECT_NE(document.GetOrientation(), orientation);
  EXPECT_TRUE(document.modified);

  // A bitmap skin without a turned counterpart asks first; declining keeps
  // the skin and still marks the document.
  document.GetModel().settings.hasBitmapScheme = 1;
  document.GetModel().settings.skinName = "Lonely";
  document.modified = false;
  ui_.QueueAnswer(ui::Answer::No);
  Click("button_rotate");
  ASSERT_EQ(ui_.Shown().size(), 1u);
  EXPECT_EQ(ui_.Shown()[0].caption, "Rotate");
  EXPECT_EQ(ui_.Shown()[0].text,
            "Currently selected skin does not have a rotated version.\n\nDo you want to proceed and apply a default "
            "skin?");
  EXPECT_EQ(document.GetSbsName(), "Lonely.sbs");
  EXPECT_TRUE(document.modified);

  // Tab on the tree moves on to the item grid, to its caption when no row
  // is selected, else keeping the row.
  ItemPropertiesView& grid = Main().GetItemView();
  for (int row : {2, 4}) {
    SCOPED_TRACE(row);
    if (row != 2) grid.SelectItem(grid.FindItem(row));
    Main().GetEditorView().SetFocus();
    input_.Key(win::vk::kTab);
    Pump();
    ASSERT_NE(system_.Focus(), nullptr);
    EXPECT_TRUE(system_.Focus() == &grid || system_.Focus()->IsDescendantOf(&grid));
    ASSERT_FALSE(grid.GetSelectedItem().IsEnd());
    EXPECT_EQ(grid.GetSelectedItem(), grid.FindItem(row));
  }
}

// Every way out of the run, and Open..., with changes not yet saved: the
// question, and what each answer does.
TEST_F(DesignerTest, UnsavedChangesAreOfferedBeforeTheRunEndsOrAnotherMenuOpens) {
  using Ask = ui::Answer;
  struct Case {
    const char* way;
    std::function<void()> act;
    Ask answer;
    bool ends;    // the run ends
    bool saved;   // the menu file holds the change
  };
  const auto click = [this](const char* id) { return [this, id] { Click(id); }; };
  const auto managerClose = [this] {
    Registry::Instance().GetUserInterface().GetFrame().Post(win::message::kClose);
    Pump();
  };
  const std::vector<Case> cases = {
      {"close, save", click("button_close"), Ask::Yes, true, true},
      {"close, discard", click("button_close"), Ask::No, true, false},
      {"close, cancel", click("button_close"), Ask::Cancel, false, false},
      {"cancel, save", click("button_cancel"), Ask::Yes, true, true},
      {"cancel, cancel", click("button_cancel"), Ask::Cancel, false, false},
      {"window manager, discard", managerClose, Ask::No, true, false},
      {"window manager, cancel", managerClose, Ask::Cancel, false, false},
      {"open, save", click("button_import"), Ask::Yes, false, true},
      {"open, cancel", click("button_import"), Ask::Cancel, false, false},
  };
  const std::string doc = Sample();
  std::string original;
  ASSERT_TRUE(platform::fs::ReadFile(doc, original));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    platform::fs::WriteFileAtomic(doc, original);
    QuitApplication(0);
    ASSERT_TRUE(Start({doc}));
    Menu::Document& document = Registry::Instance().GetDocument();
    MenuModel& model = document.GetModel();
    const ItemId first = model.items.at(kRootId).children[0];
    MenuTree::SetItemText(true, first, "Changed", model, &document.GetListener());
    document.SetModified();
    const std::size_t shown = ui_.Shown().size();
    const std::size_t dialogs = dialogs_.Records().size();
    ui_.QueueAnswer(c.answer);
    c.act();
    ASSERT_EQ(ui_.Shown().size(), shown + 1);
    const ui::MessageBox box = ui_.Shown().back();
    EXPECT_EQ(box.text, "Save the changes to this menu?");
    EXPECT_EQ(box.buttons, ui::Buttons::SaveDiscardCancel);
    EXPECT_EQ(FrameOpen(), !c.ends);
    if (c.ends) {
      EXPECT_EQ(GetApplicationExitCode(), 1);
    } else {
      EXPECT_EQ(model.items.at(first).data.text, "Changed");  // the menu as it was
    }
    Menu::Document saved;
    saved.Open(doc);
    EXPECT_EQ(saved.GetModel().items.at(first).data.text == "Changed", c.saved);
    // The open dialog (unanswered here) comes only after the question.
    EXPECT_EQ(dialogs_.Records().size() - dialogs, std::string(c.way) == "open, save" ? 1u : 0u);
  }

  // Without changes nothing is asked.
  platform::fs::WriteFileAtomic(doc, original);
  ASSERT_TRUE(Start({doc}));
  const std::size_t shown = ui_.Shown().size();
  Click("button_close");
  EXPECT_EQ(ui_.Shown().size(), shown);
  EXPECT_FALSE(FrameOpen());
  EXPECT_EQ(GetApplicationExitCode(), 1);
}

// Done on a menu that was never saved, with its file's dialog cancelled:
// the menu is generated, and before the window goes with the design the
// question about unsaved changes is asked.
TEST_F(DesignerTest, DoneOffersANeverSavedMenuBeforeTheWindowCloses) {
  using Ask = ui::Answer;
  struct Case {
    Ask answer;
    bool ends;
    const char* savedAs;  // in the hand-over file; nullptr: not written yet
  };
  const std::string first = (sandbox_.path() / "first.tws").string();
  const std::string ini = HandOver(site_);
  for (const Case& c : {Case{Ask::No, true, ""}, Case{Ask::Cancel, false, nullptr}, Case{Ask::Yes, true, "first"}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    fs::remove_all(site_);
    platform::fs::WriteFileAtomic(ini, "[Output]\r\nOutputDir=" + site_.string() + "\r\nOutputName=menu.htm\r\n");
    QuitApplication(0);
    ASSERT_TRUE(Start({"--ini=" + ini}));
    Click("button_sample");
    Click("button_insert");
    ASSERT_TRUE(Registry::Instance().GetDocument().HasUnsavedChanges());
    const std::size_t shown = ui_.Shown().size();
    dialogs_.QueueCancel();
    ui_.QueueAnswer(c.answer);
    if (c.answer == Ask::Yes) dialogs_.QueueFile(first);
    Click("button_done");

    EXPECT_TRUE(fs::exists(site_ / "menu.htm"));
    ASSERT_EQ(ui_.Shown().size(), shown + 1);
    EXPECT_EQ(ui_.Shown().back().text, "Save the changes to this menu?");
    EXPECT_EQ(ui_.Shown().back().buttons, ui::Buttons::SaveDiscardCancel);
    EXPECT_EQ(FrameOpen(), !c.ends);
    std::string text;
    ASSERT_TRUE(platform::fs::ReadFile(ini, text));
    if (c.savedAs == nullptr) {
      EXPECT_EQ(text.find("Saved As"), std::string::npos) << text;
    } else {
      EXPECT_EQ(SavedAs(ini), std::string(c.savedAs).empty() ? "" : first);
      EXPECT_EQ(GetApplicationExitCode(), 0);
    }
    EXPECT_EQ(fs::exists(first), c.answer == Ask::Yes);
  }
}

// A menu saved from the question about unsaved changes is that file from
// then on: the title names it, and Done saves there without asking again.
TEST_F(DesignerTest, SavingFromTheQuestionNamesTheDocument) {
  ASSERT_TRUE(Start({}));
  Click("button_sample");
  Click("button_insert");
  const std::string first = (sandbox_.path() / "first.tws").string();
  ui_.QueueAnswer(ui::Answer::Yes);
  dialogs_.QueueFile(first);  // the menu file
  dialogs_.QueueCancel();     // the file to open
  Click("button_import");
  EXPECT_TRUE(fs::exists(first));
  EXPECT_EQ(Main().GetElementById("title")->InnerText(), "first.tws - Tarnwick");
  EXPECT_EQ(Registry::Instance().GetDocumentPath(), first);

  MenuSettings& s = Registry::Instance().GetDocument().GetModel().settings;
  s.outputDir = site_.string();
  s.outputDirEmpty = 0;
  s.outputFileName = "menu.htm";
  const std::size_t dialogs = dialogs_.Records().size();
  Click("button_done");
  EXPECT_EQ(dialogs_.Records().size(), dialogs);
  EXPECT_TRUE(fs::exists(site_ / "menu.htm"));
  EXPECT_FALSE(FrameOpen());
  EXPECT_EQ(GetApplicationExitCode(), 0);
}

TEST_F(DesignerTest, SavingAMenuWithoutAPlaceAsksForOneAndACancelOrAFailureKeepsTheDesignerOpen) {
  ASSERT_TRUE(Start({}));
  Menu::Document& document = Registry::Instance().GetDocument();
  Click("button_sample");
  Click("button_insert");
  ASSERT_TRUE(document.HasUnsavedChanges());
  EXPECT_EQ(Main().GetElementById("title")->InnerText(), "Untitled * - Tarnwick");

  ui_.QueueAnswer(ui::Answer::Yes);
  dialogs_.QueueCancel();
  Click("button_close");
  EXPECT_TRUE(FrameOpen());
  ASSERT_EQ(dialogs_.Records().size(), 1u);
  EXPECT_EQ(std::get<platform::window::desktop::FileDialogRequest>(dialogs_.Records()[0].request).title,
            "Select a file to save the menu");

  // A place that cannot be written: said so, and the designer stays.
  const fs::path blocker = Write("blocker", "a file where a folder must be");
  ui_.QueueAnswer(ui::Answer::Yes);
  dialogs_.QueueFile((blocker / "mine.tws").string());
  Click("button_close");
  EXPECT_TRUE(FrameOpen());
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back().substr(0, Boxes().back().find(" (")),
            "Error: Unable to save menu file as \"" + (blocker / "mine.tws").string() + "\"");
  EXPECT_TRUE(document.HasUnsavedChanges());

  const fs::path chosen = sandbox_.path() / "chosen" / "mine.tws";
  ui_.QueueAnswer(ui::Answer::Yes);
  dialogs_.QueueFile(chosen.string());
  Click("button_close");
  EXPECT_FALSE(FrameOpen());
  EXPECT_EQ(GetApplicationExitCode(), 1);
  Menu::Document saved;
  saved.Open(chosen.string());
  EXPECT_FALSE(saved.IsEmpty());
}

// Tree edits and a property edit by keys and the grid, undone with Ctrl+Z
// back to the opened menu and redone with Ctrl+Y; the title follows.
TEST_F(DesignerTest, CtrlZAndCtrlYWalkTheMenusEditsAndTheTitleFollows) {
  const std::string doc = Sample();
  ASSERT_TRUE(Start({doc}));
  Menu::Document& document = Registry::Instance().GetDocument();
  const MenuModel& model = document.GetModel();
  const auto captions = [&] {
    std::string out;
    for (ItemId id : model.items.at(kRootId).children) out += model.items.at(id).data.text + "|";
    return out;
  };
  const std::string opened = captions();
  const auto title = [this] { return Main().GetElementById("title")->InnerText(); };
  EXPECT_EQ(title(), "menu.tws - Tarnwick");
  EXPECT_EQ(Registry::Instance().GetUserInterface().GetFrame().Text(), "menu.tws - Tarnwick");

  MenuEditorView& tree = Main().GetEditorView();
  tree.SetFocus();
  tree.ViewState().Reset(model.items.at(kRootId).children[0], model);
  input_.Key(win::vk::kInsert);  // a new item before the first
  Pump();
  const ItemId added = tree.ViewState().GetCurrentId();
  input_.Type("Home");           // its caption, typed in the grid's editor
  input_.Key(win::vk::kEscape);  // back to the tree
  Pump();
  ASSERT_EQ(model.items.at(added).data.text, "Home");
  ASSERT_TRUE(tree.HasFocus());
  input_.Key(win::vk::kRight);   // the next item, then its caption's row
  Pump();
  ItemPropertiesView& grid = Main().GetItemView();
  ASSERT_NE(grid.BeginEditById(3), nullptr);  // Destination URL
  input_.Type("/start");
  input_.Key(win::vk::kReturn);
  Pump();
  const ItemId linked = tree.ViewState().GetCurrentId();
  ASSERT_EQ(model.items.at(linked).data.Property("URL"), "/start");
  const std::string edited = captions();
  EXPECT_EQ(title(), "menu.tws * - Tarnwick");

  const auto ctrl = [this](int key, bool shift = false) {
    input_.KeyDown(win::vk::kControl);
    if (shift) input_.KeyDown(win::vk::kShift);
    input_.Key(key);
    if (shift) input_.KeyUp(win::vk::kShift);
    input_.KeyUp(win::vk::kControl);
    Pump();
  };
  // From the grid: the URL first, the tree and the title following.
  grid.SetFocus();
  Pump();
  ctrl('Z');
  EXPECT_EQ(model.items.at(linked).data.Property("URL"), "");
  EXPECT_EQ(tree.ViewState().GetCurrentId(), linked);
  tree.SetFocus();
  ctrl('Z');  // the caption
  ctrl('Z');  // the insertion
  EXPECT_EQ(captions(), opened);
  EXPECT_FALSE(document.modified);
  EXPECT_EQ(title(), "menu.tws - Tarnwick");
  ctrl('Z');  // nothing before the opened menu
  EXPECT_EQ(captions(), opened);

  ctrl('Y');
  ctrl('Z', true);
  ctrl('Y');
  EXPECT_EQ(captions(), edited);
  EXPECT_EQ(model.items.at(linked).data.Property("URL"), "/start");
  EXPECT_TRUE(document.modified);
  EXPECT_EQ(title(), "menu.tws * - Tarnwick");

  // In an open text field Ctrl+Z undoes the typing first.
  win::Window* editor = grid.BeginEditById(4);  // Status Text
  ASSERT_NE(editor, nullptr);
  input_.Type("abc");
  ctrl('Z');
  EXPECT_EQ(editor->Text(), "");
  EXPECT_EQ(model.items.at(linked).data.Property("URL"), "/start");
  EXPECT_EQ(model.items.at(linked).data.Property("StatusText"), "");
}

// A copy saved elsewhere leaves the document's own file unsaved: the mark
// stays, and undoing back to the menu as opened clears it.
TEST_F(DesignerTest, SavingACopyKeepsTheDocumentsOwnMarkUntilUndoReachesTheOpenedMenu) {
  const std::string doc = Sample();
  std::string before;
  ASSERT_TRUE(platform::fs::ReadFile(doc, before));
  ASSERT_TRUE(Start({doc}));
  const MenuModel& model = Registry::Instance().GetDocument().GetModel();
  const auto title = [this] { return Main().GetElementById("title")->InnerText(); };
  MenuEditorView& tree = Main().GetEditorView();
  tree.SetFocus();
  tree.ViewState().Reset(model.items.at(kRootId).children[0], model);
  input_.Key(win::vk::kInsert);
  Pump();
  input_.Type("Home");
  input_.Key(win::vk::kEscape);
  Pump();
  ASSERT_EQ(title(), "menu.tws * - Tarnwick");

  const fs::path copy = sandbox_.path() / "copy" / "other.tws";
  dialogs_.QueueFile(copy.string());
  Click("button_export");
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_EQ(title(), "menu.tws * - Tarnwick");
  EXPECT_TRUE(Registry::Instance().GetDocument().HasUnsavedChanges());

  tree.SetFocus();
  for (int step = 0; step < 2; ++step) {  // the caption, then the insertion
    input_.KeyDown(win::vk::kControl);
    input_.Key('Z');
    input_.KeyUp(win::vk::kControl);
    Pump();
  }
  EXPECT_EQ(title(), "menu.tws - Tarnwick");
  std::string after;
  ASSERT_TRUE(platform::fs::ReadFile(doc, after));
  EXPECT_EQ(after, before);
  EXPECT_TRUE(Boxes().empty());
}

// A menu that another designer has open is told when it opens; this
// designer's own lock goes when it ends.
TEST_F(DesignerTest, OpeningAMenuAnotherDesignerHasOpenSaysWhose) {
  const std::string doc = Sample();
  const fs::path lock = platform::fs::EditLock::LockFileOf(doc);
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  // Process 1 of this host lives as long as the host does.
  Write(lock.filename().string(), "user=ann\nhost=" + std::string(host) + "\npid=1\nsince=1700000000\n");
  ASSERT_TRUE(Start({doc}));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].rfind("Velliard: The menu \"" + doc + "\" is open in another designer (user ann, process 1 on " +
                                 host + ", since ",
                             0),
            0u)
      << Boxes()[0];
  Registry::Stop();
  std::string kept;
  ASSERT_TRUE(platform::fs::ReadFile(lock, kept));
  EXPECT_NE(kept.find("user=ann"), std::string::npos);

  // Once that designer is gone, this one takes the menu and says nothing.
  Write(lock.filename().string(), "user=ann\nhost=" + std::string(host) + "\npid=999999999\nsince=1700000000\n");
  ASSERT_TRUE(Start({doc}));
  EXPECT_EQ(Boxes().size(), 1u);
  ASSERT_TRUE(platform::fs::ReadFile(lock, kept));
  EXPECT_NE(kept.find("pid=" + std::to_string(::getpid()) + "\n"), std::string::npos) << kept;
  Registry::Stop();
  EXPECT_FALSE(fs::exists(lock));
}

// Done over a menu file that another designer or program saved meanwhile
// asks first: a cancel keeps both, "Save as..." saves this menu elsewhere
// and leaves the other, only "Overwrite" replaces it.
TEST_F(DesignerTest, AMenuChangedOnDiskIsNeverReplacedWithoutAsking) {
  const std::string doc = Sample();
  std::string sample;
  ASSERT_TRUE(platform::fs::ReadFile(doc, sample));
  const std::string theirs = "the other designer's menu";
  const fs::path elsewhere = sandbox_.path() / "mine.tws";
  struct Case {
    const char* what;
    ui::Answer answer;
    bool ends;
    std::string docHolds;
    bool savedElsewhere;
  };
  const Case cases[] = {
      {"cancel", ui::Answer::Cancel, false, theirs, false},
      {"save as", ui::Answer::No, true, theirs, true},
      {"overwrite", ui::Answer::Yes, true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::fs::WriteFileAtomic(doc, sample);
    fs::remove(elsewhere);
    const std::string ini = HandOver(site_);
    ASSERT_TRUE(Start({"--ini=" + ini, doc}));
    Registry::Instance().GetDocument().SetModified();
    platform::fs::WriteFileAtomic(doc, theirs);
    const std::size_t before = ui_.Shown().size();
    ui_.QueueAnswer(c.answer);
    if (c.answer == ui::Answer::No) dialogs_.QueueFile(elsewhere.string());
    Click("button_done");
    ASSERT_EQ(ui_.Shown().size(), before + 1);
    const ui::MessageBox asked = ui_.Shown().back();
    EXPECT_EQ(asked.buttons, ui::Buttons::OverwriteSaveAsCancel);
    EXPECT_EQ(asked.defaultAnswer, ui::Answer::Cancel);
    EXPECT_EQ(asked.text.rfind("The menu file \"" + doc + "\" was changed by another program since it was opened here.",
                               0),
              0u)
        << asked.text;
    EXPECT_EQ(FrameOpen(), !c.ends);
    std::string now;
    ASSERT_TRUE(platform::fs::ReadFile(doc, now));
    if (c.docHolds.empty()) {
      EXPECT_NE(now, theirs);
      EXPECT_EQ(now.substr(0, 9), sample.substr(0, 9));
    } else {
      EXPECT_EQ(now, c.docHolds);
    }
    EXPECT_EQ(fs::exists(elsewhere), c.savedElsewhere);
    if (c.ends) {
      EXPECT_EQ(SavedAs(ini), c.savedElsewhere ? elsewhere.string() : doc);
    }
    Registry::Stop();
  }
}

TEST_F(DesignerTest, AnAccessKeyTakesWhatAnOpenFieldHoldsBeforeItPressesItsButton) {
  const std::string doc = Sample();
  const std::string ini = HandOver(site_);
  ASSERT_TRUE(Start({"--ini=" + ini, doc}));
  const MenuModel& model = Registry::Instance().GetDocument().GetModel();
  const ItemId first = model.items.at(kRootId).children[0];
  MenuEditorView& tree = Main().GetEditorView();
  tree.ViewState().Reset(first, model);
  Registry::Instance().GetUserInterface().GetItemHandler().Refresh();
  ASSERT_NE(Main().GetItemView().BeginEditById(3), nullptr);
  input_.Type("/typed");
  input_.KeyDown(win::vk::kAlt);
  input_.Key('D');
  input_.KeyUp(win::vk::kAlt);
  Pump();
  EXPECT_FALSE(FrameOpen());
  EXPECT_EQ(GetApplicationExitCode(), 0);
  Menu::Document saved;
  saved.Open(doc);
  EXPECT_EQ(saved.GetModel().items.at(first).data.Property("URL"), "/typed");
}

TEST_F(DesignerTest, ExitCodesFollowHowTheRunEnds) {
  struct Case {
    const char* what;
    std::function<void()> act;
    int code;
  };
  const std::vector<Case> cases = {
      {"done", [this] { QueueClick("button_done"); }, 0},
      {"close", [this] { QueueClick("button_close"); }, 1},
      {"cancel", [this] { QueueClick("button_cancel"); }, 1},
      // The window manager's close (Alt+F4) is a close: no success reported.
      {"window manager", [] { Registry::Instance().GetUserInterface().GetFrame().Post(win::message::kClose); }, 1},
      {"escaping failure", [] { throw std::runtime_error("Error: lost"); }, 1},
  };
  const std::string doc = Sample();
  const std::string ini = HandOver(site_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuitApplication(0);
    // Runs once the designer's loop has started.
    system_.PostTask(c.act);
    EXPECT_EQ(RunDesigner({"--ini=" + ini, doc}), c.code);
  }
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Velliard: Error: lost"});
}

}  // namespace
