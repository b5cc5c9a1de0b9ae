/*
 * Drives a Menu::Document through its life, from defaults and the sample menu to imports, edits,
 * undo, saving and opening, and checks the model, the modified flag, the attached view and the
 * number of changed signals after each step. The base fixture owns a sandbox folder, the document
 * and a signal counter that rises for the whole test unless a test resets it, so expected counts
 * include earlier calls such as New. Edits go straight into the model through MenuTree, and
 * SetModified then tells the document about them. Expected failures are compared by their exact
 * text or by parts of it.
 */
#include "document/MenuDocument.h"

#include <gtest/gtest.h>

#include <functional>

#include "document/MenuTree.h"
#include "document/ProgramFolder.h"
#include "document/StructureFile.h"
#include "document/MenuViewState.h"
#include "document/SchemeFile.h"
#include "platform/fs/Files.h"
#include "platform/fs/Locations.h"
#include "platform/ini/IniFile.h"
#include "platform/testing/Sandbox.h"

namespace {

// Turns a failure into its text so that one comparison checks both that f threw and what it said.
// When f returns normally the result is "no exception", which matches no expected message.
// Something thrown that is not a std::exception is not caught here and reaches the test framework.
std::string ErrorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no exception";
}

// The root is an entry of the item map like the others, so it is left out by its id whatever
// IsPlaceholder says of it. An empty menu therefore gives 1 for a map of 2 items.
int CountPlaceholders(const ItemMap& items) {
  int n = 0;
  for (const auto& [id, item] : items) n += (id != kRootId && item.IsPlaceholder()) ? 1 : 0;
  return n;
}

class MenuDocumentTest : public ::testing::Test {
 protected:
  // The connection is made once doc exists, so a signal sent during its construction would not be
  // counted; the zero expected after construction covers only what follows.
  MenuDocumentTest() {
    doc.changed.connect([this] { ++signals; });
  }
  // Declared before doc, so the sandbox is set up before the document is constructed and outlives
  // it.
  platform::testing::Sandbox sandbox;
  Menu::Document doc;
  int signals = 0;
};

TEST_F(MenuDocumentTest, ConstructionStoresTheOptionDefaults) {
  const MenuSettings& s = doc.GetModel().settings;
  EXPECT_EQ(s.popupMenuWidth, 150);
  EXPECT_EQ(s.topFixedWidth, 0);
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(signals, 0);
}

// New replaces the items but carries the settings over. What was kept of an earlier file divides
// the same way: its entries and trailing bytes belong to that file and go, while extensionTail
// belongs with the settings and stays.
TEST_F(MenuDocumentTest, NewGivesTheSampleMenuAndKeepsTheScheme) {
  MenuViewState view;
  doc.AttachViewState(&view);
  doc.GetModel().settings.skinName = "Kept";
  // Filled by hand so that there is something to drop; on a fresh document the checks for empty
  // entries would hold even if New cleared nothing.
  doc.GetModel().kept.entries = {{KeptFileParts::Role::kOther, "notes.txt", "of the file opened before"}};
  doc.GetModel().kept.afterEntries = "also";
  doc.GetModel().kept.extensionTail = "a later version's settings";
  doc.New();
  const MenuModel& m = doc.GetModel();
  EXPECT_EQ(signals, 1);
  EXPECT_EQ(m.settings.skinName, "Kept");
  EXPECT_EQ(m.kept.extensionTail, "a later version's settings");
  EXPECT_TRUE(m.kept.entries.empty());
  EXPECT_TRUE(m.kept.afterEntries.empty());
  EXPECT_EQ(CountPlaceholders(m.items), 7);
  // The 14 are the root, the 7 placeholders counted above and 6 items with content.
  EXPECT_EQ(m.items.size(), 14u);
  EXPECT_EQ(m.undo.size(), 0u);
  // Recording is on again after New, yet the stack is empty: building the sample leaves no steps
  // that an undo could take apart.
  EXPECT_EQ(m.undo.recording, 1);
  EXPECT_FALSE(doc.modified);
  EXPECT_FALSE(doc.IsEmpty());
  // The view points at the closing placeholder of the top level.
  EXPECT_EQ(view.GetCurrentId(), m.items.at(kRootId).children.back());
  EXPECT_TRUE(view.expanded.empty());
}

