// The menu document: the one object through which the program works on a
// menu. It owns the model and the scheme options bound to the model's
// settings, announces every wholesale change through its change signal, and
// offers the document-level operations.
#pragma once

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/MenuModel.h"
#include "document/MenuTreeListener.h"
#include "document/SchemeOptionBinder.h"
#include "document/SchemeOptionSet.h"
#include "platform/fs/Files.h"

class MenuViewState;

namespace Menu {

class Document {
 public:
  // "Document: " + message; a wrapped error's text follows on the next line.
  class Exception : public std::runtime_error {
   public:
    explicit Exception(const std::string& message);
    Exception(const std::string& message, const std::string& innerText);
  };

  // What a host program handed over: 2 for the "dreamweaver" host, else 0.
  struct HostRecord {
    std::int32_t mode = 0;
    std::vector<std::string> texts;
    std::string text1;
    std::string text2;
    std::string text3;
  };

  // Builds the option catalogue and stores its defaults into the settings.
  Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // The sample menu in place of the items; the settings stay. Fires the signal.
  void New();
  // An empty menu with default settings, not modified. Fires nothing.
  void Clear();
  // Replaces the document with a menu file's content, not modified; fires the
  // signal. Throws Exception "file does not exist ..." before touching the
  // model, and the reader's error for a damaged file (the document is then
  // unchanged).
  void Open(const std::string& path);
  // Writes the menu file and clears the modified flag; throws on failure,
  // leaving the old file and the flag as they were.
  void Save(const std::string& path);
  // Whether `path`, a file this document was opened from or saved to, was
  // changed on disk since then (by another program, or another designer's
  // save). False for a file it never read or wrote, and for one that is gone.
  bool ChangedOnDisk(const std::string& path) const;
  // Writes the menu file as a copy: the document keeps its modified flag and
  // the content a close compares with, since its own file was not written.
  // Throws on failure.
  void SaveCopy(const std::string& path);
  // Replaces the items with those of an XML structure file (through the
  // installed StructureFileIo) and fires the signal. Throws Exception "file
  // does not exist ..." before touching the model; the reader's error passes
  // through unchanged, the items then being as they were.
  void ImportXml(const std::string& path);
  // Writes the items as an XML structure file; false when it could not be
  // written.
  bool ExportXml(const std::string& path);
  // Applies a hand-over INI file; Exception "Cannot apply settings from ..."
  // wrapping whatever stopped it.
  void ImportSettings(const std::string& path);
  // 0 normalises the settings, 1 validates them; else Exception "Unknown fix mode".
  void Fix(std::int32_t mode);
  // Writes the settings as a scheme: into the file `name` when it holds a
  // '/', else as the scheme of that name in the schemes folder. An existing
  // file is replaced after a question, or with `replace` without one (and
  // without an error box: the caller tells a failure).
  bool SaveScheme(const std::string& name, bool replace = false);
  // 0 stores the option values into the settings, 1 loads them from there.
  void SyncOptions(std::int32_t direction);

  // 1 horizontal, 2 vertical; Exception "invalid menu orientation" otherwise.
  std::int32_t GetOrientation() const;
  // 0 toggles, 1 vertical, 2 horizontal (numbered the other way round from
  // GetOrientation); then reloads the options.
  void SetOrientation(std::int32_t mode);

  bool HasSbs() const;
  // "<skin>.sbs" for a bitmap scheme, else empty.
  std::string GetSbsName() const;
  // The skin name from a file name or path, without folder and extension.
  void SetSbsName(const std::string& path);

  // True when the top level holds no real item.
  bool IsEmpty() const;
  // Marks the document changed and fires the signal.
  void SetModified();

  // The item history, one step at a time, never back past the document
  // as it was opened or made. The step's item becomes the current one of
  // the attached view; the document counts as modified unless it is back
  // to the content it was saved with. Fire the signal; false when there
  // is no step.
  bool Undo();
  bool Redo();
  bool CanUndo() const { return model_->undo.CanUndo(); }
  bool CanRedo() const { return model_->undo.CanRedo(); }

  // The content a close does not ask to save: what was last opened or
  // saved, or a fresh document as it was first shown. Open, Save and Clear
  // take it themselves.
  void SetBaseline();
  // Whether the baseline is kept at all (by default it is). A run without a
  // window never asks to save: without one, unsaved changes are what
  // `modified` says.
  void KeepBaseline(bool keep);
  // Modified, and the content differs from the baseline in what a save
  // would write: the settings as validated, and the items as the history
  // names them (items edited away and back by other steps than undo count
  // as changed). Costs nothing that grows with the menu.
  bool HasUnsavedChanges() const;

  // The tree view's state, reset after every rebuild of the items. The view
  // owns it and must detach (pass nothing) before it goes away.
  void AttachViewState(MenuViewState* viewState) { viewState_ = viewState; }

  MenuModel& GetModel() { return *model_; }
  const MenuModel& GetModel() const { return *model_; }
  MenuTreeListener& GetListener() { return listener_; }
  SchemeOptionSet& GetOptions() { return options_; }
  const HostRecord& GetHost() const { return host_; }

  // Fired after New, Open, ImportXml and SetModified.
  boost::signals2::signal<void()> changed;
  // True when the document has unsaved changes.
  bool modified = false;

 private:
  void ResetViewState();
  bool Replay(bool forward);
  // What a save would write of the settings (as validated), for comparison
  // only. The items are compared by their state in the history; the
  // extension records change only when a file is read.
  std::string SettingsContent() const;
  bool AtBaseline() const;

  struct Baseline {
    std::uint64_t items = 0;
    std::string settings;
  };

  std::unique_ptr<MenuModel> model_;
  MenuTreeListener listener_;
  MenuViewState* viewState_ = nullptr;
  HostRecord host_;
  SchemeOptionSet options_;
  SchemeOptionBinder binder_;
  // Records how the file looks after this document read or wrote it.
  void Remember(const std::string& path);

  std::optional<Baseline> baseline_;
  // The files read or written, as they were then, by their native path.
  std::map<std::string, platform::fs::FileIdentity> known_;
  bool keepBaseline_ = true;
};

}  // namespace Menu
