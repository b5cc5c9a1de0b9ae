/*
 * Hands the grid's creation and its notifications to shared property page code, with the HTML
 * colour type registered from construction until the window is destroyed.
 */
#include "app/MenuOptionsView.h"

#include "app/PropertyPages.h"
#include "propertygrid/HtmlColorValue.h"

MenuOptionsView::MenuOptionsView() {
  RegisterValueType(HtmlColorValueType::Instance());
  SetPainter(property_pages::MakePainter());
}

MenuOptionsView::~MenuOptionsView() {
  // The window first: an editor that still has the focus commits through
  // this class's notifications.
  Destroy();
  // Pairs with the constructor's registration, and comes last so that a commit during Destroy
  // still finds the type registered.
  UnregisterValueType(HtmlColorValueType::Instance());
}

bool MenuOptionsView::Create(std::uint32_t style, const Rect& rect, platform::window::Window* parent, int id) {
  return property_pages::Create(*this, style, rect, parent, id);
}

void MenuOptionsView::OnPropertyChanged(GWCDeepIterator it) { PropertyChanged(it); }

// Answers true for every property, whatever ButtonClicked did.
bool MenuOptionsView::OnPropertyButtonClicked(GWCDeepIterator it) {
  ButtonClicked(it);
  return true;
}

GWCListBox* MenuOptionsView::OnRequestListBox(GWCDeepIterator it) { return ListBoxRequested(it); }
