#include "app/ItemPropertiesHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/ItemPropertiesView.h"
#include "app/PageTestSupport.h"
#include "document/MenuDocument.h"
#include "document/MenuTree.h"
#include "document/MenuViewState.h"
#include "platform/window/Keys.h"
#include "platform/window/dialogs/FileDialog.h"
#include "propertygrid/GWCInPlaceButton.h"
#include "propertygrid/GWCInPlaceEdit.h"
#include "propertygrid/GWCInPlaceList.h"
#include "propertygrid/GWCListBox.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/GWCPropertyValue.h"

namespace pagetest {
namespace {

namespace vk = pw::vk;
using IH = ItemPropertiesHandler;

class ItemPageTest : public PageTest {
 protected:
  ItemPageTest() {
    document.New();
    for (const char* name : {"FILE1.GIF", "FILE10.GIF", "FILE2.GIF", "CUST9.GIF", "CUST10.GIF"}) {
      WritePicture(Graphics() / name, 16, 16);
    }
    EXPECT_TRUE(tree.Make(&top, {0, 0, 200, 400}, pw::style::kChild | pw::style::kVisible, "tree"));
    EXPECT_TRUE(view.Create(pw::style::kChild | pw::style::kVisible | pw::style::kClipSiblings, {200, 0, 600, 500},
                            &top, 0));
    state.currentId = ItemOf("Item");
    handler = std::make_unique<IH>(view, document, state, tree, dialogs, Program().string());
    refresh = document.changed.connect([this] { handler->Refresh(); });
    changes = document.changed.connect([this] { ++changed; });
    handler->Refresh();
    Pump();
  }
  ~ItemPageTest() override { handler.reset(); }

  ItemId ItemOf(const std::string& text) {
    for (const auto& [id, item] : document.GetModel().items) {
      if (item.data.text == text) return id;
    }
    ADD_FAILURE() << "no item " << text;
    return kNoItem;
  }
  MenuItemData& Data(ItemId id) { return MenuTree::GetItem(id, document.GetModel().items)->data; }
  std::size_t UndoSize() { return document.GetModel().undo.size(); }
  const UndoEntryValue& LastUndo() {
    const UndoStack& undo = document.GetModel().undo;
    return static_cast<const UndoEntryValue&>(undo.at(undo.current()));
  }
  pw::Window* Editor() { return view.GetListWindow()->GetInPlaceControl(); }
  int SelectedId() {
    const GWCPropertyItem* item = *view.GetSelectedItem();
    return item ? item->GetId() : 0;
  }
  void Type(const std::string& text) {
    input_.Type(text);
    Pump();
  }
  void Key(int key) {
    input_.Key(key);
    Pump();
  }

