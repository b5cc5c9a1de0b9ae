// Numbered output names for the files the generator copies into the output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/StringPair.h"

// The `second` of the first pair whose `first` equals `key` ignoring case;
// empty when none does.
std::string PairListLookup(const StringPairList& list, std::string_view key);

class OutputFileMap {
 public:
  // The output name for a source path: prefix, a number and the source's
  // extension ("img3.gif"); the same source always gets the same name.
  std::string Add(const std::string& source);
  // Copies every mapped source into `folder`, overwriting; failures are
  // skipped so that one missing picture does not stop the others.
  void CopyAll(const std::string& folder) const;

  StringPairList pairs;  // (source path, output name), in order of first use
  std::int32_t nextNumber = 0;
  std::string prefix;
};