// Clear differs from New in sending no signal: New and SetModified make the count 2, and it is
// still 2 afterwards. A caller that shows the document has to refresh by itself.
TEST_F(MenuDocumentTest, ClearGivesAnEmptyMenuWithoutSignal) {
  doc.New();
  doc.SetModified();
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(signals, 2);
  doc.Clear();
  EXPECT_EQ(signals, 2);
  EXPECT_FALSE(doc.modified);
  const MenuModel& m = doc.GetModel();
  EXPECT_EQ(m.items.size(), 2u);
  EXPECT_EQ(CountPlaceholders(m.items), 1);
  EXPECT_TRUE(doc.IsEmpty());
  EXPECT_EQ(m.settings.outputFileName, "menu.htm");
}

// The getter gives the stored value plus one, so a stored 0 reads as 1 and a stored 1 as 2. The
// setter does not undo that mapping, and a value read cannot simply be written back.
TEST_F(MenuDocumentTest, OrientationNumbersTheOtherWayRound) {
  doc.GetModel().settings.orientation = 0;
  EXPECT_EQ(doc.GetOrientation(), 1);
  // Passing 0 switches to the other orientation: the stored 0 becomes 1, and the same call once
  // more makes it 0 again.
  doc.SetOrientation(0);
  EXPECT_EQ(doc.GetModel().settings.orientation, 1);
  doc.SetOrientation(0);
  EXPECT_EQ(doc.GetModel().settings.orientation, 0);
  // The getter returns 1 for the stored 0, and setting that 1 stores 1, which then reads as 2.
  doc.SetOrientation(doc.GetOrientation());  // 1 means vertical when set
  EXPECT_EQ(doc.GetOrientation(), 2);
  // The options follow the settings.
  EXPECT_EQ(doc.GetOptions().Find({"Top-level menu", "Menu orientation"})->GetText(), "gi1944=1");
  // A value outside the known two makes the getter throw, but switching with 0 still works and
  // brings the stored 7 back to 0.
  doc.GetModel().settings.orientation = 7;
  EXPECT_EQ(ErrorText([&] { doc.GetOrientation(); }), "Document: invalid menu orientation");
  doc.SetOrientation(0);
  EXPECT_EQ(doc.GetModel().settings.orientation, 0);
}

TEST_F(MenuDocumentTest, ErrorTexts) {
  EXPECT_EQ(ErrorText([&] { doc.Fix(2); }), "Document: Unknown fix mode");
  // No structure reader is installed here, yet ImportXml reports the missing file: the path is
  // checked before the reader is needed. The item count taken after New shows that neither failed
  // call touched the menu.
  const std::string missing = (sandbox.path() / "missing.tws").string();
  doc.New();
  const std::size_t before = doc.GetModel().items.size();
  EXPECT_EQ(ErrorText([&] { doc.Open(missing); }), "Document: file does not exist \"" + missing + "\"");
  EXPECT_EQ(ErrorText([&] { doc.ImportXml(missing); }), "Document: file does not exist \"" + missing + "\"");
  EXPECT_EQ(doc.GetModel().items.size(), before);

  const auto ini = sandbox.path() / "temp.ini";
  // The value is text where a number is needed, so the conversion fails while the settings are
  // being applied.
  platform::fs::WriteFileAtomic(ini, "[Output]\r\nObjectNumber=x\r\n");
  const std::string text = ErrorText([&] { doc.ImportSettings(ini.string()); });
  EXPECT_EQ(text.substr(0, text.find('\n')), "Document: Cannot apply settings from \"" + ini.string() + "\"");
  // The first line names the file and the rest is the cause. If the text had no line break, find
  // would return npos and npos + 1 wraps to 0, so this would compare the whole text and fail
  // rather than throw.
  EXPECT_EQ(text.substr(text.find('\n') + 1), "bad lexical cast: source type value could not be interpreted as target");
}