  Menu::Document document;
  MenuViewState state;
  pw::testing::Probe tree;
  ItemPropertiesView view;
  std::unique_ptr<IH> handler;
  int changed = 0;
  boost::signals2::scoped_connection refresh;
  boost::signals2::scoped_connection changes;
};

TEST_F(ItemPageTest, TheSheetListsTheRowsAndTheIconsInNaturalOrder) {
  const std::string g = (Graphics() / "").string();
  struct Case {
    int id;
    const char* category;
    const char* name;
    const char* feel;
    int span;
  };
  for (const Case& c : {Case{IH::kCaption, "Navigational", "Caption", "edit", 1},
                        Case{IH::kFrame, "Navigational", "Target Frame", "editlist", 1},
                        Case{IH::kFontStyle, "Visual", "Font Style", "list", 1},
                        Case{IH::kLeftIcon, "Visual", "Main (left) Icon", "customlist", 2},
                        Case{IH::kRightIcon, "Visual", "Additional (right) Icon", "customlist", 2},
                        Case{IH::kTextColor, "Visual", "Text Color", "editbutton", 1},
                        Case{IH::kPopupWidth, "Visual", "Pop-up Width", "edit", 1}}) {
    SCOPED_TRACE(c.name);
    const GWCDeepIterator row = view.FindItem(c.id);
    ASSERT_NE(*row, nullptr);
    EXPECT_EQ((*row)->GetName(), c.name);
    EXPECT_EQ((*row.Parent())->GetName(), c.category);
    EXPECT_EQ((*row)->GetFeel(), view.GetFeel(c.feel));
    EXPECT_EQ((*row)->GetRowSpan(), c.span);
  }
  GWCPropertyValue& icons = *(*view.FindItem(IH::kLeftIcon))->GetValue();
  std::vector<std::string> options;
  for (int i = 0; i < icons.GetOptionCount(); ++i) options.push_back(icons.GetOption(i)->GetText());
  EXPECT_EQ(options, (std::vector<std::string>{"", g + "CUST9.GIF", g + "CUST10.GIF", g + "FILE1.GIF", g + "FILE2.GIF",
                                               g + "FILE10.GIF", "Browse..."}));
  // Both icon rows drop down the icon list, and no other row does.
  GWCListBox* list = view.OnRequestListBox(view.FindItem(IH::kLeftIcon));
  ASSERT_NE(list, nullptr);
  EXPECT_NE(dynamic_cast<GWCIconListBox*>(list), nullptr);
  EXPECT_EQ(view.OnRequestListBox(view.FindItem(IH::kRightIcon)), list);
  EXPECT_EQ(view.OnRequestListBox(view.FindItem(IH::kFrame)), nullptr);
}

TEST_F(ItemPageTest, TheHandlerMayGoFirstWhileTheIconListIsOpen) {
  auto* list = dynamic_cast<GWCInPlaceList*>(view.BeginEditById(IH::kLeftIcon));
  ASSERT_NE(list, nullptr);
  list->Open();
  Pump();
  ASSERT_TRUE(list->IsOpen());
  EXPECT_NE(dynamic_cast<GWCIconListBox*>(list->ListBox()), nullptr);
  handler.reset();
  Pump();
  EXPECT_FALSE(list->IsOpen());
  view.Destroy();
  Pump();
}

TEST_F(ItemPageTest, ReadingAndWritingAnItemKeepsEveryField) {
  const ItemId a = ItemOf("Item");
  const std::string icon = (Graphics() / "FILE2.GIF").string();
  const PropertyMap stored = {{"URL", "http://example.com/a"}, {"StatusText", "Status"},   {"Frame", "_top"},
                              {"TextStyle", "Bold Italic"},    {"LeftIcon", icon},         {"RightIcon", ""},
                              {"TextColor", "#FF8000"},        {"BgColor", "#000000"},     {"PopupWidth", "120"},
                              {"PopupBgColor", "#0A0B0C"}};
  Data(a).properties = stored;
  handler->Refresh();
  EXPECT_EQ(view.GetValueText(IH::kCaption), "Item");
  const std::pair<int, const char*> shown[] = {{IH::kUrl, "URL"},           {IH::kStatusText, "StatusText"},
                                                {IH::kFrame, "Frame"},       {IH::kFontStyle, "TextStyle"},
                                                {IH::kLeftIcon, "LeftIcon"}, {IH::kRightIcon, "RightIcon"},
                                                {IH::kTextColor, "TextColor"}, {IH::kBgColor, "BgColor"},
                                                {IH::kPopupWidth, "PopupWidth"}, {IH::kPopupBgColor, "PopupBgColor"}};
  for (const auto& [id, name] : shown) EXPECT_EQ(view.GetValueText(id), stored.at(name)) << name;

  // Writing back what was read records nothing and changes nothing, yet
  // the document is marked and told.
  handler->WriteItem();
  EXPECT_EQ(UndoSize(), 0u);
  EXPECT_EQ(Data(a).properties, stored);
  EXPECT_TRUE(document.modified);
  EXPECT_EQ(changed, 1);

  // Into another item: it takes every field; an item without properties
  // shows the regular font style.
  const ItemId b = ItemOf("Subfolder");
  state.currentId = b;
  handler->WriteItem();
  EXPECT_EQ(Data(b).text, "Item");
  for (const auto& [name, text] : stored) EXPECT_EQ(Data(b).Property(name), text) << name;
  const ItemId c = ItemOf("Sample folder 1");
  state.currentId = c;
  handler->Refresh();
  EXPECT_EQ(view.GetValueText(IH::kFontStyle), "Regular");
  EXPECT_EQ(view.GetValueText(IH::kUrl), "");

  // An id without an item reads as defaults and writes nothing.
  state.currentId = 9999;
  handler->ReadItem();
  EXPECT_EQ(handler->Texts().at(IH::kCaption), "");
  EXPECT_EQ(handler->Texts().at(IH::kFontStyle), "Regular");
  const std::size_t before = UndoSize();
  const ItemMap items = document.GetModel().items;
  handler->WriteItem();
  EXPECT_EQ(UndoSize(), before);
  EXPECT_EQ(document.GetModel().items.size(), items.size());
}

// Another item whose fields differ only in its caption repaints the
// caption's row alone, the same item again nothing, and the rows then show
// what a paint of all of them shows.
TEST_F(ItemPageTest, ARefreshRepaintsOnlyTheRowsWhoseValuesChanged) {
  const ItemId a = ItemOf("Item");
  const ItemId b = ItemOf("Subfolder");
  Data(b).properties = Data(a).properties;
  GWCPropertyList& list = *view.GetListWindow();
  const pw::Rect rows = list.ClientRect();
  const pw::Rect whole = pw::Rect::OfSize(top.Bounds().GetSize());
  struct Case {
    const char* name;
    ItemId item;
    int height;  // of the part to repaint
  };
  for (const Case& c : {Case{"another caption", b, list.GetRowHeight()}, Case{"the same item", b, 0},
                        Case{"back", a, list.GetRowHeight()}}) {
    SCOPED_TRACE(c.name);
    state.currentId = c.item;
    handler->Refresh();
    const pw::Rect part = list.UpdateRegion().Bounds();
    EXPECT_EQ(part.Height(), c.height);
    EXPECT_EQ(part.Width(), c.height > 0 ? rows.Width() : 0);
    Pump();
    EXPECT_EQ(view.GetValueText(IH::kCaption), Data(c.item).text);
    const std::vector<std::uint32_t> shown = pw::testing::ShownPixels(top, whole);
    list.Invalidate();
    Pump();
    EXPECT_EQ(pw::testing::ShownPixels(top, whole), shown);
  }
}

TEST_F(ItemPageTest, AnEditBeforeTheFirstRefreshKeepsTheRestOfTheItem) {
  // A handler whose rows were never filled from the item.
  handler.reset();
  handler = std::make_unique<IH>(view, document, state, tree, dialogs, Program().string());
  const ItemId a = ItemOf("Item");
  view.SetValueText(IH::kStatusText, "Status");
  view.OnPropertyChanged(view.FindItem(IH::kStatusText));
  EXPECT_EQ(Data(a).text, "Item");
  EXPECT_EQ(Data(a).Property("URL"), "http://www.gnu.org/");
  EXPECT_EQ(Data(a).Property("StatusText"), "Status");
}

TEST_F(ItemPageTest, EditingTheUrlChangesTheItemWithOneUndoEntry) {
  const ItemId a = ItemOf("Item");
  Data(a).properties.erase("URL");
  handler->Refresh();
  ASSERT_NE(view.BeginEditById(IH::kUrl), nullptr);
  Type("http://example.com/b");
  Key(vk::kReturn);
  EXPECT_EQ(Data(a).Property("URL"), "http://example.com/b");
  EXPECT_EQ(UndoSize(), 1u);
  EXPECT_EQ(LastUndo().name, "URL");
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(document.modified);
  EXPECT_EQ(view.GetValueText(IH::kUrl), "http://example.com/b");
}

TEST_F(ItemPageTest, TheColourButtonTakesTheDialogsColour) {
  const ItemId a = ItemOf("Item");
  Data(a).SetProperty("BgColor", "#102030");
  handler->Refresh();
  auto* button = dynamic_cast<GWCInPlaceButton*>(view.BeginEditById(IH::kBgColor));
  ASSERT_NE(button, nullptr);
  dialogs.Queue(pw::Colour::Rgb(0x12, 0x34, 0x56));
  button->ButtonAction();
  Pump();
  EXPECT_EQ(Data(a).Property("BgColor"), "#123456");
  EXPECT_EQ(UndoSize(), 1u);
  EXPECT_EQ(changed, 1);
  const auto records = dialogs.Records();
  ASSERT_EQ(records.size(), 1u);
  const auto& request = std::get<pw::desktop::ColourDialogRequest>(records[0].request);
  EXPECT_EQ(request.initial, pw::Colour::Rgb(0x10, 0x20, 0x30));
  EXPECT_TRUE(request.fullOpen);

  // Cancelled: the colour stays.
  button->ButtonAction();
  Pump();
  EXPECT_EQ(Data(a).Property("BgColor"), "#123456");
  EXPECT_EQ(UndoSize(), 1u);
}

TEST_F(ItemPageTest, BrowsingForAnIconStoresThePathOrClearsIt) {
  const ItemId a = ItemOf("Item");
  const std::string icon = (Graphics() / "CUST9.GIF").string();
  dialogs.QueueFile(icon);
  view.SetValueText(IH::kLeftIcon, "Browse...");
  view.OnPropertyChanged(view.FindItem(IH::kLeftIcon));
  EXPECT_EQ(Data(a).Property("LeftIcon"), icon);
  EXPECT_EQ(view.GetValueText(IH::kLeftIcon), icon);
  const auto records = dialogs.Records();
  ASSERT_EQ(records.size(), 1u);
  const auto& request = std::get<pw::desktop::FileDialogRequest>(records[0].request);
  EXPECT_EQ(request.title, "Select An Icon Image");
  // Every kind of icon that generation takes is shown, not GIF alone.
  const auto filters = pw::desktop::ParseFilters(request.filters);
  ASSERT_GE(filters.size(), 2u);
  for (const char* pattern : {"*.gif", "*.png", "*.jpg", "*.jpeg", "*.webp", "*.bmp", "*.ico"}) {
    EXPECT_NE(std::find(filters[0].patterns.begin(), filters[0].patterns.end(), pattern), filters[0].patterns.end())
        << pattern;
  }
  EXPECT_EQ(filters.back().patterns, std::vector<std::string>{"*.*"});

  view.SetValueText(IH::kLeftIcon, "Browse...");
  view.OnPropertyChanged(view.FindItem(IH::kLeftIcon));
  EXPECT_EQ(Data(a).Property("LeftIcon"), "");
  EXPECT_EQ(view.GetValueText(IH::kLeftIcon), "");
}

TEST_F(ItemPageTest, TypingOnTheTreeEditsTheCaptionLiveAndCommitsOneStep) {
  const ItemId a = ItemOf("Item");
  const int paints = tree.paints;
  handler->OnTreeChar('x');
  // The caption's editor is open, the character in place of the caption
  // (as F2 and then typing would have it), and the tree shows the new
  // caption at once.
  auto* edit = dynamic_cast<GWCInPlaceEdit*>(Editor());
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->HasFocus());
  EXPECT_EQ(edit->Text(), "x");
  EXPECT_EQ(Data(a).text, "x");
  EXPECT_GT(tree.paints, paints);
  EXPECT_EQ(changed, 0);

