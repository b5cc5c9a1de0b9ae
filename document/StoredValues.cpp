/*
 * Replaces stored setting and item values that fail the check of their kind, and reports what was
 * refused. The settings pass first walks the catalogue's bound fields by offset, then the
 * per-level arrays, where an entry may have no option. Refusals are collected as data and turned
 * into text at the end, so that the settings and items of one menu share a single message. The
 * replacements are made in place before anything is reported, whether the report goes to a box or
 * to standard error.
 */
#include "document/StoredValues.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "document/MenuModel.h"
#include "document/MenuSettings.h"
#include "document/SchemeOptionSet.h"
#include "document/SettingsFields.h"
#include "document/TextLists.h"
#include "platform/text/Utf8.h"
#include "platform/ui/UiService.h"

namespace Document {

namespace {

// Offsets of the per-level arrays in the reference layout: three colours an
// entry from 800, a size from 1280, a background from 1440.
constexpr std::uint32_t kColours = 800;
constexpr std::uint32_t kSizes = 1280;
constexpr std::uint32_t kBackgrounds = 1440;
// The font face options whose text the level entries' name lists mirror.
constexpr std::int32_t kTopFaces = 2740;
constexpr std::int32_t kPopupFaces = 2748;

// The catalogue's leaves by bound field, built once: the kinds, ranges and
// defaults never change.
class Catalogue {
 public:
  // fields_ holds pointers into options_, so they stay valid just as long as this object does.
  // TheCatalogue hands out a reference for that reason.
  Catalogue() {
    options_.BuildCatalogue();
    Collect(options_.GetRoot());
  }
  const std::map<std::int32_t, const SchemeOption*>& Fields() const { return fields_; }
  const SchemeOption* At(std::int32_t field) const {
    const auto it = fields_.find(field);
    return it == fields_.end() ? nullptr : it->second;
  }

 private:
  void Collect(const SchemeOption& option) {
    const SchemeOption::Binding& binding = option.GetBinding();
    // An unbound option gets no entry, but its children are still visited. If two options name one
    // field, emplace keeps the first one met.
    if (binding.type != SchemeOption::Binding::kUnbound) fields_.emplace(binding.field, &option);
    for (const auto& child : option.GetChildren()) Collect(*child);
  }

