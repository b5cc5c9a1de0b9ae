// Every window of the designer and the handlers that drive them: made in a
// fixed order, wired to the engine by SetUp, taken down in reverse order.
// It also asks the few questions the rest of the program needs: which file
// to open or save, three Yes/No questions and the missing-skin notice.
//
// While it lives, closing the main window is what ends an interactive run:
// the program's request to quit closes the frame.
#pragma once

#include <boost/signals2/connection.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/MainWindowHandler.h"
#include "app/ItemPropertiesHandler.h"
#include "app/MenuEditorHandler.h"
#include "app/MenuOptionsHandler.h"
#include "app/MenuPreviewHandler.h"
#include "app/SkinBrowserWindow.h"
#include "app/SkinBrowserWindowHandler.h"
#include "app/SkinUpdateWindow.h"
#include "app/SkinUpdateWindowHandler.h"
#include "platform/window/Geometry.h"

namespace Menu {
class Document;
}
namespace platform::ui {
class ScopedUi;
class UiService;
}
namespace platform::window::desktop {
class Clipboard;
class DialogService;
class ScopedClipboard;
class ScopedDialogs;
}

class UserInterface {
 public:
  static constexpr const char* kFileFilters =
      "Tarnwick Studio Files (*.tws)|*.tws|XML Structure Files (*.xml)|*.xml|All Files (*.*)|*.*||";

  // Builds the windows (hidden) and the handlers; throws std::runtime_error
  // when a window cannot be made. The window system of the thread must
  // exist; on the screen, message boxes and file dialogs are shown there,
  // otherwise the services in force answer them.
  UserInterface();
  ~UserInterface();
  UserInterface(const UserInterface&) = delete;
  UserInterface& operator=(const UserInterface&) = delete;

  // Connects the engine's signals and loads the pages from `resourceFolder`
  // (the "Resource" folder beside the program); throws what loading a page
  // throws.
  void SetUp(const std::string& resourceFolder);

  // Through the dialog service in force; empty when cancelled.
  std::string AskOpenFile();
  std::string AskSaveFile();
  // The folder for the generated menu, chosen with the page's file name in
  // view (`pageName`, which the person may change): the page's full path.
  std::string AskOutputPage(const std::string& pageName);
  bool ConfirmRotateDefault();
  bool ConfirmRemoveAll();
  bool ConfirmQuickSample();
  void ShowMissingSkin(const std::string& skinName);

  MainFrame& GetFrame() { return *frame_; }
  MainWindow& GetMainWindow() { return frame_->GetMainWindow(); }
  MainWindowHandler& GetMainWindowHandler() { return *mainWindowHandler_; }
  MenuEditorHandler& GetEditorHandler() { return *editorHandler_; }
  ItemPropertiesHandler& GetItemHandler() { return *itemHandler_; }
  MenuPreviewHandler& GetPreviewHandler() { return *previewHandler_; }
  MenuOptionsHandler& GetOptionsHandler() { return *optionsHandler_; }
  SkinUpdateWindow& GetSkinUpdateWindow() { return *skinUpdateWindow_; }
  SkinUpdateWindowHandler& GetSkinUpdateHandler() { return *skinUpdateHandler_; }
  SkinBrowserWindow& GetSkinBrowserWindow() { return *skinBrowserWindow_; }
  SkinBrowserWindowHandler& GetSkinBrowserHandler() { return *skinBrowserHandler_; }

  // The skin browser's size: nine tenths of the main window's (the factor
  // as a single-precision number, truncated).
  static platform::window::Size SkinBrowserSize(platform::window::Size mainWindow);

 private:
  class FrameUi;

  // The screen's message boxes and dialogs, when the windows are on one.
  std::unique_ptr<platform::ui::UiService> screenUi_;
  std::unique_ptr<platform::ui::ScopedUi> screenUiInstalled_;
  std::unique_ptr<platform::window::desktop::DialogService> screenDialogs_;
  std::unique_ptr<platform::window::desktop::ScopedDialogs> screenDialogsInstalled_;
  // The desktop's clipboard and its selection, shared with other programs.
  std::unique_ptr<platform::window::desktop::Clipboard> screenClipboard_;
  std::unique_ptr<platform::window::desktop::ScopedClipboard> screenClipboardInstalled_;
  std::unique_ptr<platform::window::desktop::Clipboard> screenSelection_;
  std::unique_ptr<platform::window::desktop::ScopedClipboard> screenSelectionInstalled_;
  std::unique_ptr<MainFrame> frame_;
  std::unique_ptr<MainWindowHandler> mainWindowHandler_;
  std::unique_ptr<MenuEditorHandler> editorHandler_;
  std::unique_ptr<ItemPropertiesHandler> itemHandler_;
  std::unique_ptr<MenuPreviewHandler> previewHandler_;
  std::unique_ptr<MenuOptionsHandler> optionsHandler_;
  std::unique_ptr<SkinUpdateWindow> skinUpdateWindow_;
  std::unique_ptr<SkinUpdateWindowHandler> skinUpdateHandler_;
  std::unique_ptr<SkinBrowserWindow> skinBrowserWindow_;
  std::unique_ptr<SkinBrowserWindowHandler> skinBrowserHandler_;
  std::unique_ptr<FrameUi> frameUi_;
  std::unique_ptr<platform::ui::ScopedUi> frameUiInstalled_;
  std::vector<boost::signals2::scoped_connection> connections_;
  // The document the tree is attached to, from SetUp on.
  Menu::Document* document_ = nullptr;
};