  // More typing shows once the typing pauses.
  Type("yz");
  EXPECT_EQ(Data(a).text, "x");
  Advance(25);
  EXPECT_EQ(Data(a).text, "xyz");
  EXPECT_EQ(changed, 0);

  Key(vk::kReturn);
  EXPECT_EQ(Data(a).text, "xyz");
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(UndoSize(), 1u);
  EXPECT_EQ(LastUndo().oldValue, "Item");
  EXPECT_EQ(LastUndo().newValue, "xyz");
}

TEST_F(ItemPageTest, TheCharacterTypedOnTheTreeStartsTheCaptionWhole) {
  const ItemId a = ItemOf("Item");
  struct Case {
    char32_t typed;
    const char* caption;
  };
  for (const Case& c : {Case{U'!', "!"}, Case{U'\u00e9', "\xc3\xa9"}, Case{U'\u65e5', "\xe6\x97\xa5"},
                        Case{U'\U0001F44D', "\xf0\x9f\x91\x8d"}}) {
    SCOPED_TRACE(c.caption);
    handler->OnTreeChar(c.typed);
    auto* edit = dynamic_cast<GWCInPlaceEdit*>(Editor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), c.caption);
    EXPECT_EQ(Data(a).text, c.caption);
    Key(vk::kEscape);
  }
  // An input method commits a word at once: its first character opens the
  // editor, the others follow into it.
  handler->OnTreeChar(U'\u65e5');
  Type("\xe6\x9c\xac\xe8\xaa\x9ex");
  Key(vk::kEscape);
  EXPECT_EQ(Data(a).text, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9ex");
}

TEST_F(ItemPageTest, RenamingStartsWithTheWholeCaptionSelected) {
  // F2, Enter and a double click on the tree: nothing typed yet.
  handler->OnTreeChar(0);
  auto* edit = dynamic_cast<GWCInPlaceEdit*>(Editor());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetSel(), (std::pair<int, int>{0, 4}));
  Type("Home");
  Key(vk::kReturn);
  EXPECT_EQ(Data(ItemOf("Home")).text, "Home");
}

