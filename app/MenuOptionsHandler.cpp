/*
 * Turns the document's scheme options into grid rows and carries edits back. The constructor loads
 * the pictures, then RowBuilder walks the option tree and files each option row in `rows_` under
 * its path. Refresh sends RowUpdater over the same tree, and it finds the rows again through that
 * map. An edit comes in as the view's PropertyChanged signal and ends in WriteBack, which changes
 * the option, syncs it into the settings and marks the document modified. Text must be checked
 * before it is stored and synced before the document is marked, because the change signal makes
 * the page reload from the settings.
 */
#include "app/MenuOptionsHandler.h"

#include <algorithm>

#include "app/MenuOptionsView.h"
#include "app/OptionTextCheck.h"
#include "app/PropertyPages.h"
#include "document/MenuDocument.h"
#include "document/SchemeOptionVisitor.h"
#include "propertygrid/ColorSwatchRenderer.h"
#include "propertygrid/GWCInPlaceList.h"
#include "propertygrid/GWCListBox.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/HtmlColorValue.h"
#include "propertygrid/ImageFileRenderer.h"
#include "skins/SkinApplier.h"

namespace pw = platform::window;
namespace desktop = platform::window::desktop;
using Document::SchemeOption;

namespace {

// The path constants in the header begin with this word and use the same separator. They are
// compared as whole strings, so a change here must be made there too.
constexpr const char* kRoot = "Scheme";
constexpr const char* kSeparator = " > ";
constexpr const char* kHorizontal = "Horizontal";
constexpr const char* kVertical = "Vertical";
// Options are recognised as sounds by these names alone, both when a row gets its button and when
// that button is clicked.
constexpr const char* kSounds[] = {"Item hover sound", "Item click sound", "Popup open sound"};

bool IsSound(const std::string& name) {
  return std::find(std::begin(kSounds), std::end(kSounds), name) != std::end(kSounds);
}

// The search resumes behind the inserted text, because "& " is found again inside "&& " and would
// otherwise be replaced without end. In "A & B" the match is at 2, the text becomes "A && B", and
// the next search starts at 5. `from` must not be empty.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// {"Misc", "Sounds"} gives "Scheme > Misc > Sounds"; an empty list gives just "Scheme".
std::string Joined(const std::vector<std::string>& names) {
  std::string path = kRoot;
  for (const std::string& name : names) path += kSeparator + name;
  return path;
}

// The names of a row and its ancestors, root-most first, as the options
// spell them.
std::vector<std::string> RowNames(const GWCDeepIterator& row) {
  std::vector<std::string> names;
  for (GWCDeepIterator it = row; *it;) {
    // Undoes ShownName, so that "Fonts && Colors" in the grid matches the option "Fonts & Colors".
    names.push_back(ReplaceAll((*it)->GetName(), "&& ", "& "));
    if (!it.HasParent()) break;
    it = it.Parent();
  }
  std::reverse(names.begin(), names.end());
  return names;
}

// Gives the row's own name without its ancestors, and an empty string for a position that holds no
// item.
std::string RowName(const GWCDeepIterator& row) {
  const GWCPropertyItem* item = *row;
  return item ? ReplaceAll(item->GetName(), "&& ", "& ") : std::string();
}

// The option at `index` of a picture choice, or no picture when the stored
// index names none: a stale picture would claim a choice that is not stored.
void ShowIndex(GWCPropertyValue& value, int index) {
  // With four pictures the indexes 0 to 3 name one, while -1 and 4 give an empty text.
  const int count = value.GetOptionCount();
  value.SetText(index >= 0 && index < count ? value.GetOption(index)->GetText() : std::string());
}

enum class Picture { kNone, kArrow, kFolder };

// The arrow choice is known by its whole path, the folder choice by its name under whatever group
// it stands. OnListBoxRequested and WriteBack make the same two tests, and the three must agree,
// or a row would show pictures but store text.
Picture PictureOf(const SchemeOption& option) {
  if (option.GetKind() != SchemeOption::kEnumeration) return Picture::kNone;
  if (MenuOptionsHandler::OptionPath(option) == MenuOptionsHandler::kArrowStylePath) return Picture::kArrow;
  if (option.GetName() == MenuOptionsHandler::kFolderImagesName) return Picture::kFolder;
  return Picture::kNone;
}

}  // namespace

// Adds the rows of the options it visits.
class MenuOptionsHandler::RowBuilder : public SchemeOptionVisitor {
 public:
  explicit RowBuilder(MenuOptionsHandler& handler) : h_(handler) {}

