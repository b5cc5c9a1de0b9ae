/*
 * Judges a typed text against the option meant to take it, and throws when the option must not
 * have it. CheckOptionText picks the rule by the option's kind and name: a font size goes whole to
 * IsFontSize, while an integer option's text is trimmed, read by ReadWholeNumber and held to a
 * range. A refusal leaves through Refuse, which throws, so a normal return means the text passed.
 * Nothing is kept between calls.
 */
#include "app/OptionTextCheck.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cerrno>

#include "document/SchemeOption.h"

using Document::SchemeOption;

namespace {

constexpr const char* kFontSizeName = "Font size";
constexpr const char* kOpacityName = "Opacity (transparency)";
constexpr const char* kStepsName = "Steps";
constexpr const char* kTransitionGroup = "Transition effect";

// In an all-blank text first runs up to last, so the result is empty.
std::string Trimmed(const std::string& text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t first = 0, last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string Lower(std::string text) {
  // tolower is undefined for a negative char, hence the inner cast.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An optional sign and digits, nothing else; within int32.
bool ReadWholeNumber(const std::string& text, long& value) {
  if (text.empty()) return false;
  std::size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (at == text.size()) return false;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  // strtol sets errno on overflow but does not clear it on success, so an old error would refuse a
  // good number. The digits are checked beforehand because strtol alone would read 12px as 12.
  errno = 0;
  value = std::strtol(text.c_str(), nullptr, 10);
  return errno == 0 && value >= INT_MIN && value <= INT_MAX;
}

[[noreturn]] void Refuse(const SchemeOption& option, const std::string& text, const std::string& message) {
  throw SchemeOption::InvalidValueException(message, option.GetName(), text);
}

}  // namespace

bool IsFontSize(const std::string& text) {
  static const char* const kNames[] = {"xx-small", "x-small", "small",  "medium", "large",
                                       "x-large",  "xx-large", "smaller", "larger"};
  static const char* const kUnits[] = {"px", "pt", "pc", "em", "rem", "ex", "%", "in", "cm", "mm"};
  const std::string size = Lower(Trimmed(text));
  if (std::find_if(std::begin(kNames), std::end(kNames), [&](const char* n) { return size == n; }) !=
      std::end(kNames)) {
    return true;
  }
  std::size_t at = 0;
  bool digits = false, point = false;
  // The number ends at the first character that does not fit: 1.2.3px stops at the second point
  // and leaves .3px, which is no unit. A sign stops it at once, so -2px has no digits.
  for (; at < size.size(); ++at) {
    const char c = size[at];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  const std::string unit = size.substr(at);
  // Without a unit only zero passes: 0 and 0.0 do, 12 does not.
  if (unit.empty()) return std::strtod(size.c_str(), nullptr) == 0;
  return std::find_if(std::begin(kUnits), std::end(kUnits), [&](const char* u) { return unit == u; }) !=
         std::end(kUnits);
}

void CheckOptionText(const SchemeOption& option, const std::string& text) {
  // An empty font size is refused here, while an empty integer text passes below.
  if (option.GetKind() == SchemeOption::kText && option.GetName() == kFontSizeName && !IsFontSize(text)) {
    Refuse(option, text,
           "\"" + text + "\" is not a font size. Enter a number with a unit, such as 11px, 9pt or 0.8em, "
           "or a size name, such as small or x-large.");
  }
  if (option.GetKind() != SchemeOption::kInteger) return;
  const std::string number = Trimmed(text);
  // An empty text leaves the option unset.
  if (number.empty()) return;
  // The grid's number rows hand over whole numbers only.
  long value = 0;
  if (!ReadWholeNumber(number, value)) return;
  if (option.GetName() == kOpacityName && (value < 0 || value > 100)) {
    Refuse(option, text, "The opacity must lie between 0 and 100; " + number + " does not.");
  }
  const SchemeOption* group = option.GetOwner();
  // Steps under another group, or without an owner, has no lower limit here.
  if (option.GetName() == kStepsName && group != nullptr && group->GetName() == kTransitionGroup && value < 2) {
    Refuse(option, text, "A transition needs 2 steps or more; " + number + " is too few.");
  }
}
