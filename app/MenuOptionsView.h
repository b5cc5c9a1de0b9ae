// The grid of the menu options page: the document's scheme options by
// category. It turns the grid's notifications into signals and paints with
// the item page's colours.
#pragma once

#include <boost/signals2/signal.hpp>

#include "app/PropertyPages.h"
#include "propertygrid/PropertiesCtrl.h"

class MenuOptionsView : public PropertiesCtrl {
 public:
  MenuOptionsView();
  ~MenuOptionsView() override;

  // Made as the item page's grid is.
  bool Create(std::uint32_t style, const Rect& rect, platform::window::Window* parent, int id);

  boost::signals2::signal<void(GWCDeepIterator&)> ButtonClicked;
  boost::signals2::signal<void(GWCDeepIterator&)> PropertyChanged;
  boost::signals2::signal<GWCListBox*(GWCDeepIterator&), property_pages::LastListBox> ListBoxRequested;

  void OnPropertyChanged(GWCDeepIterator it) override;
  bool OnPropertyButtonClicked(GWCDeepIterator it) override;
  GWCListBox* OnRequestListBox(GWCDeepIterator it) override;
};