  // `parents_` works as a stack: the group's row is on top while its children are visited, so they
  // are added beneath it, and the pop puts the next sibling back on the right level. A skipped
  // group takes its whole subtree with it.
  void VisitGroup(SchemeOption& group) override {
    if (group.GetName() == kSkippedGroup) return;
    const std::string name = ShownName(group.GetName());
    parents_.push_back(parents_.empty() ? h_.view_.AddCategory(0, name)
                                        : h_.view_.AddSubCategory(parents_.back(), 0, name));
    VisitChildren(group);
    parents_.pop_back();
  }
  // The "editbutton" feel is what lets a sound row reach OnButtonClicked and its file dialog.
  void VisitText(SchemeOption& option) override {
    Value(option, kindCString, IsSound(option.GetName()) ? "editbutton" : "edit").SetText(option.GetValue());
  }
  void VisitBool(Document::BoolSchemeOption& option) override {
    GWCPropertyValue& value = Value(option, kindCString, "list");
    value.AddOption("Yes", 1);
    value.AddOption("No", 0);
    value.SetText(option.GetValue());
  }
  void VisitInteger(SchemeOption& option) override { Value(option, kindInt, "edit").SetText(option.GetValue()); }
  void VisitColour(SchemeOption& option) override {
    GWCPropertyValue& value = Value(option, kindHtmlColor, "editbutton");
    value.SetRenderer(std::make_unique<ColorSwatchRenderer>());
    value.SetDisplayText(option.GetValue());
  }
  void VisitEnumeration(Document::EnumSchemeOption& option) override {
    const Picture picture = PictureOf(option);
    if (picture == Picture::kNone) {
      GWCPropertyValue& value = Value(option, kindCString, "list");
      for (const auto& entry : option.GetEntries()) value.AddOption(entry.second.text, 0);
      value.SetText(option.GetValue());
      return;
    }
    GWCDeepIterator row = AddRow(option, kindCString, "customlist");
    GWCPropertyValue& value = *(*row)->GetValue();
    value.SetRenderer(std::make_unique<ImageFileRenderer>());
    (*row)->SetRowSpan(2);
    int datum = 0;
    // The folder list starts with an empty entry, so index 0 means no picture and the first file
    // is 1. The arrow list has no such entry, and its first file is 0. These positions are the
    // numbers the options store.
    if (picture == Picture::kFolder) value.AddOption("", datum++);
    for (const std::string& path : (picture == Picture::kArrow ? h_.arrows_ : h_.folders_).Paths()) {
      value.AddOption(path, picture == Picture::kFolder ? datum++ : 0);
    }
    ShowIndex(value, option.GetCurrent());
  }
  // The parts are added directly as integer rows below the compound's own row, which is pushed for
  // that time so that AddRow takes it as their parent.
  void VisitCompound(Document::CompoundSchemeOption& option) override {
    GWCDeepIterator row = AddRow(option, kindCString, "edit");
    (*row)->GetValue()->SetText(option.GetValue());
    parents_.push_back(row);
    for (const std::shared_ptr<SchemeOption>& part : option.GetChildren()) {
      (*AddRow(*part, kindInt, "edit"))->GetValue()->SetText(part->GetValue());
    }
    parents_.pop_back();
  }

 private:
  GWCDeepIterator AddRow(const SchemeOption& option, int kind, const char* feel) {
    GWCDeepIterator row = h_.view_.AddProperty(parents_.empty() ? h_.view_.End() : parents_.back(), 0,
                                               ShownName(option.GetName()), kind);
    (*row)->SetFeel(h_.view_.GetFeel(feel));
    (*row)->SetDescription(option.GetDescription());
    // The key comes from the row, while FindRow looks up by the option's path. The two meet only
    // as long as RowNames reverses what ShownName did. If two rows had the same path, the first
    // would stay in the map.
    h_.rows_.emplace(RowPath(row), row);
    return row;
  }
  GWCPropertyValue& Value(const SchemeOption& option, int kind, const char* feel) {
    return *(*AddRow(option, kind, feel))->GetValue();
  }

  MenuOptionsHandler& h_;
  std::vector<GWCDeepIterator> parents_;
};

// Shows the values of the options it visits in their rows.
class MenuOptionsHandler::RowUpdater : public SchemeOptionVisitor {
 public:
  explicit RowUpdater(const MenuOptionsHandler& handler) : h_(handler) {}

  void VisitGroup(SchemeOption& group) override {
    // Leaves out the same group as RowBuilder, whose options have no rows to update.
    if (group.GetName() != kSkippedGroup) VisitChildren(group);
  }
  void VisitText(SchemeOption& option) override { SetText(option); }
  void VisitBool(Document::BoolSchemeOption& option) override { SetText(option); }
  void VisitInteger(SchemeOption& option) override { SetText(option); }
  void VisitColour(SchemeOption& option) override {
    if (GWCPropertyValue* value = ValueOf(option)) value->SetDisplayText(option.GetValue());
  }
  void VisitEnumeration(Document::EnumSchemeOption& option) override {
    GWCPropertyValue* value = ValueOf(option);
    if (!value) return;
    if (PictureOf(option) == Picture::kNone) {
      value->SetText(option.GetValue());
    } else {
      ShowIndex(*value, option.GetCurrent());
    }
  }
  void VisitCompound(Document::CompoundSchemeOption& option) override {
    SetText(option);
    for (const std::shared_ptr<SchemeOption>& part : option.GetChildren()) SetText(*part);
  }

