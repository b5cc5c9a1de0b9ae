/*
 * Keeps the child ids and the properties of menu items in little memory. An id list holds a few
 * ids inside itself and moves to the heap when they no longer fit. A property map is one block of
 * bytes, a length followed by entries sorted by name without regard to case, and an empty map has
 * no block at all. Lookups walk the entries from the front; a change builds a new block and then
 * swaps it in, which ends all iterators and views into the old one.
 */
#include "document/MenuItem.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <stdexcept>

// Every item has a list: in a large menu its size counts as much as its ids.
static_assert(sizeof(MenuIdList) == 16, "a child list takes two ids' room beside its size and room");

MenuIdList::MenuIdList(std::initializer_list<ItemId> ids) : MenuIdList() {
  for (ItemId id : ids) Append(id);
}

// The list is first made empty, because the assignment reads capacity_ and may free the old room.
MenuIdList::MenuIdList(const MenuIdList& other) : MenuIdList() { *this = other; }

MenuIdList& MenuIdList::operator=(const MenuIdList& other) {
  if (this == &other) return *this;
  if (other.size_ > capacity_) {
    // Allocated before the old room is freed, so a failed allocation leaves the list as it was.
    // Room that is already large enough is kept and not shrunk.
    auto* room = new ItemId[other.size_];
    Free();
    heap_ = room;
    capacity_ = other.size_;
  }
  std::copy(other.begin(), other.end(), Data());
  size_ = other.size_;
  return *this;
}

MenuIdList::MenuIdList(MenuIdList&& other) noexcept : MenuIdList() { *this = std::move(other); }

MenuIdList& MenuIdList::operator=(MenuIdList&& other) noexcept {
  if (this == &other) return *this;
  Free();
  if (other.OnHeap()) {
    heap_ = other.heap_;
  } else {
    std::copy(other.local_, other.local_ + other.size_, local_);
  }
  size_ = other.size_;
  capacity_ = other.capacity_;
  // The heap room now belongs to this list; going back to the inline capacity keeps the other from
  // freeing it too.
  other.size_ = 0;
  other.capacity_ = kInline;
  return *this;
}

// Leaves size_ alone and the ids gone, so a caller must supply new contents or set the size right
// after.
void MenuIdList::Free() {
  if (OnHeap()) delete[] heap_;
  capacity_ = kInline;
}

// Makes place for one more id, doubling the room when it is full, say from 4 to 8. The ids are
// copied before Free(), and both the length check and the allocation come before any change, so a
// throw leaves the list intact.
void MenuIdList::MakeRoom() {
  if (size_ < capacity_) return;
  if (capacity_ > std::numeric_limits<std::uint32_t>::max() / 2) throw std::length_error("too many ids in a list");
  const std::uint32_t capacity = capacity_ * 2;
  auto* room = new ItemId[capacity];
  std::copy(begin(), end(), room);
  Free();
  heap_ = room;
  capacity_ = capacity;
}

// With duplicates this is the first position; -1 means the id is not there.
int MenuIdList::IndexOf(ItemId id) const {
  const auto it = std::find(begin(), end(), id);
  return it == end() ? -1 : static_cast<int>(it - begin());
}

void MenuIdList::Append(ItemId id) {
  MakeRoom();
  Data()[size_++] = id;
}

// An index that is negative or not below the size appends. Otherwise the later ids move up: 9
// inserted at 1 into 1, 2, 3 gives 1, 9, 2, 3.
void MenuIdList::InsertAt(int index, ItemId id) {
  if (index < 0 || static_cast<std::size_t>(index) >= size_) {
    Append(id);
    return;
  }
  // Must come before Data(), since growing moves the ids elsewhere.
  MakeRoom();
  ItemId* ids = Data();
  // Copied from the back because the ranges overlap; from the front, ids would be overwritten
  // before they were moved.
  std::copy_backward(ids + index, ids + size_, ids + size_ + 1);
  ids[index] = id;
  ++size_;
}

// The index is not checked and must be below the size.
void MenuIdList::EraseAt(std::size_t index) {
  ItemId* ids = Data();
  std::copy(ids + index + 1, ids + size_, ids + index);
  --size_;
}

// `count` must not exceed the size. Dropping 2 from 5, 6, 7 leaves 7; the room stays as it is.
void MenuIdList::ErasePrefix(std::size_t count) {
  ItemId* ids = Data();
  std::copy(ids + count, ids + size_, ids);
  size_ -= static_cast<std::uint32_t>(count);
}

bool MenuIdList::Remove(ItemId id) {
  const int index = IndexOf(id);
  if (index < 0) return false;
  EraseAt(static_cast<std::size_t>(index));
  return true;
}