TEST_F(ItemPageTest, EscAndTabLeaveTheEditorCommittedAndFocusTheTree) {
  const ItemId a = ItemOf("Item");
  for (const int key : {vk::kEscape, vk::kTab}) {
    SCOPED_TRACE(key);
    const int before = changed;
    handler->OnTreeChar(0);
    Key(vk::kEnd);
    Type("!");
    ASSERT_NE(Editor(), nullptr);
    Key(key);
    EXPECT_TRUE(tree.HasFocus());
    EXPECT_EQ(changed, before + 1);
  }
  EXPECT_EQ(Data(a).text, "Item!!");

  // Typing and then putting the text back before the pause: the item shows
  // the stored caption again once the editor is left.
  handler->OnTreeChar('?');
  EXPECT_EQ(Data(a).text, "?");
  Key(vk::kBack);
  Type("Item!!");
  Key(vk::kEscape);
  EXPECT_EQ(Data(a).text, "Item!!");
}

TEST_F(ItemPageTest, APauseAfterTheEditorWasLeftTakesNoOtherWindowsText) {
  const ItemId a = ItemOf("Item");
  handler->OnTreeChar(0);
  Key(vk::kHome);
  Type("q");
  // The focus moves on before the pause ends (committing the editor): the
  // tree's own text is no caption.
  tree.SetFocus();
  Pump();
  EXPECT_EQ(Data(a).text, "qItem");
  Advance(25);
  EXPECT_EQ(Data(a).text, "qItem");
}

