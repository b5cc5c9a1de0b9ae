// UTF-8 text back into a Windows code page: the way in for text that arrives
// as UTF-8 (XML files) and is kept in the document's code page.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/CodePage.h"

namespace platform::text {

// `utf8` as bytes of code page `codePage` (0 means 1252; 65001 keeps the
// text as it is). Characters the code page lacks and malformed sequences
// become '?'; never throws.
std::string FromUtf8(std::string_view utf8, unsigned codePage = kDefaultCodePage);

}  // namespace platform::text
