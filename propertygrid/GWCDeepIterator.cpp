/*
 * Keeps the rows as circular sibling lists, each closed by its own sentinel, and moves an iterator
 * through them by following links. A position is a node together with the list that holds it; a
 * walk goes down through a node's child list and climbs back through a list's owner. Next and
 * StepOver share Advance, operator++ chooses between those two by the item's flags, and operator--
 * does the reverse walk on its own. Lists own their nodes and nodes own their child lists, while
 * items are shared by reference count.
 */
#include "propertygrid/GWCDeepIterator.h"

#include <algorithm>
#include <vector>

#include "propertygrid/GWCPropertyItem.h"

GWCItemNode::GWCItemNode(GWCItemList* parentList)
    : children_(std::make_unique<GWCItemList>(this)), parentList_(parentList) {}

// Leaves children_ null: a child list contains a sentinel of its own, so building one here would
// recurse without end.
GWCItemNode::GWCItemNode(SentinelTag, GWCItemList* list) : parentList_(list) {}

GWCItemNode::~GWCItemNode() {
  // Children go before the item, so that no child outlives its owner.
  children_.reset();
  SetItem(nullptr);
}

void GWCItemNode::SetItem(GWCPropertyItem* item) {
  // The new reference is taken before the old one is released, so setting the item already held
  // cannot drop its last reference.
  if (item) item->AddRef();
  GWCPropertyItem* old = item_;
  item_ = item;
  if (old) old->Release();
}

GWCItemList::GWCItemList() : sentinel_(GWCItemNode::SentinelTag{}, this) {}

GWCItemList::GWCItemList(GWCItemNode* owner) : sentinel_(GWCItemNode::SentinelTag{}, this), owner_(owner) {}

GWCItemList::~GWCItemList() { Clear(); }

GWCItemNode* GWCItemList::Append(GWCPropertyItem* item) {
  auto* node = new GWCItemNode(this);
  // In an empty list sentinel_.prev_ is the sentinel itself, so the same four assignments serve
  // the first node and later ones.
  node->prev_ = sentinel_.prev_;
  node->next_ = &sentinel_;
  sentinel_.prev_->next_ = node;
  sentinel_.prev_ = node;
  node->SetItem(item);
  return node;
}

void GWCItemList::Unlink(GWCItemNode* node) {
  node->prev_->next_ = node->next_;
  node->next_->prev_ = node->prev_;
  node->prev_ = node->next_ = node;
}

void GWCItemList::Clear() {
  while (!IsEmpty()) {
    GWCItemNode* node = sentinel_.next_;
    Unlink(node);
    delete node;
  }
}

GWCDeepIterator GWCItemList::Begin(bool bounded) const {
  auto* self = const_cast<GWCItemList*>(this);
  return GWCDeepIterator(First(), self, bounded ? self : nullptr);
}

GWCDeepIterator GWCItemList::End() const { return GWCDeepIterator(EndNode(), const_cast<GWCItemList*>(this)); }

GWCDeepIterator GWCItemList::FirstRow() const { return GWCDeepIterator::Displayed(Begin()); }

void GWCItemList::SortByName() {
  std::vector<GWCItemNode*> nodes;
  for (GWCItemNode* n = First(); n != &sentinel_; n = n->next_) nodes.push_back(n);
  std::stable_sort(nodes.begin(), nodes.end(), [](const GWCItemNode* a, const GWCItemNode* b) {
    const GWCPropertyItem* ia = a->GetItem();
    const GWCPropertyItem* ib = b->GetItem();
    // Nodes without an item go after those with one and count as equal among themselves, which
    // keeps the ordering valid for the sort.
    if (!ia || !ib) return ia && !ib;
    return ia->GetName() < ib->GetName();
  });
  GWCItemNode* prev = &sentinel_;
  for (GWCItemNode* n : nodes) {
    prev->next_ = n;
    n->prev_ = prev;
    prev = n;
  }
  prev->next_ = &sentinel_;
  sentinel_.prev_ = prev;
}

GWCDeepIterator GWCDeepIterator::Displayed(const GWCDeepIterator& other) {
  GWCDeepIterator it(other);
  if (!it.IsEnd() && !(*it)->IsVisible()) ++it;
  return it;
}

GWCPropertyItem* GWCDeepIterator::operator*() const { return IsEnd() ? nullptr : position_->GetItem(); }

GWCItemList* GWCDeepIterator::ChildrenOf() const { return IsEnd() ? nullptr : position_->Children(); }

