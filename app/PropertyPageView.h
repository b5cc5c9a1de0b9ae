// The grid of an option page of the main window: a child window without the
// toolbar, with the margin and a description pane 96 pixels high, painted in
// the colours both pages share. It knows the program's colour cells and
// turns the grid's notifications of changed values, pressed buttons and
// wanted list boxes into signals.
#pragma once

#include <array>
#include <boost/signals2/signal.hpp>
#include <cstdint>

#include "propertygrid/GWCColorValue.h"
#include "propertygrid/PropertiesCtrl.h"

class GWCListBox;

class PropertyPageView : public PropertiesCtrl {
 public:
  static constexpr int kDescriptionHeight = 96;
  // Slots 1 to 9 of the painter (0x00BBGGRR); slot 0 stays white.
  static constexpr std::array<GWCColorRef, 9> kPainterColours = {0xC2F2E3, 0xD3FFF2, 0x81E7D3, 0xD3FFF2, 0x81E7D3,
                                                                 0xD3FFF2, 0x81E7D3, 0xECFFF9, 0x81E7D3};

  // The result of the last connected slot; null without one.
  struct LastListBox {
    using result_type = GWCListBox*;
    template <class Iterator>
    GWCListBox* operator()(Iterator first, Iterator last) const {
      GWCListBox* result = nullptr;
      for (; first != last; ++first) result = *first;
      return result;
    }
  };

  PropertyPageView();
  ~PropertyPageView() override;

  // False when the window could not be made.
  bool Create(std::uint32_t style, const Rect& rect, platform::window::Window* parent, int id);

  boost::signals2::signal<void(GWCDeepIterator&)> ButtonClicked;
  boost::signals2::signal<void(GWCDeepIterator&)> PropertyChanged;
  boost::signals2::signal<GWCListBox*(GWCDeepIterator&), LastListBox> ListBoxRequested;

  void OnPropertyChanged(GWCDeepIterator it) override;
  // Always true: the grid then reports the row as changed.
  bool OnPropertyButtonClicked(GWCDeepIterator it) override;
  GWCListBox* OnRequestListBox(GWCDeepIterator it) override;
};
