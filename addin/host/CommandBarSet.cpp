/*
 * Keeps command bars and buttons as plain objects in memory, so that a host can list them, click
 * them and see what the add-in has set. One fault hook is shared by the set, its bars, their
 * controls and buttons; calls made through the host interfaces ask it first and change state only
 * when it answers S_OK. A bar owns its buttons, and a button holds the click handlers connected to
 * it. Deleted bars stay in the set's list, marked, and the lookups skip them.
 */
#include "addin/host/CommandBarSet.h"

#include "platform/text/NoCase.h"

namespace addin::host {
namespace {

// Both tests are needed: the pointer may be null, and the function it points to may be empty,
// which would throw when called. The null flag is reset here, so a hook sets it only when it wants
// it.
HResult Ask(const std::shared_ptr<const FaultHook>& hook, const std::string& operation, bool& null) {
  null = false;
  return hook && *hook ? (*hook)(operation, null) : S_OK;
}

// For property sets: the hook's answer, or S_OK.
HResult Ask(const std::shared_ptr<const FaultHook>& hook, const std::string& operation) {
  // A setter hands nothing out, so what the hook says about null is dropped.
  bool null = false;
  return Ask(hook, operation, null);
}

// Holds its bar by shared pointer, so controls that the add-in keeps also keep the bar. The bar
// does not point back, so there is no cycle.
class MemoryControls final : public CommandBarControls {
 public:
  MemoryControls(std::shared_ptr<const FaultHook> hook, std::shared_ptr<MemoryCommandBar> bar)
      : hook_(std::move(hook)), bar_(std::move(bar)) {}

  HResult Add(int type, bool /*temporary*/, std::shared_ptr<HostObject>& control) override {
    control.reset();
    bool null = false;
    // With the null flag set the result is still S_OK: the caller sees success together with the
    // empty pointer that was reset above.
    if (const HResult hr = Ask(hook_, "Controls.Add", null); hr != S_OK || null) return hr;
    if (type != 1) return E_INVALIDARG;
    auto button = std::make_shared<MemoryButton>(hook_);
    bar_->buttons.push_back(button);
    control = button;
    return S_OK;
  }

