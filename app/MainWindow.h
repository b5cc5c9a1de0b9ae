// The main window: the page "main_window.html" that fills the main frame.
// Its three tabs and its command buttons become the Tab and Command signals;
// four of its elements hold the views ("menu_editor", "item_properties",
// "menu_preview", "menu_options") as child windows; five buttons are
// enabled from the state of the structure tree and the preview. The strip
// along the top (but its right end, where the close button sits) drags
// the frame.
#pragma once

#include <array>
#include <boost/signals2/signal.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CHTMLayoutCtrl.h"
#include "app/Commands.h"
#include "app/ItemPropertiesView.h"
#include "app/MenuEditorView.h"
#include "app/MenuOptionsView.h"

class MenuPreviewView;

class MainWindow : public CHTMLayoutCtrl {
 public:
  enum class Tab { Structure = 1, Appearance = 2, Help = 3 };
  enum class Command {
    Close = 1,
    Done = 2,
    Cancel = 3,
    Import = 4,
    Export = 5,
    Rotate = 6,
    Insert = 7,
    Remove = 8,
    RemoveAll = 9,
    Sample = 10,
    ChooseSkin = 11,
    Back = 12,
    Forward = 13,
  };

  // The preview in "menu_preview": whether its history can go back or
  // forward.
  class PreviewView {
   public:
    virtual ~PreviewView() = default;
    virtual platform::window::Window& GetWindow() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
  };

  // The strip along the top that drags the frame, and the part of its
  // right end left to the page.
  static constexpr int kDragStripHeight = 36;
  static constexpr int kDragStripEndWidth = 36;

  MainWindow();
  ~MainWindow() override;

  boost::signals2::signal<void(const Tab&)> TabSignal;
  boost::signals2::signal<void(const Command&)> CommandSignal;

  // Adds the clip-children style to what is asked for, then makes the
  // views as children: the structure tree, the item grid, the preview and
  // the option grid.
  bool Create(std::uint32_t style, const platform::window::Rect& rect, platform::window::Window* parent,
              int id) override;

  MenuEditorView& GetEditorView() { return editorView_; }
  ItemPropertiesView& GetItemView() { return itemView_; }
  MenuOptionsView& GetOptionsView() { return optionsView_; }
  MenuPreviewView& GetMenuPreviewView() { return *menuPreview_; }
  // The preview whose window sits in "menu_preview" and whose history the
  // back and forward buttons follow: the own preview once it is made, or
  // another one given here (not owned); null takes it away.
  void SetPreviewView(PreviewView* view);
  PreviewView* GetPreviewView() const { return preview_; }

  // The element ids of the tables; empty for a value outside them.
  static std::string IdOf(Tab tab);
  static std::string IdOf(Command command);
  static std::optional<Tab> TabOf(const std::string& id);
  static std::optional<Command> CommandOf(const std::string& id);

  // Selects the tab and its panel, as a click on the tab does, and fires
  // the Tab signal.
  void SelectTab(Tab tab);
  // Insert, remove and remove all follow the tree; back and forward the
  // preview (disabled without it).
  void UpdateCommandStates();
  void SetCommandEnabled(Command command, bool enabled);
  // The structure tab gives the focus to the tree, the appearance tab to
  // the option grid.
  void FocusCurrentPanel();

  // What the keyboard runs in this window and the views inside it. The
  // window binds the moves of the focus and the tabs and its buttons'
  // keys; the handlers bind the rest.
  CommandScope& Commands() { return commands_; }
  const CommandScope& Commands() const { return commands_; }
  // The views that show on the selected tab, in the order the keyboard
  // visits them.
  std::vector<platform::window::Window*> Panes();
  platform::window::Window* ControlWindowOf(const ElementPtr& element) override;

  // A click on a command element or a selected tab (the page gives disabled
  // elements no clicks). Never reported as handled.
  bool OnCommandElement(const HostNotification& record) override;
  long OnCreateControl(Notification& notification) override;
  // Links of the main window open nothing.
  long OnHyperlinkClick(const HostNotification& record) override;

 protected:
  bool OnMouse(const platform::window::MouseEvent& event) override;
  void OnCaptureChanged(platform::window::Window* gaining) override;
  // Keys on their way to this window or a view: access keys, then the
  // commands.
  bool PreTranslate(platform::window::InputMessage& message) override;
  // Readers: the frame around already says the program's name; the page
  // is no part of its own to announce on every entry.
  void DescribeWindow(platform::window::AccessibleNode& self) override { self.name.clear(); }

 private:
  enum Slot { kEditorSlot, kItemSlot, kPreviewSlot, kOptionsSlot, kSlotCount };

  void SetSlotWindow(Slot slot, platform::window::Window* window);
  void BindKeys();
  bool MoveFocusOn(bool forward);
  bool MoveToPane(bool forward);
  bool MoveToTab(bool forward);
  bool ActivateDefault();

  std::array<std::shared_ptr<WindowControl>, kSlotCount> slots_;
  MenuEditorView editorView_;
  ItemPropertiesView itemView_;
  std::unique_ptr<MenuPreviewView> menuPreview_;
  PreviewView* preview_ = nullptr;
  MenuOptionsView optionsView_;
  CommandScope commands_;
  // Dragging the frame: the pointer's offset from the frame's corner.
  bool dragging_ = false;
  platform::window::Point grab_;
};
