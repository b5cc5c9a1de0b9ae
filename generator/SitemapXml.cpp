/*
 * Turns a menu into XML text of nested nodes and inserts such nodes back into a menu model. Saving
 * exports the model to an item tree, walks it recursively into a string in memory and passes that
 * to the file system once it is complete. Loading parses the file into an element tree, which a
 * single-use importer descends: a node becomes a new item or, when duplicates merge, its children
 * go to an item that already has its link. The importer's link index is filled from the model
 * before the first node and extended after insertions, so nodes of one file can match each other.
 */
#include "generator/SitemapXml.h"

#include <boost/format.hpp>
#include <locale>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "document/QuietMode.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
#include "platform/text/NoCase.h"
#include "platform/xml/XmlDocument.h"

using platform::text::EqualsNoCase;

// ---- writing --------------------------------------------------------------------------

bool XmlWriter::Indent() {
  for (int i = 0; i < depth_; ++i) *out_ << '\t';
  return static_cast<bool>(*out_);
}

bool XmlWriter::WriteLine(std::string_view text, bool escape) {
  if (!*out_ || !Indent()) return false;
  if (escape) {
    *out_ << EscapeXml(text);
  } else {
    *out_ << text;
  }
  *out_ << '\n';
  return static_cast<bool>(*out_);
}

bool XmlWriter::OpenElement(std::string_view name, const StringPairList& attributes, bool empty) {
  if (!*out_ || !Indent()) return false;
  *out_ << '<' << name;
  // Values are escaped but names go out as they are, so a caller must pass valid XML names.
  for (const StringPair& attribute : attributes) *out_ << ' ' << attribute.first << "=\"" << EscapeXml(attribute.second) << '"';
  if (empty) {
    *out_ << '/';
  } else {
    // The depth grows only for an element that stays open, so each such call needs a matching
    // CloseElement, while an empty element must not get one.
    ++depth_;
  }
  *out_ << ">\n";
  return static_cast<bool>(*out_);
}

bool XmlWriter::CloseElement(std::string_view name) {
  if (!*out_) return false;
  // The depth drops before the indent is written, which puts the closing tag under its opening
  // one: a node opened at depth 1 leaves depth 2 for its content and closes at 1 again.
  if (depth_ > 0) --depth_;
  if (!Indent()) return false;
  *out_ << "</" << name << ">\n";
  return static_cast<bool>(*out_);
}

bool XmlWriter::Close() {
  if (!*out_) return false;
  // A buffered stream may report a failed write only when it is flushed, so the result is read
  // after this.
  out_->flush();
  return static_cast<bool>(*out_);
}

namespace {

// Maps 1 to 7 onto the names in table order, so 3 gives "daily". Any other value, such as 0 or 9,
// gives null, and the caller then leaves the attribute out.
const char* ChangeFrequencyName(int value) {
  static const char* const kNames[] = {"always", "hourly", "daily", "weekly", "monthly", "yearly", "never"};
  return value >= 1 && value <= 7 ? kNames[value - 1] : nullptr;
}

// Builds the attributes in the order in which they appear in the file, leaving out those without a
// value. It takes the writer because numbering a node advances the writer's counter, so it must be
// called exactly once per node.
StringPairList NodeAttributes(const OutputItem& item, XmlWriter& writer) {
  StringPairList attributes;
  if (!item.link.empty()) attributes.emplace_back("href", item.link.str());
  // -1 stands for no priority. Other numbers are tenths: 7 is written as 0.7 and 10 as 1.0.
  if (item.number != -1) attributes.emplace_back("priority", FormatFixed(item.number * 0.1, 1));
  if (!item.lastModified.empty()) attributes.emplace_back("lastmod", item.lastModified.str());
  if (const char* frequency = ChangeFrequencyName(item.changeFrequency)) attributes.emplace_back("changefreq", frequency);
  if (!item.extraText1.empty()) attributes.emplace_back("icon", item.extraText1.str());
  std::string prefix = item.extraText2.str();
  std::string source = OutputCreator::ExtractImageSource(prefix, false);
  // A node has at most one second icon. An image in the text before the caption wins and is placed
  // left; the caption and the text after it are searched only when there is none.
  if (!source.empty()) {
    attributes.emplace_back("icon2pos", "left");
    attributes.emplace_back("icon2", source);
  } else {
    std::string text = item.caption + item.extraText3;
    source = OutputCreator::ExtractImageSource(text, false);
    if (!source.empty()) {
      attributes.emplace_back("icon2pos", "right");
      attributes.emplace_back("icon2", source);
    }
  }
  if (!item.targetFrame.empty()) attributes.emplace_back("target", item.targetFrame.str());
  // The number is taken before the node's children are visited, so a parent has a lower number
  // than its descendants.
  if (writer.numberNodes) attributes.emplace_back("nodeid", std::to_string(writer.NextNodeId()));
  return attributes;
}

// Writes one level and calls itself for submenus. The results of the writer calls are ignored here
// because a failed stream stays failed and Close reports it at the end.
void WriteNodes(XmlWriter& writer, const OutputMenu& menu) {
  OutputMenuCursor cursor(&menu);
  bool isMenu = false;
  while (const OutputItem* item = cursor.Next(false, &isMenu)) {
    writer.OpenElement("node", NodeAttributes(*item, writer), false);
    writer.OpenElement("text", {}, false);
    writer.WriteLine(item->caption, true);
    writer.CloseElement("text");
    // The cast relies on isMenu, which the cursor sets along with the item it returns; a leaf must
    // not get here.
    if (isMenu) WriteNodes(writer, static_cast<const OutputMenu&>(*item));
    writer.CloseElement("node");
  }
}

}  // namespace

