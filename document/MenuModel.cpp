/*
 * Sets up a menu model: compares extension records, brings the model to its empty state and fills
 * it with sample items. Construction only puts the root in place, while Reset also lays a new
 * document's adjustments over the default settings. Both go through ResetItems, so the root exists
 * before AddSampleItems inserts below it.
 */
#include "document/MenuModel.h"

#include "document/MenuTree.h"
#include "document/MenuViewState.h"

bool operator==(const ExtensionRecord& a, const ExtensionRecord& b) {
  auto pairsEqual = [](const StringPairList& x, const StringPairList& y) {
    // The sizes must agree first, since the loop indexes both lists by the size of x; pairs match
    // only in the same order.
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (x[i].first != y[i].first || x[i].second != y[i].second) return false;
    }
    return true;
  };
  return a.value1 == b.value1 && a.value2 == b.value2 && a.value3 == b.value3 && a.text1 == b.text1 &&
         a.text2 == b.text2 && a.text3 == b.text3 && a.value4 == b.value4 && a.value5 == b.value5 &&
         a.block == b.block && pairsEqual(a.pairs, b.pairs) && a.ids == b.ids;
}

MenuModel::MenuModel() { ResetItems(); }

void MenuModel::ResetItems() {
  items.clear();
  undo.Touch();
  MenuItem& root = items[kRootId];
  root.id = kRootId;
  root.parent = kNoItem;
}

bool MenuModel::Reset() {
  settings.SetDefaults();
  siteTools.SetDefaults();
  for (PropertyMap& map : namedValues) map.clear();
  // This and the later settings lines override values that SetDefaults has just given, here
  // "sitemap.html", so they must follow it.
  settings.outputFileName = "menu.htm";
  ResetItems();
  lastId = 0;
  settings.schemeBlockKind = 2;
  siteTools.field120 = 0;
  extensionRecords.clear();
  extensionTableName.clear();
  kept = KeptFileParts();
  settings.popupFrame.clear();
  settings.topFrame.clear();
  settings.targetFrame.clear();
  siteTools.siteIndexPageNames = settings.indexPageNames;
  // Comes after ResetItems, which touches the history itself.
  undo.Clear();
  return true;
}

void MenuModel::AddSampleItems(bool links, MenuTreeListener* listener, MenuViewState* viewState) {
  struct Sample {
    const char* text;
    int parent;  // index into the ids inserted so far; -1 for the top level
    int position;
    const char* url;
    const char* frame;
  };
  static const Sample kSamples[] = {
      {"Sample folder 1", -1, 0, nullptr, nullptr},
      {"Item", 0, 0, "http://www.gnu.org/", nullptr},
      {"Subfolder", 0, 1, "http://www.debian.org/", nullptr},
      {"Item opened in a new window", 2, 0, "http://www.kernel.org/", "_blank"},
      {"Sample folder 2", -1, 1, "http://www.w3.org/", nullptr},
      {"Item", 4, 0, "http://www.wikipedia.org/", nullptr},
  };
  ItemId ids[sizeof kSamples / sizeof kSamples[0]] = {};
  for (std::size_t i = 0; i < sizeof kSamples / sizeof kSamples[0]; ++i) {
    const Sample& s = kSamples[i];
    MenuItemData data;
    data.text = s.text;
    if (links && s.url != nullptr) data.properties.emplace("URL", s.url);
    if (s.frame != nullptr) data.properties.emplace("Frame", s.frame);
    // A row's parent must stand earlier in the table: row 3 names 2, so it goes under the id
    // already stored for "Subfolder".
    const ItemId parent = s.parent < 0 ? kRootId : ids[s.parent];
    ids[i] = MenuTree::InsertItem(i == 0, 0, std::move(data), parent, s.position, *this, listener);
  }
  if (viewState != nullptr) viewState->Reset(ids[0], *this);
}
