// Finding the menu under the caret and reading its parameters.
#pragma once

#include <memory>
#include <string>

#include "addin/Host.h"

namespace addin {

struct MenuParams {
  int menuNumber = 0;
  std::string documentPath;
};

// The first menu division (id beginning with "TWSMenu", letter case ignored)
// that is or contains the page's active element; null when there is none.
std::shared_ptr<HtmlElement> GetSelectedMenuElement(const std::shared_ptr<PageDocument>& document);

// The division's own "menu-id" and "file-path" attributes.
bool GetMenuParamsFromAttributes(const std::shared_ptr<HtmlElement>& element, MenuParams& params);
// The value of the first param child named `name` (letter case ignored) of
// the object element; AddinException "Unable to retrieve menu parameters
// element." when there is none.
std::string GetParamValue(const std::shared_ptr<HtmlElement>& object, const std::string& name);
// An object element below the division whose id begins with "menuparams".
bool GetMenuParamsFromObject(const std::shared_ptr<HtmlElement>& element, MenuParams& params);
// "TWSMenu<N>_<encoded path>".
bool GetMenuParamsFromId(const std::shared_ptr<HtmlElement>& element, MenuParams& params);
// The three forms in that order; AddinException "Unable to retrieve menu
// object parameters." when none gives them.
MenuParams GetMenuElementParams(const std::shared_ptr<HtmlElement>& element);

// The menu document a page names, as the designer is to be given it. A
// page's value is only ever a document path: a .tws file named by an
// absolute path (POSIX, or a drive path of a page made on Windows), or by a
// path relative to the page at `pageFile`, which is made absolute. A value
// that looks like an option, holds control characters or names anything
// else raises AddinException, so that nothing is started for it.
std::string GetMenuDocumentArgument(const std::string& value, const std::string& pageFile);

}  // namespace addin
