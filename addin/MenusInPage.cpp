/*
 * Finds the menu that holds the page's active element and reads its number and document path.
 * GetSelectedMenuElement picks the division; GetMenuElementParams then tries three places for the
 * values: attributes of the element, a parameter object below it, and the element's id.
 * GetMenuDocumentArgument checks a path and makes a relative one complete from the page's folder.
 * Failed host calls and unusable values are raised as errors, while a place that merely lacks the
 * values lets the next one be tried.
 */
#include "addin/MenusInPage.h"

#include <cctype>

#include "addin/AddinErrors.h"
#include "addin/MenuCode.h"
#include "addin/MenuPath.h"
#include "addin/PageAccess.h"
#include "addin/PathUtilities.h"
#include "platform/text/NoCase.h"

namespace addin {
namespace {

using platform::text::EqualsNoCase;

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

// Missing, zero and negative numbers all become 0, so callers need a single test.
int PositiveNumber(std::string_view text) {
  const std::optional<int> n = ParseLeadingNumber(text);
  return n && *n > 0 ? *n : 0;
}

}  // namespace

std::shared_ptr<HtmlElement> GetSelectedMenuElement(const std::shared_ptr<PageDocument>& document) {
  CheckArgument(document != nullptr, "GetSelectedMenuElement", 1);
  const std::shared_ptr<HtmlElement> active = GetActiveElement(document);
  for (const std::shared_ptr<HtmlElement>& division : GetDivElementsWithIdBasedOnStr(document, kMenuIdPrefix)) {
    bool contains = false;
    RaiseIfFailed(division->Contains(active, contains), "GetSelectedMenuElement", 2,
                  "Unable to get active element location.");
    // The first division in the list that contains the active element wins; null after the loop
    // means that the element is in no menu.
    if (contains) return division;
  }
  return nullptr;
}

bool GetMenuParamsFromAttributes(const std::shared_ptr<HtmlElement>& element, MenuParams& params) {
  std::string path;
  std::string id;
  if (!GetTagAttribValue(element, "file-path", path) || path.empty()) return false;
  if (!GetTagAttribValue(element, "menu-id", id)) return false;
  const int n = PositiveNumber(id);
  if (n <= 0) return false;
  // The result is written only when both values are good, so a refusal leaves the caller's params
  // as they were.
  params = MenuParams{n, path};
  return true;
}

std::string GetParamValue(const std::shared_ptr<HtmlElement>& object, const std::string& name) {
  for (const std::shared_ptr<HtmlElement>& child : GetElementChildren(object)) {
    // Only direct children count, and tag and parameter names match in either case.
    if (!EqualsNoCase(GetElementName(child), "param")) continue;
    std::string paramName;
    if (!GetTagAttribValue(child, "name", paramName) || !EqualsNoCase(paramName, name)) continue;
    std::string value;
    // The outcome is not tested: a param with the right name ends the search even without a value,
    // whereas no such param at all is an error.
    GetTagAttribValue(child, "value", value);
    return value;
  }
  throw AddinException("Unable to retrieve menu parameters element.");
}

bool GetMenuParamsFromObject(const std::shared_ptr<HtmlElement>& element, MenuParams& params) {
  for (const std::shared_ptr<HtmlElement>& candidate : GetElementDescedants(element)) {
    if (!EqualsNoCase(GetElementName(candidate), "object")) continue;
    std::string id;
    if (!GetTagAttribValue(candidate, "id", id) || !StartsWithNoCase(id, "menuparams")) continue;
    // An object that lacks one of these params throws here, which also ends the whole lookup, so
    // the id is then not tried.
    const std::string path = GetParamValue(candidate, "file-path");
    const int n = PositiveNumber(GetParamValue(candidate, "menu-id"));
    // The first matching object decides: with a bad number, later objects are not looked at and
    // the caller goes on to the id.
    if (n <= 0) return false;
    params = MenuParams{n, path};
    return true;
  }
  return false;
}

bool GetMenuParamsFromId(const std::shared_ptr<HtmlElement>& element, MenuParams& params) {
  std::string id;
  if (!GetTagAttribValue(element, "id", id)) return false;
  // sizeof counts the closing null character, so 1 is taken off, leaving 7. In "TWSMenu12_QQ=="
  // the underscore is at 9, the number is the "12" between them, and "QQ==" decodes to "A".
  const std::size_t prefix = sizeof kMenuIdPrefix - 1;
  const std::size_t underscore = id.find('_');
  // At least one character must stand between prefix and underscore, and one behind the
  // underscore, so "TWSMenu12_" is refused.
  if (underscore == std::string::npos || underscore <= prefix || underscore + 1 >= id.size()) return false;
  const int n = PositiveNumber(std::string_view(id).substr(prefix, underscore - prefix));
  if (n <= 0) return false;
  params = MenuParams{n, DecodeMenuPath(id.substr(underscore + 1))};
  return true;
}

std::string GetMenuDocumentArgument(const std::string& value, const std::string& pageFile) {
  // This copy is for the error text only: control characters appear there as '?', while the checks
  // and the result use the value itself.
  std::string shown = value;
  bool control = false;
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      control = true;
      c = '?';
    }
  }
  const std::string name = GetFileNamePart(value);
  // The name must be longer than the ending, so a bare ".tws" does not pass.
  const bool tws = name.size() > 4 && EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".tws");
  // The test for an empty value comes first because value[0] is read after it.
  if (value.empty() || control || value[0] == '-' || !tws) {
    throw AddinException("The menu's document \"" + shown +
                         "\" is not a menu document (.tws file).\n\nThe designer was not started.");
  }
  const bool drive = value.size() >= 3 && std::isalpha(static_cast<unsigned char>(value[0])) && value[1] == ':' &&
                     (value[2] == '\\' || value[2] == '/');
  // Absolute paths are returned unchanged; one such as "menus/a.tws" is taken relative to the
  // folder of the page file.
  if (value[0] == '/' || drive) return value;
  return JoinPath(GetFolderPart(pageFile), value, kPathSeparator);
}

MenuParams GetMenuElementParams(const std::shared_ptr<HtmlElement>& element) {
  CheckArgument(element != nullptr, "GetMenuElementParams", 1);
  MenuParams params;
  // The order sets the priority, and the first success stops the search. A failed attempt does not
  // write to params, so the same variable can serve all three.
  if (GetMenuParamsFromAttributes(element, params) || GetMenuParamsFromObject(element, params) ||
      GetMenuParamsFromId(element, params)) {
    return params;
  }
  throw AddinException("Unable to retrieve menu object parameters.");
}

}  // namespace addin
