// Reads extension archives made of the fuzzer's bytes; a table that was read
// must be written and read back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/MenuArchive.h"
#include "document/MenuModel.h"
#include "platform/archive/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using platform::archive::ArchiveReader;
  MenuModel model;
  model.Reset();
  bool read = false;
  try {
    ArchiveReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
    read = MenuArchive::ReadExtension(reader, model);
  } catch (const ArchiveReader::Exception&) {
    return 0;
  }
  if (!read) return 0;
  platform::archive::ArchiveWriter writer;
  MenuArchive::WriteExtension(writer, model);
  MenuModel again;
  again.Reset();
  ArchiveReader reader(writer.bytes());
  if (!MenuArchive::ReadExtension(reader, again) || !reader.AtEnd()) std::abort();
  if (!(again.extensionRecords == model.extensionRecords) || again.extensionTableName != model.extensionTableName) {
    std::abort();
  }
  return 0;
}
