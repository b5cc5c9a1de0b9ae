/*
 * Keeps a property sheet in step with the menu item that is current in the tree. One table drives
 * the building of the rows, the reading of the item into a map of texts by row id, and the writing
 * of that map back. An edit goes from the view's signal into the map, and then the whole map goes
 * to the item, so the map must have been read before it is written. A caption being typed takes a
 * shorter way, straight into the item and onto the tree, without marking the document modified.
 */
#include "app/ItemPropertiesHandler.h"

#include "app/ItemPropertiesView.h"
#include "app/PropertyPages.h"
#include "document/MenuDocument.h"
#include "document/MenuTree.h"
#include "document/MenuViewState.h"
#include "generator/SiteFiles.h"
#include "platform/text/Utf8.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowSystem.h"
#include "propertygrid/ColorSwatchRenderer.h"
#include "platform/window/controls/EditControl.h"
#include "propertygrid/GWCInPlaceList.h"
#include "propertygrid/GWCListBox.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyList.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/HtmlColorValue.h"
#include "propertygrid/ImageFileRenderer.h"

namespace pw = platform::window;
namespace desktop = platform::window::desktop;

namespace {

enum class Kind { kText, kColour };

struct Row {
  int id;
  const char* caption;
  Kind kind;
  const char* feel;
  const char* property;  // null: the item's text
  const char* description;
};

constexpr const char* kNavigational = "Navigational";
constexpr const char* kVisual = "Visual";
// Has to match the first entry of kStyles, since it is both the default shown and a text the list
// offers.
constexpr const char* kRegular = "Regular";

// Rows 2 to 5 under "Navigational", 6 to 12 under "Visual".
constexpr Row kRows[] = {
    {ItemPropertiesHandler::kCaption, "Caption", Kind::kText, "edit", nullptr,
     "Enter the text which will appear as an item's caption. You can use HTML formatting tags, for example: "
     "<b>Hello</b> World."},
    {ItemPropertiesHandler::kUrl, "Destination URL", Kind::kText, "edit", "URL",
     "Enter the destination URL for this item. Use protocol prefixes where applicable, for example: "
     "ftp://ftp.example.com/pub/"},
    {ItemPropertiesHandler::kStatusText, "Status Text", Kind::kText, "edit", "StatusText",
     "This text will appear in the status bar of the web browser (instead of an actual destination URL in most "
     "cases)."},
    {ItemPropertiesHandler::kFrame, "Target Frame", Kind::kText, "editlist", "Frame",
     "Select the target frame where the link should be opened or enter your site-specific frame name, like "
     "MyMainFrame."},
    {ItemPropertiesHandler::kFontStyle, "Font Style", Kind::kText, "list", "TextStyle",
     "Select the font style for this item. This option overrides font style settings from Appearance tab."},
    {ItemPropertiesHandler::kLeftIcon, "Main (left) Icon", Kind::kText, "customlist", "LeftIcon",
     "Select the icon that will appear to the left of the Item Text or choose your own from disk."},
    {ItemPropertiesHandler::kRightIcon, "Additional (right) Icon", Kind::kText, "customlist", "RightIcon",
     "Select the icon that will appear to the right of the Item Text or choose your own from disk."},
    {ItemPropertiesHandler::kTextColor, "Text Color", Kind::kColour, "editbutton", "TextColor",
     "Select the font color for this item. This option overrides font color settings from Appearance tab."},
    {ItemPropertiesHandler::kBgColor, "Background Color", Kind::kColour, "editbutton", "BgColor",
     "Select the background color for this item. This option works only for menu Skins without bitmap graphics and "
     "overrides background color settings from Appearance tab."},
    {ItemPropertiesHandler::kPopupWidth, "Pop-up Width", Kind::kText, "edit", "PopupWidth",
     "Set this item's pop-up width to an explicit value in pixels. This option works only for menu Skins without "
     "bitmap graphics and overrides pop-up width settings from Appearance tab."},
    {ItemPropertiesHandler::kPopupBgColor, "Pop-up Background Color", Kind::kColour, "editbutton", "PopupBgColor",
     "Set this item's pop-up background color. This options works only for menu Skins without bitmap graphics and "
     "overrides pop-up background color settings from Appearance tab."},
};

// BuildSheet reads exactly four entries of this table and of the next, so a change in length has
// to be made there too.
constexpr const char* kFrames[] = {"_blank", "_parent", "_top", "_self"};
constexpr const char* kStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};