bool WriteSitemapXml(std::ostream& out, const OutputMenu& root) {
  XmlWriter writer(out);
  writer.numberNodes = true;
  writer.WriteLine("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", false);
  writer.OpenElement("sitemap", {}, false);
  WriteNodes(writer, root);
  writer.CloseElement("sitemap");
  return writer.Close();
}

bool SaveSitemapXml(const std::string& path, const MenuModel& model) {
  OutputMenu root;
  int budget = -1;
  bool truncated = false;
  // The file keeps texts and links as typed: quoting them for HTML would
  // change them on the way back in.
  if (!OutputCreator::ExportItems(model.items, kRootId, 0, budget, root, truncated, false)) return false;
  // The XML is built in memory first, so a failed export or a failed stream ends the save before
  // the target file is touched.
  std::ostringstream text;
  text.imbue(std::locale::classic());
  return WriteSitemapXml(text, root) && platform::fs::WriteTextFile(platform::fs::ToNative(path), text.str());
}

// ---- reading --------------------------------------------------------------------------

namespace {

using platform::xml::Element;

std::string TrimXmlSpace(std::string_view text) {
  const char* space = " \t\r\n";
  const std::size_t first = text.find_first_not_of(space);
  // Text of nothing but white space has no first character to keep; without this return, substr
  // would be given npos and throw.
  if (first == std::string_view::npos) return std::string();
  return std::string(text.substr(first, text.find_last_not_of(space) - first + 1));
}

// A missing attribute and a blank one both come back empty, so callers cannot tell them apart.
std::string AttributeText(const Element& element, std::string_view name) {
  const std::string* value = element.Attribute(name);
  return value == nullptr ? std::string() : TrimXmlSpace(*value);
}

// Imports nodes into the model. With duplicates merged, links are found
// through an index of every item's normalised link, so that a large file is
// not searched through once per node.
class SitemapImporter {
 public:
  SitemapImporter(MenuModel& model, const SitemapLinkCallback& callback)
      : model_(model), callback_(callback), mergeDuplicates_(model.siteTools.importKeepDuplicates == 0) {
    if (!mergeDuplicates_) return;
    // The index page names go through the same Key as the links, so that FindLink can compare the
    // two directly.
    for (const std::string& name : model.settings.indexPageNames) indexNames_.push_back(Key(name));
    for (const auto& [id, item] : model.items) {
      // Both properties lead to the same item. If they give the same key, the item's id is listed
      // twice under it, which the set in FindLink absorbs.
      for (const char* property : {"URL", "_KV_OrigURL"}) {
        std::string link;
        if (item.data.GetProperty(property, link)) IndexLink(link, id);
      }
    }
  }

