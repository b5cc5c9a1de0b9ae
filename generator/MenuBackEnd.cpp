/*
 * Chooses the writers that turn a menu into page code and supplies the default ones. One
 * process-wide pointer names the installed back-end, and null stands for the default, which passes
 * its calls on to the OutputCreator functions with the arguments unchanged. An installation
 * affects later lookups only: a reference already fetched still leads to the earlier back-end.
 */
#include "generator/MenuBackEnd.h"

#include <atomic>

#include "generator/DropDownMenu.h"
#include "generator/PageInsertion.h"
#include "generator/TreeMenu.h"

namespace {

// The program's own writers.
class StandardBackEnd : public MenuBackEnd {
 public:
  void WriteTreeMenu(std::ostream& out, const OutputMenu& root, const std::string& programFolder,
                     OutputContext& context, MenuSettings& settings, std::string& fileList) override {
    OutputCreator::WriteTreeMenu(out, root, programFolder, context, settings, fileList);
  }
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

StandardBackEnd& Standard() {
  // Built on the first call, so it is ready even for a caller that runs during static
  // initialisation.
  static StandardBackEnd backEnd;
  return backEnd;
}

// Not owned: nothing here deletes the object it points to.
std::atomic<MenuBackEnd*> g_backEnd{nullptr};

}  // namespace

MenuBackEnd& CurrentMenuBackEnd() {
  MenuBackEnd* b = g_backEnd.load();
  return b != nullptr ? *b : Standard();
}

void InstallMenuBackEnd(MenuBackEnd* backEnd) { g_backEnd.store(backEnd); }

ScopedMenuBackEnd::ScopedMenuBackEnd(MenuBackEnd& backEnd) : previous_(g_backEnd.exchange(&backEnd)) {}

// Stores null back too, which brings the default into force again. Nested objects must end in
// reverse order, or an outdated pointer stays installed.
ScopedMenuBackEnd::~ScopedMenuBackEnd() { g_backEnd.store(previous_); }
