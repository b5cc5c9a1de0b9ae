#include "app/UserInterface.h"

#include <boost/format.hpp>
#include <stdexcept>

#include "app/Commands.h"
#include "app/MenuPreviewView.h"
#include "app/Registry.h"
#include "document/MenuDocument.h"
#include "platform/ui/UiService.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/dialogs/Clipboard.h"
#include "platform/window/dialogs/DialogService.h"
#include "platform/window/gtk/GtkBackend.h"
#include "platform/window/gtk/GtkDialogs.h"
#include "platform/window/gtk/GtkTextClipboard.h"
#include "platform/window/gtk/GtkUi.h"
#include "skins/OutputDriver.h"
#include "skins/SkinApplier.h"

namespace desktop = platform::window::desktop;
namespace ui = platform::ui;
namespace win = platform::window;

namespace {

std::string Choose(desktop::FileDialogRequest request, const MainFrame& frame) {
  request.owner = frame.Handle();
  request.filters = UserInterface::kFileFilters;
  request.defaultExtension = "tws";
  std::optional<std::string> chosen = desktop::CurrentDialogs().ChooseFile(request);
  return chosen ? *chosen : std::string();
}

bool AskYesNo(const char* caption, const char* text) {
  // Nothing is removed or replaced unless the person says yes.
  return ui::Show({text, caption, ui::Buttons::YesNo, ui::Icon::Warning, ui::Answer::No}) == ui::Answer::Yes;
}

// The frame's picture on the desktop: a menu bar with a list dropped down
// from it, on a rounded tile in the caption's colour.
platform::graphics::Surface FrameIcon() {
  namespace gfx = platform::graphics;
  constexpr int kSide = 48;
  constexpr int kRadius = 9;
  gfx::Surface icon(kSide, kSide);
  const gfx::Argb tile = gfx::MakeArgb(255, 0x2B, 0x3A, 0x4A);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // Distance into the nearest corner's circle decides the round edge.
      const int cx = x < kRadius ? kRadius - x : (x >= kSide - kRadius ? x - (kSide - 1 - kRadius) : 0);
      const int cy = y < kRadius ? kRadius - y : (y >= kSide - kRadius ? y - (kSide - 1 - kRadius) : 0);
      if (cx * cx + cy * cy <= kRadius * kRadius) icon.Set(x, y, tile);
    }
  }
  icon.FillRect(8, 9, 32, 8, gfx::MakeArgb(255, 0xF0, 0x8A, 0x24));
  for (int row = 0; row < 3; ++row) icon.FillRect(14, 22 + row * 7, 24, 4, gfx::MakeArgb(255, 0xE9, 0xED, 0xF1));
  return icon;
}

// The single-precision factor, widened: 590 gives 530, not 531.
constexpr double kSkinBrowserShare = static_cast<double>(0.9f);
constexpr int kSkinUpdateWidth = 480;
constexpr int kSkinUpdateHeight = 240;

}  // namespace

// Message boxes go to the service that was in force before (the screen's,
// the headless one or a test's script); the request to quit closes the
// frame, which ends the run.
class UserInterface::FrameUi : public ui::UiService {
 public:
  FrameUi(ui::UiService& inner, win::WindowHandle frame) : inner_(inner), frame_(frame) {}

  ui::Answer Show(const ui::MessageBox& box) override { return inner_.Show(box); }
  void PostCloseMainWindow() override { win::WindowSystem::Post(frame_, MainFrame::kQuitMessage); }
  bool PumpEvents(bool idle) override { return inner_.PumpEvents(idle); }

 private:
  ui::UiService& inner_;
  win::WindowHandle frame_;
};