TEST_F(ItemPageTest, UpAndDownMoveTheEditorBetweenRows) {
  ASSERT_NE(view.BeginEditById(IH::kUrl), nullptr);
  Key(vk::kUp);
  EXPECT_EQ(SelectedId(), IH::kCaption);
  ASSERT_NE(Editor(), nullptr);
  EXPECT_TRUE(Editor()->HasFocus());
  Key(vk::kDown);
  Key(vk::kDown);
  EXPECT_EQ(SelectedId(), IH::kStatusText);
  // Without an open editor the keys move the selection as the grid does.
  view.GetListWindow()->SetFocus();
  Pump();
  Key(vk::kUp);
  EXPECT_EQ(SelectedId(), IH::kUrl);
}

TEST_F(ItemPageTest, AListByKeyboardMovesInItsLinesWhileOpenAndBetweenRowsWhileClosed) {
  const ItemId a = ItemOf("Item");
  // Down from the last row of a category goes past the category's own row
  // to the next editor.
  ASSERT_NE(view.BeginEditById(IH::kFrame), nullptr);
  Key(vk::kDown);
  EXPECT_EQ(SelectedId(), IH::kFontStyle);
  auto* list = dynamic_cast<GWCInPlaceList*>(Editor());
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->HasFocus());
  const int f4 = vk::kF1 + 3;

  // Open, Down moves in the list and nothing else; Enter picks.
  Key(f4);
  ASSERT_TRUE(list->IsOpen());
  Key(vk::kDown);
  EXPECT_TRUE(list->IsOpen());
  EXPECT_EQ(SelectedId(), IH::kFontStyle);
  EXPECT_EQ(view.GetValueText(IH::kFontStyle), "Regular");
  EXPECT_EQ(changed, 0);
  Key(vk::kReturn);
  EXPECT_FALSE(list->IsOpen());
  EXPECT_EQ(SelectedId(), IH::kFontStyle);
  EXPECT_EQ(view.GetValueText(IH::kFontStyle), "Bold");
  EXPECT_EQ(changed, 1);

  // Escape closes an open list and keeps the value; so does Alt+Up, which
  // picks, without moving to another row on its way back up.
  ASSERT_NE(view.BeginEditById(IH::kFontStyle), nullptr);
  Key(f4);
  Key(vk::kDown);
  Key(vk::kEscape);
  EXPECT_FALSE(list->IsOpen());
  EXPECT_EQ(view.GetValueText(IH::kFontStyle), "Bold");
  EXPECT_EQ(SelectedId(), IH::kFontStyle);
  // F4 on the row (the grid has the keyboard) opens the list too.
  ASSERT_TRUE(view.HasFocus());
  Key(f4);
  Key(vk::kDown);
  input_.KeyDown(vk::kAlt);
  Key(vk::kUp);
  input_.KeyUp(vk::kAlt);
  Pump();
  EXPECT_FALSE(list->IsOpen());
  EXPECT_EQ(view.GetValueText(IH::kFontStyle), "Italic");
  EXPECT_EQ(SelectedId(), IH::kFontStyle);
  EXPECT_EQ(changed, 2);

  // Closed, Down moves to the next row and leaves the value alone.
  ASSERT_NE(view.BeginEditById(IH::kFontStyle), nullptr);
  Key(vk::kDown);
  EXPECT_EQ(SelectedId(), IH::kLeftIcon);
  EXPECT_EQ(view.GetValueText(IH::kFontStyle), "Italic");
  EXPECT_EQ(changed, 2);
  Key(vk::kUp);
  EXPECT_EQ(SelectedId(), IH::kFontStyle);
  EXPECT_EQ(view.GetValueText(IH::kFontStyle), "Italic");
  std::string stored;
  EXPECT_TRUE(MenuTree::GetItemProperty(a, "TextStyle", document.GetModel().items, stored));
  EXPECT_EQ(stored, "Italic");
}

}  // namespace
}  // namespace pagetest
