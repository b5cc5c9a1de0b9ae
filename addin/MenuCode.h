// The code pasted into the page for a menu: the body of the designer's result
// page in a division whose id carries the menu number and the encoded menu
// document path.
#pragma once

#include <memory>
#include <string>

#include "addin/Host.h"
#include "addin/PathUtilities.h"

namespace addin {

constexpr char kMenuIdPrefix[] = "TWSMenu";
constexpr char kRootMarker[] = "<root>";

// The text between the first "<body>" and the first "</body>", trimmed;
// AddinException "Incorrect document format." when either is missing or
// they stand in the wrong order.
std::string ExtractBodyContent(const std::string& page);
// Every "<root>" replaced by `relativeRoot` without one trailing '/'.
std::string ReplaceRootMarker(const std::string& text, const std::string& relativeRoot);
// "TWSMenu<N>_<encoded path>".
std::string MakeMenuId(int menuNumber, const std::string& documentPath);
std::string MakeMenuDivision(const std::string& id, const std::string& body);

// The division for menu N from the designer's result file and the hand-over
// file's "Saved As", both in the hand-over's folder.
std::string BuildMenuCode(const std::shared_ptr<Application>& application, const HandOverFolder& folder,
                          int menuNumber);

}  // namespace addin
