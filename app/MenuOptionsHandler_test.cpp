/*
 * Runs the options page against a real grid view, document and skin applier in a sandbox folder,
 * with dialogs answered from a queue. The fixture writes the skin and the pictures first; a test
 * then adds its own options or removes pictures, and calls Open, which builds the handler and its
 * rows once. After that, edits go in either through Choose, which reports a value as the grid
 * does, or through TypeInto, which types into the row's editor. Results are checked on three
 * levels: the row's text, the option and the menu settings.
 */
#include "app/MenuOptionsHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/MenuOptionsView.h"
#include "app/PageTestSupport.h"
#include "document/MenuDocument.h"
#include "document/SettingsFields.h"
#include "platform/window/Keys.h"
#include "platform/window/controls/EditControl.h"
#include "propertygrid/GWCInPlaceButton.h"
#include "propertygrid/GWCListBox.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/HtmlColorValue.h"
#include "skins/SkinApplier.h"
#include "skins/SkinRepository.h"
#include "skins/SkinsTesting.h"

namespace pagetest {
namespace {

namespace vk = pw::vk;
using Document::SchemeOption;
using H = MenuOptionsHandler;
using Path = SchemeOption::Path;

// A bitmap skin gets a second component named after `skinName`, so "lonely" brings "lonely.sbs",
// the name the rotation test looks for in the document.
Skin KvsSkin(const std::string& guid, const std::string& name, const skins::testing::KvsFields& fields) {
  std::vector<SkinComponent> components = {{name + ".kvs", skins::testing::KvsBytes(fields), "application/x-kvs", 1}};
  if (fields.bitmap) components.push_back({fields.skinName + ".sbs", "[BitmapPaths]", "application/x-sbs", 1});
  return skins::testing::MakeSkin(guid, name, components);
}

class OptionsPageTest : public PageTest {
 protected:
  OptionsPageTest() {
    repository.PutSkin(KvsSkin(SkinRepository::kDefaultGuid, "Default", {false, "", 0, 0, 111}));
    document.New();
    // As plain text "expandpopup10" would sort before "expandpopup2"; the picture test expects it
    // last, in number order. The files have to exist before Open, because the handler reads the
    // folder in its constructor.
    for (const char* name : {"expandpopup0.gif", "expandpopup1.gif", "expandpopup2.gif", "expandpopup10.gif"}) {
      WritePicture(Graphics() / name, 8, 8);
    }
    for (const char* name : {"exp-col-1.gif", "exp-col-2.gif", "exp-col-3.gif"}) WritePicture(Graphics() / name, 32, 16);
  }
  // The handler refers to the view, the document and the applier, so it goes while they still
  // live.
  ~OptionsPageTest() override { handler.reset(); }

  // The page over the document as it is now.
  void Open() {
    ASSERT_TRUE(view.Create(pw::style::kChild | pw::style::kVisible | pw::style::kClipSiblings, {0, 0, 500, 600},
                            &top, 0));
    handler = std::make_unique<H>(view, document, applier, dialogs, Program().string());
    // The handler does not listen to the document itself; whoever owns the page has to connect
    // Refresh, as is done here.
    refresh = document.changed.connect([this] { handler->Refresh(); });
    changes = document.changed.connect([this] { ++changed; });
    Pump();
  }

  SchemeOption& Option(const Path& path) {
    SchemeOption* option = document.GetOptions().Find(path);
    EXPECT_NE(option, nullptr);
    return *option;
  }
  GWCDeepIterator Row(const Path& path) { return handler->FindRow(Option(path)); }
  GWCPropertyValue& Value(const Path& path) { return *(*Row(path))->GetValue(); }
  // The grid's report of a value chosen in the row's editor.
  void Choose(const Path& path, const std::string& text) {
    GWCDeepIterator row = Row(path);
    (*row)->GetValue()->SetText(text);
    // Setting the text changes just the row. This call raises the signal that brings the handler
    // to WriteBack.
    view.OnPropertyChanged(row);
    Pump();
  }
  // Selects the row, which opens its editor.
  pw::Window* Edit(const Path& path) {
    const GWCDeepIterator row = Row(path);
    view.GetListWindow()->EnsureVisible(row);
    view.SelectItem(row);
    Pump();
    return view.GetListWindow()->GetInPlaceControl();
  }
  // Types `text` over the row's value in its editor and presses Enter.
  void TypeInto(const Path& path, const std::string& text) {
    auto* edit = dynamic_cast<platform::window::controls::EditControl*>(Edit(path));
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    // Selects the whole text, so that typing replaces the old value instead of adding to it.
    edit->SetSel(0, -1);
    input_.Type(text);
    input_.Key(vk::kReturn);
    Pump();
  }
  MenuSettings& Settings() { return document.GetModel().settings; }
  // Keeps the order of the choices, so a text's position in the result is the index a picture
  // option stores.
  std::vector<std::string> Options(const Path& path) {
    std::vector<std::string> texts;
    GWCPropertyValue& value = Value(path);
    for (int i = 0; i < value.GetOptionCount(); ++i) texts.push_back(value.GetOption(i)->GetText());
    return texts;
  }