namespace {

// The properties the menu file stores in every item record: a name spelt so
// takes one byte.
constexpr std::string_view kKnownNames[] = {"URL",     "Frame",     "LeftIcon",   "RightIcon",  "PopupBgColor",
                                            "BgColor", "TextColor", "PopupWidth", "StatusText", "TextStyle"};
constexpr std::size_t kKnown = std::size(kKnownNames);

// Counts the bytes PutVar will write, one for every seven bits: 127 takes one, 128 takes two. The
// two must agree, as blocks are allocated by this count.
std::size_t VarSize(std::size_t n) {
  std::size_t bytes = 1;
  while (n >= 0x80) {
    n >>= 7;
    ++bytes;
  }
  return bytes;
}

// Writes the low seven bits first and sets the top bit on each byte but the last: 300 becomes AC
// 02.
char* PutVar(char* out, std::size_t n) {
  while (n >= 0x80) {
    *out++ = static_cast<char>((n & 0x7F) | 0x80);
    n >>= 7;
  }
  *out++ = static_cast<char>(n);
  return out;
}

// Blocks are only ever made by PutVar, so they need no bounds here.
std::size_t GetVar(const char*& in) {
  // Leaves `in` just past the number, where the caller reads on. For AC 02 it adds 0x2C and 2 <<
  // 7, which gives 300.
  std::size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*in++);
    n |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return n;
  }
}

// A code below kKnown is an index into the table; above that it carries the length of a name spelt
// out. The match is exact, so "URL" gives 0 while "url" gives 10 + 3 = 13 and keeps its spelling.
std::size_t NameCode(std::string_view name) {
  for (std::size_t i = 0; i < kKnown; ++i) {
    if (kKnownNames[i] == name) return i;
  }
  return kKnown + name.size();
}

// Must equal what PutEntry writes. "URL" with a value of five bytes takes 1 + 1 + 5 = 7, and "url"
// takes three more for its name.
std::size_t EntrySize(std::string_view name, std::string_view value) {
  const std::size_t code = NameCode(name);
  return VarSize(code) + (code < kKnown ? 0 : name.size()) + VarSize(value.size()) + value.size();
}

char* PutEntry(char* out, std::string_view name, std::string_view value) {
  const std::size_t code = NameCode(name);
  out = PutVar(out, code);
  if (code >= kKnown) out = std::copy(name.begin(), name.end(), out);
  out = PutVar(out, value.size());
  return std::copy(value.begin(), value.end(), out);
}

// A block of `entries` bytes with its length in front; `out` is where the
// entries go.
std::unique_ptr<char[]> NewBlock(std::size_t entries, char*& out) {
  std::unique_ptr<char[]> block(new char[VarSize(entries) + entries]);
  out = PutVar(block.get(), entries);
  return block;
}

// The size of the whole block, its length prefix included: 7 bytes of entries make 8.
std::size_t BlockBytes(const char* block) {
  const char* at = block;
  const std::size_t entries = GetVar(at);
  return static_cast<std::size_t>(at - block) + entries;
}

}  // namespace

// Copies nothing: the value is a view into the block, and so is a name that was spelt out, while a
// known name points at the table. next_ is where the following entry starts. At the end nothing
// may be read, so entry_ keeps its old content.
void PropertyMap::const_iterator::Decode() {
  if (at_ == end_) return;
  const char* in = at_;
  const std::size_t code = GetVar(in);
  if (code < kKnown) {
    entry_.first = kKnownNames[code];
  } else {
    entry_.first = std::string_view(in, code - kKnown);
    in += code - kKnown;
  }
  const std::size_t length = GetVar(in);
  entry_.second = std::string_view(in, length);
  next_ = in + length;
}

PropertyMap::const_iterator& PropertyMap::const_iterator::operator++() {
  at_ = next_;
  Decode();
  return *this;
}

PropertyMap::PropertyMap(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
  std::vector<Entry> all;
  all.reserve(entries.size());
  for (const auto& [name, value] : entries) all.push_back({name, value});
  Assign(all.data(), all.data() + all.size());
}

PropertyMap::PropertyMap(const PropertyMap& other) { *this = other; }

PropertyMap& PropertyMap::operator=(const PropertyMap& other) {
  if (this == &other) return *this;
  if (other.block_ == nullptr) {
    block_.reset();
  } else {
    const std::size_t bytes = BlockBytes(other.block_.get());
    std::unique_ptr<char[]> copy(new char[bytes]);
    std::copy(other.block_.get(), other.block_.get() + bytes, copy.get());
    block_ = std::move(copy);
  }
  return *this;
}

// Comparing bytes is enough because entries are kept sorted and a name has one encoding. Names
// that differ only in case make two maps unequal. A map without a block equals only another such
// map.
bool operator==(const PropertyMap& a, const PropertyMap& b) {
  if (a.block_ == nullptr || b.block_ == nullptr) return a.block_ == b.block_;
  const std::size_t bytes = BlockBytes(a.block_.get());
  return bytes == BlockBytes(b.block_.get()) && std::equal(a.block_.get(), a.block_.get() + bytes, b.block_.get());
}

const char* PropertyMap::Entries() const {
  if (block_ == nullptr) return nullptr;
  const char* at = block_.get();
  GetVar(at);
  return at;
}

