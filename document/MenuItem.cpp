#include "document/MenuItem.h"

#include <algorithm>

int MenuIdList::IndexOf(ItemId id) const {
  const auto it = std::find(ids_.begin(), ids_.end(), id);
  return it == ids_.end() ? -1 : static_cast<int>(it - ids_.begin());
}

void MenuIdList::InsertAt(int index, ItemId id) {
  if (index >= 0 && static_cast<std::size_t>(index) < ids_.size()) {
    ids_.insert(ids_.begin() + index, id);
  } else {
    ids_.push_back(id);
  }
}

bool MenuIdList::Remove(ItemId id) {
  const int index = IndexOf(id);
  if (index < 0) return false;
  EraseAt(static_cast<std::size_t>(index));
  return true;
}

bool MenuItemData::GetProperty(std::string_view name, std::string& value) const {
  const auto it = properties.find(name);
  if (it == properties.end()) return false;
  value = it->second;
  return true;
}

std::string MenuItemData::Property(std::string_view name) const {
  const auto it = properties.find(name);
  return it == properties.end() ? std::string() : it->second;
}

void MenuItemData::SetProperty(std::string_view name, const std::string& value) {
  const auto it = properties.find(name);
  if (it != properties.end()) {
    it->second = value;
  } else {
    properties.emplace(std::string(name), value);
  }
}
