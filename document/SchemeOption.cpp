/*
 * Keeps a tree of options and turns each bound one into a "key=value" line. Parents share
 * ownership of their children, while a child points back to its parent with a plain pointer that
 * Add sets and the destructor clears. Text from a user enters through SetValue, which the derived
 * options override with their own rules, and GetText reads it out again under the key made from
 * the binding. Accept hands an option to the visitor operation for its kind.
 */
#include "document/SchemeOption.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "document/SchemeOptionVisitor.h"
#include "platform/text/NoCase.h"

namespace Document {

namespace {

constexpr const char* kYes = "Yes";
constexpr const char* kNo = "No";

// Serves both Find overloads, with Option const or not. It does not backtrack: if two children are
// called "Fonts" and only the second has a "Size", the path Fonts, Size gives null.
template <class Option>
Option* FindIn(Option* at, const SchemeOption::Path& path) {
  // Without this an empty path would return the starting option itself.
  if (path.empty()) return nullptr;
  for (const std::string& name : path) {
    Option* next = nullptr;
    for (const std::shared_ptr<SchemeOption>& child : at->GetChildren()) {
      if (child->GetName() == name) {
        next = child.get();
        break;
      }
    }
    if (next == nullptr) return nullptr;
    at = next;
  }
  return at;
}

}  // namespace

SchemeOption::InvalidValueException::InvalidValueException(const std::string& message, std::string optionName,
                                                           std::string rejectedText)
    : Exception(message), optionName_(std::move(optionName)), rejectedText_(std::move(rejectedText)) {}

SchemeOption::InvalidValueException::~InvalidValueException() = default;

// The starting value is taken unchecked; the value kind is free text until SetValueKind changes
// it.
SchemeOption::SchemeOption(Kind kind, std::string name, std::string description, std::string value, Binding binding)
    : name_(std::move(name)),
      description_(std::move(description)),
      value_(std::move(value)),
      kind_(kind),
      binding_(binding) {}

SchemeOption::SchemeOption(Kind kind, std::string name, std::string description)
    : SchemeOption(kind, std::move(name), std::move(description), {}, Binding{}) {}

SchemeOption::~SchemeOption() {
  // A child may outlive its group through another shared pointer.
  for (const std::shared_ptr<SchemeOption>& child : children_) {
    // Add overwrites the owner, so a child added to another parent later must keep that newer
    // pointer.
    if (child->owner_ == this) child->owner_ = nullptr;
  }
}

// A text field 2000 gives "gs2000". The type is a plain integer, so numbers outside the
// enumeration can occur and get a visible error key.
std::string SchemeOption::Key() const {
  switch (binding_.type) {
    case Binding::kTextField:
      return "gs" + std::to_string(binding_.field);
    case Binding::kIntegerField:
      return "gi" + std::to_string(binding_.field);
    case Binding::kUnbound:
      return {};
    default:
      return "!ERROR!" + std::to_string(binding_.field);
  }
}

std::string SchemeOption::GetText() const {
  const std::string key = Key();
  return key.empty() ? key : key + "=" + GetValue();
}

std::string SchemeOption::GetValue() const { return value_; }

// The check comes before the assignment, so a refused text leaves the old value in place.
void SchemeOption::SetValue(const std::string& text) {
  if (!AcceptsText(text)) {
    throw InvalidValueException(std::string("Invalid value: it must be ") + DescribeKind(valueKind_) + ".", name_,
                                text);
  }
  value_ = text;
}

std::string SchemeOption::GetPathText() const {
  std::string text = name_;
  // Stops at the group that has no owner, which keeps the root's name out. Called on the root
  // itself, it gives the root's own name.
  for (const SchemeOption* group = owner_; group != nullptr && group->owner_ != nullptr; group = group->owner_) {
    text = group->name_ + " > " + text;
  }
  return text;
}

// Bool, enumeration and compound options override this, so a plain SchemeOption made with one of
// those kinds ends in the exception.
void SchemeOption::Accept(SchemeOptionVisitor& visitor) {
  switch (kind_) {
    case kGroup:
      visitor.VisitGroup(*this);
      return;
    case kText:
      visitor.VisitText(*this);
      return;
    case kInteger:
      visitor.VisitInteger(*this);
      return;
    case kColour:
      visitor.VisitColour(*this);
      return;
    default:
      throw Exception("Unsupported SchemeOption type.");
  }
}

SchemeOption* SchemeOption::Find(const Path& path) { return FindIn<SchemeOption>(this, path); }

const SchemeOption* SchemeOption::Find(const Path& path) const { return FindIn<const SchemeOption>(this, path); }

// The owner is set before the pointer is moved from. An earlier parent keeps the option in its
// list too, but GetOwner then names the latest one.
void SchemeOption::Add(std::shared_ptr<SchemeOption> option) {
  if (!option) throw std::invalid_argument("scheme option: cannot add a null option");
  option->owner_ = this;
  children_.push_back(std::move(option));
}

SchemeNameOption::SchemeNameOption(std::string name, std::string description, std::string value, Binding binding)
    : SchemeOption(kText, std::move(name), std::move(description), std::move(value), binding) {}

// Works byte by byte on ASCII, so accented letters in UTF-8 are refused. "Blue-Sky 2!" passes;
// "a/b" and "a.b" do not.
bool SchemeNameOption::IsValidName(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                    c == '-' || c == '_' || c == '!';
    if (!ok) return false;
  }
  return true;
}

