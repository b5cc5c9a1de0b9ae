#include "generator/MenuBackEnd.h"

#include <atomic>

#include "generator/DropDownMenu.h"
#include "generator/PageInsertion.h"

namespace {

class PlaceholderBackEnd : public MenuBackEnd {
 public:
  void WriteTreeMenu(std::ostream&, const OutputMenu&, const std::string&, OutputContext&, MenuSettings&,
                     std::string&) override {}
  void WriteMenuScript(std::ostream& out, MenuSettings& settings, const SiteToolsSettings& siteTools,
                       OutputContext& context, const OutputMenu& root, const std::string& programFolder,
                       std::string& fileList, bool fullScript) override {
    OutputCreator::WriteMenuScript(out, settings, siteTools, context, root, programFolder, fileList, fullScript);
  }
  void WriteTopLevelMenu(std::ostream& out, MenuSettings& settings, const SiteToolsSettings& siteTools,
                         OutputContext& context, const OutputMenu& root, const std::string& programFolder) override {
    OutputCreator::WriteTopLevelMenu(out, settings, siteTools, context, root, programFolder);
  }
  bool InsertIntoTemplate(bool preview, const std::string& pagePath, const std::string& headCode,
                          const std::string& bodyCode, const std::string& markerId, MenuModel& model) override {
    return OutputCreator::InsertIntoTemplate(preview, pagePath, headCode, bodyCode, markerId, model);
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
