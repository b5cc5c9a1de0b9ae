#include "document/MenuDocument.h"

#include <boost/format.hpp>
#include <filesystem>

#include "document/HandOver.h"
#include "document/MenuArchive.h"
#include "document/MenuFile.h"
#include "document/MenuTree.h"
#include "document/MenuViewState.h"
#include "document/SchemeFile.h"
#include "document/StructureFile.h"
#include "platform/archive/Archive.h"
#include "platform/fs/Files.h"

namespace Menu {
namespace {

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(platform::fs::ToNative(path), ec);
}

// Recording stays off while the document rebuilds the whole tree, so a fresh
// document starts without history; it is switched back on on every path.
class RecordingOff {
 public:
  explicit RecordingOff(MenuModel& model) : model_(model) { model_.undo.recording = 0; }
  ~RecordingOff() { model_.undo.recording = 1; }
  RecordingOff(const RecordingOff&) = delete;
  RecordingOff& operator=(const RecordingOff&) = delete;

 private:
  MenuModel& model_;
};

}  // namespace

Document::Exception::Exception(const std::string& message) : std::runtime_error("Document: " + message) {}

Document::Exception::Exception(const std::string& message, const std::string& innerText)
    : std::runtime_error("Document: " + message + "\n" + innerText) {}

Document::Document() : model_(std::make_unique<MenuModel>()), binder_(options_, *model_) {
  options_.BuildCatalogue();
  SyncOptions(0);
}

void Document::ResetViewState() {
  if (viewState_ == nullptr) return;
  viewState_->expanded.RemoveAll();
  viewState_->SelectTopLevelPlaceholder(*model_);
}

void Document::New() {
  {
    RecordingOff off(*model_);
    model_->ResetItems();
    // The settings stay, with what a later version stored beside them; the
    // other entries of the file opened last belong to that file.
    model_->kept.entries.clear();
    model_->kept.afterEntries.clear();
    model_->NormalizeSettings();
    model_->AddSampleItems(true, &listener_, viewState_);
    MenuTree::EnsurePlaceholders(kRootId, *model_, &listener_);
    ResetViewState();
  }
  // The history left from before refers to items that are gone.
  model_->undo.SetFloor();
  changed();
}

void Document::Clear() {
  {
    RecordingOff off(*model_);
    model_->Reset();
    model_->NormalizeSettings();
    MenuTree::EnsurePlaceholders(kRootId, *model_, &listener_);
    ResetViewState();
  }
  modified = false;
  SetBaseline();
}

void Document::Open(const std::string& path) {
  if (!FileExists(path)) throw Exception((boost::format("file does not exist \"%1%\"") % path).str());
  // The reader replaces the model only when the whole file was read.
  MenuFile::Read(path, *model_, &listener_);
  {
    const UndoStack::LimitHold hold(model_->undo);
    MenuTree::EnsurePlaceholders(kRootId, *model_, &listener_);
  }
  // The reader's inserts are recorded, but undo never takes the file apart.
  model_->undo.SetFloor();
  ResetViewState();
  changed();
  modified = false;
  SetBaseline();
  Remember(path);
}

void Document::Save(const std::string& path) {
  MenuFile::Write(path, *model_);
  Remember(path);
  modified = false;
  // Undo and redo can come back to exactly what was saved.
  model_->undo.Seal();
  SetBaseline();
}

void Document::Remember(const std::string& path) {
  const std::filesystem::path file = std::filesystem::path(platform::fs::ToNative(path)).lexically_normal();
  if (const auto identity = platform::fs::IdentityOf(file)) known_[file.string()] = *identity;
}

bool Document::ChangedOnDisk(const std::string& path) const {
  const std::filesystem::path file = std::filesystem::path(platform::fs::ToNative(path)).lexically_normal();
  const auto known = known_.find(file.string());
  if (known == known_.end()) return false;
  const auto now = platform::fs::IdentityOf(file);
  return now && *now != known->second;
}

void Document::SaveCopy(const std::string& path) { MenuFile::Write(path, *model_); }

