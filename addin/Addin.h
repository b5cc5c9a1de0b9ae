// The add-in object: it puts the "Tarnwick Add-in" command bar with its four
// buttons into the page editor on connection, runs the insert, edit, remove
// and help commands when they are clicked, and shows every failure itself
// under the caption "Tarnwick Add-in"; nothing propagates into the editor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "addin/ComServer.h"
#include "addin/Host.h"
#include "addin/PathUtilities.h"

namespace addin {

constexpr char kAddinCaption[] = "Tarnwick Add-in";
// Shown when a command is clicked while a hand-over to the designer waits.
constexpr char kDesignerRunningText[] = "The menu designer is already running.";

enum MenuCommandButton { kInsertButton = 0, kEditButton = 1, kRemoveButton = 2, kHelpButton = 3 };

class CAddin final : public AddinObject, public std::enable_shared_from_this<CAddin> {
 public:
  explicit CAddin(std::shared_ptr<UiServices> ui);
  ~CAddin() override;
  CAddin(const CAddin&) = delete;
  CAddin& operator=(const CAddin&) = delete;

  // S_OK, or S_FALSE after a failure was shown.
  HResult OnConnection(const std::shared_ptr<HostObject>& application, int connectMode,
                       const std::shared_ptr<HostObject>& addInInstance) noexcept override;
  HResult OnDisconnection(int removeMode) noexcept override;
  HResult OnAddInsUpdate() noexcept override { return E_NOTIMPL; }
  HResult OnStartupComplete() noexcept override { return E_NOTIMPL; }
  HResult OnBeginShutdown() noexcept override { return E_NOTIMPL; }
  HResult InterfaceSupportsErrorInfo(const std::string& iid) noexcept override;

  // The click handlers.
  void OnInsertMenu() noexcept;
  void OnEditMenu() noexcept;
  void OnRemoveMenu() noexcept;
  void OnHelp() noexcept;

  // Opens "Help/Help.html" beside the designer.
  void ShowHelp();

 private:
  struct ClickSink {
    std::uint32_t cookie = 0;  // 0 while not connected
  };

  void OnClick(MenuCommandButton button) noexcept;
  std::shared_ptr<CommandBarButton> AddButtonToCmdBar(const std::shared_ptr<CommandBarControls>& controls,
                                                      const std::string& caption, const std::string& tooltip,
                                                      int bitmapId);
  void SetButtonBitmap(int bitmapId, const std::shared_ptr<CommandBarButton>& button);
  // RunMainProgram with the busy flag set for its duration.
  bool HandOver(const HandOverFolder& folder, int menuNumber, const std::string& documentPath);
  void RefuseWhileBusy() const;

  ClickSink sinks_[4];
  std::shared_ptr<Application> application_;
  std::shared_ptr<CommandBarButton> buttons_[4];
  std::shared_ptr<UiServices> ui_;
  // Set while a hand-over waits for the designer: a second one would
  // rewrite the hand-over file under the running designer.
  bool busy_ = false;
};

}  // namespace addin
