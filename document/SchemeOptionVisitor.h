// An operation over the scheme option tree, one visit per option kind. The
// settings binder and the options page each derive their own.
#pragma once

#include <memory>

#include "document/SchemeOption.h"

class SchemeOptionVisitor {
 public:
  virtual ~SchemeOptionVisitor() = default;

  virtual void VisitGroup(Document::SchemeOption& group) = 0;
  virtual void VisitText(Document::SchemeOption& option) = 0;
  virtual void VisitBool(Document::BoolSchemeOption& option) = 0;
  virtual void VisitInteger(Document::SchemeOption& option) = 0;
  virtual void VisitColour(Document::SchemeOption& option) = 0;
  virtual void VisitEnumeration(Document::EnumSchemeOption& option) = 0;
  virtual void VisitCompound(Document::CompoundSchemeOption& option) = 0;

 protected:
  // What a group or compound visit usually does: this visitor for each
  // member, in order.
  void VisitChildren(Document::SchemeOption& option) {
    for (const std::shared_ptr<Document::SchemeOption>& child : option.GetChildren()) child->Accept(*this);
  }
};
