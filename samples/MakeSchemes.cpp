// Writes scheme files (.kvs) from a plan: one scheme a line, tab-separated,
// first its name, then the settings that differ from a new document's, each
// as field=value. A field is a member of the menu settings by its name, with
// the element in brackets for arrays ("bgColors[1]", "colors[4]": the colour
// triples count entry * 3 + part); a list's value is comma-separated. The
// settings then pass the same validation as a saved scheme, so the files are
// what the designer itself would write. scripts/make-schemes.py drives it.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "document/MenuDocument.h"
#include "document/SchemeFile.h"
#include "document/SettingsFields.h"
#include "document/TextLists.h"

namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

// "colors[4]" -> {"colors", 4}; "skinName" -> {"skinName", -1}.
std::pair<std::string, int> ParseFieldName(const std::string& text) {
  const std::size_t open = text.find('[');
  if (open == std::string::npos) return {text, -1};
  if (text.back() != ']' || open + 2 > text.size() - 1) throw std::runtime_error("bad field \"" + text + "\"");
  const std::string digits = text.substr(open + 1, text.size() - open - 2);
  if (digits.find_first_not_of("0123456789") != std::string::npos) {
    throw std::runtime_error("bad field \"" + text + "\"");
  }
  return {text.substr(0, open), std::stoi(digits)};
}

std::int32_t ParseInt(const std::string& text) {
  std::size_t used = 0;
  long value = 0;
  try {
    value = std::stol(text, &used);
  } catch (const std::logic_error&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || value < INT32_MIN || value > INT32_MAX) {
    throw std::runtime_error("not a number: \"" + text + "\"");
  }
  return static_cast<std::int32_t>(value);
}

void Assign(MenuSettings& settings, const std::string& field, const std::string& value) {
  const auto [name, index] = ParseFieldName(field);
  const FieldTable<MenuSettings>& table = MenuSettingsFields();
  for (const FieldInfo& info : table.Fields()) {
    if (name != info.name || index != info.index) continue;
    switch (info.kind) {
      case FieldKind::Int: *table.Int(settings, info.offset) = ParseInt(value); return;
      case FieldKind::String: *table.String(settings, info.offset) = value; return;
      case FieldKind::StringList: {
        StringList* list = table.List(settings, info.offset);
        list->clear();
        SplitStringList(value, *list, ",");
        return;
      }
      case FieldKind::Other: break;
    }
  }
  throw std::runtime_error("unknown field \"" + field + "\"");
}

void WriteScheme(const std::vector<std::string>& parts, const std::string& folder) {
  const std::string& name = parts[0];
  if (name.empty() || name.find_first_of("/\\.") != std::string::npos) {
    throw std::runtime_error("bad scheme name \"" + name + "\"");
  }
  Menu::Document doc;
  doc.Clear();
  MenuModel& model = doc.GetModel();
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::size_t eq = parts[i].find('=');
    if (eq == std::string::npos) throw std::runtime_error("expected field=value, got \"" + parts[i] + "\"");
    Assign(model.settings, parts[i].substr(0, eq), parts[i].substr(eq + 1));
  }
  model.ValidateSettings();
  if (!SchemeFile::Write(true, model.settings, model.siteTools, folder + "/" + name + ".kvs")) {
    throw std::runtime_error("could not write \"" + name + ".kvs\"");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_schemes <plan.tsv> <schemes folder>\n");
    return 2;
  }
  std::ifstream plan(argv[1]);
  if (!plan) {
    std::fprintf(stderr, "make_schemes: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string line;
  int number = 0;
  try {
    while (std::getline(plan, line)) {
      ++number;
      if (line.empty()) continue;
      WriteScheme(SplitTabs(line), argv[2]);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_schemes: %s(%d): %s\n", argv[1], number, e.what());
    return 1;
  }
  return 0;
}
