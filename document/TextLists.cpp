/*
 * Turns one text into a list of trimmed parts and back. With the default separators, a joined list
 * splits into the same parts as long as none is empty, has outer blanks or holds a semicolon or
 * comma.
 */
#include "document/TextLists.h"

#include "platform/text/NoCase.h"

void SplitStringList(std::string_view text, StringList& list, std::string_view separators) {
  std::size_t start = 0;
  // The start may equal the size after a trailing separator: "a;" ends with an empty part, which
  // is skipped.
  while (start <= text.size()) {
    const std::size_t end = text.find_first_of(separators, start);
    const std::string_view part =
        platform::text::TrimBlanks(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (!part.empty()) list.emplace_back(part);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

std::string JoinStringList(const StringList& list, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out.append(separator).push_back(' ');
    out += list[i];
  }
  return out;
}

bool ListContainsNoCase(std::string_view text, const StringList& list) {
  for (const std::string& entry : list) {
    if (platform::text::EqualsNoCase(entry, text)) return true;
  }
  return false;
}