 private:
  // FindRow gives the grid's end for an option without a row; that yields a null item, and the
  // callers then leave the option out.
  GWCPropertyValue* ValueOf(const SchemeOption& option) const {
    GWCPropertyItem* item = *h_.FindRow(option);
    return item ? item->GetValue() : nullptr;
  }
  void SetText(const SchemeOption& option) const {
    if (GWCPropertyValue* value = ValueOf(option)) value->SetText(option.GetValue());
  }

  const MenuOptionsHandler& h_;
};

MenuOptionsHandler::MenuOptionsHandler(MenuOptionsView& view, Menu::Document& document, SkinApplier& applier,
                                       desktop::DialogService& dialogs, const std::string& programFolder)
    : view_(view),
      document_(document),
      applier_(applier),
      dialogs_(dialogs),
      customColours_(desktop::DefaultCustomColours()) {
  connections_.emplace_back(view_.ButtonClicked.connect([this](GWCDeepIterator& row) { OnButtonClicked(row); }));
  connections_.emplace_back(view_.PropertyChanged.connect([this](GWCDeepIterator& row) { OnPropertyChanged(row); }));
  connections_.emplace_back(
      view_.ListBoxRequested.connect([this](GWCDeepIterator& row) { return OnListBoxRequested(row); }));
  // The pictures must be loaded before BuildPages, which copies their paths into the choices of
  // the picture rows.
  LoadImages(programFolder);
  // The list boxes are given the addresses of the image sets, which therefore have to outlive
  // them.
  arrowList_ = std::make_unique<GWCIconListBox>(&arrows_);
  folderList_ = std::make_unique<GWCIconListBox>(&folders_);
  view_.RemoveAll();
  BuildPages();
  view_.AutoSizeNameColumn();
}

MenuOptionsHandler::~MenuOptionsHandler() {
  // Disconnects first, so that no view signal reaches the handler while its members go away.
  connections_.clear();
  // The list boxes go before the pictures they show, and no drop-down may
  // still show one.
  if (GWCInPlaceList* open = GWCInPlaceList::OpenDropDown();
      open && (open->ListBox() == arrowList_.get() || open->ListBox() == folderList_.get())) {
    open->Close(false);
  }
  folderList_.reset();
  arrowList_.reset();
}

void MenuOptionsHandler::LoadImages(const std::string& programFolder) {
  const std::string graphics = programFolder + "/" + GraphicsFolderName() + "/";
  arrows_.Clear();
  // A file's place in the set becomes the index stored in the menu, so a changed pattern or order
  // would make stored choices mean other pictures.
  arrows_.AddFiles(graphics + "expandpopup*.gif");
  folders_.Clear();
  folders_.AddFiles(graphics + "exp-col-*.gif");
}

void MenuOptionsHandler::BuildPages() {
  rows_.clear();
  RowBuilder builder(*this);
  // Starts at the root's children: the root gets no row, and its place in the paths is taken by
  // `kRoot`.
  for (const std::shared_ptr<SchemeOption>& group : document_.GetOptions().GetRoot().GetChildren()) {
    group->Accept(builder);
  }
}

void MenuOptionsHandler::Refresh() {
  // The updater reads the options and not the settings, so the options have to be loaded first.
  document_.SyncOptions(1);
  RowUpdater updater(*this);
  for (const std::shared_ptr<SchemeOption>& group : document_.GetOptions().GetRoot().GetChildren()) {
    group->Accept(updater);
  }
  view_.InvalidateRows();
}

GWCDeepIterator MenuOptionsHandler::FindRow(const SchemeOption& option) const {
  const auto found = rows_.find(OptionPath(option));
  return found == rows_.end() ? view_.End() : found->second;
}

std::string MenuOptionsHandler::RowPath(const GWCDeepIterator& row) { return Joined(RowNames(row)); }

std::string MenuOptionsHandler::OptionPath(const SchemeOption& option) {
  std::vector<std::string> names;
  // Stops at the option without an owner, the root, whose name is thus left out; Joined puts
  // "Scheme" there instead.
  for (const SchemeOption* o = &option; o->GetOwner(); o = o->GetOwner()) names.push_back(o->GetName());
  std::reverse(names.begin(), names.end());
  return Joined(names);
}

std::string MenuOptionsHandler::ShownName(const std::string& name) { return ReplaceAll(name, "& ", "&& "); }