// What a row shows for an item without the field.
std::string DefaultText(int id) { return id == ItemPropertiesHandler::kFontStyle ? kRegular : ""; }

// Gives 0 for an iterator without an item. That is no row's id, as they start at 2, so callers can
// compare without a null test of their own.
int IdOf(const GWCDeepIterator& row) {
  const GWCPropertyItem* item = *row;
  return item ? item->GetId() : 0;
}

}  // namespace

ItemPropertiesHandler::ItemPropertiesHandler(ItemPropertiesView& view, Menu::Document& document,
                                             const MenuViewState& treeState, pw::Window& tree,
                                             desktop::DialogService& dialogs, const std::string& programFolder)
    : view_(view),
      document_(document),
      treeState_(treeState),
      tree_(tree),
      dialogs_(dialogs),
      customColours_(desktop::DefaultCustomColours()) {
  // Has to come before BuildSheet, which copies the picture paths into the options of the icon
  // rows.
  LoadIcons(programFolder);
  iconList_ = std::make_unique<GWCIconListBox>(&icons_);
  BuildSheet();
  connections_.emplace_back(view_.ButtonClicked.connect([this](GWCDeepIterator& row) { OnButtonClicked(row); }));
  connections_.emplace_back(view_.PropertyChanged.connect([this](GWCDeepIterator& row) { OnPropertyChanged(row); }));
  connections_.emplace_back(
      view_.ListBoxRequested.connect([this](GWCDeepIterator& row) { return OnListBoxRequested(row); }));
  connections_.emplace_back(view_.EditLeft.connect([this] { OnEditLeft(); }));
  connections_.emplace_back(view_.EditChanged.connect([this] { OnEditChanged(); }));
}

ItemPropertiesHandler::~ItemPropertiesHandler() {
  // Disconnected first, so that closing the drop-down below cannot call back into an object being
  // destroyed.
  connections_.clear();
  // The list box goes before the pictures it shows, and no drop-down may
  // still show it.
  if (GWCInPlaceList* open = GWCInPlaceList::OpenDropDown(); open && open->ListBox() == iconList_.get()) {
    open->Close(false);
  }
  iconList_.reset();
  icons_.Clear();
}

void ItemPropertiesHandler::LoadIcons(const std::string& programFolder) {
  icons_.Clear();
  const std::string graphics = programFolder + "/" + GraphicsFolderName() + "/";
  // The two calls may come in either order: the set sorts by path, so the rows list CUST9, CUST10,
  // FILE1, FILE2, FILE10 either way.
  icons_.AddFiles(graphics + "FILE*.GIF");
  icons_.AddFiles(graphics + "CUST*.GIF");
}

void ItemPropertiesHandler::BuildSheet() {
  view_.RemoveAll();
  GWCDeepIterator category;
  for (const Row& r : kRows) {
    // A category is opened when its first row comes up and then serves the rows after it. The
    // table's order therefore decides the grouping, and these two ids must stay first in their
    // groups.
    if (r.id == kCaption) category = view_.AddCategory(-1, kNavigational);
    if (r.id == kFontStyle) category = view_.AddCategory(-1, kVisual);
    const int kind = r.kind == Kind::kColour ? kindHtmlColor : kindCString;
    GWCDeepIterator row = view_.AddProperty(category, r.id, r.caption, kind);
    GWCPropertyItem* item = *row;
    item->SetFeel(view_.GetFeel(r.feel));
    GWCPropertyValue* value = item->GetValue();
    if (r.id == kFrame) {
      for (int i = 0; i < 4; ++i) value->AddOption(kFrames[i], i);
    } else if (r.id == kFontStyle) {
      for (int i = 0; i < 4; ++i) value->AddOption(kStyles[i], i);
      value->SetText(kRegular);
    } else if (r.id == kLeftIcon || r.id == kRightIcon) {
      value->SetRenderer(std::make_unique<ImageFileRenderer>());
      item->SetRowSpan(2);
      value->RemoveAllOptions();
      // The blank line takes the icon away when chosen. The last line is a command and not a path:
      // OnPropertyChanged swaps it for the chosen file before anything is stored.
      value->AddOption("", 0);
      for (const std::string& path : icons_.Paths()) value->AddOption(path, 0);
      value->AddOption(kBrowse, 0);
    } else if (r.kind == Kind::kColour) {
      value->SetRenderer(std::make_unique<ColorSwatchRenderer>());
    }
    item->SetDescription(r.description);
  }
  view_.AutoSizeNameColumn();
}

