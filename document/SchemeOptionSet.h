// A menu document's scheme options: the tree under the root group "Scheme",
// one category group per part of the menu, as the catalogue declares it.
#pragma once

#include <memory>

#include "document/SchemeOption.h"

class SchemeOptionSet {
 public:
  // An empty root group; BuildCatalogue fills it.
  SchemeOptionSet();
  SchemeOptionSet(const SchemeOptionSet&) = delete;
  SchemeOptionSet& operator=(const SchemeOptionSet&) = delete;

  // Replaces the tree by a fresh one with every option at its default. Options
  // of the previous tree are released, so pointers into it become invalid.
  void BuildCatalogue();

  Document::SchemeOption& GetRoot() { return *root_; }
  const Document::SchemeOption& GetRoot() const { return *root_; }
  // The "Skin name" option; null until the catalogue is built.
  Document::SchemeNameOption* GetSkinName() const { return skinName_; }
  // Lookup by names from the root's children down ({"Output", "Skin name"}).
  Document::SchemeOption* Find(const Document::SchemeOption::Path& path) { return root_->Find(path); }
  const Document::SchemeOption* Find(const Document::SchemeOption::Path& path) const { return root_->Find(path); }

 private:
  std::shared_ptr<Document::SchemeOption> root_;
  Document::SchemeNameOption* skinName_ = nullptr;  // within root_'s tree
};
