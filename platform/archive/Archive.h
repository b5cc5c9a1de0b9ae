// The binary archive form of the Windows program's files: little-endian
// 32-bit integers, length-prefixed 8-bit strings and raw bytes. The writer
// fills a buffer in memory; the reader works over bytes held by the caller and
// checks every read, and every length or count taken from the bytes, against
// what remains, so a damaged file ends in an exception and never in a large
// allocation or a read past the end.
//
// String prefix: a length below 255 takes one byte; below 0xFFFE the byte 0xFF
// and a 16-bit length; otherwise 0xFF, 0xFFFF and a 32-bit length. Text is
// UTF-8 in memory. It is stored as Windows-1252 bytes when that code page
// holds every character, so such files stay what older versions wrote and
// read; otherwise in the 16-bit character form, which older versions read
// too: 0xFF, 0xFFFE, then a prefix as above counting UTF-16 units, then
// UTF-16LE text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::archive {

class ArchiveWriter {
 public:
  // A string whose length does not fit in 32 bits.
  class Exception : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  void WriteInt(std::int32_t value);
  void WriteUInt(std::uint32_t value);
  // UTF-8 text, in the 8-bit form when Windows-1252 holds it, else in the
  // 16-bit form.
  void WriteString(std::string_view text);
  // Bytes that are no text of ours (a page as its file holds it), stored in
  // the 8-bit form as they are.
  void WriteRawString(std::string_view bytes);
  void WriteBytes(std::string_view bytes) { buffer_.append(bytes); }
  void WriteZeros(std::size_t count) { buffer_.append(count, '\0'); }

  // Room for `count` bytes in all, so that a large archive whose size is
  // known roughly is not copied as it grows.
  void Reserve(std::size_t count) { buffer_.reserve(count); }
  std::size_t size() const { return buffer_.size(); }
  // Overwrites the four bytes at `at`, written before as a placeholder (a
  // size known only once what it counts was written).
  void PatchUInt(std::size_t at, std::uint32_t value);

  const std::string& bytes() const { return buffer_; }
  // Hands the buffer over and leaves the writer empty.
  std::string Take() { return std::move(buffer_); }

 private:
  // The string prefix for a length of `n` (bytes or UTF-16 units).
  void WriteLength(std::size_t n, std::string_view what);

  std::string buffer_;
};

class ArchiveReader {
 public:
  // The bytes end before what a read needs, or they hold a value that cannot
  // be (a negative count). The text says which and where.
  class Exception : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Reads `bytes`, which must outlive the reader.
  explicit ArchiveReader(std::string_view bytes) : data_(bytes) {}

  std::int32_t ReadInt();
  std::uint32_t ReadUInt();
  // A string as UTF-8: 8-bit strings are Windows-1252.
  std::string ReadString();
  // A string written with WriteRawString: 8-bit strings as they are, a
  // 16-bit one as UTF-8.
  std::string ReadRawString();
  // The next `count` bytes, in place.
  std::string_view ReadBytes(std::size_t count);
  void Skip(std::size_t count) { ReadBytes(count); }

  // A count of elements each taking at least `minBytes` (at least 1): throws
  // when it is negative or when the elements cannot fit in what remains, so
  // the caller may reserve room for them.
  std::size_t ReadCount(std::size_t minBytes);
  // The same check for a count read otherwise.
  void CheckCount(std::int64_t count, std::size_t minBytes) const;

  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return data_.size() - position_; }
  bool AtEnd() const { return position_ == data_.size(); }

 private:
  // Throws unless `count` bytes remain.
  void Need(std::size_t count) const;
  // A length of the string prefix after its first byte 0xFF.
  std::uint32_t ReadLongLength(std::uint16_t word);
  // The bytes of the next string and whether they are UTF-16LE.
  std::string_view ReadStringBytes(bool& wide);

  std::string_view data_;
  std::size_t position_ = 0;
};

}  // namespace platform::archive
