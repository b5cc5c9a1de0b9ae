// The edit control as screen readers see it.
#include "platform/window/Accessible.h"
#include "platform/window/controls/EditControl.h"

namespace platform::window::controls {
namespace {

class EditAccessibility : public AccessibleSource {
 public:
  explicit EditAccessibility(EditControl& edit) : edit_(edit) {}

  AccessibleNode AccessibleSelf() override {
    AccessibleNode self;
    self.role = AccessibleRole::Entry;
    // A password is never read out, not even its length.
    if (edit_.PasswordChar() == 0) {
      self.value = edit_.Text();
      self.caret = edit_.Caret();
    }
    self.states = accessible_state::kFocusable | (edit_.IsEnabled() ? accessible_state::kEditable : 0u);
    return self;
  }

  bool AccessibleSetValue(std::uintptr_t key, const std::string& value) override {
    if (key != 0 || !edit_.IsEnabled()) return false;
    // As if typed over the whole text, so that the owner hears of it.
    edit_.SetSel(0, static_cast<int>(edit_.Text().size()));
    edit_.ReplaceSel(value);
    return true;
  }

 private:
  EditControl& edit_;
};

}  // namespace

AccessibleSource* EditControl::Accessibility() {
  if (!accessibility_) accessibility_ = std::make_unique<EditAccessibility>(*this);
  return accessibility_.get();
}

}  // namespace platform::window::controls