TEST_F(MenuDocumentTest, HostModeAndBitmapSchemeName) {
  const auto ini = sandbox.path() / "temp.ini";
  platform::fs::WriteFileAtomic(ini, "[General]\r\nMode=DreamWeaver\r\n");
  doc.ImportSettings(ini.string());
  EXPECT_EQ(doc.GetHost().mode, 2);

  // Only the bare name is stored: folders go, with backslashes as well as slashes, and so does the
  // extension. GetSbsName stays empty until hasBitmapScheme is set, because setting a name does
  // not set that flag; then it adds ".sbs" again.
  doc.SetSbsName("C:\\Schemes\\Hor_BarH.sbs");
  EXPECT_EQ(doc.GetModel().settings.skinName, "Hor_BarH");
  EXPECT_EQ(doc.GetSbsName(), "");
  doc.GetModel().settings.hasBitmapScheme = 1;
  EXPECT_TRUE(doc.HasSbs());
  EXPECT_EQ(doc.GetSbsName(), "Hor_BarH.sbs");
  doc.SetSbsName("/srv/schemes/plain");
  EXPECT_EQ(doc.GetModel().settings.skinName, "plain");
}

// Adds one item under the root, or fails before touching the model, as the
// real reader does for a file it cannot parse.
class FakeStructureFile : public StructureFileIo {
 public:
  void Load(const std::string& path, MenuModel& model) override {
    // Stored before the possible throw, so a failed load leaves a mark on the model it was handed.
    // The import test looks for that mark in the document's own model and must not find it.
    model.siteTools.sitemapXmlFile = path;
    if (fail) throw std::runtime_error("unreadable");
    MenuItemData data;
    data.text = "Imported";
    MenuTree::InsertItem(false, 0, data, kRootId, -1, model, nullptr);
  }
  bool Save(const std::string& path, const MenuModel&) override {
    saved = path;
    return !fail;
  }
  bool fail = false;
  std::string saved;
};

// Installs the fake for one scope. The installed pointer is not tied to this object's life, so the
// destructor has to clear it, and it does so before io is destroyed, even when an ASSERT leaves
// the test early or an exception passes through.
struct InstalledStructureFile {
  FakeStructureFile io;
  InstalledStructureFile() { InstallStructureFileIo(&io); }
  ~InstalledStructureFile() { InstallStructureFileIo(nullptr); }
};

TEST_F(MenuDocumentTest, ImportXmlReplacesTheItemsOrKeepsThemWhenTheFileCannotBeRead) {
  InstalledStructureFile installed;
  MenuViewState view;
  doc.AttachViewState(&view);
  const auto xml = sandbox.path() / "menu.xml";
  // The file only has to exist, since ImportXml refuses a missing path; the fake reader never
  // looks at its contents.
  platform::fs::WriteFileAtomic(xml, "<sitemap/>");
  doc.New();
  const ItemMap sample = doc.GetModel().items;
  // Drops the signal that New sent, so that the counts below belong to the imports alone.
  signals = 0;

  installed.io.fail = true;
  EXPECT_EQ(ErrorText([&] { doc.ImportXml(xml.string()); }), "unreadable");
  EXPECT_EQ(doc.GetModel().items.size(), sample.size());
  // The fake had written the path into its model before it threw, so an empty value here shows
  // that the half-loaded model was discarded and not just that the items survived.
  EXPECT_EQ(doc.GetModel().siteTools.sitemapXmlFile, "");
  EXPECT_EQ(signals, 0);

  installed.io.fail = false;
  doc.ImportXml(xml.string());
  const MenuModel& m = doc.GetModel();
  EXPECT_EQ(signals, 1);
  EXPECT_EQ(m.siteTools.sitemapXmlFile, xml.string());
  const MenuIdList& top = m.items.at(kRootId).children;
  ASSERT_EQ(top.size(), 2u);  // the imported item and the placeholder that closes the level
  EXPECT_EQ(m.items.at(top[0]).data.text, "Imported");
  EXPECT_TRUE(m.items.at(top[1]).IsPlaceholder());
  // As after New, the view ends up on the placeholder that closes the top level; the id it held
  // before belonged to the replaced menu.
  EXPECT_EQ(view.GetCurrentId(), top[1]);
  EXPECT_FALSE(doc.modified);
}

