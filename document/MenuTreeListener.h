// Notifications of item edits and reloads, for views that mirror the tree.
// Every notification does nothing unless overridden; operations take a null
// listener to mean "nobody listens".
#pragma once

#include "document/MenuItem.h"

class MenuTreeListener {
 public:
  virtual ~MenuTreeListener() = default;

  virtual void PropertyChanged(ItemId /*id*/) {}
  virtual void ItemRemoved(ItemId /*id*/, ItemId /*parentId*/, int /*formerIndex*/) {}
  virtual void ItemMoved(ItemId /*id*/) {}
  virtual void TextChanged(ItemId /*id*/) {}
  // The whole model was read anew from a menu file.
  virtual void ModelReloaded() {}
  // A scheme was read into the model's settings.
  virtual void SettingsReloaded() {}
};