  SchemeOptionSet options_;
  std::map<std::int32_t, const SchemeOption*> fields_;
};

const Catalogue& TheCatalogue() {
  static const Catalogue catalogue;
  return catalogue;
}

std::string Reason(ValueKind kind) { return std::string("it is not ") + DescribeKind(kind); }

// Two entries make a level, the even one its alternate: entry 7 gives 7 / 2 + 1 = level 4, entry 6
// gives "level 4 (alternate)".
std::string LevelName(const char* what, std::size_t entry) {
  return std::string(what) + " of level " + std::to_string(entry / 2 + 1) + (entry % 2 != 0 ? "" : " (alternate)");
}

// A per-level text field: checked as `kind`; the option bound to it, if any,
// gives its name and default.
void CheckLevelText(MenuSettings& settings, std::uint32_t offset, ValueKind kind, const char* what, std::size_t entry,
                    std::vector<RefusedValue>& refused) {
  std::string* field = MenuSettingsFields().String(settings, offset);
  if (field == nullptr || IsValueOfKind(kind, *field)) return;
  // Without an option there is no default to return to, so the field becomes empty, which counts
  // as not set and passes the next check.
  const SchemeOption* option = TheCatalogue().At(static_cast<std::int32_t>(offset));
  refused.push_back({option != nullptr ? option->GetPathText() : LevelName(what, entry), Reason(kind)});
  *field = option != nullptr ? option->GetValue() : std::string();
}

void CheckFaceList(MenuSettings& settings, std::size_t entry, std::vector<RefusedValue>& refused) {
  StringList& faces = settings.fontFaceLists[entry];
  // One bad name condemns the whole list: {"Arial", "x}"} is replaced by the option's default
  // list, not cut down to {"Arial"}. An empty list passes.
  bool ok = true;
  for (const std::string& face : faces) ok = ok && IsFontFamily(face);
  if (ok) return;
  const SchemeOption* option = entry == MenuSettings::LevelEntry(0, 1)   ? TheCatalogue().At(kTopFaces)
                               : entry == MenuSettings::LevelEntry(1, 1) ? TheCatalogue().At(kPopupFaces)
                                                                         : nullptr;
  refused.push_back({option != nullptr ? option->GetPathText() : LevelName("Font face", entry),
                     Reason(ValueKind::kFontFaces)});
  // SplitStringList appends, so the old names must go first; without an option the list stays
  // empty.
  faces.clear();
  if (option != nullptr) SplitStringList(option->GetValue(), faces);
}

// An item as a refusal names it: its caption on one line, a long one cut,
// so that a message of many items still fits the screen.
std::string ItemName(const std::string& caption) {
  constexpr std::size_t kMaxCharacters = 40;
  std::size_t at = 0;
  // Steps by code point, not by byte, so a multi-byte UTF-8 character is not cut in half. A
  // caption of exactly 40 characters ends with `at` at its size and gets no dots.
  for (std::size_t n = 0; n < kMaxCharacters && at < caption.size(); ++n) platform::text::NextCodePoint(caption, at);
  std::string name = caption.substr(0, at);
  for (char& c : name) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return "Menu item \"" + name + (at < caption.size() ? "...\"" : "\"");
}

// Shows or prints what was refused from `file`; false when anything was.
bool Report(const std::vector<RefusedValue>& refused, const std::string& file, bool quiet) {
  if (refused.empty()) return true;
  if (quiet) {
    std::cerr << DescribeRefusedValues(file, refused) << "\n";
  } else {
    // A box of a hundred lines would not fit the screen.
    constexpr std::size_t kShown = 8;
    std::string text = DescribeRefusedValues(
        file, std::vector<RefusedValue>(refused.begin(), refused.begin() + std::min(refused.size(), kShown)));
    if (refused.size() > kShown) {
      text += "\n" + std::to_string(refused.size() - kShown) + " more values of \"" + file +
              "\" are refused; their options keep their defaults.";
    }
    platform::ui::MessageBox box;
    box.text = text;
    box.caption = "Tarnwick Studio";
    box.buttons = platform::ui::Buttons::Ok;
    box.icon = platform::ui::Icon::Warning;
    box.defaultAnswer = platform::ui::Answer::Ok;
    platform::ui::Show(box);
  }
  return false;
}

}  // namespace

std::vector<RefusedValue> RefuseInvalidItemValues(ItemMap& items) {
  // The names the item properties page shows.
  static const std::pair<const char*, const char*> kColourProperties[] = {
      {"TextColor", "Text Color"}, {"BgColor", "Background Color"}, {"PopupBgColor", "Pop-up Background Color"}};
  std::vector<RefusedValue> refused;
  for (auto& [id, item] : items) {
    PropertyMap& properties = item.data.properties;
    for (const auto& [property, label] : kColourProperties) {
      const auto it = properties.find(property);
      // A missing property is fine, since the level's colour then applies. The erase below
      // disturbs no loop: the outer one walks the items, the inner one a fixed table.
      if (it == properties.end() || IsValueOfKind(ValueKind::kColour, it->second)) continue;
      refused.push_back({ItemName(item.data.text) + " > " + label, Reason(ValueKind::kColour)});
      properties.erase(property);
    }
  }
  return refused;
}

std::vector<RefusedValue> RefuseInvalidValues(MenuSettings& settings) {
  std::vector<RefusedValue> refused;
  const auto& fields = MenuSettingsFields();
  // The map is ordered by offset, which fixes the order of the refusals in the report.
  for (const auto& [offset, option] : TheCatalogue().Fields()) {
    const auto at = static_cast<std::uint32_t>(offset);
    if (option->GetBinding().type == SchemeOption::Binding::kTextField) {
      std::string* field = fields.String(settings, at);
      if (field == nullptr || option->AcceptsText(*field)) continue;
      refused.push_back({option->GetPathText(), Reason(option->GetValueKind())});
      *field = option->GetValue();
    } else if (option->GetKind() == SchemeOption::kInteger) {
      std::int32_t* field = fields.Int(settings, at);
      if (field == nullptr || option->AcceptsNumber(*field)) continue;
      // The default is held as text, so it is parsed into a number before it replaces the one out
      // of range.
      const SchemeOption::Range& range = option->GetRange();
      refused.push_back({option->GetPathText(), "it is not a number from " + std::to_string(range.min) + " to " +
                                                    std::to_string(range.max)});
      *field = static_cast<std::int32_t>(std::strtol(option->GetValue().c_str(), nullptr, 10));
    }
  }
  // Bound entries are visited a second time here, but one that was refused above already holds its
  // default and so is not reported twice. New to this pass are the entries without an option and
  // the font name lists.
  for (std::size_t k = 0; k < MenuSettings::kLevelEntries; ++k) {
    static const char* const kColourNames[] = {"Text color", "Highlight text color", "Highlight background"};
    for (std::uint32_t j = 0; j < 3; ++j) {
      // Entry 3, text colour: 800 + (3 * 3 + 0) * 4 = 836.
      CheckLevelText(settings, kColours + static_cast<std::uint32_t>(k * 3 + j) * 4, ValueKind::kColour,
                     kColourNames[j], k, refused);
    }
    // Sizes and backgrounds take one field an entry: entry 3 has its size at 1280 + 12 = 1292 and
    // its background at 1440 + 12 = 1452.
    CheckLevelText(settings, kSizes + static_cast<std::uint32_t>(k) * 4, ValueKind::kFontSize, "Font size", k,
                   refused);
    CheckLevelText(settings, kBackgrounds + static_cast<std::uint32_t>(k) * 4, ValueKind::kColour,
                   "Background color", k, refused);
    CheckFaceList(settings, k, refused);
  }
  return refused;
}

std::string DescribeRefusedValues(const std::string& file, const std::vector<RefusedValue>& refused) {
  std::string text;
  for (const RefusedValue& r : refused) {
    // Line breaks go between the lines, not after the last, and an empty list gives an empty text.
    if (!text.empty()) text += "\n";
    text += "\"" + file + "\": the value of \"" + r.option + "\" is refused, " + r.reason +
            "; the option keeps its default.";
  }
  return text;
}

bool CheckStoredValues(MenuSettings& settings, const std::string& file, bool quiet) {
  return Report(RefuseInvalidValues(settings), file, quiet);
}

bool CheckStoredValues(MenuModel& model, const std::string& file, bool quiet) {
  std::vector<RefusedValue> refused = RefuseInvalidValues(model.settings);
  std::vector<RefusedValue> items = RefuseInvalidItemValues(model.items);
  // Items come after the settings, so when eight or more settings are refused the box names no
  // item and just counts them.
  refused.insert(refused.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  return Report(refused, file, quiet);
}

}  // namespace Document
