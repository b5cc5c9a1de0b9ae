// What a tree view keeps beside a model: the open folders and the current item.
#pragma once

#include "document/MenuItem.h"

class MenuModel;

class MenuViewState {
 public:
  ItemId GetCurrentId() const { return currentId; }

  // Makes `id` current (kRootId: the first top-level item) and opens exactly
  // the branch that leads to it.
  void Reset(ItemId id, const MenuModel& model);
  // Makes the last top-level placeholder current, with no folder open.
  void SelectTopLevelPlaceholder(const MenuModel& model);

  MenuIdList expanded;
  ItemId currentId = kNoItem;
};