void ItemPropertiesHandler::ReadItem() {
  const ItemId id = treeState_.GetCurrentId();
  const ItemMap& items = document_.GetModel().items;
  // Fills ids 2 to 12 before reading, so a field that this item lacks shows its default and not
  // the text of the item before. An id without an item leaves just the defaults.
  for (int i = kFirstId; i <= kLastId; ++i) texts_[i] = DefaultText(i);
  std::string text;
  if (MenuTree::GetItemText(id, items, text)) texts_[kCaption] = text;
  for (const Row& r : kRows) {
    if (r.property && MenuTree::GetItemProperty(id, r.property, items, text)) texts_[r.id] = text;
  }
}

// Writes to the item that is current now, which need not be the one last read. The texts must have
// been filled: looking up a missing id in the map yields an empty string, and that would blank the
// caption and the stored fields.
void ItemPropertiesHandler::WriteItem() {
  const ItemId id = treeState_.GetCurrentId();
  MenuModel& model = document_.GetModel();
  MenuTreeListener* listener = &document_.GetListener();
  MenuTree::SetItemText(true, id, texts_[kCaption], model, listener);
  std::string stored;
  for (const Row& r : kRows) {
    if (!r.property) continue;
    // An item without a font style shows "Regular"; writing that back would
    // add an undo step to an edit of another field.
    const bool absent = !MenuTree::GetItemProperty(id, r.property, model.items, stored);
    // With nothing stored, an empty URL or a "Regular" style is skipped, while "Bold" is written.
    // Going from a stored "Bold" to "Regular" is written too, as the field is then present.
    if (absent && texts_[r.id] == DefaultText(r.id)) continue;
    MenuTree::SetItemProperty(true, id, r.property, texts_[r.id], model, listener);
  }
  MenuTree::EnsurePlaceholders(kRootId, model, listener);
  // Comes last because the change signal it leads to may call Refresh, which replaces the texts;
  // any field not yet written would be lost.
  document_.SetModified();
}

void ItemPropertiesHandler::Refresh() {
  ReadItem();
  for (const auto& [id, text] : texts_) view_.SetValueText(id, text);
}

void ItemPropertiesHandler::OnTreeChar(char32_t ch) {
  try {
    Refresh();
    pw::Window* editor = view_.BeginEditById(kCaption);
    auto* edit = dynamic_cast<platform::window::controls::EditControl*>(editor);
    if (!edit) return;
    // The whole caption is selected, as a renaming starts everywhere; a
    // character typed on the tree takes its place.
    edit->SetSel(0, -1);
    if (ch == 0) return;
    pw::KeyEvent key;
    // A character event without a key code. The whole code point travels in one event, so U+1F44D
    // needs no splitting.
    key.action = pw::KeyAction::Char;
    key.vk = 0;
    key.character = ch;
    edit->HandleKey(key);
    // The view's EditChanged waits for a pause in typing, so the first character is put on the
    // tree from here.
    ApplyLiveCaption(*edit);
  } catch (const std::exception& e) {
    // This runs as a slot of a signal, so an error is shown here and not thrown through the code
    // that raised the signal. The slots below do the same.
    property_pages::ShowError(e);
  }
}

void ItemPropertiesHandler::OnButtonClicked(GWCDeepIterator& row) {
  try {
    const int id = IdOf(row);
    if (id != kTextColor && id != kBgColor && id != kPopupBgColor) return;
    if (auto* value = dynamic_cast<HtmlColorValue*>((*row)->GetValue())) {
      property_pages::ChooseColour(*value, view_, dialogs_, customColours_);
    }
  } catch (const std::exception& e) {
    property_pages::ShowError(e);
  }
}