void Document::ImportXml(const std::string& path) {
  if (!FileExists(path)) throw Exception((boost::format("file does not exist \"%1%\"") % path).str());
  StructureFileIo* io = CurrentStructureFileIo();
  if (io == nullptr) throw Exception("XML structure files cannot be read by this build");
  MenuModel& model = *model_;
  // A file that cannot be read must not cost the user the menu: the items
  // come back when the import fails.
  ItemMap previousItems = model.items;
  const ItemId previousLastId = model.lastId;
  const std::string previousFile = model.siteTools.sitemapXmlFile;
  const std::uint64_t previousState = model.undo.State();
  model.ResetItems();
  try {
    io->Load(path, model);
  } catch (...) {
    model.items = std::move(previousItems);
    model.undo.RestoreState(previousState);
    model.lastId = previousLastId;
    model.siteTools.sitemapXmlFile = previousFile;
    // What the reader recorded before it failed refers to items that were
    // never kept.
    model.undo.SetFloor();
    ResetViewState();
    throw;
  }
  MenuTree::EnsurePlaceholders(kRootId, model, &listener_);
  model.undo.SetFloor();
  ResetViewState();
  changed();
}

bool Document::ExportXml(const std::string& path) {
  StructureFileIo* io = CurrentStructureFileIo();
  if (io == nullptr) throw Exception("XML structure files cannot be written by this build");
  return io->Save(path, *model_);
}

void Document::ImportSettings(const std::string& path) {
  try {
    ApplyHandOverFile(path, *model_, host_.mode);
  } catch (const std::exception& e) {
    throw Exception((boost::format("Cannot apply settings from \"%1%\"") % path).str(), e.what());
  }
}

void Document::Fix(std::int32_t mode) {
  switch (mode) {
    case 0:
      model_->NormalizeSettings();
      break;
    case 1:
      model_->ValidateSettings();
      break;
    default:
      throw Exception("Unknown fix mode");
  }
}

bool Document::SaveScheme(const std::string& name, bool replace) {
  // A value with a slash is the target file the user named; a bare name
  // becomes a file name in the schemes folder and must stay there.
  const bool file = name.find('/') != std::string::npos;
  if (!file && (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos)) {
    throw Exception((boost::format("invalid scheme name \"%1%\"") % name).str());
  }
  model_->ValidateSettings();
  return SchemeFile::Write(replace, model_->settings, model_->siteTools, file ? name : SchemeFile::GetWritePath(name));
}

void Document::SyncOptions(std::int32_t direction) {
  if (direction == 0) {
    binder_.Store();
  } else if (direction == 1) {
    binder_.Load();
  }
}

std::int32_t Document::GetOrientation() const {
  switch (model_->settings.orientation) {
    case 0:
      return 1;
    case 1:
      return 2;
    default:
      throw Exception("invalid menu orientation");
  }
}

void Document::SetOrientation(std::int32_t mode) {
  std::int32_t& orientation = model_->settings.orientation;
  if (mode == 0) {
    orientation = orientation == 0 ? 1 : 0;
  } else if (mode == 1) {
    orientation = 1;
  } else if (mode == 2) {
    orientation = 0;
  }
  SyncOptions(1);
}

bool Document::HasSbs() const { return model_->settings.hasBitmapScheme == 1; }

std::string Document::GetSbsName() const { return HasSbs() ? model_->settings.skinName + ".sbs" : std::string(); }

void Document::SetSbsName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  model_->settings.skinName = name;
}

bool Document::IsEmpty() const {
  const MenuItem* root = MenuTree::GetItem(kRootId, model_->items);
  return root == nullptr || !MenuTree::HasRealChildren(*root, model_->items);
}

void Document::SetModified() {
  modified = true;
  changed();
}