UserInterface::UserInterface() {
  win::WindowSystem* system = win::WindowSystem::Current();
  if (system == nullptr) throw std::runtime_error("Error: the windows have no window system");
  if (auto* gtk = dynamic_cast<win::GtkBackend*>(&system->GetBackend())) {
    screenUi_ = std::make_unique<desktop::GtkUi>(*system);
    screenUiInstalled_ = std::make_unique<ui::ScopedUi>(*screenUi_);
    screenDialogs_ = std::make_unique<desktop::GtkDialogs>(*system);
    screenDialogsInstalled_ = std::make_unique<desktop::ScopedDialogs>(*screenDialogs_);
    screenClipboard_ = std::make_unique<desktop::GtkTextClipboard>(desktop::Board::Clipboard);
    screenClipboardInstalled_ = std::make_unique<desktop::ScopedClipboard>(*screenClipboard_);
    screenSelection_ = std::make_unique<desktop::GtkTextClipboard>(desktop::Board::Primary);
    screenSelectionInstalled_ =
        std::make_unique<desktop::ScopedClipboard>(*screenSelection_, desktop::Board::Primary);
    // The keys that move the keyboard on reach the windows even from the
    // preview's browser.
    gtk->SetNativeKeyFilter([](int key, unsigned modifiers) {
      win::KeyEvent event;
      event.vk = key;
      event.modifiers = modifiers;
      const std::optional<DesignerCommand> command = CommandForKey(event);
      if (command == DesignerCommand::NextControl || command == DesignerCommand::PreviousControl ||
          command == DesignerCommand::NextPane || command == DesignerCommand::PreviousPane ||
          command == DesignerCommand::NextTab || command == DesignerCommand::PreviousTab) {
        return true;
      }
      // Access keys too.
      return (modifiers & win::modifier::kAlt) != 0 && (modifiers & win::modifier::kControl) == 0 &&
             ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'));
    });
  }
  frame_ = std::make_unique<MainFrame>();
  if (!frame_->Create(win::style::kPopup, win::Rect{}, nullptr, 0)) {
    throw std::runtime_error("Error: cannot create the main window");
  }
  frame_->SetIcon(FrameIcon());
  mainWindowHandler_ = std::make_unique<MainWindowHandler>(frame_->GetMainWindow());
  // The window manager's close (Alt+F4) is the close button's.
  frame_->SetCloseHandler([this] { mainWindowHandler_->Close(); });
  editorHandler_ = std::make_unique<MenuEditorHandler>(frame_->GetMainWindow());
  Registry& registry = Registry::Instance();
  Menu::Document& document = registry.GetDocument();
  MainWindow& main = frame_->GetMainWindow();
  itemHandler_ = std::make_unique<ItemPropertiesHandler>(main.GetItemView(), document,
                                                         main.GetEditorView().ViewState(), main.GetEditorView(),
                                                         desktop::CurrentDialogs());
  previewHandler_ = std::make_unique<MenuPreviewHandler>(
      main.GetMenuPreviewView(), main, [] { return Registry::Instance().GetOutputDriver().GeneratePreview(); });
  mainWindowHandler_->SetPreviewHandler(previewHandler_.get());
  optionsHandler_ = std::make_unique<MenuOptionsHandler>(main.GetOptionsView(), document, registry.GetApplier(),
                                                         desktop::CurrentDialogs());
  // The skin windows belong to the frame, which their handlers disable
  // while they show. The update handler hears the importer from here on.
  skinUpdateWindow_ = std::make_unique<SkinUpdateWindow>();
  if (!skinUpdateWindow_->Create(win::style::kPopup, win::Rect{0, 0, kSkinUpdateWidth, kSkinUpdateHeight},
                                 frame_.get(), 0)) {
    throw std::runtime_error("Error: cannot create the skin update window");
  }
  skinUpdateHandler_ =
      std::make_unique<SkinUpdateWindowHandler>(*skinUpdateWindow_, frame_.get(), registry.GetImporter());
  const win::Size browser = SkinBrowserSize(main.WindowRect().GetSize());
  skinBrowserWindow_ = std::make_unique<SkinBrowserWindow>();
  if (!skinBrowserWindow_->Create(win::style::kPopup, win::Rect::OfSize(browser), frame_.get(), 0)) {
    throw std::runtime_error("Error: cannot create the skin browser window");
  }
  skinBrowserHandler_ = std::make_unique<SkinBrowserWindowHandler>(
      *skinBrowserWindow_, frame_.get(), registry.GetSkinRepository(), registry.GetApplier(), document);
  frameUi_ = std::make_unique<FrameUi>(ui::Current(), frame_->Handle());
  frameUiInstalled_ = std::make_unique<ui::ScopedUi>(*frameUi_);
}

// Handlers go before the windows they listen to; the tree lets go of the
// document first.
UserInterface::~UserInterface() {
  connections_.clear();
  if (frame_) frame_->SetCloseHandler(nullptr);
  if (win::WindowSystem* system = win::WindowSystem::Current()) {
    if (auto* gtk = dynamic_cast<win::GtkBackend*>(&system->GetBackend())) gtk->SetNativeKeyFilter(nullptr);
  }
  if (document_ != nullptr) document_->AttachViewState(nullptr);
  if (frame_) frame_->GetMainWindow().GetEditorView().Detach();
  frameUiInstalled_.reset();
  frameUi_.reset();
  skinBrowserHandler_.reset();
  skinBrowserWindow_.reset();
  // Stops and waits for an import still running, while the windows'
  // system is there to hand its work to.
  skinUpdateHandler_.reset();
  skinUpdateWindow_.reset();
  optionsHandler_.reset();
  if (mainWindowHandler_) mainWindowHandler_->SetPreviewHandler(nullptr);
  previewHandler_.reset();
  itemHandler_.reset();
  editorHandler_.reset();
  mainWindowHandler_.reset();
  frame_.reset();
  screenSelectionInstalled_.reset();
  screenSelection_.reset();
  screenClipboardInstalled_.reset();
  screenClipboard_.reset();
  screenDialogsInstalled_.reset();
  screenDialogs_.reset();
  screenUiInstalled_.reset();
  screenUi_.reset();
}

