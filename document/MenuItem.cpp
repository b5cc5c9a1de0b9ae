#include "document/MenuItem.h"

#include <algorithm>
#include <stdexcept>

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

PropertyMap::PropertyMap(std::initializer_list<value_type> entries) {
  for (const value_type& entry : entries) emplace(entry.first, entry.second);
}

PropertyMap::iterator PropertyMap::LowerBound(std::string_view name) {
  return std::lower_bound(entries_.begin(), entries_.end(), name, [](const value_type& entry, std::string_view key) {
    return platform::text::LessNoCase(entry.first, key);
  });
}

PropertyMap::iterator PropertyMap::find(std::string_view name) {
  const iterator it = LowerBound(name);
  return it != entries_.end() && !platform::text::LessNoCase(name, it->first) ? it : entries_.end();
}

PropertyMap::const_iterator PropertyMap::find(std::string_view name) const {
  return const_cast<PropertyMap*>(this)->find(name);
}

std::pair<PropertyMap::iterator, bool> PropertyMap::emplace(std::string name, std::string value) {
  const iterator it = LowerBound(name);
  if (it != entries_.end() && !platform::text::LessNoCase(name, it->first)) return {it, false};
  return {entries_.emplace(it, std::move(name), std::move(value)), true};
}

const std::string& PropertyMap::at(std::string_view name) const {
  const const_iterator it = find(name);
  if (it == entries_.end()) throw std::out_of_range("no property \"" + std::string(name) + "\"");
  return it->second;
}

std::string& PropertyMap::operator[](std::string_view name) {
  iterator it = find(name);
  if (it == entries_.end()) it = emplace(std::string(name), std::string()).first;
  return it->second;
}

std::size_t PropertyMap::erase(std::string_view name) {
  const iterator it = find(name);
  if (it == entries_.end()) return 0;
  entries_.erase(it);
  return 1;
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
