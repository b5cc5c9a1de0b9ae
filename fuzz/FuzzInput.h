// What the fuzz targets that read their input from a file share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzzing {

// Written over the last input in place, then cut to size: neither a renamed
// file nor a file emptied first, which the file system writes out to disk
// on close (thousands of runs a second).
inline bool WriteInPlace(const std::string& path, const std::uint8_t* data, std::size_t size) {
  {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!out.is_open()) out.open(path, std::ios::binary | std::ios::out);
    if (!out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size)) || !out.flush()) {
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::resize_file(path, size, ec);
  return !ec;
}

}  // namespace fuzzing
