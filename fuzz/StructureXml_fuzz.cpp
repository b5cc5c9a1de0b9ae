// Imports XML structure files made of the fuzzer's bytes into a menu; what
// was imported must be written out again as a structure file that parses.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "document/MenuModel.h"
#include "generator/OutputCreator.h"
#include "generator/SitemapXml.h"
#include "platform/xml/XmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::xml::Element root;
  try {
    root = platform::xml::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xml");
  } catch (const platform::xml::Error&) {
    return 0;
  }
  MenuModel model;
  model.undo.recording = 0;
  model.Reset();
  ImportSitemapDocument(root, model);

  OutputMenu tree;
  int budget = -1;
  bool truncated = false;
  OutputCreator::ExportItems(model.items, kRootId, 0, budget, tree, truncated, false);
  std::ostringstream out;
  if (!WriteSitemapXml(out, tree)) std::abort();
  try {
    platform::xml::Parse(out.str(), "written.xml");
  } catch (const platform::xml::Error&) {
    std::abort();
  }
  return 0;
}
