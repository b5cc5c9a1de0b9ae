// The scheme options: a menu's look as a tree of named, typed settings with
// descriptions and text values, each leaf bound to one field of MenuSettings.
// The options page edits the tree; SchemeOptionBinder copies values between
// the tree and the settings record.
#pragma once

#include <cstdint>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/Exception.h"
#include "document/OptionValues.h"

class SchemeOptionVisitor;

namespace Document {

class SchemeOption {
 public:
  // The numbers are fixed: callers and the options page rely on them.
  enum Kind : std::int32_t {
    kGroup = 0,
    kText = 1,
    kBool = 2,
    kInteger = 3,
    kColour = 4,
    kEnumeration = 5,
    kCompound = 6,
  };

  // The MenuSettings field an option is bound to. `field` is the field's
  // offset in the record's reference layout (SettingsFields.h), the number
  // that the "Raw" keys use as well.
  struct Binding {
    enum Type : std::int32_t { kTextField = 0, kIntegerField = 1, kUnbound = 2 };
    std::int32_t field = 0;
    std::int32_t type = kUnbound;
  };

  // A text the option refuses; the value is left as it was.
  class InvalidValueException : public Exception {
   public:
    InvalidValueException(const std::string& message, std::string optionName, std::string rejectedText);
    ~InvalidValueException() override;

    const std::string& GetOptionName() const { return optionName_; }
    const std::string& GetRejectedText() const { return rejectedText_; }

   private:
    std::string optionName_;
    std::string rejectedText_;
  };

  // The numbers an integer option takes.
  struct Range {
    std::int32_t min = INT32_MIN;
    std::int32_t max = INT32_MAX;
  };

  using Path = std::vector<std::string>;
  using Children = std::vector<std::shared_ptr<SchemeOption>>;

  // The group, text, integer and colour kinds use this class as it is.
  SchemeOption(Kind kind, std::string name, std::string description, std::string value, Binding binding);
  // Unbound, with an empty value: a group.
  SchemeOption(Kind kind, std::string name, std::string description);
  virtual ~SchemeOption();
  SchemeOption(const SchemeOption&) = delete;
  SchemeOption& operator=(const SchemeOption&) = delete;

  // The option's "Raw" line: "gs" or "gi", the field number, "=" and the
  // value ("gs2000=Untitled"); empty when unbound.
  virtual std::string GetText() const;
  virtual std::string GetValue() const;
  // Throws InvalidValueException for a text that is not of the option's
  // value kind; the value is left as it was.
  virtual void SetValue(const std::string& text);
  // Runs the visitor operation of the option's kind; a kind this class does
  // not carry throws Exception.
  virtual void Accept(SchemeOptionVisitor& visitor);

  // The descendant reached by following `path`, one child name a step (the
  // first child of that name, case counts); null when a step fails or the
  // path is empty.
  SchemeOption* Find(const Path& path);
  const SchemeOption* Find(const Path& path) const;

  // Appends `option` to the children and makes this option its owner.
  void Add(std::shared_ptr<SchemeOption> option);

  // Sets the value text as a settings record holds it, without the checks
  // that a user's text goes through: a stored value is loaded as it is.
  void AssignStoredValue(const std::string& text) { value_ = text; }

  // What the text of a text or colour option must be; free text unless set.
  ValueKind GetValueKind() const { return valueKind_; }
  void SetValueKind(ValueKind kind) { valueKind_ = kind; }
  // The numbers an integer option takes; any unless set.
  const Range& GetRange() const { return range_; }
  void SetRange(Range range) { range_ = range; }
  // True when `text` may be the option's value (of its value kind).
  bool AcceptsText(const std::string& text) const { return IsValueOfKind(valueKind_, text); }
  bool AcceptsNumber(std::int32_t value) const { return value >= range_.min && value <= range_.max; }
  // The names of the groups above it and its own, joined by " > "
  // ("Top-level menu > Fonts & Colors > Text color"), without the root's.
  std::string GetPathText() const;

  const std::string& GetName() const { return name_; }
  const std::string& GetDescription() const { return description_; }
  Kind GetKind() const { return kind_; }
  const Binding& GetBinding() const { return binding_; }
  // The group or compound option it was added to; null for a root.
  SchemeOption* GetOwner() const { return owner_; }
  const Children& GetChildren() const { return children_; }
  std::int32_t GetState() const { return state_; }
  void SetState(std::int32_t state) { state_ = state; }

 protected:
  // "gs<field>", "gi<field>", "!ERROR!<field>" for an unknown field type, or
  // empty when unbound.
  std::string Key() const;

 private:
  std::string name_;
  std::string description_;
  std::string value_;
  Children children_;
  Kind kind_;
  std::int32_t state_ = 3;
  Binding binding_;
  ValueKind valueKind_ = ValueKind::kFreeText;
  Range range_;
  SchemeOption* owner_ = nullptr;  // cleared when the owner goes first
};

// The skin name: text limited to letters, digits, blanks, '-', '_' and '!',
// since it names the skin's files.
class SchemeNameOption : public SchemeOption {
 public:
  SchemeNameOption(std::string name, std::string description, std::string value, Binding binding);

  static bool IsValidName(const std::string& text);

  // Throws InvalidValueException "Invalid scheme name." for a text that
  // IsValidName refuses.
  void SetValue(const std::string& text) override;
};

// A yes/no option: the value text is "Yes" or "No"; any other text counts as no.
class BoolSchemeOption : public SchemeOption {
 public:
  BoolSchemeOption(std::string name, std::string description, bool value, Binding binding);

  // True when the text is "Yes" in any case.
  bool GetBool() const;
  // Non-zero is yes.
  void SetBool(int value);

  std::string GetText() const override;
  void Accept(SchemeOptionVisitor& visitor) override;
};

// A choice among numbered entries. The current value is a number and need not
// be one of the entries (settings may hold anything).
class EnumSchemeOption : public SchemeOption {
 public:
  struct Entry {
    std::string text;
    std::int32_t index = -1;  // -1 when not given
  };
  // By value, so entries list in ascending value.
  using Entries = std::map<std::int32_t, Entry>;

  EnumSchemeOption(std::string name, std::string description, std::int32_t value, Binding binding);

  // Adds or replaces the entry for `value`.
  void AddValue(const std::string& text, std::int32_t value);
  // The same with an index; marks the option as indexed.
  void AddValue(std::int32_t index, const std::string& text, std::int32_t value);

  const Entries& GetEntries() const { return entries_; }
  bool IsIndexed() const { return indexed_; }
  std::int32_t GetCurrent() const { return current_; }
  void SetCurrent(std::int32_t value) { current_ = value; }

  std::string GetText() const override;
  // The current entry's text; empty when no entry has the current value.
  std::string GetValue() const override;
  // Selects the entry of lowest value with exactly this text; 0 when none has it.
  void SetValue(const std::string& text) override;
  void Accept(SchemeOptionVisitor& visitor) override;

 private:
  std::int32_t current_;
  Entries entries_;
  bool indexed_ = false;
};

// Several integer options edited as one text, such as an X and Y offset.
class CompoundSchemeOption : public SchemeOption {
 public:
  CompoundSchemeOption(std::string name, std::string description);

  // The children's values joined with "; ".
  std::string GetValue() const override;
  // Splits at every ';' and ',', drops empty pieces and gives the pieces to
  // the children in order; pieces are not trimmed, extra pieces are ignored
  // and children without a piece keep their values.
  void SetValue(const std::string& text) override;
  void Accept(SchemeOptionVisitor& visitor) override;
};

}  // namespace Document