  // Accepts a "sitemap" root or one level of wrapper around one or more of them. Other children of
  // the wrapper are skipped with all they contain.
  void ImportRoot(const Element& root) {
    if (EqualsNoCase(root.name, "sitemap")) {
      ImportChildren(root, kRootId);
      return;
    }
    for (const Element& child : root.children) {
      if (EqualsNoCase(child.name, "sitemap")) ImportChildren(child, kRootId);
    }
  }

 private:
  void ImportChildren(const Element& element, ItemId parent) {
    for (const Element& child : element.children) Import(child, parent);
  }

  // Handles one element below the given parent item. A nested "sitemap" adds no level of its own,
  // and an unknown element is dropped together with its subtree.
  void Import(const Element& element, ItemId parent) {
    if (EqualsNoCase(element.name, "text")) {
      SetText(parent, ItemText(element));
    } else if (EqualsNoCase(element.name, "sitemap")) {
      ImportChildren(element, parent);
    } else if (EqualsNoCase(element.name, "node")) {
      ImportNode(element, parent);
    }
  }

  void ImportNode(const Element& node, ItemId parent) {
    std::string href = AttributeText(node, "href");
    // "#" is what the writer puts for an item without a link; taken as a link
    // it would make every such item a duplicate of the first one.
    if (href == "#") href.clear();
    if (!href.empty() && mergeDuplicates_) {
      const ItemId existing = FindLink(href);
      if (existing != kNoItem) {
        // The duplicate's text replaces that of the existing item and its nodes are added below
        // it. Its target is not read, and the callback is not called because no item is created.
        ImportChildren(node, existing);
        return;
      }
    }
    MenuItemData data;
    // A node without usable text gets a blank, since an empty text would make the item a
    // placeholder. Of several texts, the last that is not empty counts.
    data.text = " ";
    for (const Element& child : node.children) {
      if (!EqualsNoCase(child.name, "text")) continue;
      std::string text = ItemText(child);
      if (!text.empty()) data.text = std::move(text);
    }
    if (!href.empty()) data.SetProperty("URL", href);
    const std::string target = AttributeText(node, "target");
    if (!target.empty()) data.SetProperty("Frame", target);
    const ItemId id = MenuTree::InsertItem(stepStart_, 0, std::move(data), parent, -1, model_, nullptr);
    // When nothing was inserted there is no parent for the children, so the whole subtree is left
    // out.
    if (id == kNoItem) return;
    // The flag is true for insertions up to the first that succeeds and false for the rest of the
    // import.
    stepStart_ = false;
    if (!href.empty()) {
      // Indexed before the children are imported, so even a child with the same link merges into
      // this item.
      if (mergeDuplicates_) IndexLink(href, id);
      if (callback_) callback_(href);
    }
    ImportChildren(node, id);
  }

  static std::string ItemText(const Element& element) { return element.AllText(); }

  // An empty text would turn the item into a placeholder, the slot that ends
  // a level; the item keeps the text it has instead.
  void SetText(ItemId id, const std::string& text) {
    // A text directly inside "sitemap" arrives with the root as its item and is ignored.
    if (id == kRootId || text.empty()) return;
    const MenuItem* item = MenuTree::GetItem(id, model_.items);
    if (item != nullptr && item->data.text != text) MenuTree::SetItemText(false, id, text, model_, nullptr);
  }

  static std::string Key(std::string link) {
    NormalizeUrl(link, false);
    for (char& c : link) c = platform::text::FoldAscii(c);
    return link;
  }

  // Links that normalise to nothing are left out, so an empty key never finds an item.
  void IndexLink(const std::string& link, ItemId id) {
    std::string key = Key(link);
    if (!key.empty()) links_[std::move(key)].push_back(id);
  }

  void AddCandidates(const std::string& key, std::vector<ItemId>& found) const {
    const auto it = links_.find(key);
    if (it != links_.end()) found.insert(found.end(), it->second.begin(), it->second.end());
  }

