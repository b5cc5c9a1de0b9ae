#include "app/MainWindowHandler.h"

#include <boost/format.hpp>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/MainFrame.h"
#include "app/MenuPreviewHandler.h"
#include "app/Registry.h"
#include "app/UserInterface.h"
#include "document/MenuDocument.h"
#include "document/Profile.h"
#include "document/QuitApplication.h"
#include "generator/OutputPlace.h"
#include "platform/fs/Files.h"
#include "platform/ui/UiService.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/controls/EditControl.h"
#include "skins/SkinApplier.h"

namespace win = platform::window;

namespace {

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(platform::fs::ToNative(path), ec);
}

// The extension of the path's last name, with its dot, compared as it is
// written: "menu.XML" is not an XML file here.
std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

void CreateParentFolder(const std::string& path) {
  const std::filesystem::path parent = platform::fs::ToNative(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
}

void ShowError(const std::string& text) {
  platform::ui::Show({text, "Error", platform::ui::Buttons::Ok, platform::ui::Icon::Warning, platform::ui::Answer::Ok});
}

}  // namespace

MainWindowHandler::MainWindowHandler(MainWindow& window)
    : window_(window),
      tab_(window.TabSignal.connect([this](const MainWindow::Tab& tab) { OnTab(tab); })),
      command_(window.CommandSignal.connect([this](const MainWindow::Command& command) { OnCommand(command); })) {
  BindKeys();
}

MainWindowHandler::~MainWindowHandler() {
  CommandScope& commands = window_.Commands();
  for (DesignerCommand c : {DesignerCommand::Undo, DesignerCommand::Redo, DesignerCommand::Cut, DesignerCommand::Copy,
                            DesignerCommand::Paste, DesignerCommand::SelectAll, DesignerCommand::Save,
                            DesignerCommand::Close}) {
    commands.Bind(c, nullptr);
  }
}

void MainWindowHandler::BindKeys() {
  CommandScope& commands = window_.Commands();
  commands.Bind(DesignerCommand::Undo, [this] { return Undo(false); },
                [] { return Registry::Instance().GetDocument().CanUndo(); });
  commands.Bind(DesignerCommand::Redo, [this] { return Undo(true); },
                [] { return Registry::Instance().GetDocument().CanRedo(); });
  for (DesignerCommand c : {DesignerCommand::Cut, DesignerCommand::Copy, DesignerCommand::Paste,
                            DesignerCommand::SelectAll}) {
    commands.Bind(c, [this, c] { return EditCommand(c); });
  }
  commands.Bind(DesignerCommand::Save, [this] { return Save(); });
  commands.Bind(DesignerCommand::Close, [this] {
    Close();
    return true;
  });
}

namespace {

// The text field that has the keyboard, if one has.
win::controls::EditControl* FocusedEdit(const win::Window& window) {
  win::WindowSystem* system = window.System();
  return system != nullptr ? dynamic_cast<win::controls::EditControl*>(system->Focus()) : nullptr;
}

}  // namespace

