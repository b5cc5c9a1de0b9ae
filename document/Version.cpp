/*
 * Turns a dotted string into four integers and orders two such sets part by part. Parsing leaves
 * the parts it does not reach marked as unset, and comparison reads that mark as 0, so both depend
 * on kUnset. A malformed string surfaces as the nested exception, whose message is put together at
 * construction.
 */
#include "document/Version.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace gen {

// The qualified call matters: the overriding what() would read text_ before it is constructed.
Version::Exception::Exception(const std::string& text) : std::runtime_error("Version: " + text), text_(std::runtime_error::what()) {}

Version::Exception::Exception(const std::exception& other) : std::runtime_error(other.what()), text_(other.what()) {}

Version::Exception::Exception(const std::string& text, const Exception& inner)
    : std::runtime_error("Version: " + text),
      inner_(std::make_shared<Exception>(inner)),
      text_(std::string(std::runtime_error::what()) + "\n" + inner.what()) {}

Version::Version(const std::string& text) {
  parts_.fill(kUnset);
  std::size_t pos = 0;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const std::size_t dot = text.find('.', pos);
    const std::string piece = text.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    if (piece.empty()) throw Exception("Invalid string format \"" + text + "\"");
    // atoi's reading (blanks, a sign, digits up to the first other character),
    // clamped instead of overflowing.
    const long value = std::strtol(piece.c_str(), nullptr, 10);
    parts_[i] = static_cast<std::int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
    if (dot == std::string::npos) break;
    // After a trailing dot pos equals the text's length, so the next piece is empty: "1." throws
    // in the second round.
    pos = dot + 1;
  }
}

int Version::Compare(const Version& other) const {
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const std::int32_t a = parts_[i] == kUnset ? 0 : parts_[i];
    const std::int32_t b = other.parts_[i] == kUnset ? 0 : other.parts_[i];
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

}  // namespace gen
