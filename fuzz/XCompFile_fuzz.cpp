// Reads containers made of the fuzzer's bytes in memory, with the readers the
// file operations use: every entry handed out has a plain name and bytes that
// lie inside the container, and for a container read whole the walk and the
// look-up by index agree, and so does the reader that opens menu files.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/XCompFile.h"

namespace {

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::pair<std::string, std::string>> walked;
  const bool whole = XCompFile::ReadAll(bytes, [&](const std::string& name, std::string_view entry) {
    if (!IsPlainName(name) || entry.size() > bytes.size()) std::abort();
    walked.emplace_back(name, std::string(entry));
  });
  for (std::uint32_t i = 0; i < 3; ++i) {
    std::string name;
    std::string entry;
    const bool found = XCompFile::ReadEntry(bytes, i, name, entry);
    if (found && (!IsPlainName(name) || entry.size() > bytes.size())) std::abort();
    // A container read whole holds exactly the entries the walk found.
    if (whole && found != (i < walked.size())) std::abort();
    if (whole && found && walked[i] != std::make_pair(name, entry)) std::abort();
  }
  std::vector<XCompFile::EntryView> entries;
  const bool viewed = XCompFile::ReadEntries(bytes, entries);
  for (const XCompFile::EntryView& entry : entries) {
    const bool inside =
        entry.data.data() >= bytes.data() && entry.data.data() + entry.data.size() <= bytes.data() + bytes.size();
    if (!IsPlainName(entry.name) || !inside) std::abort();
  }
  if (viewed && whole && entries.size() != walked.size()) std::abort();
  return 0;
}
