// The value of a form control as a tagged value: undefined, bool, integer,
// floating point or text, with the text form pages and logs show.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "platform/html/Element.h"

class ControlValue {
 public:
  enum class Type { Undefined = 0, Bool = 1, Integer = 2, Float = 3, String = 4 };

  ControlValue() = default;
  explicit ControlValue(bool v) : value_(v) {}
  explicit ControlValue(int v) : value_(v) {}
  explicit ControlValue(double v) : value_(v) {}
  explicit ControlValue(std::string utf8) : value_(std::move(utf8)) {}
  // Without it a literal would become a bool.
  explicit ControlValue(const char* utf8) : value_(std::string(utf8 != nullptr ? utf8 : "")) {}
  // A string value from wide text; characters that are not Unicode scalar
  // values become U+FFFD.
  static ControlValue FromWide(std::wstring_view text);

  Type GetType() const { return static_cast<Type>(value_.index()); }
  // "{undefined}", "true"/"false", the decimal integer, the float as "%f"
  // (six decimals, a point whatever the locale), or the text itself.
  std::string ToString() const;

  // The engine's control value of `element`: a text box's text, a progress
  // bar's value; undefined for elements that hold none.
  static ControlValue Get(const platform::html::ElementPtr& element);
  // Writes the text form (empty for undefined).
  static void Set(const platform::html::ElementPtr& element, const ControlValue& value);

 private:
  std::variant<std::monostate, bool, int, double, std::string> value_;
};
