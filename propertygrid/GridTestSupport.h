// A grid in a headless window system for the tests of the windows: a
// top-level window holding a PropertiesCtrl that logs its notifications.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/window/WindowTestSupport.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/PropertiesCtrl.h"

namespace gridtest {

namespace pw = platform::window;

// Records each notification as a word and the row's id, such as "changed 7", so that a test can
// compare both the calls and their order.
class LoggingGrid : public PropertiesCtrl {
 public:
  // Destroying the window here, while this class is still whole, lets notifications sent meanwhile
  // reach these overrides and a living log.
  ~LoggingGrid() override { Destroy(); }

  std::vector<std::string> log;
  // The answer of OnRequestListBox; null until a test sets it.
  GWCListBox* listBox = nullptr;
  bool buttonAnswer = true;
  std::string buttonSets;  // the text the button's dialog "chooses"

  static std::string Id(const GWCDeepIterator& it) {
    // An iterator that points at no row gives a null item, logged as "end".
    const GWCPropertyItem* item = *it;
    return item ? std::to_string(item->GetId()) : "end";
  }

  void OnPropertyChanged(GWCDeepIterator it) override { log.push_back("changed " + Id(it)); }
  void OnPropertyBeginEdit(GWCDeepIterator it) override { log.push_back("begin " + Id(it)); }
  bool OnPropertyButtonClicked(GWCDeepIterator it) override {
    log.push_back("button " + Id(it));
    // Plays the dialog's part: the text is set before the answer goes back. An empty buttonSets
    // means nothing was chosen, so it cannot be used to clear a value.
    if (!buttonSets.empty()) (*it)->GetValue()->SetText(buttonSets);
    return buttonAnswer;
  }
  void OnPropertyButtonBkgClicked(GWCDeepIterator it) override { log.push_back("background " + Id(it)); }
  void OnPropertyExpanded(GWCDeepIterator it, bool expanded) override {
    log.push_back(std::string(expanded ? "expanded " : "collapsed ") + Id(it));
  }
  void OnSelectionChanged(GWCDeepIterator it) override { log.push_back("selected " + Id(it)); }
  void OnViewModeChanged() override { log.push_back("mode " + std::to_string(GetViewMode())); }
  void OnHotLinkClicked(GWCDeepIterator it) override { log.push_back("hotlink " + Id(it)); }
  GWCListBox* OnRequestListBox(GWCDeepIterator) override { return listBox; }
};

// Gives each test a visible top-level window with a 300 by 200 grid in it, plus helpers that send
// input and then pump the messages, so that a test sees the finished result.
class GridTest : public pw::testing::HeadlessTest {
 protected:
  void SetUp() override {
    // TextIndent is shared by the whole process; saving it lets a test change it without affecting
    // the next one.
    savedIndent_ = TextIndent;
    ASSERT_TRUE(top.Make(nullptr, {100, 100, 600, 500}, pw::style::kPopup | pw::style::kVisible, "top",
                         pw::Colour::Rgb(255, 255, 255)));
    MakeGrid({0, 0, 300, 200});
  }
  void TearDown() override {
    // The child grid goes before its parent `top`, which as a member outlives this call.
    grid.reset();
    TextIndent = savedIndent_;
  }

  void MakeGrid(const pw::Rect& rect) {
    // May be called again for another size. The assignment destroys the former grid before the new
    // window is created, so iterators into the old one must not be used afterwards.
    grid = std::make_unique<LoggingGrid>();
    ASSERT_TRUE(grid->Create(pw::style::kChild | pw::style::kVisible, rect, &top, 5));
    Pump();
  }

  GWCPropertyList& List() { return *grid->GetListWindow(); }
  int RowHeight() { return grid->GetRowHeight(); }
  // The screen point of a point of the row window.
  pw::Point At(int x, int y) { return pw::Injector::At(List(), {x, y}); }
  // The screen point in the middle of row `it`, at x.
  pw::Point AtRow(const GWCDeepIterator& it, int x) {
    // The row's rectangle is in coordinates of the row window, which At turns into a screen point.
    // A row from 20 to 37 is hit at y = 28.
    const pw::Rect r = grid->GetItemRect(it);
    return At(x, (r.top + r.bottom) / 2);
  }
  void Click(pw::Point p) {
    // Messages are pumped between press and release, so whatever the press sets off has happened
    // before the button comes up.
    input_.Press(p);
    Pump();
    input_.Release(p);
    Pump();
  }
  void Key(int vk) {
    input_.Key(vk);
    Pump();
  }
  // Adds a string row under `parent`; a null `feel` leaves it without one. The returned iterator
  // points at the new row.
  GWCDeepIterator AddText(const GWCDeepIterator& parent, int id, const std::string& name, const char* feel,
                          const std::string& text = "") {
    GWCDeepIterator it = grid->AddProperty(parent, id, name, kindCString);
    (*it)->GetValue()->ParseText(text);
    (*it)->SetFeel(feel ? grid->GetFeel(feel) : nullptr);
    return it;
  }
  std::string TextOf(const GWCDeepIterator& it) { return (*it)->GetValue()->GetText(); }

  // Declared before the grid so that it is destroyed after it.
  pw::testing::Probe top;
  std::unique_ptr<LoggingGrid> grid;

 private:
  int savedIndent_ = 0;
};

}  // namespace gridtest
