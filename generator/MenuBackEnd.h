// The writers that turn an exported menu into page code, and the insertion
// of that code into a template page. The per-menu output and the generation
// run call them through this interface; the drop-down, tree and bitmap
// writers and the page insertion install their implementation. Until one is
// installed, the default writes drop-down and tree menus and inserts into
// template pages (OutputCreator::InsertIntoTemplate, PageInsertion.h).
#pragma once

#include <iosfwd>
#include <string>

#include "generator/OutputContext.h"
#include "generator/OutputTree.h"

class MenuModel;
struct MenuSettings;
struct SiteToolsSettings;

class MenuBackEnd {
 public:
  virtual ~MenuBackEnd() = default;

  // A tree menu (a vertical menu without pop-ups): the whole menu body.
  // `fileList` collects the names of files that go with the page, each
  // followed by "\r\n".
  virtual void WriteTreeMenu(std::ostream& out, const OutputMenu& root, const std::string& programFolder,
                             OutputContext& context, MenuSettings& settings, std::string& fileList) = 0;
  // A drop-down menu, first part: the menu's script (inline or as its own
  // file) and the runtime files it needs when `fullScript` is set.
  virtual void WriteMenuScript(std::ostream& out, MenuSettings& settings, const SiteToolsSettings& siteTools,
                               OutputContext& context, const OutputMenu& root, const std::string& programFolder,
                               std::string& fileList, bool fullScript) = 0;
  // A drop-down menu, second part: the top-level bar.
  virtual void WriteTopLevelMenu(std::ostream& out, MenuSettings& settings, const SiteToolsSettings& siteTools,
                                 OutputContext& context, const OutputMenu& root,
                                 const std::string& programFolder) = 0;
  // Writes the template page with the head and body code inserted at the
  // model's insertion point, between the markers made from `markerId`.
  virtual bool InsertIntoTemplate(bool preview, const std::string& pagePath, const std::string& headCode,
                                  const std::string& bodyCode, const std::string& markerId, MenuModel& model) = 0;
};

// The writers in force.
MenuBackEnd& CurrentMenuBackEnd();
// Installs `backEnd` for the rest of the process (null: the placeholder).
void InstallMenuBackEnd(MenuBackEnd* backEnd);

// Installs a back-end for the object's lifetime and restores the previous
// one afterwards. The back-end must outlive the object.
class ScopedMenuBackEnd {
 public:
  explicit ScopedMenuBackEnd(MenuBackEnd& backEnd);
  ~ScopedMenuBackEnd();
  ScopedMenuBackEnd(const ScopedMenuBackEnd&) = delete;
  ScopedMenuBackEnd& operator=(const ScopedMenuBackEnd&) = delete;

 private:
  MenuBackEnd* previous_;
};