 private:
  std::shared_ptr<const FaultHook> hook_;
  std::shared_ptr<MemoryCommandBar> bar_;
};

// Cookies are unique across every button of a process, and never 0.
std::uint32_t NextCookie() {
  static std::uint32_t next = 0;
  // After 0xffffffff the unsigned counter wraps to 0, and the second increment moves it on to 1.
  return ++next == 0 ? ++next : next;
}

}  // namespace

HResult MemoryButton::QueryButton(std::shared_ptr<CommandBarButton>& out) {
  out.reset();
  bool null = false;
  if (const HResult hr = Ask(hook_, "Control.QueryButton", null); hr != S_OK || null) return hr;
  return Self<CommandBarButton>(out, this);
}

// This and the other setters store the value on exactly S_OK; any other answer, even a different
// success code, is returned with the old value kept.
HResult MemoryButton::PutStyle(int value) {
  const HResult hr = Ask(hook_, "Button.Style");
  if (hr == S_OK) style = value;
  return hr;
}

HResult MemoryButton::PasteFace(const Bitmap& value) {
  const HResult hr = Ask(hook_, "Button.PasteFace");
  if (hr == S_OK) face = value;
  return hr;
}

HResult MemoryButton::PutVisible(bool value) {
  const HResult hr = Ask(hook_, "Button.Visible");
  if (hr == S_OK) visible = value;
  return hr;
}

HResult MemoryButton::PutCaption(const std::string& value) {
  const HResult hr = Ask(hook_, "Button.Caption");
  if (hr == S_OK) caption = value;
  return hr;
}

HResult MemoryButton::PutTooltipText(const std::string& value) {
  const HResult hr = Ask(hook_, "Button.TooltipText");
  if (hr == S_OK) tooltip = value;
  return hr;
}

HResult MemoryButton::PutEnabled(bool value) {
  const HResult hr = Ask(hook_, "Button.Enabled");
  if (hr == S_OK) enabled = value;
  return hr;
}

// The cookie is zeroed first, so after a failure the caller holds a number that matches no
// connection.
HResult MemoryButton::Advise(ClickHandler handler, std::uint32_t& cookie) {
  cookie = 0;
  if (const HResult hr = Ask(hook_, "Button.Advise"); hr != S_OK) return hr;
  if (!handler) return E_POINTER;
  cookie = NextCookie();
  handlers.emplace(cookie, std::move(handler));
  return S_OK;
}

HResult MemoryButton::Unadvise(std::uint32_t cookie) {
  if (const HResult hr = Ask(hook_, "Button.Unadvise"); hr != S_OK) return hr;
  return handlers.erase(cookie) == 1 ? S_OK : static_cast<HResult>(0x80040200u);  // not connected
}

void MemoryButton::Click() {
  // A handler may disconnect handlers while it runs.
  const auto connected = handlers;
  // The loop runs over the copy in cookie order, so a handler that an earlier one disconnects
  // during this click is still called once more. What a handler puts in cancelDefault is not used.
  for (const auto& entry : connected) {
    bool cancelDefault = false;
    entry.second(*this, cancelDefault);
  }
}

HResult MemoryCommandBar::GetControls(std::shared_ptr<CommandBarControls>& out) {
  out.reset();
  bool null = false;
  if (const HResult hr = Ask(hook_, "CommandBar.Controls", null); hr != S_OK || null) return hr;
  // shared_from_this() needs the bar to be owned by a shared pointer already, as it is when
  // CommandBarSet::Add makes it.
  out = std::make_shared<MemoryControls>(hook_, std::static_pointer_cast<MemoryCommandBar>(shared_from_this()));
  return S_OK;
}

HResult MemoryCommandBar::PutVisible(bool value) {
  const HResult hr = Ask(hook_, "CommandBar.Visible");
  if (hr == S_OK) visible = value;
  return hr;
}

// Only marks the bar, since the add-in may still hold it or its buttons. Clearing the handlers
// makes later clicks on those buttons do nothing.
HResult MemoryCommandBar::Delete() {
  const HResult hr = Ask(hook_, "CommandBar.Delete");
  if (hr == S_OK) {
    deleted = true;
    for (const auto& button : buttons) button->handlers.clear();
  }
  return hr;
}

CommandBarSet::CommandBarSet(FaultHook hook) : hook_(std::make_shared<const FaultHook>(std::move(hook))) {}

HResult CommandBarSet::Check(const std::string& operation, bool& null) const { return Ask(hook_, operation, null); }

// Names are not checked for duplicates; of two live bars with the same name, Item hands out the
// one added first.
HResult CommandBarSet::Add(const std::string& name, int position, bool temporary, std::shared_ptr<CommandBar>& out) {
  out.reset();
  bool null = false;
  if (const HResult hr = Check("CommandBars.Add", null); hr != S_OK || null) return hr;
  auto bar = std::make_shared<MemoryCommandBar>(hook_, name, position, temporary);
  bars_.push_back(bar);
  out = bar;
  return S_OK;
}

HResult CommandBarSet::Item(const std::string& name, std::shared_ptr<CommandBar>& out) {
  out.reset();
  bool null = false;
  if (const HResult hr = Check("CommandBars.Item", null); hr != S_OK || null) return hr;
  for (const auto& bar : bars_) {
    if (!bar->deleted && platform::text::EqualsNoCase(bar->name, name)) {
      out = bar;
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

std::vector<std::shared_ptr<MemoryCommandBar>> CommandBarSet::Bars() const {
  std::vector<std::shared_ptr<MemoryCommandBar>> out;
  for (const auto& bar : bars_) {
    if (!bar->deleted) out.push_back(bar);
  }
  return out;
}

// The bar's name is compared without case, the caption exactly. When several live bars share the
// name, all are searched until a button matches.
std::shared_ptr<MemoryButton> CommandBarSet::FindButton(const std::string& barName, const std::string& caption) const {
  for (const auto& bar : Bars()) {
    if (!platform::text::EqualsNoCase(bar->name, barName)) continue;
    for (const auto& button : bar->buttons) {
      if (button->caption == caption) return button;
    }
  }
  return nullptr;
}

// Goes over deleted bars too. Handlers are cleared one by one because a button held elsewhere
// outlives the list and would keep them.
void CommandBarSet::Clear() {
  for (const auto& bar : bars_) {
    for (const auto& button : bar->buttons) button->handlers.clear();
  }
  bars_.clear();
}

}  // namespace addin::host
