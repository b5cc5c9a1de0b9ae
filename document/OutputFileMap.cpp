#include "document/OutputFileMap.h"

#include <cstdio>
#include <filesystem>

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
  if (!name.empty()) return name;
  name = prefix + std::to_string(nextNumber) + "." + GetFileExtension(source);
  pairs.push_back({source, name});
  ++nextNumber;
  return name;
}

void OutputFileMap::CopyAll(const std::string& folder) const {
  for (const StringPair& pair : pairs) {
    std::error_code ec;
    std::filesystem::copy_file(platform::fs::ToNative(pair.first), platform::fs::ToNative(JoinPath(folder, pair.second)),
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
}
