// Command bars kept in memory: what a host program shows as the page
// editor's bars, with buttons that can be clicked.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addin/Host.h"

namespace addin::host {

// Asked before each call with the call's name ("CommandBars.Add",
// "Button.Caption", ...): S_OK lets the call go on; another result is
// returned instead; with `null` set the call succeeds and hands out nothing.
// May throw HostError. Fake hosts inject failures through it.
using FaultHook = std::function<HResult(const std::string& operation, bool& null)>;

class MemoryCommandBar;

class MemoryButton final : public CommandBarButton {
 public:
  explicit MemoryButton(std::shared_ptr<const FaultHook> hook) : hook_(std::move(hook)) {}

  HResult QueryButton(std::shared_ptr<CommandBarButton>& out) override;
  HResult PutStyle(int style) override;
  HResult PasteFace(const Bitmap& face) override;
  HResult PutVisible(bool visible) override;
  HResult PutCaption(const std::string& caption) override;
  HResult PutTooltipText(const std::string& text) override;
  HResult PutEnabled(bool enabled) override;
  HResult Advise(ClickHandler handler, std::uint32_t& cookie) override;
  HResult Unadvise(std::uint32_t cookie) override;

  // Runs every connected handler.
  void Click();

  int style = 0;
  bool visible = false;
  bool enabled = false;
  std::string caption;
  std::string tooltip;
  std::optional<Bitmap> face;
  std::map<std::uint32_t, ClickHandler> handlers;

 private:
  std::shared_ptr<const FaultHook> hook_;
};

class MemoryCommandBar final : public CommandBar {
 public:
  MemoryCommandBar(std::shared_ptr<const FaultHook> hook, std::string name, int position, bool temporary)
      : name(std::move(name)), position(position), temporary(temporary), hook_(std::move(hook)) {}

  HResult GetControls(std::shared_ptr<CommandBarControls>& out) override;
  HResult PutVisible(bool visible) override;
  HResult Delete() override;

  std::string name;
  int position;
  bool temporary;
  bool visible = false;
  bool deleted = false;
  std::vector<std::shared_ptr<MemoryButton>> buttons;

 private:
  std::shared_ptr<const FaultHook> hook_;
};

class CommandBarSet final : public CommandBars {
 public:
  explicit CommandBarSet(FaultHook hook = FaultHook());

  HResult Add(const std::string& name, int position, bool temporary, std::shared_ptr<CommandBar>& out) override;
  HResult Item(const std::string& name, std::shared_ptr<CommandBar>& out) override;

  // The bars not deleted, in the order they were added.
  std::vector<std::shared_ptr<MemoryCommandBar>> Bars() const;
  // The button of that caption on the named bar; null when there is none.
  std::shared_ptr<MemoryButton> FindButton(const std::string& barName, const std::string& caption) const;
  // Drops every bar, button and connected handler; a host does so before it
  // unloads the module whose code the handlers are.
  void Clear();

  // Every call checks the hook first.
  HResult Check(const std::string& operation, bool& null) const;

 private:
  std::shared_ptr<const FaultHook> hook_;
  std::vector<std::shared_ptr<MemoryCommandBar>> bars_;
};

}  // namespace addin::host
