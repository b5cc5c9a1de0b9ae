/*
 * Hands out numbered output names as sources are first added and keeps each source beside its name
 * in `pairs`, the list that CopyAll later walks to copy the files under those names.
 */
#include "document/OutputFileMap.h"

#include <cstdio>

#include "document/PathNames.h"
#include "platform/fs/Files.h"
#include "platform/text/NoCase.h"

std::string PairListLookup(const StringPairList& list, std::string_view key) {
  for (const StringPair& pair : list) {
    if (platform::text::EqualsNoCase(pair.first, key)) return pair.second;
  }
  return std::string();
}

std::string OutputFileMap::Add(const std::string& source) {
  if (source.empty()) return std::string();
  std::string name = PairListLookup(pairs, source);
  // An empty result stands for "not mapped yet". A name built below holds at least a digit and the
  // dot, so the two cannot be confused.
  if (!name.empty()) return name;
  name = prefix + std::to_string(nextNumber) + "." + GetFileExtension(source);
  pairs.push_back({source, name});
  ++nextNumber;
  return name;
}

void OutputFileMap::CopyAll(const std::string& folder) const {
  for (const StringPair& pair : pairs) {
    // Replaced like every output file, so a link planted in the output folder
    // is replaced rather than written through.
    try {
      platform::fs::CopyFileAtomic(platform::fs::ToNative(pair.first),
                                   platform::fs::ToNative(JoinPath(folder, pair.second)));
    } catch (const platform::fs::Error&) {
    }
  }
}