void SchemeNameOption::SetValue(const std::string& text) {
  // Comes before the base check, so a text that fails both gets the message about the name.
  if (!IsValidName(text)) throw InvalidValueException("Invalid scheme name.", GetName(), text);
  SchemeOption::SetValue(text);
}

BoolSchemeOption::BoolSchemeOption(std::string name, std::string description, bool value, Binding binding)
    : SchemeOption(kBool, std::move(name), std::move(description), value ? kYes : kNo, binding) {}

bool BoolSchemeOption::GetBool() const { return platform::text::EqualsNoCase(GetValue(), kYes); }

void BoolSchemeOption::SetBool(int value) { SetValue(value != 0 ? kYes : kNo); }

// Writes the flag as a number in place of the text: a stored "YES" gives "=1", and any text other
// than yes gives "=0".
std::string BoolSchemeOption::GetText() const {
  const std::string key = Key();
  return key.empty() ? key : key + (GetBool() ? "=1" : "=0");
}

void BoolSchemeOption::Accept(SchemeOptionVisitor& visitor) { visitor.VisitBool(*this); }

// The choice lives in current_ and the base value text stays empty. Set the number with
// SetCurrent; AssignStoredValue changes only the base text, which this class does not read.
EnumSchemeOption::EnumSchemeOption(std::string name, std::string description, std::int32_t value, Binding binding)
    : SchemeOption(kEnumeration, std::move(name), std::move(description), {}, binding), current_(value) {}

void EnumSchemeOption::AddValue(const std::string& text, std::int32_t value) { entries_[value] = Entry{text, -1}; }

void EnumSchemeOption::AddValue(std::int32_t index, const std::string& text, std::int32_t value) {
  entries_[value] = Entry{text, index};
  indexed_ = true;
}

// Uses the number even when no entry has it: with 7 current and no entry 7, the line ends in "=7"
// while GetValue is empty.
std::string EnumSchemeOption::GetText() const {
  const std::string key = Key();
  return key.empty() ? key : key + "=" + std::to_string(current_);
}

std::string EnumSchemeOption::GetValue() const {
  const auto it = entries_.find(current_);
  return it == entries_.end() ? std::string() : it->second.text;
}

// An unknown text does not throw as in the base class; it selects 0, whether or not 0 has an
// entry.
void EnumSchemeOption::SetValue(const std::string& text) {
  for (const auto& [value, entry] : entries_) {
    if (entry.text == text) {
      current_ = value;
      return;
    }
  }
  current_ = 0;
}

void EnumSchemeOption::Accept(SchemeOptionVisitor& visitor) { visitor.VisitEnumeration(*this); }

CompoundSchemeOption::CompoundSchemeOption(std::string name, std::string description)
    : SchemeOption(kCompound, std::move(name), std::move(description)) {}

std::string CompoundSchemeOption::GetValue() const {
  std::string joined;
  for (const std::shared_ptr<SchemeOption>& child : GetChildren()) {
    // Compares addresses of the list's own elements, so `child` has to stay a reference; a copy
    // would never match the front.
    if (&child != &GetChildren().front()) joined += "; ";
    joined += child->GetValue();
  }
  return joined;
}

// With two children, "10;;20" gives "10" to the first, skips the empty piece at 3 and gives "20"
// to the second. If a child throws, the children before it already have their new values.
void CompoundSchemeOption::SetValue(const std::string& text) {
  const Children& children = GetChildren();
  std::size_t next = 0;
  std::size_t start = 0;
  while (start <= text.size() && next < children.size()) {
    // find_first_of returns npos after the last separator; min turns that into the end of the
    // text, and start then passes the size and ends the loop.
    const std::size_t end = std::min(text.find_first_of(";,", start), text.size());
    if (end > start) children[next++]->SetValue(text.substr(start, end - start));
    start = end + 1;
  }
}

void CompoundSchemeOption::Accept(SchemeOptionVisitor& visitor) { visitor.VisitCompound(*this); }

}  // namespace Document
