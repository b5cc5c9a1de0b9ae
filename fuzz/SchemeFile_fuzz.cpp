// Reads scheme files made of the fuzzer's bytes; a file that was read must be
// written and read back again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/MenuSettings.h"
#include "document/SchemeFile.h"
#include "document/SiteToolsSettings.h"
#include "platform/archive/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MenuSettings settings;
  SiteToolsSettings siteTools;
  platform::archive::ArchiveReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!SchemeFile::Read(reader, settings, siteTools, true)) return 0;

  platform::archive::ArchiveWriter writer;
  SchemeFile::WriteBlock1(writer, settings);
  if (settings.schemeBlockKind == 2) SchemeFile::WriteBlock2(writer, settings);
  MenuSettings again;
  platform::archive::ArchiveReader back(writer.bytes());
  if (!SchemeFile::Read(back, again, siteTools, true) || !back.AtEnd()) std::abort();
  return 0;
}
