// Lists written as one text ("Verdana, Arial; Helvetica").
#pragma once

#include <string>
#include <string_view>

#include "document/StringPair.h"

// Splits at any of `separators`, trims blanks from each part and skips empty
// parts; the parts are appended to `list`.
void SplitStringList(std::string_view text, StringList& list, std::string_view separators = ";,");
// Joins the parts with `separator` followed by one blank.
std::string JoinStringList(const StringList& list, std::string_view separator = ";");
// True when an entry equals `text` ignoring case.
bool ListContainsNoCase(std::string_view text, const StringList& list);
