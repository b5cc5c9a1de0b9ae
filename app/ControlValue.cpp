/*
 * Converts control values to text and moves them between the program and page elements. Wide text
 * is encoded as UTF-8 on the way in, Get picks a type from the element's markup, and Set writes
 * each type through its text form.
 */
#include "app/ControlValue.h"

#include <charconv>

#include "platform/text/NoCase.h"

ControlValue ControlValue::FromWide(std::wstring_view text) {
  std::string out;
  for (wchar_t w : text) {
    auto c = static_cast<std::uint32_t>(w);
    // Surrogates and values past the Unicode range have no UTF-8 form and become the replacement
    // character U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // For example 0xE9 becomes the bytes C3 A9: the top bits go into the lead byte, the low six
      // into the next.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return ControlValue(std::move(out));
}

std::string ControlValue::ToString() const {
  switch (GetType()) {
    case Type::Undefined:
      return "{undefined}";
    case Type::Bool:
      return std::get<bool>(value_) ? "true" : "false";
    case Type::Integer:
      return std::to_string(std::get<int>(value_));
    case Type::Float: {
      // Room for the longest double in fixed notation: a sign, 309 digits, a point and 6 decimals
      // make 317. 1.5 gives "1.500000".
      char buffer[400];
      const auto r = std::to_chars(buffer, buffer + sizeof buffer, std::get<double>(value_), std::chars_format::fixed, 6);
      return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
    }
    case Type::String:
      return std::get<std::string>(value_);
  }
  return {};
}

ControlValue ControlValue::Get(const platform::html::ElementPtr& element) {
  if (!element || element->IsText()) return {};
  const std::string type = element->GetAttribute("type");
  if (element->Tag() == "input" && platform::text::EqualsNoCase(type, "progress")) {
    const std::string v = element->Value();
    int n = 0;
    // Reads leading digits only: "42%" gives 42, while empty, non-numeric or overflowing text
    // leaves n at 0.
    std::from_chars(v.data(), v.data() + v.size(), n);
    return ControlValue(n);
  }
  if (element->Tag() == "input" || element->Tag() == "textarea" || element->HasAttribute("value")) {
    return ControlValue(element->Value());
  }
  return {};
}

void ControlValue::Set(const platform::html::ElementPtr& element, const ControlValue& value) {
  if (!element) return;
  // An undefined value empties the element instead of writing the "{undefined}" that ToString
  // gives.
  element->SetValue(value.GetType() == Type::Undefined ? std::string() : value.ToString());
}