// In a text field the typing is undone; elsewhere, and in a field with no
// typing to undo (the grids open one on every row they select), the
// menu's last step.
bool MainWindowHandler::Undo(bool redo) {
  if (win::controls::EditControl* edit = FocusedEdit(window_)) {
    if (redo ? edit->CanRedo() : edit->CanUndo()) {
      if (redo) {
        edit->Redo();
      } else {
        edit->Undo();
      }
      return true;
    }
  }
  Menu::Document& document = Registry::Instance().GetDocument();
  try {
    if (redo) {
      document.Redo();
    } else {
      document.Undo();
    }
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
  return true;
}

bool MainWindowHandler::EditCommand(DesignerCommand command) {
  win::controls::EditControl* edit = FocusedEdit(window_);
  if (edit == nullptr) return false;
  switch (command) {
    case DesignerCommand::Cut:
      edit->Cut();
      break;
    case DesignerCommand::Copy:
      edit->Copy();
      break;
    case DesignerCommand::Paste:
      edit->Paste();
      break;
    case DesignerCommand::SelectAll:
      edit->SetSel(0, -1);
      break;
    default:
      return false;
  }
  return true;
}

std::string MainWindowHandler::TitleText() {
  Registry& registry = Registry::Instance();
  const std::string path = registry.GetDocumentPath();
  std::string name = path.empty() ? std::string() : platform::fs::ToNative(path).filename().string();
  if (name.empty()) name = "Untitled";
  return name + (registry.GetDocument().HasUnsavedChanges() ? " *" : "") + " - " + MainFrame::kTitle;
}

void MainWindowHandler::UpdateTitle() {
  const std::string text = TitleText();
  if (win::Window* frame = window_.TopLevel(); frame != nullptr && frame != &window_) frame->SetText(text);
  if (const auto title = window_.GetElementById("title"); title && title->InnerText() != text) {
    title->SetInnerText(text);
  }
}

bool MainWindowHandler::AskToSaveChanges() {
  if (!Registry::Instance().GetDocument().HasUnsavedChanges()) return true;
  const platform::ui::Answer answer =
      platform::ui::Show({kSaveQuestion, MainFrame::kTitle, platform::ui::Buttons::SaveDiscardCancel,
                          platform::ui::Icon::Warning, platform::ui::Answer::Yes});
  if (answer == platform::ui::Answer::No) return true;
  if (answer != platform::ui::Answer::Yes) return false;
  return Save();
}

bool MainWindowHandler::Save() {
  Registry& registry = Registry::Instance();
  std::string path = registry.GetDocumentPath();
  if (!FileExists(path)) path = registry.GetUserInterface().AskSaveFile();
  if (path.empty() || !MayOverwrite(path)) return false;
  return SaveDocumentFile(path, true);
}

bool MainWindowHandler::MayOverwrite(std::string& path) {
  Registry& registry = Registry::Instance();
  if (!registry.GetDocument().ChangedOnDisk(path)) return true;
  const platform::ui::Answer answer = platform::ui::Show(
      {(boost::format("The menu file \"%1%\" was changed by another program since it was opened here. Overwrite "
                      "it with this menu, save this menu under another name, or cancel?") %
        path)
           .str(),
       MainFrame::kTitle, platform::ui::Buttons::OverwriteSaveAsCancel, platform::ui::Icon::Warning,
       platform::ui::Answer::Cancel});
  if (answer == platform::ui::Answer::Yes) return true;
  if (answer != platform::ui::Answer::No) return false;
  const std::string other = registry.GetUserInterface().AskSaveFile();
  if (other.empty()) return false;
  path = other;
  // The other file may be one this designer read before, changed too.
  if (!MayOverwrite(path)) return false;
  registry.SetDocumentPath(path);
  return true;
}

void MainWindowHandler::Close() {
  // A second request while the question is open (Alt+F4 pressed twice)
  // waits for the first one's answer.
  if (asking_) return;
  asking_ = true;
  const bool go = AskToSaveChanges();
  asking_ = false;
  if (go) QuitApplication(1);
}

std::string MainWindowHandler::SaveFailureText(const std::string& path, const std::string& reason) {
  return (boost::format("Unable to save menu file as \"%1%\" (%2%)") % path % reason).str();
}

// A preview that cannot be made is told like a failed command; the tab is
// shown all the same.
void MainWindowHandler::OnTab(const MainWindow::Tab& tab) {
  if (tab == MainWindow::Tab::Appearance && preview_ != nullptr) {
    try {
      preview_->Refresh();
    } catch (const std::exception& e) {
      ShowError(e.what());
    }
  }
  window_.FocusCurrentPanel();
}

// A command that fails (a damaged file, a skin that cannot be applied) is
// reported, and the person's unsaved work stays open.
void MainWindowHandler::OnCommand(const MainWindow::Command& command) {
  try {
    RunCommand(command);
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void MainWindowHandler::RunCommand(MainWindow::Command command) {
  using Command = MainWindow::Command;
  MenuEditorView& tree = window_.GetEditorView();
  switch (command) {
    case Command::Close:
    case Command::Cancel:
      Close();
      break;
    case Command::Done:
      Finish();
      break;
    case Command::Import:
      // The open menu is replaced: what it holds unsaved is offered first.
      if (AskToSaveChanges()) OpenDocumentFile(Registry::Instance().GetUserInterface().AskOpenFile());
      break;
    case Command::Export:
      SaveDocumentFile(Registry::Instance().GetUserInterface().AskSaveFile(), false);
      break;
    case Command::Rotate:
      tree.Rotate();
      break;
    case Command::Insert:
      if (tree.CanInsert()) tree.Insert();
      break;
    case Command::Remove:
      if (tree.CanRemove()) tree.Remove();
      break;
    case Command::RemoveAll:
      RemoveAll();
      break;
    case Command::Sample:
      Sample();
      break;
    case Command::Back:
      if (preview_ != nullptr) preview_->GoBack();
      break;
    case Command::Forward:
      if (preview_ != nullptr) preview_->GoForward();
      break;
    case Command::ChooseSkin:
      Registry::Instance().GetUserInterface().GetSkinBrowserHandler().Show();
      break;
  }
}

void MainWindowHandler::Finish() {
  Registry& registry = Registry::Instance();
  Menu::Document& document = registry.GetDocument();
  // Without a hand-over nothing else can name the output folder, and the
  // options page does not show it: the folder is asked for before anything
  // is saved, so a cancel leaves everything as it was.
  if (registry.GetIniPath().empty()) {
    if (!KnowOutputFolder()) return;
    // A place where no menu may go is told before anything is saved, and
    // another one may be chosen.
    if (const std::optional<std::string> refused = registry.OutputRefusal()) {
      ShowError(*refused);
      if (!ChooseOutputPage(true) || registry.OutputRefusal()) return;
    }
    if (!AgreeOutputPlace()) return;
  }
  std::string path = registry.GetDocumentPath();
  if (!FileExists(path)) path = registry.GetUserInterface().AskSaveFile();
  if (!path.empty() && (!MayOverwrite(path) || !SaveDocumentFile(path, true))) return;

  // Without a hand-over file there is nothing to apply and nowhere to say
  // where the menu went.
  const std::string ini = registry.GetIniPath();
  if (!ini.empty()) document.ImportSettings(ini);
  // A generation that fails leaves the designer open, so that nothing
  // reports a menu that was never written.
  registry.Generate();
  if (path.empty()) {
    // The menu file's dialog was cancelled: the design would go with the
    // window, so it is offered once more; a cancel keeps the designer open.
    if (!AskToSaveChanges()) return;
    if (!document.HasUnsavedChanges() && FileExists(registry.GetDocumentPath())) path = registry.GetDocumentPath();
  }
  if (!ini.empty()) Utilities::Profile(ini).GetSection("Web Menu").GetKey("Saved As").SetString(path);
  QuitApplication(0);
}

bool MainWindowHandler::KnowOutputFolder() {
  const MenuSettings& s = Registry::Instance().GetDocument().GetModel().settings;
  if (!s.outputDir.empty() || !s.scriptFolderUpload.empty()) return true;
  return ChooseOutputPage(false);
}

bool MainWindowHandler::ChooseOutputPage(bool everythingThere) {
  Registry& registry = Registry::Instance();
  Menu::Document& document = registry.GetDocument();
  MenuModel& model = document.GetModel();
  MenuSettings& s = model.settings;
  const std::string page = registry.GetUserInterface().AskOutputPage(s.outputFileName);
  if (page.empty()) return false;
  const std::filesystem::path chosen(page);
  s.outputDir = chosen.parent_path().string();
  if (!chosen.filename().empty()) s.outputFileName = chosen.filename().string();
  s.outputDirEmpty = 0;
  model.siteTools.siteOutputDir = s.outputDir;
  if (everythingThere) {
    s.scriptFolderUpload.clear();
    s.scriptFolderHtml.clear();
  }
  registry.SetOutputChosen();
  document.SetModified();
  return true;
}

bool MainWindowHandler::AgreeOutputPlace() {
  Registry& registry = Registry::Instance();
  if (placeAgreed_) return true;
  const OutputPlace::NamedBy namedBy =
      registry.DocumentNamesOutput() ? OutputPlace::NamedBy::Document : OutputPlace::NamedBy::User;
  const std::vector<std::string> outside =
      OutputPlace::FoldersOutside(registry.GetDocument().GetModel().settings, registry.DocumentFolder(), namedBy);
  if (outside.empty()) return true;
  std::string folders;
  for (const std::string& folder : outside) folders += (folders.empty() ? "\"" : " and \"") + folder + "\"";
  const platform::ui::Answer answer = platform::ui::Show(
      {(boost::format("This menu writes its files into %1%, outside the folder of its menu file. Write there, "
                      "choose another folder, or cancel?") %
        folders)
           .str(),
       MainFrame::kTitle, platform::ui::Buttons::WriteChooseCancel, platform::ui::Icon::Question,
       platform::ui::Answer::Cancel});
  if (answer == platform::ui::Answer::No) {
    if (!ChooseOutputPage(true)) return false;
  } else if (answer != platform::ui::Answer::Yes) {
    return false;
  }
  placeAgreed_ = true;
  return true;
}

void MainWindowHandler::OpenDocumentFile(const std::string& path) {
  if (!FileExists(path)) return;
  Menu::Document& document = Registry::Instance().GetDocument();
  const std::string extension = ExtensionOf(path);
  if (extension == ".tws") {
    document.Open(path);
  } else if (extension == ".xml") {
    document.ImportXml(path);
  }
}

namespace {

// Whether `path` names the open document's own file.
bool IsDocumentFile(const std::string& path) {
  const std::string own = Registry::Instance().GetDocumentPath();
  std::error_code ec;
  return !own.empty() && std::filesystem::equivalent(platform::fs::ToNative(path), platform::fs::ToNative(own), ec);
}

}  // namespace

bool MainWindowHandler::SaveDocumentFile(const std::string& path, bool anyExtension) {
  if (path.empty()) return true;
  Menu::Document& document = Registry::Instance().GetDocument();
  const std::string extension = ExtensionOf(path);
  try {
    if (anyExtension || (extension == ".tws" && IsDocumentFile(path))) {
      CreateParentFolder(path);
      document.Save(path);
    } else if (extension == ".tws") {
      // A copy elsewhere leaves the document's own file unsaved, and its
      // mark with it.
      CreateParentFolder(path);
      document.SaveCopy(path);
    } else if (extension == ".xml") {
      CreateParentFolder(path);
      if (!document.ExportXml(path)) throw std::runtime_error("the XML structure file could not be written");
    }
  } catch (const std::exception& e) {
    ShowError(SaveFailureText(path, e.what()));
    return false;
  }
  // The file saved as the document's own is its file from now on: the
  // title names it and the next Done saves there without asking.
  if (anyExtension && path != Registry::Instance().GetDocumentPath()) Registry::Instance().SetDocumentPath(path);
  // A saved menu loses its mark.
  UpdateTitle();
  return true;
}

void MainWindowHandler::RemoveAll() {
  Registry& registry = Registry::Instance();
  Menu::Document& document = registry.GetDocument();
  if (!document.IsEmpty() && !registry.GetUserInterface().ConfirmRemoveAll()) return;
  document.Clear();
  // The emptied document is shown even when the default skin fails.
  std::exception_ptr failure;
  try {
    registry.GetApplier().ApplyDefault();
  } catch (...) {
    failure = std::current_exception();
  }
  document.SetModified();
  window_.SelectTab(MainWindow::Tab::Structure);
  if (failure) std::rethrow_exception(failure);
}

void MainWindowHandler::Sample() {
  Registry& registry = Registry::Instance();
  Menu::Document& document = registry.GetDocument();
  if (!document.IsEmpty() && !registry.GetUserInterface().ConfirmQuickSample()) return;
  document.New();
  window_.SelectTab(MainWindow::Tab::Structure);
}
