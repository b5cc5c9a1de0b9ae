// Extracts containers made of the fuzzer's bytes and checks that every file
// written stays directly inside the destination folder; reads them in memory
// and checks that every entry lies inside the bytes and has a plain name.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "document/XCompFile.h"
#include "platform/fs/Files.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const platform::fs::TempFolder root(platform::fs::TempRoot() / "velliard-fuzz", "xcomp");
  const platform::fs::TempFolder work(root.path(), "w");
  const fs::path container = work.path() / "in.ses";
  const fs::path out = work.path() / "out";
  fs::create_directories(out);
  platform::fs::WriteFileAtomic(container, std::string_view(reinterpret_cast<const char*>(data), size));

  std::uint32_t count = 0;
  std::string name;
  XCompFile::CheckHeader(container.string());
  XCompFile::GetCount(container.string(), count);
  XCompFile::GetEntryName(container.string(), 0, name);
  XCompFile::ExtractEntry(container.string(), 1, out.string());
  XCompFile::ExtractAll(container.string(), out.string());

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<XCompFile::EntryView> entries;
  if (XCompFile::ReadEntries(bytes, entries)) {
    for (const XCompFile::EntryView& entry : entries) {
      if (entry.data.data() < bytes.data() || entry.data.data() + entry.data.size() > bytes.data() + bytes.size()) {
        std::abort();
      }
      if (entry.name.empty() || entry.name.find_first_of("/\\") != std::string::npos) std::abort();
    }
  }

  for (const auto& entry : fs::recursive_directory_iterator(work.path())) {
    const fs::path& p = entry.path();
    if (p == container || p == out) continue;
    if (p.parent_path() != out || !entry.is_regular_file()) std::abort();
  }
  return 0;
}
