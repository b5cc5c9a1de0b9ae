// Small value types of the settings records: lists of strings and of string
// pairs, kept in the order their elements were appended.
#pragma once

#include <string>
#include <utility>
#include <vector>

using StringList = std::vector<std::string>;

struct StringPair {
  StringPair() = default;
  StringPair(std::string first, std::string second) : first(std::move(first)), second(std::move(second)) {}

  friend bool operator==(const StringPair& a, const StringPair& b) {
    return a.first == b.first && a.second == b.second;
  }
  friend bool operator!=(const StringPair& a, const StringPair& b) { return !(a == b); }

  std::string first;
  std::string second;
};

using StringPairList = std::vector<StringPair>;
