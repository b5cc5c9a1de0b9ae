// Applies hand-over files made of the fuzzer's bytes to a menu; a malformed
// object number may stop the import, nothing else may go wrong.
#include <boost/lexical_cast.hpp>
#include <cstdint>
#include <string_view>

#include "document/HandOver.h"
#include "document/MenuModel.h"
#include "platform/ini/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MenuModel model;
  std::int32_t hostMode = 0;
  try {
    ApplyHandOver(platform::ini::IniFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size)), model,
                  hostMode);
  } catch (const boost::bad_lexical_cast&) {
  }
  return 0;
}
