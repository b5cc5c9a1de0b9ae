#include "generator/MenuBackEnd.h"

#include <atomic>

#include "generator/GenerationLog.h"
#include "generator/TreeMenu.h"

namespace {

// The tree writer, and placeholders for the writers still to come.
class PlaceholderBackEnd : public MenuBackEnd {
 public:
  void WriteTreeMenu(std::ostream& out, const OutputMenu& root, const std::string& programFolder,
                     OutputContext& context, MenuSettings& settings, std::string& fileList) override {
    OutputCreator::WriteTreeMenu(out, root, programFolder, context, settings, fileList);
  }
  void WriteMenuScript(std::ostream&, MenuSettings&, const SiteToolsSettings&, OutputContext&, const OutputMenu&,
                       const std::string&, std::string&, bool) override {}
  void WriteTopLevelMenu(std::ostream&, MenuSettings&, const SiteToolsSettings&, OutputContext&,
                         const OutputMenu&, const std::string&) override {}
  bool InsertIntoTemplate(bool, const std::string& pagePath, const std::string&, const std::string&,
                          const std::string&, MenuModel&) override {
    WriteGenerationLog("Error: could not create " + pagePath);
    return false;
  }
};

PlaceholderBackEnd& Placeholder() {
  static PlaceholderBackEnd backEnd;
  return backEnd;
}

std::atomic<MenuBackEnd*> g_backEnd{nullptr};

}  // namespace

MenuBackEnd& CurrentMenuBackEnd() {
  MenuBackEnd* b = g_backEnd.load();
  return b != nullptr ? *b : Placeholder();
}

void InstallMenuBackEnd(MenuBackEnd* backEnd) { g_backEnd.store(backEnd); }

ScopedMenuBackEnd::ScopedMenuBackEnd(MenuBackEnd& backEnd) : previous_(g_backEnd.exchange(&backEnd)) {}

ScopedMenuBackEnd::~ScopedMenuBackEnd() { g_backEnd.store(previous_); }