  SkinRepository repository{(sandbox.path() / "skins").string(),
                            {skins::testing::EmptyCatalogue(sandbox.path() / "catalogue").string()}};
  Menu::Document document;
  SkinApplier applier{document, repository};
  MenuOptionsView view;
  std::unique_ptr<H> handler;
  // Counts the document's change signals, which shows that one edit raises exactly one.
  int changed = 0;
  boost::signals2::scoped_connection refresh;
  boost::signals2::scoped_connection changes;
};

// These are paths for the option tree: they start below the root, without "Scheme", and spell '&'
// once, unlike the names shown in the grid.
const Path kTextColour = {"Top-level menu", "Fonts & Colors", "Text color"};
const Path kOrientation = {"Top-level menu", "Menu orientation"};
const Path kArrows = {"Misc", "'Expand pop-up' arrow style"};
const Path kFolders = {"Vertical menu without popups (variable size)", "'Expand/collapse folder' images"};

TEST_F(OptionsPageTest, RowsFollowTheCatalogueByCategoryWithoutOutput) {
  // An "Output" group further down is left out as well.
  auto output = std::make_shared<SchemeOption>(SchemeOption::kGroup, "Output", "");
  output->Add(std::make_shared<SchemeOption>(SchemeOption::kText, "Hidden", "", "x", SchemeOption::Binding{}));
  // Has to be added before Open, since Refresh updates rows but makes no new ones.
  Option({"Misc"}).Add(output);
  Open();

  std::vector<std::string> categories;
  // StepOver goes from one category to the next without entering it, which leaves the top-level
  // names for the comparison.
  for (GWCDeepIterator it = view.GetFirstRow(); *it; it = it.StepOver()) categories.push_back((*it)->GetName());
  std::vector<std::string> groups;
  for (const auto& group : document.GetOptions().GetRoot().GetChildren()) {
    // The grid holds the names with "& " doubled, so the expected ones are converted in the same
    // way.
    if (group->GetName() != "Output") groups.push_back(H::ShownName(group->GetName()));
  }
  EXPECT_EQ(categories, groups);

  // Every option outside "Output" has its row, with its description.
  int rows = 0;
  // `shown` is passed down, so an option below a hidden group is expected to have no row even
  // though its own name is harmless: "Hidden" under "Misc > Output" is such a case.
  std::function<void(const SchemeOption&, bool)> walk = [&](const SchemeOption& option, bool shown) {
    for (const auto& child : option.GetChildren()) {
      const bool visible = shown && child->GetName() != "Output";
      // Groups are walked but not looked up, because the handler's map holds option rows and no
      // categories.
      if (child->GetKind() == SchemeOption::kGroup) {
        walk(*child, visible);
        continue;
      }
      SCOPED_TRACE(H::OptionPath(*child));
      const GWCDeepIterator row = handler->FindRow(*child);
      EXPECT_EQ(*row != nullptr, visible);
      if (!*row) continue;
      ++rows;
      EXPECT_EQ(H::RowPath(row), H::OptionPath(*child));
      EXPECT_EQ((*row)->GetDescription(), child->GetDescription());
    }
  };
  walk(document.GetOptions().GetRoot(), true);
  // Keeps the walk from passing without having met a fair number of rows.
  EXPECT_GT(rows, 40);

  // The sounds have a button for their file dialog; other texts a plain edit.
  EXPECT_EQ((*Row({"Misc", "Sounds", "Item hover sound"}))->GetFeel(), view.GetFeel("editbutton"));
  EXPECT_EQ((*Row({"Frames", "Default target frame"}))->GetFeel(), view.GetFeel("edit"));
  EXPECT_EQ(Options({"Misc", "Highlight dummy items"}), (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(Value({"Misc", "Highlight dummy items"}).GetText(), "Yes");
}

TEST_F(OptionsPageTest, NamesWithAnAmpersandAreFoundOnRefreshAndWriteBack) {
  Open();
  const GWCDeepIterator row = Row(kTextColour);
  ASSERT_NE(*row, nullptr);
  // The same name in both spellings: doubled in the grid item, single in the path that the handler
  // compares.
  EXPECT_EQ((*row.Parent())->GetName(), "Fonts && Colors");
  EXPECT_EQ(H::RowPath(row), "Scheme > Top-level menu > Fonts & Colors > Text color");

  Choose(kTextColour, "#112233");
  // Read from the settings and not from the option, so the check covers the sync as well.
  EXPECT_EQ(*MenuSettingsFields().String(Settings(), 812), "#112233");
  EXPECT_TRUE(document.modified);
  EXPECT_EQ(changed, 1);

  // Settings changed elsewhere show after the next change signal.
  *MenuSettingsFields().String(Settings(), 812) = "#445566";
  document.SetModified();
  EXPECT_EQ(Value(kTextColour).GetText(), "#445566");
}

TEST_F(OptionsPageTest, AnEditInTheGridChangesTheMenuSettings) {
  Open();
  // Goes through the real editor and the Enter key, so the grid itself has to report the change.
  TypeInto({"Misc", "Icon column width"}, "42");
  EXPECT_EQ(Settings().iconColumnWidth, 42);
  EXPECT_EQ(Value({"Misc", "Icon column width"}).GetText(), "42");
  EXPECT_EQ(changed, 1);
}

TEST_F(OptionsPageTest, ChoosingVerticalAsksTheApplierToRotate) {
  Open();
  Choose(kOrientation, "Vertical");
  EXPECT_EQ(Settings().orientation, 1);
  EXPECT_EQ(Value(kOrientation).GetText(), "Vertical");
  EXPECT_EQ(changed, 1);

  // A bitmap skin without a rotated counterpart, and the default skin
  // declined: the row shows the orientation the menu keeps.
  applier.Apply(KvsSkin("L", "Lonely", {true, "lonely", 0, 0, 7}));
  // Raises the change signal, so the row shows the new skin's orientation before the next choice
  // is made.
  document.SetModified();
  ASSERT_EQ(Value(kOrientation).GetText(), "Horizontal");
  // Answers no to the default skin, which leaves the applier nothing to turn to. Rotate then
  // returns false, and WriteBack puts the row from "Vertical" back to "Horizontal".
  boost::signals2::scoped_connection no = applier.ConfirmDefault.connect([] { return false; });
  Choose(kOrientation, "Vertical");
  EXPECT_EQ(Settings().orientation, 0);
  EXPECT_EQ(document.GetSbsName(), "lonely.sbs");
  EXPECT_EQ(Value(kOrientation).GetText(), "Horizontal");
}

TEST_F(OptionsPageTest, PictureChoicesStoreAndShowTheirIndex) {
  Open();
  const std::string g = (Graphics() / "").string();
  EXPECT_EQ(Options(kArrows), (std::vector<std::string>{g + "expandpopup0.gif", g + "expandpopup1.gif",
                                                         g + "expandpopup2.gif", g + "expandpopup10.gif"}));
  // The empty text in front is the choice of no picture. It moves the files up by one, so
  // "exp-col-1.gif" has index 1.
  EXPECT_EQ(Options(kFolders),
            (std::vector<std::string>{"", g + "exp-col-1.gif", g + "exp-col-2.gif", g + "exp-col-3.gif"}));
  EXPECT_EQ((*Row(kFolders))->GetRowSpan(), 2);

  struct Case {
    const Path* path;
    std::string chosen;
    int stored;
  };
  // "exp-col-3.gif" stores 3 because the empty entry takes 0. "expandpopup10.gif" also stores 3,
  // as the fourth arrow in the list, and not the 10 in its name.
  for (const Case& c : {Case{&kFolders, "", 0}, Case{&kFolders, g + "exp-col-3.gif", 3},
                        Case{&kArrows, g + "expandpopup1.gif", 1}, Case{&kArrows, g + "expandpopup10.gif", 3}}) {
    SCOPED_TRACE(c.chosen);
    Choose(*c.path, c.chosen);
    EXPECT_EQ(c.path == &kArrows ? Settings().arrowStyle : Settings().treeFolderImageSet, c.stored);
  }

  // Shown by the stored index; an index past the pictures shows none.
  struct Shown {
    int stored;
    std::string text;
  };
  // The four arrows have the indexes 0 to 3, so 4 is the first one past the end and -1 lies before
  // the start.
  for (const Shown& s : {Shown{2, g + "expandpopup2.gif"}, Shown{0, g + "expandpopup0.gif"}, Shown{4, ""},
                         Shown{-1, ""}}) {
    SCOPED_TRACE(s.stored);
    Settings().arrowStyle = s.stored;
    document.SetModified();
    EXPECT_EQ(Value(kArrows).GetText(), s.text);
  }

  // Each picture choice drops down its own icon list; other rows none.
  GWCListBox* arrows = view.OnRequestListBox(Row(kArrows));
  GWCListBox* folders = view.OnRequestListBox(Row(kFolders));
  EXPECT_NE(dynamic_cast<GWCIconListBox*>(arrows), nullptr);
  EXPECT_NE(dynamic_cast<GWCIconListBox*>(folders), nullptr);
  EXPECT_NE(arrows, folders);
  EXPECT_EQ(view.OnRequestListBox(Row(kOrientation)), nullptr);
}

// A menu turned into a tree whose folders nothing would open gets the
// sample menu's folder pictures; a choice of its own, or folder names that
// toggle, stay as they are.
TEST_F(OptionsPageTest, AMenuMadeATreeGetsFolderPicturesItsFoldersOpenWith) {
  // The group and the option inside it have the same name, so it stands twice in the path.
  const Path tree = {"Vertical menu without popups (variable size)", "Vertical menu without popups (variable size)"};
  struct Case {
    const char* what;
    int set;             // the folder pictures before
    bool namesToggle;    // folder names open folders
    const char* turned;  // the tree option's new value
    int expected;
  };
  Open();
  // The first case starts with no pictures and no toggling names, and ends with the default set.
  // The others each break one condition: 2 is already a choice, the names toggle, or the menu does
  // not become a tree.
  for (const Case& c : {Case{"new menu", 0, false, "Yes", MenuSettings().treeFolderImageSet},
                        Case{"own pictures", 2, false, "Yes", 2}, Case{"names toggle", 0, true, "Yes", 0},
                        Case{"not a tree", 0, false, "No", 0}}) {
    SCOPED_TRACE(c.what);
    Settings().orientation = 1;
    // Must be 0 before each choice. The pictures are given only when the menu was not a tree
    // before the edit, and the earlier cases have left it as one.
    Settings().verticalNoPopups = 0;
    Settings().treeFolderImageSet = c.set;
    Settings().treeClickFolderToggles = c.namesToggle ? 1 : 0;
    document.SetModified();  // the page shows these
    Choose(tree, c.turned);
    EXPECT_EQ(Settings().verticalNoPopups, std::string(c.turned) == "Yes" ? 1 : 0);
    EXPECT_EQ(Settings().treeFolderImageSet, c.expected);
  }
  // If the default were 0, the first case would expect the value it started with and prove
  // nothing.
  EXPECT_GT(MenuSettings().treeFolderImageSet, 0);
}

TEST_F(OptionsPageTest, WithoutPicturesTheChoicesOfferNone) {
  // Comes before Open, because the pictures are read once, when the handler is made.
  std::filesystem::remove_all(Graphics());
  Open();
  EXPECT_TRUE(Options(kArrows).empty());
  // The empty entry is added by the row builder and does not come from a file, so it remains.
  EXPECT_EQ(Options(kFolders), (std::vector<std::string>{""}));
  // With no choices at all, no stored index can name a picture, and the row stays empty.
  EXPECT_EQ(Value(kArrows).GetText(), "");
}

TEST_F(OptionsPageTest, ARejectedValueIsShownAndThePageGoesOn) {
  // An extra option whose value is checked for a valid scheme name, so the test can have a text
  // refused.
  Option({"Misc"}).Add(std::make_shared<Document::SchemeNameOption>("Scheme title", "", "Plain",
                                                                    SchemeOption::Binding{}));
  Open();
  const Path title = {"Misc", "Scheme title"};
  TypeInto(title, "no/slashes");

  const std::vector<platform::ui::MessageBox> shown = ui.Shown();
  // One message box: the handler catches the refusal, shows it and does not report it twice.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Error");
  EXPECT_NE(shown[0].text.find("Invalid scheme name."), std::string::npos);
  EXPECT_EQ(Option(title).GetValue(), "Plain");
  EXPECT_EQ(Value(title).GetText(), "Plain");
  // The exception leaves WriteBack before SetModified, so a refused edit does not mark the
  // document.
  EXPECT_FALSE(document.modified);

  // A valid edit afterwards still gets through, so the refusal has left the page working.
  Choose(kOrientation, "Vertical");
  EXPECT_EQ(Settings().orientation, 1);
  EXPECT_TRUE(document.modified);
}

TEST_F(OptionsPageTest, TextsTheSettingsWouldTakeWronglyAreRefusedWithTheirReason) {
  Open();
  struct Case {
    Path path;
    const char* typed;
    const char* said;
  };
  // The refused texts are two sizes in one, a size without a unit, values above and below the
  // range of 0 to 100, and a step count under the minimum of 2.
  for (const Case& c : {Case{{"Top-level menu", "Fonts & Colors", "Font size"}, "13px15px", "is not a font size"},
                        Case{{"Pop-up menus", "Fonts & Colors", "Font size"}, "12", "is not a font size"},
                        Case{{"Top-level menu", "Opacity (transparency)"}, "150", "between 0 and 100"},
                        Case{{"Pop-up menus", "Opacity (transparency)"}, "-1", "between 0 and 100"},
                        Case{{"Pop-up menus", "Special effects", "Transition effect", "Steps"}, "1",
                             "2 steps or more"}}) {
    SCOPED_TRACE(c.typed);
    const std::string before = Option(c.path).GetValue();
    // The boxes of earlier cases stay in the list, so the test expects one more than before and
    // reads the last.
    const std::size_t boxes = ui.Shown().size();
    TypeInto(c.path, c.typed);
    ASSERT_EQ(ui.Shown().size(), boxes + 1);
    EXPECT_NE(ui.Shown().back().text.find(c.said), std::string::npos) << ui.Shown().back().text;
    // Both the option and its row must be back at the old value: the first shows that nothing was
    // stored, the second that the typed text was replaced.
    EXPECT_EQ(Option(c.path).GetValue(), before);
    EXPECT_EQ(Value(c.path).GetText(), before);
  }
  EXPECT_FALSE(document.modified);

  // What the settings take as it is goes in.
  for (const char* size : {"x-small", "0.8em", "110%", " 14px "}) {
    TypeInto({"Top-level menu", "Fonts & Colors", "Font size"}, size);
    EXPECT_EQ(Option({"Top-level menu", "Fonts & Colors", "Font size"}).GetValue(), size);
  }
  TypeInto({"Top-level menu", "Opacity (transparency)"}, "80");
  EXPECT_EQ(Settings().topOpacity, 80);
}

TEST_F(OptionsPageTest, ButtonsOpenTheColourAndSoundDialogs) {
  Open();
  const std::string wav = (sandbox.path() / "click.wav").string();
  platform::fs::WriteFileAtomic(wav, "RIFF");
  const Path sound = {"Misc", "Sounds", "Item click sound"};

  auto* button = dynamic_cast<GWCInPlaceButton*>(Edit(kTextColour));
  ASSERT_NE(button, nullptr);
  // The answer has to be queued before the button is pressed, since the dialog is asked for during
  // that call.
  dialogs.Queue(pw::Colour::Rgb(0xAB, 0xCD, 0xEF));
  button->ButtonAction();
  Pump();
  // Each channel becomes two hex digits, so 0xAB, 0xCD and 0xEF give "#ABCDEF".
  EXPECT_EQ(*MenuSettingsFields().String(Settings(), 812), "#ABCDEF");

  // Selecting the sound row opens an editor of its own, so the button is fetched anew.
  button = dynamic_cast<GWCInPlaceButton*>(Edit(sound));
  ASSERT_NE(button, nullptr);
  dialogs.QueueFile(wav);
  button->ButtonAction();
  Pump();
  // The path gets into the option through the row: the handler sets the row's text, and the
  // reported change writes it back.
  EXPECT_EQ(Option(sound).GetValue(), wav);

  const auto records = dialogs.Records();
  // One record for each dialog in the order they were opened, the colour first and the file
  // second.
  ASSERT_EQ(records.size(), 2u);
  const auto& colour = std::get<pw::desktop::ColourDialogRequest>(records[0].request);
  EXPECT_EQ(colour.initial, pw::Colour::Rgb(0, 0, 0));
  EXPECT_TRUE(colour.fullOpen);
  const auto& file = std::get<pw::desktop::FileDialogRequest>(records[1].request);
  EXPECT_EQ(file.title, "Select a sound file");
  EXPECT_EQ(file.filters, "Sounds (*.wav)|*.wav|All Files (*.*)|*.*||");
  EXPECT_EQ(file.defaultExtension, "wav");
}

}  // namespace
}  // namespace pagetest
