// Generates a three-level tree menu into a folder, with the program folder
// the build makes, for the browser tests of the tree runtime.
//
//   SampleTreePage <output folder> [dynamic] [<Raw key>=<value>]...
//
// "dynamic" loads the folders below the top level from pages of their own;
// the Raw keys ("gi1780=2", say) set settings fields as a hand-over file's
// [Raw] section does. Prints the path of the page.
#include <cstdio>
#include <exception>
#include <string>

#include "document/HandOver.h"
#include "document/MenuDocument.h"
#include "document/MenuTree.h"
#include "document/ProgramFolder.h"
#include "document/QuietMode.h"
#include "generator/Generator.h"
#include "generator/MenuBackEnd.h"
#include "generator/TreeMenu.h"
#include "platform/ini/IniFile.h"

namespace {

// The program's writers, but the tree with dynamic updates, which no setting
// of the record turns on.
class DynamicTreeBackEnd : public MenuBackEnd {
 public:
  explicit DynamicTreeBackEnd(MenuBackEnd& standard) : standard_(standard) {}
  void WriteTreeMenu(std::ostream& out, const OutputMenu& root, const std::string& programFolder,
                     OutputContext& context, MenuSettings& settings, std::string& fileList) override {
    TreeMenuOptions options = DefaultTreeMenuOptions(settings);
    options.dynamicUpdate = true;
    options.alternativeTexts = true;
    OutputCreator::WriteTreeMenu(out, root, programFolder, context, settings, fileList, options);
  }
  void WriteMenuScript(std::ostream& out, MenuSettings& settings, const SiteToolsSettings& siteTools,
                       OutputContext& context, const OutputMenu& root, const std::string& programFolder,
                       std::string& fileList, bool fullScript) override {
    standard_.WriteMenuScript(out, settings, siteTools, context, root, programFolder, fileList, fullScript);
  }
  void WriteTopLevelMenu(std::ostream& out, MenuSettings& settings, const SiteToolsSettings& siteTools,
                         OutputContext& context, const OutputMenu& root, const std::string& programFolder) override {
    standard_.WriteTopLevelMenu(out, settings, siteTools, context, root, programFolder);
  }
  bool InsertIntoTemplate(bool preview, const std::string& pagePath, const std::string& headCode,
                          const std::string& bodyCode, const std::string& markerId, MenuModel& model) override {
    return standard_.InsertIntoTemplate(preview, pagePath, headCode, bodyCode, markerId, model);
  }

 private:
  MenuBackEnd& standard_;
};

ItemId Add(MenuModel& model, ItemId parent, const std::string& text, const std::string& url = "",
           const std::string& status = "") {
  MenuItemData data;
  data.text = text;
  if (!url.empty()) data.properties.Set("URL", url);
  if (!status.empty()) data.properties.Set("StatusText", status);
  return MenuTree::InsertItem(false, 0, std::move(data), parent, -1, model, nullptr);
}

// Products and Services are top-level folders; Tools (with Parts inside)
// and Support lie below them; Repair has a status text. Every link leads to the test server's stand-in
// for other sites.
void BuildTree(MenuModel& model) {
  const ItemId root = kRootId;
  const MenuIdList sample = model.items.at(root).children;
  for (const ItemId id : sample) MenuTree::RemoveItem(false, id, model, nullptr);
  Add(model, root, "Home", "http://site.test/home.htm");
  const ItemId products = Add(model, root, "Products", "http://site.test/products.htm");
  const ItemId tools = Add(model, products, "Tools");
  Add(model, tools, "Hammer", "http://site.test/hammer.htm");
  const ItemId parts = Add(model, tools, "Parts");
  Add(model, parts, "Bolt", "http://site.test/bolt.htm");
  Add(model, products, "Catalogue", "http://site.test/catalogue.htm");
  const ItemId services = Add(model, root, "Services");
  Add(model, services, "Repair", "http://site.test/repair.htm", "Fixed within a day");
  const ItemId support = Add(model, services, "Support");
  Add(model, support, "FAQ", "http://site.test/faq.htm");
  Add(model, root, "Contact", "http://site.test/contact.htm");
  MenuTree::EnsurePlaceholders(root, model, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> [dynamic] [<Raw key>=<value>]...\n", argv[0]);
    return 2;
  }
  try {
    SetQuietMode(true);
    ProgramPathOverride program(VELLIARD_BIN_DIR);
    Menu::Document document;
    document.New();
    MenuModel& model = document.GetModel();
    BuildTree(model);

    bool dynamic = false;
    std::string raw = "[Raw]\r\n";
    for (int i = 2; i < argc; ++i) {
      const std::string argument = argv[i];
      if (argument == "dynamic") {
        dynamic = true;
      } else {
        raw += argument + "\r\n";
      }
    }
    // A hand-over file also sets its output keys; a file without them would
    // clear the document's, so those are kept.
    MenuSettings& s = model.settings;
    s.treeFolderImageSet = 4;  // folders get their open/close pictures
    const MenuSettings before = s;
    std::int32_t hostMode = 0;
    ApplyHandOver(platform::ini::IniFile::Parse(raw), model, hostMode);
    s.optimizeScript = before.optimizeScript;
    s.trackPath = before.trackPath;
    s.separateScript = before.separateScript;
    s.relativePathPrefix = before.relativePathPrefix;
    s.objectNumber = before.objectNumber;
    s.multipleObjects = before.multipleObjects;
    s.scriptFolderHtml = before.scriptFolderHtml;
    s.scriptFolderUpload = before.scriptFolderUpload;
    s.outputDirEmpty = 0;
    s.topFrame.clear();
    s.popupFrame.clear();
    s.outputDir = argv[1];
    s.outputFileName = "index.html";
    s.orientation = 1;
    s.verticalNoPopups = 1;

    DynamicTreeBackEnd dynamicBackEnd(CurrentMenuBackEnd());
    const bool generated = [&] {
      if (!dynamic) return OutputCreator::Generate(true, model);
      ScopedMenuBackEnd scoped(dynamicBackEnd);
      return OutputCreator::Generate(true, model);
    }();
    if (!generated) {
      std::fprintf(stderr, "generation failed\n");
      return 1;
    }
    std::printf("%s/index.html\n", argv[1]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
