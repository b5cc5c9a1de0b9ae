// The XML structure file: a menu as a tree of "node" elements, each with its
// text and link. The writer walks the exported item tree; the reader parses
// the file (through the structure stylesheet when one is set) and inserts the
// items into the model.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "document/MenuItem.h"
#include "document/StringPair.h"
#include "document/StructureFile.h"
#include "generator/OutputTree.h"

class MenuModel;

namespace platform::xml {
struct Element;
}

// A small indenting writer: one tab per depth level and "\n" after every tag.
// Once the stream has failed every operation does nothing and returns false.
class XmlWriter {
 public:
  explicit XmlWriter(std::ostream& out) : out_(&out) {}

  // The text on a line of its own, escaped for XML when asked.
  bool WriteLine(std::string_view text, bool escape);
  // "<name" with each attribute as name="value" (value escaped), then "/>"
  // for an empty element, else ">" and one level deeper.
  bool OpenElement(std::string_view name, const StringPairList& attributes, bool empty);
  // One level up (never below 0), then "</name>".
  bool CloseElement(std::string_view name);
  // Flushes; true when nothing failed.
  bool Close();
  // The next node number, counting from 1.
  int NextNodeId() { return nodeCounter_++; }

  bool numberNodes = false;

 private:
  bool Indent();

  std::ostream* out_;
  int depth_ = 0;
  int nodeCounter_ = 1;
};

// The whole file for the exported tree `root`, nodes numbered; false when the
// stream failed.
bool WriteSitemapXml(std::ostream& out, const OutputMenu& root);
// Exports every item of the model and writes the file, replacing it only once
// it is complete; false when it could not be written.
bool SaveSitemapXml(const std::string& path, const MenuModel& model);

// Called with the link of every item the import creates.
using SitemapLinkCallback = std::function<void(const std::string& link)>;

// Stores the path as the model's structure file, parses the file (through
// `sitemapXsltFile` when that is set) and imports its nodes; sorts every level
// afterwards when `importSortItems` is set. Nothing is imported from a file
// that cannot be parsed: the error is shown (unless quiet) and thrown as
// std::runtime_error.
void LoadSitemapXml(const std::string& path, MenuModel& model);
// Imports the "node" elements of a parsed document into the model.
void ImportSitemapDocument(const platform::xml::Element& root, MenuModel& model,
                           const SitemapLinkCallback& callback = SitemapLinkCallback());

// The structure file reader and writer for the document (StructureFile.h).
StructureFileIo& SitemapXmlIo();