void GWCDeepIterator::Advance() {
  position_ = position_->next_;
  // One step may finish several lists. In a tree where 1 holds 11 and 12, and 11 holds 111,
  // leaving 111 reaches the end of its list, climbs to 11 and lands on 12. At the bound or at a
  // root list the position stays on that list's end node.
  while (position_ == container_->EndNode()) {
    if (container_ == rootBound_) return;
    GWCItemNode* owner = container_->Owner();
    if (!owner || !owner->ParentList()) return;
    container_ = owner->ParentList();
    position_ = owner->next_;
  }
}

GWCDeepIterator& GWCDeepIterator::Next() {
  if (IsEnd()) return *this;
  GWCItemList* children = position_->Children();
  if (children && !children->IsEmpty()) {
    container_ = children;
    position_ = children->First();
    return *this;
  }
  Advance();
  return *this;
}

GWCDeepIterator& GWCDeepIterator::StepOver() {
  if (!IsEnd()) Advance();
  return *this;
}

GWCDeepIterator& GWCDeepIterator::operator++() {
  while (!IsEnd()) {
    const GWCPropertyItem* item = **this;
    // Children are entered only from a visible, expanded item, so a walk that starts on a
    // displayed row skips hidden and collapsed subtrees whole.
    if (item && item->IsVisible() && item->IsExpanded()) {
      Next();
    } else {
      StepOver();
    }
    if (IsEnd()) break;
    const GWCPropertyItem* now = **this;
    if (now && now->IsVisible()) break;
  }
  return *this;
}

namespace {

bool Shown(const GWCItemNode* node) { return node->GetItem() && node->GetItem()->IsVisible(); }

}  // namespace

GWCDeepIterator& GWCDeepIterator::operator--() {
  if (!container_ || !position_) return *this;
  GWCItemNode* p = position_;
  GWCItemList* c = container_;
  for (;;) {
    // The sentinel's prev_ is the last node, so stepping back from an end leads to the last
    // displayed row of that list.
    GWCItemNode* prev = p->prev_;
    if (prev == c->EndNode()) {
      // Passed the first node of the list: the owner is the previous row.
      GWCItemNode* owner = c->Owner();
      if (c == rootBound_ || !owner || !owner->ParentList()) {
        position_ = c->EndNode();
        container_ = c;
        return *this;
      }
      p = owner;
      c = owner->ParentList();
      if (Shown(p)) break;
      continue;
    }
    p = prev;
    if (!Shown(p)) continue;
    // Into the last displayed descendant of the previous sibling.
    for (;;) {
      const GWCPropertyItem* item = p->GetItem();
      GWCItemList* children = p->Children();
      if (!item->IsExpanded() || !children) break;
      GWCItemNode* last = children->Last();
      while (last != children->EndNode() && !Shown(last)) last = last->prev_;
      // With no visible child, the expanded item itself is the row.
      if (last == children->EndNode()) break;
      p = last;
      c = children;
    }
    break;
  }
  position_ = p;
  container_ = c;
  return *this;
}

GWCDeepIterator GWCDeepIterator::operator+(int n) const {
  GWCDeepIterator it(*this);
  if (n < 0) return it - (-n);
  while (n-- > 0 && !it.IsEnd()) ++it;
  return it;
}

GWCDeepIterator GWCDeepIterator::operator-(int n) const {
  GWCDeepIterator it(*this);
  if (n < 0) return it + (-n);
  while (n-- > 0) {
    --it;
    // The break is needed because another step back from the end would wrap round to the last row.
    if (it.IsEnd()) break;
  }
  return it;
}

bool GWCDeepIterator::HasParent() const {
  if (!container_) return false;
  const GWCItemNode* owner = container_->Owner();
  return owner && owner->ParentList();
}

GWCDeepIterator GWCDeepIterator::Parent() const {
  if (!HasParent()) return container_ ? container_->End() : GWCDeepIterator();
  GWCItemNode* owner = container_->Owner();
  // The bound is handed on but not checked, so a bounded iterator can still name a parent outside
  // its bound.
  return GWCDeepIterator(owner, owner->ParentList(), rootBound_);
}

int GWCDeepIterator::Depth() const {
  int depth = 0;
  for (const GWCItemList* c = container_; c && c->Owner() && c->Owner()->ParentList(); c = c->Owner()->ParentList()) {
    ++depth;
  }
  return depth;
}

GWCDeepIterator GWCDeepIterator::Find(const GWCItemList& root, int id) {
  // Hidden and collapsed items are searched too; if an id occurs twice, the first in depth-first
  // order is returned.
  GWCDeepIterator it = root.Begin();
  while (!it.IsEnd() && (*it)->GetId() != id) it.Next();
  return it;
}
