// The menu document path as it travels in a menu division's id: URL-escaped,
// then Base64 with CR LF after every 76 characters.
#pragma once

#include <string>

namespace addin {

// Each step has room for kMaxEncodedBytes - 1 bytes; a longer result raises
// AddinException "Unable to escape path." or "Unable to encode path.".
constexpr std::size_t kMaxEncodedBytes = 5200;

std::string EncodeMenuPath(const std::string& path);
// Skips every character outside the Base64 alphabet (line breaks, '=' fill);
// AddinException "Unable to decode path." or "Unable to unescape path." when
// a step overflows.
std::string DecodeMenuPath(const std::string& text);

}  // namespace addin