void ItemPropertiesHandler::OnPropertyChanged(GWCDeepIterator& row) {
  try {
    if (!*row) return;
    const int id = IdOf(row);
    if (id < kFirstId || id > kLastId) return;
    // The rest of the item is written back from the texts: never from texts
    // that were not read.
    if (texts_.empty()) ReadItem();
    if ((id == kLeftIcon || id == kRightIcon) && view_.GetValueText(id) == kBrowse) {
      // A cancelled dialog gives an empty path, so browsing and then cancelling clears the icon.
      // The path has to go into the view as well, because the text is read back from there below;
      // otherwise "Browse..." itself would be stored.
      const std::string path = AskIconFile();
      texts_[id] = path;
      view_.SetValueText(id, path);
    }
    texts_[id] = view_.GetValueText(id);
    WriteItem();
  } catch (const std::exception& e) {
    property_pages::ShowError(e);
    // The rows may still show the edit that failed, so they are loaded from the item again.
    Refresh();
  }
}

// Both icon rows share one list box, which the handler goes on owning; the destructor closes it if
// it is still dropped down.
GWCListBox* ItemPropertiesHandler::OnListBoxRequested(GWCDeepIterator& row) {
  const int id = IdOf(row);
  return id == kLeftIcon || id == kRightIcon ? iconList_.get() : nullptr;
}

void ItemPropertiesHandler::OnEditLeft() {
  if (tree_.IsCreated()) tree_.SetFocus();
}

void ItemPropertiesHandler::OnEditChanged() {
  try {
    // The caption alone is followed while it is typed; the other rows reach the item through
    // OnPropertyChanged.
    if (IdOf(view_.GetSelectedItem()) != kCaption) return;
    if (const pw::Window* editor = FocusedEditor()) ApplyLiveCaption(*editor);
  } catch (const std::exception& e) {
    property_pages::ShowError(e);
  }
}

pw::Window* ItemPropertiesHandler::FocusedEditor() const {
  // Only the grid's own editor: a timer that fires after the focus moved on
  // must not take another window's text for the caption.
  const GWCPropertyList* list = view_.GetListWindow();
  pw::Window* control = list ? list->GetInPlaceControl() : nullptr;
  pw::Window* focus = view_.System() ? view_.System()->Focus() : nullptr;
  if (!control || !focus) return nullptr;
  // The window with the keyboard may be a child of the in-place control. Its text is the one
  // wanted, so the focus is returned and not the control.
  return focus == control || focus->IsDescendantOf(control) ? focus : nullptr;
}

// Stores the caption without SetModified, so no change signal reloads the rows under the open
// editor. The commit comes later through OnPropertyChanged, which marks the document.
void ItemPropertiesHandler::ApplyLiveCaption(const pw::Window& editor) {
  MenuTree::SetItemText(true, treeState_.GetCurrentId(), editor.Text(), document_.GetModel(),
                        &document_.GetListener());
  if (tree_.IsCreated()) {
    tree_.Redraw(nullptr, pw::redraw::kInvalidate | pw::redraw::kErase | pw::redraw::kUpdateNow);
  }
}

namespace {

// Every kind of picture that generation takes as an icon, then GIF alone (the
// icons a menu has always used) and any file.
std::string IconFilters() {
  const OutputCreator::SiteFileKind& kind = OutputCreator::kPictureFile;
  std::string names;
  std::string patterns;
  // The list ends with a null pointer. With ".gif" and ".png" the names become ".gif, .png" and
  // the patterns "*.gif;*.png".
  for (const char* const* extension = kind.extensions; *extension != nullptr; ++extension) {
    names += (names.empty() ? "" : ", ") + std::string(*extension);
    patterns += (patterns.empty() ? "*" : ";*") + std::string(*extension);
  }
  return "Images (" + names + ")|" + patterns + "|GIF Images (.gif)|*.gif|All Files (*.*)|*.*||";
}

}  // namespace

std::string ItemPropertiesHandler::AskIconFile() {
  desktop::FileDialogRequest request;
  request.mode = desktop::FileDialogRequest::Mode::Open;
  if (pw::Window* top = view_.TopLevel()) request.owner = top->Handle();
  request.title = "Select An Icon Image";
  request.filters = IconFilters();
  request.flags = desktop::file_flag::kPathMustExist | desktop::file_flag::kHideReadOnly;
  return dialogs_.ChooseFile(request).value_or(std::string());
}