void MenuOptionsHandler::OnButtonClicked(GWCDeepIterator& row) {
  try {
    GWCPropertyItem* item = *row;
    GWCPropertyValue* value = item ? item->GetValue() : nullptr;
    if (!value) return;
    // Colour values are told by their type and handled before the sound test, which looks at
    // string values.
    if (auto* colour = dynamic_cast<HtmlColorValue*>(value)) {
      property_pages::ChooseColour(*colour, view_, dialogs_, customColours_);
      return;
    }
    const int kind = value->GetValueKind();
    if ((kind == kindCString || kind == kindStdString) && IsSound(RowName(row))) {
      desktop::FileDialogRequest request;
      request.mode = desktop::FileDialogRequest::Mode::Open;
      request.owner = view_.Handle();
      request.title = "Select a sound file";
      request.filters = "Sounds (*.wav)|*.wav|All Files (*.*)|*.*||";
      request.defaultExtension = "wav";
      request.flags = desktop::file_flag::kFileMustExist | desktop::file_flag::kHideReadOnly;
      // When no path comes back from the dialog, the row keeps its text.
      if (const auto path = dialogs_.ChooseFile(request)) value->SetText(*path);
    }
  } catch (const std::exception& e) {
    property_pages::ShowError(e);
  }
}

// The handler keeps ownership of the returned list. Null means the row has no icon list here.
GWCListBox* MenuOptionsHandler::OnListBoxRequested(GWCDeepIterator& row) {
  if (!*row) return nullptr;
  if (RowPath(row) == kArrowStylePath) return arrowList_.get();
  if (RowName(row) == kFolderImagesName) return folderList_.get();
  return nullptr;
}

void MenuOptionsHandler::OnPropertyChanged(GWCDeepIterator& row) {
  try {
    WriteBack(row);
  } catch (const std::exception& e) {
    // A text the option refuses: say why, and show the option's real value
    // again.
    property_pages::ShowError(e);
    // Works because WriteBack throws on a refused text before it syncs, so the settings still hold
    // the old value.
    Refresh();
  }
}

void MenuOptionsHandler::WriteBack(GWCDeepIterator& row) {
  GWCPropertyItem* item = *row;
  GWCPropertyValue* value = item ? item->GetValue() : nullptr;
  if (!value) return;
  // Looked up by name on each edit, since no pointer to an option is kept that a new catalogue
  // could leave dangling.
  SchemeOption* option = document_.GetOptions().Find(RowNames(row));
  if (!option) return;
  const std::string text = value->GetText();
  const std::string path = RowPath(row);

  auto* choice = dynamic_cast<Document::EnumSchemeOption*>(option);
  if (choice && (path == kArrowStylePath || RowName(row) == kFolderImagesName)) {
    // The entry's position is stored, not its text: the fourth arrow picture gives 3, whatever
    // number its file name carries.
    int index = 0;
    const int count = value->GetOptionCount();
    while (index < count && value->GetOption(index)->GetText() != text) ++index;
    choice->SetCurrent(index);
  } else if (path == kOrientationPath) {
    // The applier turns the menu and its skin; the option (and the whole
    // catalogue, when the default skin comes in) is not to be touched after.
    if (!applier_.Rotate()) value->SetText(text == kHorizontal ? kVertical : kHorizontal);
  } else {
    // Refused here, the row shows the option's value again (the caller).
    CheckOptionText(*option, text);
    // Read before the new value reaches the settings, so that only an edit made while the menu was
    // not yet a tree can bring in the folder pictures.
    const bool wasTree = document_.GetModel().settings.verticalNoPopups != 0;
    option->SetValue(text);
    // GiveTreeFoldersToggles reads the settings, so the new value has to be there before the call.
    document_.SyncOptions(0);
    if (!wasTree) GiveTreeFoldersToggles();
  }
  // Carries a picture choice into the settings, including one GiveTreeFoldersToggles has just
  // made.
  document_.SyncOptions(0);
  // Has to come after the sync: it raises the change signal, and a Refresh run from it loads the
  // options from the settings, which would overwrite an edit not yet written there.
  document_.SetModified();
}

void MenuOptionsHandler::GiveTreeFoldersToggles() {
  MenuSettings& s = document_.GetModel().settings;
  // A new menu's skin chooses no folder pictures, and a tree without them
  // opens its folders only when their names toggle them; the menu gets the
  // pictures of the sample menu (the settings' own default). A choice the
  // menu already holds stays.
  if (s.verticalNoPopups == 0 || s.treeFolderImageSet > 0 || s.treeClickFolderToggles != 0) return;
  auto* choice = dynamic_cast<Document::EnumSchemeOption*>(
      document_.GetOptions().Find({kTreeGroupName, kFolderImagesName}));
  if (choice == nullptr) return;
  // Sets the option and not the settings; the sync at the end of WriteBack passes it on.
  choice->SetCurrent(MenuSettings().treeFolderImageSet);
}