  // Two links match when their normalised forms are equal ignoring case, or
  // when the longer is the shorter joined with one of the index page names.
  ItemId FindLink(const std::string& href) const {
    const std::string key = Key(href);
    if (key.empty()) return kNoItem;
    std::vector<ItemId> found;
    AddCandidates(key, found);
    for (const std::string& name : indexNames_) {
      if (name.empty()) continue;
      // Covers a link to a folder when an item names the page in it: with "index.html" as a name,
      // "site/docs" also looks up "site/docs/index.html".
      AddCandidates(JoinPath(key, name, PathSeparator::Slash), found);
      if (key.size() > name.size() && key.compare(key.size() - name.size(), name.size(), name) == 0) {
        const std::string folder = key.substr(0, key.size() - name.size());
        // The name must be a whole path segment. "docs/index.html" leaves "docs/" and is looked up
        // with and without the slash, while "docs/myindex.html" leaves "docs/my" and is not. The
        // size test above keeps the folder from being empty, which back() needs.
        if (folder.back() == '/') {
          AddCandidates(folder, found);
          AddCandidates(folder.substr(0, folder.size() - 1), found);
        }
      }
    }
    if (found.empty()) return kNoItem;
    // A single match needs no walk through the tree.
    if (found.size() == 1) return found.front();
    // Several items match: the first in depth-first order wins.
    const std::unordered_set<ItemId> candidates(found.begin(), found.end());
    return MenuTree::FindDepthFirst(
        kRootId, [&candidates](ItemId id, const ItemMap&) { return candidates.count(id) != 0; }, model_.items);
  }

  MenuModel& model_;
  const SitemapLinkCallback& callback_;
  const bool mergeDuplicates_;
  bool stepStart_ = true;
  StringList indexNames_;
  std::unordered_map<std::string, std::vector<ItemId>> links_;
};

const std::string& ErrorCaption(platform::xml::Stage stage) {
  static const std::string kXml = "XML Error";
  static const std::string kStylesheet = "XSLT file error";
  static const std::string kTransformation = "XSL transformation error";
  switch (stage) {
    case platform::xml::Stage::kStylesheet: return kStylesheet;
    case platform::xml::Stage::kTransformation: return kTransformation;
    default: return kXml;
  }
}

// A line of 0 or less means that the parser gave no place, so only the file is named. The error
// code is printed in hexadecimal.
std::string ErrorText(const platform::xml::Error& e) {
  if (e.line <= 0) return "Error opening " + e.url;
  return (boost::format("Error processing %1$s\nXML Error in line %2$d, position %3$d\nError (%4$x): %5$s") % e.url %
          e.line % e.column % e.code % e.reason)
      .str();
}

class SitemapXmlFiles : public StructureFileIo {
 public:
  void Load(const std::string& path, MenuModel& model) override { LoadSitemapXml(path, model); }
  bool Save(const std::string& path, const MenuModel& model) override { return SaveSitemapXml(path, model); }
};

}  // namespace

void ImportSitemapDocument(const Element& root, MenuModel& model, const SitemapLinkCallback& callback) {
  SitemapImporter(model, callback).ImportRoot(root);
}

void LoadSitemapXml(const std::string& path, MenuModel& model) {
  // Stored before parsing, so the path stays in the model even when loading fails.
  model.siteTools.sitemapXmlFile = path;
  const std::string& stylesheet = model.siteTools.sitemapXsltFile;
  Element root;
  try {
    root = platform::xml::LoadFile(platform::fs::ToNative(path).string(),
                                   stylesheet.empty() ? std::string() : platform::fs::ToNative(stylesheet).string());
  } catch (const platform::xml::Error& e) {
    const std::string text = ErrorText(e);
    if (!IsQuietMode()) {
      ShowMessageBox(text, ErrorCaption(e.stage), platform::ui::Buttons::Ok, platform::ui::Icon::Error,
                     platform::ui::Answer::Ok);
    }
    // The box names only the file when the parser gave no place; the reason
    // goes with the error.
    throw std::runtime_error(e.line <= 0 ? text + "\n" + e.reason : text);
  }
  try {
    ImportSitemapDocument(root, model);
    // Sorting waits for the whole import, since later nodes can still add to or rename items of
    // any level.
    if (model.siteTools.importSortItems != 0) MenuTree::SortChildrenRecursive(kRootId, model);
  } catch (const std::exception& e) {
    // Whatever standard exception the import raises leaves as std::runtime_error, the type the
    // parse errors use. Items inserted before it are not taken out here.
    throw std::runtime_error(e.what());
  }
}

StructureFileIo& SitemapXmlIo() {
  // The object lives until the program ends, so a pointer to it can stay installed.
  static SitemapXmlFiles files;
  return files;
}