const char* PropertyMap::EntriesEnd() const {
  if (block_ == nullptr) return nullptr;
  const char* at = block_.get();
  const std::size_t entries = GetVar(at);
  return at + entries;
}

// Entries vary in length, so the search goes from the front instead of halving the range. It stops
// at the first name that is not less than the one sought.
PropertyMap::const_iterator PropertyMap::LowerBound(std::string_view name) const {
  const_iterator it = begin();
  const const_iterator last = end();
  while (it != last && platform::text::LessNoCase(it->first, name)) ++it;
  return it;
}

// LowerBound ruled out that the found name is less; if the sought one is not less either, the two
// are equal without regard to case.
PropertyMap::const_iterator PropertyMap::find(std::string_view name) const {
  const const_iterator it = LowerBound(name);
  return it != end() && !platform::text::LessNoCase(name, it->first) ? it : end();
}

std::string_view PropertyMap::at(std::string_view name) const {
  const const_iterator it = find(name);
  if (it == end()) throw std::out_of_range("no property \"" + std::string(name) + "\"");
  return it->second;
}

// Joins the entries before `at`, the new one if `insert` is set, and those from `resume` on. Equal
// pointers insert, `resume` one entry further replaces or removes. The old block is released last,
// so `name` and `value` may point into it.
void PropertyMap::Rebuild(const char* at, const char* resume, bool insert, std::string_view name,
                          std::string_view value) {
  const char* const first = Entries();
  const char* const last = EntriesEnd();
  const std::size_t before = static_cast<std::size_t>(at - first);
  const std::size_t after = static_cast<std::size_t>(last - resume);
  const std::size_t entries = before + (insert ? EntrySize(name, value) : 0) + after;
  if (entries == 0) {
    block_.reset();
    return;
  }
  char* out = nullptr;
  std::unique_ptr<char[]> block = NewBlock(entries, out);
  if (before > 0) out = std::copy(first, at, out);
  if (insert) out = PutEntry(out, name, value);
  if (after > 0) std::copy(resume, last, out);
  block_ = std::move(block);
}

std::pair<PropertyMap::const_iterator, bool> PropertyMap::emplace(std::string_view name, std::string_view value) {
  const const_iterator it = LowerBound(name);
  if (it != end() && !platform::text::LessNoCase(name, it->first)) return {it, false};
  // Kept as an offset, because Rebuild replaces the block that `it` points into.
  const std::size_t offset = block_ == nullptr ? 0 : static_cast<std::size_t>(it.at_ - Entries());
  Rebuild(it.at_, it.at_, true, name, value);
  return {const_iterator(Entries() + offset, EntriesEnd()), true};
}

void PropertyMap::Set(std::string_view name, std::string_view value) {
  const const_iterator it = LowerBound(name);
  if (it != end() && !platform::text::LessNoCase(name, it->first)) {
    // An unchanged value costs no new block and leaves existing iterators valid.
    if (it->second == value) return;
    // The name keeps its spelling. Views into the old block stay good until
    // the new one replaces it.
    Rebuild(it.at_, it.next_, true, it->first, value);
  } else {
    Rebuild(it.at_, it.at_, true, name, value);
  }
}

std::size_t PropertyMap::erase(std::string_view name) {
  const const_iterator it = find(name);
  if (it == end()) return 0;
  Rebuild(it.at_, it.next_, false, {}, {});
  return 1;
}

// Sorts the caller's array in place. The stable sort keeps the given order among equal names and
// unique keeps the first, so "url"=a before "URL"=b leaves "url"=a.
void PropertyMap::Assign(Entry* first, Entry* last) {
  std::stable_sort(first, last, [](const Entry& a, const Entry& b) { return platform::text::LessNoCase(a.first, b.first); });
  // Equal names stand together, the first given first.
  last = std::unique(first, last, [](const Entry& a, const Entry& b) {
    return platform::text::EqualsNoCase(a.first, b.first);
  });
  if (first == last) {
    block_.reset();
    return;
  }
  // The sizes are summed first, so the block is allocated once and filled exactly.
  std::size_t bytes = 0;
  for (const Entry* entry = first; entry != last; ++entry) bytes += EntrySize(entry->first, entry->second);
  char* out = nullptr;
  std::unique_ptr<char[]> block = NewBlock(bytes, out);
  for (const Entry* entry = first; entry != last; ++entry) out = PutEntry(out, entry->first, entry->second);
  block_ = std::move(block);
}

// `value` is left untouched when the property is missing.
bool MenuItemData::GetProperty(std::string_view name, std::string& value) const {
  const auto it = properties.find(name);
  if (it == properties.end()) return false;
  value = it->second;
  return true;
}

// A missing property and an empty one look the same here; GetProperty tells them apart.
std::string MenuItemData::Property(std::string_view name) const {
  const auto it = properties.find(name);
  return it == properties.end() ? std::string() : std::string(it->second);
}

// An empty value is stored like any other and does not remove the property.
void MenuItemData::SetProperty(std::string_view name, const std::string& value) { properties.Set(name, value); }