TEST_F(MenuDocumentTest, ExportXmlReportsTheWritersResult) {
  // Without an installed writer the export throws. With one, a failed write is an ordinary false
  // result, so callers have to handle both.
  EXPECT_EQ(ErrorText([&] { doc.ExportXml("x.xml"); }), "Document: XML structure files cannot be written by this build");
  InstalledStructureFile installed;
  EXPECT_TRUE(doc.ExportXml("x.xml"));
  EXPECT_EQ(installed.io.saved, "x.xml");
  installed.io.fail = true;
  EXPECT_FALSE(doc.ExportXml("x.xml"));
}

}  // namespace

namespace {

// Adds nothing to the base fixture; it groups the tests that save and open menu and scheme files.
class MenuDocumentFilesTest : public MenuDocumentTest {};

TEST_F(MenuDocumentFilesTest, SaveThenOpenGivesTheSameMenu) {
  doc.New();
  doc.SetModified();
  const std::string path = (sandbox.path() / "menu.tws").string();
  doc.Save(path);
  EXPECT_FALSE(doc.modified);

  // A second document makes sure that what is compared came from the file and not from state left
  // in the first.
  Menu::Document other;
  MenuViewState view;
  other.AttachViewState(&view);
  int otherSignals = 0;
  other.changed.connect([&] { ++otherSignals; });
  other.Open(path);
  EXPECT_EQ(otherSignals, 1);
  EXPECT_EQ(other.GetModel().items.size(), doc.GetModel().items.size());
  EXPECT_EQ(CountPlaceholders(other.GetModel().items), 7);
  EXPECT_EQ(view.GetCurrentId(), other.GetModel().items.at(kRootId).children.back());
}

// Texts that Windows-1252 holds are stored as they always were: the files
// in testdata/document were written by a version that kept texts in that
// code page, from the same menu.
TEST_F(MenuDocumentFilesTest, Windows1252TextsGiveTheFilesOlderVersionsWrote) {
  doc.Clear();
  doc.New();
  MenuModel& m = doc.GetModel();
  // The literal is split because a hex escape takes in every hex digit that follows, and the "be"
  // of "ber" would become part of \x9C. The model's texts are UTF-8, so the euro sign in the URL
  // below is three bytes here but the single byte 80 in Windows-1252.
  const ItemId top = MenuTree::InsertItem(false, 0, MenuItemData{"\xC3\x9C" "ber uns", {}}, kRootId, 0, m, nullptr);
  const ItemId sub = MenuTree::InsertItem(
      false, 0, MenuItemData{"Caf\xC3\xA9 \xE2\x80\x9CS\xC3\xBC" "d\xE2\x80\x9D", {}}, top, -1, m, nullptr);
  MenuTree::SetItemProperty(false, sub, "URL", "/m\xC3\xBCnchen/\xE2\x82\xAC.htm", m, nullptr);
  MenuTree::SetItemProperty(false, sub, "StatusText", "\xC2\xBFQu\xC3\xA9 tal? \xE2\x80\xA6", m, nullptr);
  MenuTree::EnsurePlaceholders(kRootId, m, nullptr);
  m.settings.skinName = "Cr\xC3\xA8me";
  m.settings.outputFileName = "men\xC3\xBC.htm";
  m.settings.fontFaceLists[0] = {"S\xC3\xA9goe", "Arial"};
  const std::filesystem::path golden = std::filesystem::path(VELLIARD_SOURCE_DIR) / "testdata" / "document";
  const std::string path = (sandbox.path() / "menu.tws").string();
  doc.Save(path);
  const std::string scheme = (sandbox.path() / "menu.kvs").string();
  ASSERT_TRUE(SchemeFile::Write(true, m.settings, m.siteTools, scheme));
  for (const auto& [written, name] : {std::pair{path, "windows-1252.tws"}, std::pair{scheme, "windows-1252.kvs"}}) {
    SCOPED_TRACE(name);
    std::string want, got;
    ASSERT_TRUE(platform::fs::ReadFile(golden / name, want));
    ASSERT_TRUE(platform::fs::ReadFile(written, got));
    // Compared inside EXPECT_TRUE so that a failure prints the file's name and not the bytes of
    // both files.
    EXPECT_TRUE(got == want) << "the file differs from " << name;
  }

  Menu::Document older;
  // The other direction: the stored file is opened directly, and its texts must come back as
  // UTF-8. The item looked for is the first child of the root because it was inserted at position
  // 0.
  older.Open((golden / "windows-1252.tws").string());
  const MenuModel& back = older.GetModel();
  const ItemId first = back.items.at(kRootId).children.front();
  EXPECT_EQ(back.items.at(first).data.text, "\xC3\x9C" "ber uns");
  std::string status;
  ASSERT_TRUE(MenuTree::GetItemProperty(back.items.at(first).children.front(), "StatusText", back.items, status));
  EXPECT_EQ(status, "\xC2\xBFQu\xC3\xA9 tal? \xE2\x80\xA6");
  EXPECT_EQ(back.settings.skinName, "Cr\xC3\xA8me");
}

// The edits the windows make, one step each: an inserted item given a
// caption, a property, a move, a removal with its subtree.
TEST_F(MenuDocumentFilesTest, UndoAndRedoReplayStepsAndFindTheSavedMenuAgain) {
  MenuViewState view;
  doc.AttachViewState(&view);
  doc.New();
  const std::string path = (sandbox.path() / "menu.tws").string();
  doc.Save(path);
  MenuModel& m = doc.GetModel();
  // Writes the tree as nested text, with each item's children between its parentheses, so that
  // A(B()) and A()B() differ and a move or a changed order shows. Ids and properties other than
  // URL are left out.
  const auto dump = [&] {
    std::string out;
    std::function<void(ItemId)> walk = [&](ItemId id) {
      const MenuItem& item = m.items.at(id);
      out += item.data.text + item.data.Property("URL") + "(";
      for (ItemId c : item.children) walk(c);
      out += ")";
    };
    walk(kRootId);
    return out;
  };
  const std::string saved = dump();
  const ItemMap& items = m.items;
  // The ids are taken before the insertion at position 0 shifts the indexes. They are compared
  // again after the undos, so an item that was removed and restored must have its old id.
  const ItemId folder1 = items.at(kRootId).children[0];
  const ItemId folder2 = items.at(kRootId).children[1];

  const ItemId added = MenuTree::InsertPlaceholder(true, 0, kRootId, 0, m, &doc.GetListener());
  ASSERT_TRUE(MenuTree::SetItemText(true, added, "Home", m, &doc.GetListener()));
  // Adds no step of its own: the six calls from the insertion to the removal are taken back by
  // five undos.
  MenuTree::EnsurePlaceholders(kRootId, m, &doc.GetListener());
  ASSERT_TRUE(MenuTree::SetItemProperty(true, added, "URL", "/", m, &doc.GetListener()));
  // Puts folder2 inside folder1, so the removal below takes both away. Undoing the removal has to
  // restore the whole subtree before the next undo can move folder2 back to the top level.
  ASSERT_TRUE(MenuTree::MoveItem(true, folder2, folder1, 0, m, &doc.GetListener()));
  ASSERT_TRUE(MenuTree::RemoveItem(true, folder1, m, &doc.GetListener()));
  doc.SetModified();
  const std::string edited = dump();

  // Back step by step: the current item is the one each step changed.
  const std::vector<ItemId> selected = {folder1, folder2, added, added, kNoItem};
  for (const ItemId want : selected) {
    ASSERT_TRUE(doc.CanUndo());
    const int before = signals;
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(signals, before + 1);
    // The last undo removes the inserted item itself, so kNoItem stands for a step whose current
    // item is not checked.
    if (want != kNoItem) {
      EXPECT_EQ(view.GetCurrentId(), want);
    }
  }
  EXPECT_EQ(dump(), saved);
  EXPECT_FALSE(doc.modified);  // as it was saved
  EXPECT_FALSE(doc.HasUnsavedChanges());
  // The sample menu itself is no step to undo.
  EXPECT_FALSE(doc.CanUndo());
  // With nothing left to undo the call returns false and changes nothing, which is what ends the
  // loops over Undo and Redo in these tests.
  EXPECT_FALSE(doc.Undo());
  EXPECT_EQ(dump(), saved);

  while (doc.Redo()) {
  }
  EXPECT_EQ(dump(), edited);
  EXPECT_TRUE(doc.modified);
  EXPECT_TRUE(doc.HasUnsavedChanges());

  // A setting changed since the save is no step: back at the saved items,
  // the document still holds a change.
  m.settings.skinName = "Changed";
  doc.SetModified();
  while (doc.Undo()) {
  }
  EXPECT_EQ(dump(), saved);
  EXPECT_TRUE(doc.modified);
  EXPECT_TRUE(doc.HasUnsavedChanges());
}

TEST_F(MenuDocumentFilesTest, TheSavedCaptionIsAStepOfItsOwnAndAnOpenedFileIsNotTakenApart) {
  doc.New();
  MenuModel& m = doc.GetModel();
  const ItemId item = m.items.at(kRootId).children[0];
  MenuTree::SetItemText(true, item, "Draft", m, nullptr);
  const std::string path = (sandbox.path() / "menu.tws").string();
  doc.Save(path);
  // Typed on after the save: the saved caption stays a state to come back to.
  MenuTree::SetItemText(true, item, "Draft 2", m, nullptr);
  doc.SetModified();
  // The first undo goes from "Draft 2" to "Draft", which is what the file holds, so the modified
  // flag clears. The second goes past the save to "Sample folder 1" and sets it again.
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(m.items.at(item).data.text, "Draft");
  EXPECT_FALSE(doc.modified);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(m.items.at(item).data.text, "Sample folder 1");
  EXPECT_TRUE(doc.modified);

  // An edit after an undo drops what could have been redone.
  MenuTree::SetItemText(true, item, "Other", m, nullptr);
  EXPECT_FALSE(doc.CanRedo());
  // The history of a replaced menu is not replayed on the new one.
  doc.New();
  EXPECT_FALSE(doc.CanUndo());

  Menu::Document opened;
  opened.Open(path);
  EXPECT_FALSE(opened.CanUndo());
  EXPECT_FALSE(opened.HasUnsavedChanges());
  opened.SetModified();  // a commit that changed nothing
  // HasUnsavedChanges does not simply follow calls to SetModified: with the content still as it
  // was opened, there is nothing to save.
  EXPECT_FALSE(opened.HasUnsavedChanges());
}

// The history keeps only the newest steps: undoing as far as it goes
// reaches the saved menu only when the steps since the save are all kept.
TEST_F(MenuDocumentFilesTest, UndoReachesTheSavedMenuOnlyThroughTheStepsTheHistoryKept) {
  std::filesystem::create_directories(platform::fs::SystemProfilePath().parent_path());
  // Written after the fixture has constructed doc, so the test depends on the limit being read
  // later than that. The folder is created first in case it does not exist yet.
  platform::ini::WriteValue(platform::fs::SystemProfilePath(), "Settings", "UndoSize", "10");
  const std::string path = (sandbox.path() / "menu.tws").string();
  struct Case {
    int after;
    // What modified and HasUnsavedChanges must be once Undo can go no further. With 10 steps after
    // the save and a limit of 10, the oldest state is the saved one, so false. With 11, the step
    // for "After 0" is dropped and undoing stops one edit past the save, so true.
    bool markedAtTheOldest;
  };
  for (const Case c : {Case{10, false}, Case{11, true}}) {
    SCOPED_TRACE(c.after);
    doc.New();
    MenuModel& m = doc.GetModel();
    // Captions of two items in turn: each is a step of its own.
    const ItemId items[] = {m.items.at(kRootId).children[0], m.items.at(kRootId).children[1]};
    for (int i = 0; i < 3; ++i) MenuTree::SetItemText(true, items[i % 2], "Before " + std::to_string(i), m, nullptr);
    doc.Save(path);
    // "Before 2" and "After 0" both fall on the first item; the save between them is what keeps
    // them two separate steps.
    for (int i = 0; i < c.after; ++i) MenuTree::SetItemText(true, items[i % 2], "After " + std::to_string(i), m, nullptr);
    doc.SetModified();
    EXPECT_TRUE(doc.HasUnsavedChanges());
    while (doc.Undo()) {
    }
    EXPECT_EQ(doc.modified, c.markedAtTheOldest);
    EXPECT_EQ(doc.HasUnsavedChanges(), c.markedAtTheOldest);
    while (doc.Redo()) {
    }
    EXPECT_TRUE(doc.HasUnsavedChanges());
  }
}

TEST_F(MenuDocumentFilesTest, DamagedFileLeavesTheDocumentAsItWas) {
  doc.New();
  const auto path = sandbox.path() / "damaged.tws";
  // The length is given because the text contains zero bytes, and without it the string would end
  // at the first one. It is 9 for the name, 1 for the zero, 4 for the number and 7 for "garbage",
  // 21 in all.
  platform::fs::WriteFileAtomic(path, std::string("XCOMPFILE\0\x02\0\0\0garbage", 21));
  const std::size_t before = doc.GetModel().items.size();
  const std::string text = ErrorText([&] { doc.Open(path.string()); });
  EXPECT_NE(text.find("Cannot open file. Invalid file format."), std::string::npos);
  EXPECT_NE(text.find(path.string()), std::string::npos);
  EXPECT_EQ(doc.GetModel().items.size(), before);
  // The one signal is from New; an open that fails sends none, so views are not told to reload.
  EXPECT_EQ(signals, 1);
}

TEST_F(MenuDocumentFilesTest, SchemesAreSavedByPlainNameIntoTheSchemesFolder) {
  // Held in a named variable so that it lasts to the end of the test; a temporary would be gone
  // before the first save.
  ProgramPathOverride folder(sandbox.path().string());
  std::filesystem::create_directories(sandbox.path() / "Schemes");
  EXPECT_TRUE(doc.SaveScheme("Blue"));
  EXPECT_TRUE(std::filesystem::exists(sandbox.path() / "Schemes" / "Blue.kvs"));
  // A plain name must not lead out of the schemes folder, so separators, ".." and the empty name
  // are refused with an exception before a file is named after them.
  for (const char* bad : {"..\\escape", "a\\b", "", ".."}) {
    EXPECT_NE(ErrorText([&] { doc.SaveScheme(bad); }).find("invalid scheme name"), std::string::npos) << bad;
  }
}

TEST_F(MenuDocumentFilesTest, SchemeNamedByAPathIsWrittenThere) {
  ProgramPathOverride folder(sandbox.path().string());
  std::filesystem::create_directories(sandbox.path() / "Schemes");
  std::filesystem::create_directories(sandbox.path() / "site");
  ASSERT_TRUE(doc.SaveScheme("Blue"));
  const auto target = sandbox.path() / "site" / "look.kvs";
  ASSERT_TRUE(doc.SaveScheme(target.string()));
  std::string named, written;
  ASSERT_TRUE(platform::fs::ReadFile(sandbox.path() / "Schemes" / "Blue.kvs", named));
  ASSERT_TRUE(platform::fs::ReadFile(target, written));
  EXPECT_EQ(written, named);
  // The empty braces make a default iterator, which marks the end of a directory. A count of 1
  // means only Blue.kvs is there, so saving by path left no second copy in the schemes folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sandbox.path() / "Schemes"), {}), 1);
  // A target folder that does not exist gives false, unlike an invalid name, which throws.
  EXPECT_FALSE(doc.SaveScheme((sandbox.path() / "missing" / "look.kvs").string()));
}

}  // namespace
