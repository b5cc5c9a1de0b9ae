// The pager under the skin grid: first, previous, next and last buttons
// around "page of count", in a page of its own making. Page 0 of 0 means
// there is nothing to page through. With the keyboard, Left and Right (Page
// Up and Page Down), Home and End do what the buttons do.
#pragma once

#include <boost/signals2/signal.hpp>
#include <string>

#include "app/CHTMLayoutCtrl.h"

class Pager : public CHTMLayoutCtrl {
 public:
  // The page the person went to, counted from 1.
  boost::signals2::signal<void(int)> PageChanged;

  Pager();
  ~Pager() override;

  // Loads the page once the window is made.
  bool Create(std::uint32_t style, const platform::window::Rect& rect, platform::window::Window* parent,
              int id) override;

  void SetStyle(std::string css) { style_ = std::move(css); }
  void SetBaseFolder(std::string folder) { baseFolder_ = std::move(folder); }
  // Makes the page again with the current page and count.
  void Refresh();

  // The current page is kept within the new count (page 1 when there are
  // pages and none was current). Fires nothing.
  void SetPageCount(int count);
  // Fires PageChanged when the page changes.
  void SetPage(int page);
  int GetPage() const { return page_; }
  int GetPageCount() const { return count_; }

  std::string BuildPage() const;

  // "first", "previous", "next" and "last".
  bool OnCommandElement(const HostNotification& record) override;
  // What the button `id` does, where it can.
  void Go(const std::string& id);

  // Readers: the buttons hold only pictures, so they are named here, and
  // the numbers between them are read as one text.
  bool DescribeElement(const ElementPtr& element, platform::window::AccessibleNode& node) override;
  // The pager itself: "Page 1 of 3", its page a number in a range.
  void DescribeWindow(platform::window::AccessibleNode& self) override;

 protected:
  bool OnKey(const platform::window::KeyEvent& event) override;

 private:
  // The buttons' enabled states and the numbers.
  void UpdateControls();
  void GoTo(int page);

  std::string style_;
  std::string baseFolder_;
  int page_ = 0;
  int count_ = 0;
};
