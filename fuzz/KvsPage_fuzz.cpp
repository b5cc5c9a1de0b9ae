// Scheme files made of the fuzzer's bytes, as a stranger's skin brings them,
// written into a page: the style sheet of the top-level menu, the style of
// every level, the bar's tables and their style attributes and the pop-ups'
// attribute array that the runtime puts into styles. Whatever the file
// holds, each value stays one CSS value: no '<' or '"' reaches these
// contexts and no ';', '{' or '}' of a value ends its declaration or rule.
// Checked twice: with the values as the file holds them (the writers'
// escaping alone) and after the settings check (the values a skin really
// brings).
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "document/MenuSettings.h"
#include "document/SchemeFile.h"
#include "document/SiteToolsSettings.h"
#include "document/StoredValues.h"
#include "generator/DropDownMenu.h"
#include "generator/OutputContext.h"
#include "generator/OutputCreator.h"
#include "platform/archive/Archive.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool StartsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// "name:value; " declarations of the named properties only, each value
// free of what would end it.
void CheckDeclarations(std::string_view css, std::initializer_list<std::string_view> properties) {
  Require(css.find_first_of("<>\"{}") == std::string_view::npos);
  while (!css.empty()) {
    const std::size_t end = css.find(';');
    const std::string_view declaration = css.substr(0, end);
    bool known = declaration.empty();
    for (const std::string_view property : properties) {
      known = known || StartsWith(declaration, std::string(property) + ":");
    }
    Require(known);
    if (end == std::string_view::npos) break;
    css.remove_prefix(end + 1);
    if (!css.empty() && css.front() == ' ') css.remove_prefix(1);
  }
}

void CheckLevels(const MenuSettings& s) {
  for (int level = 0; level < 10; ++level) {
    for (int variant = 0; variant < 2; ++variant) {
      std::ostringstream css;
      OutputCreator::WriteFontCss(s, css, level, variant, false, true);
      CheckDeclarations(css.str(), {"color", "font-weight", "font-style", "font-family", "font-size"});
    }
  }
}

void CheckBar(MenuSettings s) {
  s.verticalNoPopups = 1;
  std::ostringstream out;
  OutputCreator::WriteBarStyle(s, out);
  const std::string written = out.str();
  std::string_view style = written;
  if (style.empty()) return;
  Require(StartsWith(style, "style=\"") && style.back() == '"');
  style = style.substr(7, style.size() - 8);
  CheckDeclarations(style, {"Filter", "-moz-opacity", "border-style", "border-color", "border-width",
                            "border-bottom-width"});
}

// The bar's opening tables: every '"' ends or starts an attribute value,
// and no value holds a '<'.
void CheckBarTables(MenuSettings s) {
  s.hasBitmapScheme = 0;  // bitmap bars read their scheme's file
  for (const std::int32_t vertical : {0, 1}) {
    s.verticalNoPopups = vertical;
    std::ostringstream out;
    OutputCreator::WriteTopLevelBarOpen(out, s, OutputContext{}, "m1");
    const std::string html = out.str();
    for (std::size_t i = 0; i < html.size(); ++i) {
      if (html[i] != '"') continue;
      Require(i > 0 && html[i - 1] == '=');
      const std::size_t end = html.find('"', i + 1);
      Require(end != std::string::npos);
      const std::string_view value = std::string_view(html).substr(i + 1, end - i - 1);
      Require(value.find_first_of("<>{}") == std::string_view::npos);
      i = end;
    }
  }
}

void CheckStyleSheet(const MenuSettings& s) {
  constexpr std::string_view kHead = "document.write(\"<style type='text/css'>\\n";
  constexpr std::string_view kTail = "\"+\"</\"+\"style>\");\n";
  std::ostringstream out;
  OutputCreator::WriteTopLevelStyleSheet(out, s, false, true);
  const std::string written = out.str();
  std::string_view sheet = written;
  Require(StartsWith(sheet, kHead) && sheet.size() >= kHead.size() + kTail.size() &&
          sheet.substr(sheet.size() - kTail.size()) == kTail);
  sheet = sheet.substr(kHead.size(), sheet.size() - kHead.size() - kTail.size());
  Require(sheet.find_first_of("<>\"") == std::string_view::npos);
  // Rules one after another, none inside another.
  bool inRule = false;
  for (const char c : sheet) {
    if (c == '{') {
      Require(!inRule);
      inRule = true;
    } else if (c == '}') {
      Require(inRule);
      inRule = false;
    }
  }
  Require(!inRule);
}

void CheckAttributeArray(const MenuSettings& s) {
  std::ostringstream out;
  OutputCreator::WriteAttributeArray(out, s, "m1");
  const std::string array = out.str();
  Require(array.find('<') == std::string::npos);
  // Eight strings, and no quote of a value among them.
  std::size_t quotes = 0;
  for (const char c : array) quotes += c == '"' ? 1 : 0;
  Require(quotes == 16);
}

void CheckPage(const MenuSettings& s) {
  CheckLevels(s);
  CheckBar(s);
  CheckBarTables(s);
  CheckStyleSheet(s);
  CheckAttributeArray(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MenuSettings settings;
  SiteToolsSettings siteTools;
  platform::archive::ArchiveReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!SchemeFile::Read(reader, settings, siteTools, true)) return 0;
  CheckPage(settings);
  Document::RefuseInvalidValues(settings);
  Require(Document::RefuseInvalidValues(settings).empty());
  CheckPage(settings);
  return 0;
}
