// Pages made of the fuzzer's bytes used as a menu's template, as a run
// re-imports and fills one someone sent: the menu's old blocks are cut
// (nested, repeated or unclosed markers included) so that no whole block is
// left and a second cut changes nothing, and a page that is written holds the
// menu between its markers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "document/MenuModel.h"
#include "document/QuietMode.h"
#include "generator/OutputCreator.h"
#include "generator/PageInsertion.h"
#include "platform/fs/Files.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool Write(const std::string& path, std::string_view bytes) {
  // Written in place, not through a renamed file: thousands of runs a second.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  return f && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const platform::fs::TempFolder work(platform::fs::TempRoot() / "velliard-fuzz", "template");
  static const std::string templateFile = (work.path() / "template.htm").string();
  static const std::string page = (work.path() / "page.htm").string();
  static const std::string start = "<!--" + MenuCodeMarkerId(1) + "START-->";
  static const std::string end = "<!--" + MenuCodeMarkerId(1) + "END-->";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!Write(templateFile, bytes)) return 0;

  std::string text(bytes);
  RemoveMenuCodeBlocks(MenuCodeShortId(1), text);
  const std::size_t left = text.find(start);
  Require(left == std::string::npos || text.find(end, left) == std::string::npos);
  std::string again = text;
  RemoveMenuCodeBlocks(MenuCodeShortId(1), again);
  Require(again == text);

  SetQuietMode(true);
  MenuModel model;
  MenuSettings& s = model.settings;
  s.objectNumber = 1;
  s.templateText = "<html><head></head><body></body></html>";
  s.insertionPoint = 0;
  s.templateFile = templateFile;
  s.autoImportTemplate = 1;
  s.insertionMarkerText = "<!--here-->";
  std::remove(page.c_str());
  if (OutputCreator::InsertIntoTemplate(false, page, "<!--head-->", "<!--menu-->", MenuCodeMarkerId(1), model)) {
    std::string written;
    Require(platform::fs::ReadFile(page, written));
    Require(written.find(start + "<!--menu-->" + end) != std::string::npos);
  }
  return 0;
}
