// The grid of the item page: the properties of the item current in the
// structure tree. It turns the grid's notifications into signals, leaves an
// open editor with Esc or Tab (committing it), moves the editor between rows
// with the arrow keys, and reports typing into an editor 25 ms after the
// last character, so the tree can show a caption while it is typed. A
// drop-down list keeps the arrows while it is open (they move in the list,
// Enter picks, Esc closes it); closed, the arrows move between the rows
// and leave its value alone.
#pragma once

#include <boost/signals2/signal.hpp>
#include <chrono>
#include <string>

#include "app/PropertyPageView.h"


class ItemPropertiesView : public PropertyPageView {
 public:
  static constexpr int kEditTimer = 1234;
  static constexpr std::chrono::milliseconds kEditDelay{25};

  ItemPropertiesView() = default;
  ~ItemPropertiesView() override;

  // The value text of the first row with `id`; empty without one.
  std::string GetValueText(int id) const;
  // Nothing without such a row.
  void SetValueText(int id, const std::string& text);
  // Selects the row and opens its editor with the focus; null when the row
  // has no editor kind (or no window to show it in).
  platform::window::Window* BeginEdit(const GWCDeepIterator& row);
  platform::window::Window* BeginEditById(int id);
  // True when the focus is on the grid or its row window, false while an
  // editor (or anything else) has it.
  bool HasFocus() const;

  // Esc or Tab left the editor.
  boost::signals2::signal<void()> EditLeft;
  // Characters were typed into an editor.
  boost::signals2::signal<void()> EditChanged;

  void OnPropertyChanged(GWCDeepIterator it) override;
  // Tab leaves the editor, so the grid never offers it one.
  bool HandlesKey(int key) override;

 protected:
  bool PreTranslate(platform::window::InputMessage& message) override;
  void OnTimer(int id) override;

 private:
  // Commits the open editor, then tells EditLeft.
  void LeaveEdit(const GWCDeepIterator& selected);
  // Opens the editor of the row before (-1) or after (+1) the selected one.
  void StepEdit(const GWCDeepIterator& selected, int direction);

  // Counts the changes reported, to see whether leaving an editor committed
  // one.
  int changesReported_ = 0;
  // The arrow key whose press moves the editor to another row once it is
  // released; 0 while the press belongs to the editor.
  int stepKey_ = 0;
};
