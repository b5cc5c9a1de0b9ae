// The rows of a grid as a tree of item lists, and the iterator that names one
// row and walks the tree depth-first, over every item or over the displayed
// rows only (visible items whose ancestors are all visible and expanded).
//
// Lists are intrusive doubly linked lists with an end sentinel, so a node's
// address never changes while it lives and an end position is a real node.
#pragma once

#include <memory>

class GWCPropertyItem;
class GWCItemList;

// One place in a list: the item it holds (reference-counted, so one item can
// stand in the categorized tree and the flat list at once) and its children.
class GWCItemNode {
 public:
  explicit GWCItemNode(GWCItemList* parentList);
  ~GWCItemNode();
  GWCItemNode(const GWCItemNode&) = delete;
  GWCItemNode& operator=(const GWCItemNode&) = delete;

  GWCPropertyItem* GetItem() const { return item_; }
  // Takes a reference on the new item and gives up the one on the old.
  void SetItem(GWCPropertyItem* item);
  GWCItemList* Children() const { return children_.get(); }
  GWCItemList* ParentList() const { return parentList_; }
  // Siblings in list order; the list's end node after the last.
  GWCItemNode* NextSibling() const { return next_; }
  GWCItemNode* PrevSibling() const { return prev_; }

 private:
  friend class GWCItemList;
  friend class GWCDeepIterator;
  struct SentinelTag {};
  GWCItemNode(SentinelTag, GWCItemList* list);

  GWCItemNode* prev_ = this;
  GWCItemNode* next_ = this;
  GWCPropertyItem* item_ = nullptr;
  std::unique_ptr<GWCItemList> children_;  // null only for a sentinel
  GWCItemList* parentList_;
};

class GWCDeepIterator;

class GWCItemList {
 public:
  // A root list.
  GWCItemList();
  // The children of the item held by `owner`.
  explicit GWCItemList(GWCItemNode* owner);
  ~GWCItemList();
  GWCItemList(const GWCItemList&) = delete;
  GWCItemList& operator=(const GWCItemList&) = delete;

  bool IsEmpty() const { return sentinel_.next_ == &sentinel_; }
  bool IsRoot() const { return owner_ == nullptr; }
  // The node whose item owns this list; null for a root list.
  GWCItemNode* Owner() const { return owner_; }

  // Appends a node holding `item` and returns it.
  GWCItemNode* Append(GWCPropertyItem* item);
  // Deletes every node (and with them their children), releasing the items.
  void Clear();

  GWCItemNode* First() const { return sentinel_.next_; }
  GWCItemNode* Last() const { return sentinel_.prev_; }
  GWCItemNode* EndNode() const { return const_cast<GWCItemNode*>(&sentinel_); }

  GWCDeepIterator Begin(bool bounded = false) const;
  GWCDeepIterator End() const;
  // The first displayed row of this list.
  GWCDeepIterator FirstRow() const;

  // Orders the nodes by item name, byte by byte, keeping the order of equal
  // names.
  void SortByName();

 private:
  void Unlink(GWCItemNode* node);

  GWCItemNode sentinel_;
  GWCItemNode* owner_ = nullptr;
};

class GWCDeepIterator {
 public:
  GWCDeepIterator() = default;
  GWCDeepIterator(GWCItemNode* position, GWCItemList* container, GWCItemList* rootBound = nullptr)
      : position_(position), container_(container), rootBound_(rootBound) {}
  virtual ~GWCDeepIterator() = default;
  GWCDeepIterator(const GWCDeepIterator&) = default;
  GWCDeepIterator& operator=(const GWCDeepIterator&) = default;

  // A copy that has moved on to the next displayed row when `other` stands on
  // a hidden item.
  static GWCDeepIterator Displayed(const GWCDeepIterator& other);

  // The root bound takes no part in comparing.
  friend bool operator==(const GWCDeepIterator& a, const GWCDeepIterator& b) {
    return a.position_ == b.position_ && a.container_ == b.container_;
  }
  friend bool operator!=(const GWCDeepIterator& a, const GWCDeepIterator& b) { return !(a == b); }

  // The item at the position; null at an end or for an empty iterator.
  GWCPropertyItem* operator*() const;
  GWCPropertyItem* operator->() const { return **this; }
  GWCItemNode* Node() const { return IsEnd() ? nullptr : position_; }
  GWCItemList* ChildrenOf() const;
  GWCItemNode* Position() const { return position_; }
  GWCItemList* Container() const { return container_; }
  GWCItemList* RootBound() const { return rootBound_; }
  void SetRootBound(GWCItemList* bound) { rootBound_ = bound; }

  bool IsEnd() const { return container_ == nullptr || position_ == container_->EndNode(); }

  // Depth-first over every item.
  GWCDeepIterator& Next();
  // Depth-first without entering the children of the current item.
  GWCDeepIterator& StepOver();
  // Over the displayed rows.
  GWCDeepIterator& operator++();
  GWCDeepIterator& operator--();
  GWCDeepIterator operator+(int n) const;
  GWCDeepIterator operator-(int n) const;

  bool HasParent() const;
  // The owner's position in its list; the container's end at the top level.
  GWCDeepIterator Parent() const;
  int Depth() const;

  // From Begin of `root`, Next until an item has `id`; End when none does.
  static GWCDeepIterator Find(const GWCItemList& root, int id);

 private:
  // Moves on to the next sibling, climbing out of finished lists.
  void Advance();

  GWCItemNode* position_ = nullptr;
  GWCItemList* container_ = nullptr;
  GWCItemList* rootBound_ = nullptr;
};
