// The grid of the menu options page: the document's scheme options by
// category, made and painted as the item page's grid.
#pragma once

#include "app/PropertyPageView.h"

class MenuOptionsView : public PropertyPageView {};