namespace {

int DepthOf(ItemId id, const ItemMap& items) {
  int depth = 0;
  for (const MenuItem* item = MenuTree::GetItem(id, items); item != nullptr && item->parent != kNoItem;
       item = MenuTree::GetItem(item->parent, items)) {
    ++depth;
  }
  return depth;
}

struct StepPlace {
  ItemId item = kNoItem;
  ItemId parent = kNoItem;
  int position = -1;
};

StepPlace PlaceOf(const UndoEntry& entry) {
  switch (entry.kind) {
    case UndoEntry::kInsert:
    case UndoEntry::kRemove: {
      const auto& e = static_cast<const UndoEntryItem&>(entry);
      return {e.itemId, e.parentId, e.position};
    }
    case UndoEntry::kMove: {
      const auto& e = static_cast<const UndoEntryMove&>(entry);
      return {e.itemId, e.newParentId, e.newPosition};
    }
    case UndoEntry::kValue:
      return {static_cast<const UndoEntryValue&>(entry).itemId, kNoItem, -1};
    default:
      return {};
  }
}

}  // namespace

bool Document::Undo() { return Replay(false); }

bool Document::Redo() { return Replay(true); }

bool Document::Replay(bool forward) {
  UndoStack& undo = model_->undo;
  if (forward ? !undo.CanRedo() : !undo.CanUndo()) return false;
  // The places the step touches, read before the entries are applied (a
  // step is at most the whole history).
  std::vector<StepPlace> places;
  if (forward) {
    for (std::size_t i = undo.current() == UndoStack::kNone ? 0 : undo.current() + 1; i < undo.size(); ++i) {
      if (!places.empty() && undo.at(i).stepStart != 0) break;
      places.push_back(PlaceOf(undo.at(i)));
    }
  } else {
    const std::size_t lowest = undo.floor() == UndoStack::kNone ? 0 : undo.floor() + 1;
    for (std::size_t i = undo.current();; --i) {
      places.push_back(PlaceOf(undo.at(i)));
      if (undo.at(i).stepStart != 0 || i == lowest) break;
    }
  }
  if (!(forward ? MenuTree::Redo(*model_, &listener_) : MenuTree::Undo(*model_, &listener_))) return false;

  if (viewState_ != nullptr) {
    // The step's item nearest the top level; when the step took its items
    // away, what now stands where the first of them stood.
    const ItemMap& items = model_->items;
    ItemId select = kNoItem;
    int depth = 0;
    for (const StepPlace& p : places) {
      if (p.item == kNoItem || MenuTree::GetItem(p.item, items) == nullptr) continue;
      const int d = DepthOf(p.item, items);
      if (select == kNoItem || d < depth) {
        select = p.item;
        depth = d;
      }
    }
    if (select == kNoItem && !places.empty()) {
      const StepPlace& first = forward ? places.front() : places.back();
      if (const MenuItem* parent = MenuTree::GetItem(first.parent, items); parent && !parent->children.empty()) {
        const int last = static_cast<int>(parent->children.size()) - 1;
        select = parent->children[static_cast<std::size_t>(first.position < 0 || first.position > last ? last
                                                                                                         : first.position)];
      }
    }
    if (select != kNoItem && select != kRootId) {
      viewState_->Reset(select, *model_);
    } else if (MenuTree::GetItem(viewState_->currentId, items) == nullptr) {
      ResetViewState();
    }
  }
  modified = !AtBaseline();
  changed();
  return true;
}

std::string Document::SettingsContent() const {
  MenuModel validated;
  validated.settings = model_->settings;
  validated.siteTools = model_->siteTools;
  // Saving validates the settings first; so does generating a preview, which
  // is no change of the document.
  validated.ValidateSettings();
  platform::archive::ArchiveWriter out;
  validated.siteTools.Serialize(out);
  validated.settings.Serialize(out);
  return out.Take();
}

bool Document::AtBaseline() const {
  return baseline_ && model_->undo.State() == baseline_->items && SettingsContent() == baseline_->settings;
}

void Document::SetBaseline() {
  if (keepBaseline_) {
    baseline_ = Baseline{model_->undo.State(), SettingsContent()};
  } else {
    baseline_.reset();
  }
}

void Document::KeepBaseline(bool keep) {
  keepBaseline_ = keep;
  if (!keep) baseline_.reset();
}

bool Document::HasUnsavedChanges() const { return modified && !AtBaseline(); }

}  // namespace Menu
