/*
 * Copies values between the option tree and MenuSettings by walking the tree with a visitor, one
 * visitor class for each direction. VisitCategories starts the walk at the root's children, groups
 * and compound options pass the visitor on to their own children, and the other kinds look up
 * their field through TextField or IntegerField. A null pointer from these two means the option
 * has no usable field of that type and is left out of the copy. Store writes through the pointer
 * into the model's settings, Load reads through it into the option.
 */
#include "document/SchemeOptionBinder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/MenuModel.h"
#include "document/SchemeOptionSet.h"
#include "document/SchemeOptionVisitor.h"
#include "document/SettingsFields.h"

namespace {

using Document::SchemeOption;
using Binding = SchemeOption::Binding;

std::string* TextField(MenuSettings& settings, const Binding& binding) {
  // The sign test has to come before the cast: a field of -1 would otherwise turn into the
  // unsigned offset 4294967295.
  if (binding.type != Binding::kTextField || binding.field < 0) return nullptr;
  return MenuSettingsFields().String(settings, static_cast<std::uint32_t>(binding.field));
}

std::int32_t* IntegerField(MenuSettings& settings, const Binding& binding) {
  if (binding.type != Binding::kIntegerField || binding.field < 0) return nullptr;
  return MenuSettingsFields().Int(settings, static_cast<std::uint32_t>(binding.field));
}

// atoi's reading (leading blanks, a sign, digits up to the first other
// character, 0 without digits), clamped instead of overflowing.
std::int32_t ReadInteger(const std::string& text) {
  // strtol itself stops at the limits of long; the clamp covers platforms where long is wider than
  // 32 bits. "3000000000" gives 2147483647 either way.
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return static_cast<std::int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

class StoreVisitor : public SchemeOptionVisitor {
 public:
  explicit StoreVisitor(MenuSettings& settings) : settings_(settings) {}

  void VisitGroup(SchemeOption& group) override { VisitChildren(group); }
  void VisitText(SchemeOption& option) override { StoreText(option); }
  void VisitColour(SchemeOption& option) override { StoreText(option); }
  void VisitBool(Document::BoolSchemeOption& option) override {
    if (std::int32_t* field = IntegerField(settings_, option.GetBinding())) *field = option.GetBool() ? 1 : 0;
  }
  void VisitInteger(SchemeOption& option) override {
    if (std::int32_t* field = IntegerField(settings_, option.GetBinding())) *field = ReadInteger(option.GetValue());
  }
  void VisitEnumeration(Document::EnumSchemeOption& option) override {
    if (std::int32_t* field = IntegerField(settings_, option.GetBinding())) *field = option.GetCurrent();
  }
  // A compound has nothing to store itself; its parts do, for instance the X and Y integers under
  // "Distance to menu bar".
  void VisitCompound(Document::CompoundSchemeOption& option) override { VisitChildren(option); }

 private:
  void StoreText(SchemeOption& option) {
    if (std::string* field = TextField(settings_, option.GetBinding())) *field = option.GetValue();
  }

  MenuSettings& settings_;
};

class LoadVisitor : public SchemeOptionVisitor {
 public:
  explicit LoadVisitor(MenuSettings& settings) : settings_(settings) {}

  void VisitGroup(SchemeOption& group) override { VisitChildren(group); }
  void VisitText(SchemeOption& option) override { LoadText(option); }
  void VisitColour(SchemeOption& option) override { LoadText(option); }
  void VisitBool(Document::BoolSchemeOption& option) override {
    if (const std::int32_t* field = IntegerField(settings_, option.GetBinding())) option.SetBool(*field);
  }
  void VisitInteger(SchemeOption& option) override {
    if (const std::int32_t* field = IntegerField(settings_, option.GetBinding())) {
      // The way back doesn't restore the spelling: an option holding "007" or an empty text is
      // stored as 7 or 0 and is handed "7" or "0" here.
      option.SetValue(std::to_string(*field));
    }
  }
  void VisitEnumeration(Document::EnumSchemeOption& option) override {
    // Not checked against the entries: the settings may come from any file.
    if (const std::int32_t* field = IntegerField(settings_, option.GetBinding())) option.SetCurrent(*field);
  }
  void VisitCompound(Document::CompoundSchemeOption& option) override { VisitChildren(option); }

 private:
  // Bypasses the skin-name check: a name stored by an older file or an empty
  // one after a reset would otherwise stop the load half way and leave every
  // later option with its old value.
  void LoadText(SchemeOption& option) {
    if (const std::string* field = TextField(settings_, option.GetBinding())) option.AssignStoredValue(*field);
  }

  MenuSettings& settings_;
};

// The root itself is not visited, just its children and, through VisitGroup and VisitCompound,
// what lies below them.
void VisitCategories(SchemeOptionSet& options, SchemeOptionVisitor& visitor) {
  for (const std::shared_ptr<SchemeOption>& category : options.GetRoot().GetChildren()) category->Accept(visitor);
}

}  // namespace

SchemeOptionBinder::SchemeOptionBinder(SchemeOptionSet& options, MenuModel& model) : options_(options), model_(model) {}

void SchemeOptionBinder::Store() {
  StoreVisitor visitor(model_.settings);
  VisitCategories(options_, visitor);
}

void SchemeOptionBinder::Load() {
  LoadVisitor visitor(model_.settings);
  VisitCategories(options_, visitor);
}