void UserInterface::SetUp(const std::string& resourceFolder) {
  Registry& registry = Registry::Instance();
  Menu::Document& document = registry.GetDocument();
  MenuEditorView& tree = GetMainWindow().GetEditorView();
  document_ = &document;
  document.AttachViewState(&tree.ViewState());
  // The document's change signal reaches the tree's handler, the item page,
  // the preview and the option page, in this order.
  connections_.emplace_back(document.changed.connect([this] { editorHandler_->OnDocumentChanged(); }));
  connections_.emplace_back(document.changed.connect([this] { itemHandler_->Refresh(); }));
  connections_.emplace_back(document.changed.connect([this] { previewHandler_->Refresh(); }));
  connections_.emplace_back(document.changed.connect([this] { optionsHandler_->Refresh(); }));
  connections_.emplace_back(document.changed.connect([this] { mainWindowHandler_->UpdateTitle(); }));
  connections_.emplace_back(registry.GetApplier().ConfirmDefault.connect([this] { return ConfirmRotateDefault(); }));
  connections_.emplace_back(
      registry.GetOutputDriver().SkinMissing.connect([this](const std::string& name) { ShowMissingSkin(name); }));
  // The importer's findings and progress reach the skin update window's
  // handler, which listens since it was made.
  GetMainWindow().LoadPage(resourceFolder + "/main_window.html");
  skinUpdateWindow_->LoadPage(resourceFolder + "/SkinUpdateWindow/skin_update_window.html");
  skinBrowserWindow_->LoadPage(resourceFolder + "/SkinBrowserWindow/skin_browser_window.html");
  // The skin browser's handler has been listening to its window since it
  // was made, and its style sheets follow the page just loaded.
  tree.Attach(&document.GetModel(), &document.GetListener());
  connections_.emplace_back(tree.SelectionChanged.connect([this] { itemHandler_->Refresh(); }));
  connections_.emplace_back(tree.CharTyped.connect([this](char32_t ch) { itemHandler_->OnTreeChar(ch); }));
  GetMainWindow().UpdateCommandStates();
  GetMainWindow().FocusCurrentPanel();
  mainWindowHandler_->UpdateTitle();
}

std::string UserInterface::AskOpenFile() {
  desktop::FileDialogRequest request;
  request.mode = desktop::FileDialogRequest::Mode::Open;
  request.title = "Select a menu file to load";
  request.flags = desktop::file_flag::kFileMustExist | desktop::file_flag::kHideReadOnly;
  return Choose(request, *frame_);
}

std::string UserInterface::AskSaveFile() {
  desktop::FileDialogRequest request;
  request.mode = desktop::FileDialogRequest::Mode::Save;
  request.title = "Select a file to save the menu";
  request.initialName = "*.tws";
  request.flags = desktop::file_flag::kOverwritePrompt;
  return Choose(request, *frame_);
}

std::string UserInterface::AskOutputPage(const std::string& pageName) {
  desktop::FileDialogRequest request;
  request.mode = desktop::FileDialogRequest::Mode::Save;
  request.title = "Select the output directory for menu files";
  request.initialName = pageName;
  request.flags = desktop::file_flag::kPathMustExist;
  request.owner = frame_->Handle();
  request.filters = "Web Pages (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*||";
  std::optional<std::string> chosen = desktop::CurrentDialogs().ChooseFile(request);
  return chosen ? *chosen : std::string();
}

bool UserInterface::ConfirmRotateDefault() {
  return AskYesNo("Rotate",
                  "Currently selected skin does not have a rotated version.\n\n"
                  "Do you want to proceed and apply a default skin?");
}

bool UserInterface::ConfirmRemoveAll() { return AskYesNo("New", "Do you want to remove all menu elements?"); }

bool UserInterface::ConfirmQuickSample() {
  return AskYesNo("Quick Sample", "Do you want to replace your current menu structure with sample items?");
}

void UserInterface::ShowMissingSkin(const std::string& skinName) {
  ui::Show({OutputDriver::MissingSkinMessage(skinName), "Velliard", ui::Buttons::Ok, ui::Icon::None, ui::Answer::Ok});
  // The options page shows the default skin's values that took the place
  // of the missing skin's.
  if (optionsHandler_) optionsHandler_->Refresh();
}

win::Size UserInterface::SkinBrowserSize(win::Size mainWindow) {
  return {static_cast<int>(static_cast<double>(mainWindow.width) * kSkinBrowserShare),
          static_cast<int>(static_cast<double>(mainWindow.height) * kSkinBrowserShare)};
}
