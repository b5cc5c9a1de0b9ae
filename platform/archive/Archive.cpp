/*
 * Turns integers and text into archive bytes and back, the writer growing one buffer and the
 * reader moving one position forward over borrowed bytes. WriteString tries ASCII, Windows-1252
 * and UTF-16 in turn, and WriteLength supplies the prefix. ReadStringBytes undoes that prefix and
 * reports the form it met, so its callers know how to convert. Nothing in the bytes names a field
 * or its type, so reads must follow the order of the writes.
 */
#include "platform/archive/Archive.h"

#include <algorithm>
#include <limits>

#include "platform/text/Utf8.h"

namespace platform::archive {

void ArchiveWriter::WriteInt(std::int32_t value) { WriteUInt(static_cast<std::uint32_t>(value)); }

void ArchiveWriter::WriteUInt(std::uint32_t value) {
  const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                         static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
  buffer_.append(bytes, 4);
}

// The access through at() throws std::out_of_range past the end, so a patch can replace bytes but
// never lengthen the buffer.
void ArchiveWriter::PatchUInt(std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) buffer_.at(at + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void ArchiveWriter::WriteLength(std::size_t n, std::string_view what) {
  // 254 is the longest length in one byte, since 0xFF announces a longer prefix.
  if (n < 0xFF) {
    buffer_.push_back(static_cast<char>(n));
  } else if (n < 0xFFFE) {
    // A length of 300 becomes FF 2C 01. 0xFFFE and 0xFFFF are kept out of this form because the
    // reader takes them as markers.
    buffer_.push_back('\xFF');
    buffer_.push_back(static_cast<char>(n & 0xFF));
    buffer_.push_back(static_cast<char>(n >> 8));
  } else if (n <= std::numeric_limits<std::uint32_t>::max()) {
    // A length of 65534 already lands here, as FF FF FF and then FE FF 00 00.
    buffer_.append("\xFF\xFF\xFF", 3);
    WriteUInt(static_cast<std::uint32_t>(n));
  } else {
    throw Exception("archive: a string of " + std::to_string(n) + " " + std::string(what) + " is too long to store");
  }
}

void ArchiveWriter::WriteRawString(std::string_view bytes) {
  WriteLength(bytes.size(), "bytes");
  buffer_.append(bytes);
}

void ArchiveWriter::WriteString(std::string_view text) {
  // ASCII is the same bytes in every form, and most text is ASCII.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    WriteRawString(text);
    return;
  }
  if (const std::optional<std::string> narrow = text::Utf8ToCp1252(text)) {
    WriteRawString(*narrow);
    return;
  }
  const std::u16string wide = text::Utf8ToUtf16(text);
  buffer_.append("\xFF\xFE\xFF", 3);
  // The count is in units, not bytes, so a character that needs a surrogate pair counts as two.
  WriteLength(wide.size(), "UTF-16 units");
  buffer_.reserve(buffer_.size() + wide.size() * 2);
  for (const char16_t unit : wide) {
    buffer_.push_back(static_cast<char>(unit & 0xFF));
    buffer_.push_back(static_cast<char>(unit >> 8));
  }
}

void ArchiveReader::Need(std::size_t count) const {
  // Comparing with what remains avoids adding count to the position, a sum that could wrap for a
  // huge count.
  if (count > Remaining()) {
    throw Exception("unexpected end of data at byte " + std::to_string(position_) + " (" + std::to_string(count) +
                    " bytes needed, " + std::to_string(Remaining()) + " left)");
  }
}

std::string_view ArchiveReader::ReadBytes(std::size_t count) {
  Need(count);
  // The view points into the caller's bytes, so it is valid only as long as they are.
  const std::string_view out(data_.data() + position_, count);  // checked just above
  position_ += count;
  return out;
}

std::uint32_t ArchiveReader::ReadUInt() {
  const std::string_view b = ReadBytes(4);
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[3])) << 24;
}

std::int32_t ArchiveReader::ReadInt() { return static_cast<std::int32_t>(ReadUInt()); }

std::uint32_t ArchiveReader::ReadLongLength(std::uint16_t word) {
  // Only 0xFFFF leads on to a 32-bit length. In the second prefix of a 16-bit string, 0xFFFE is
  // therefore a plain length of 65534.
  if (word < 0xFFFF) return word;
  return ReadUInt();
}

std::string_view ArchiveReader::ReadStringBytes(bool& wide) {
  const std::size_t start = position_;
  std::uint32_t length = static_cast<unsigned char>(ReadBytes(1)[0]);
  wide = false;
  if (length == 0xFF) {
    const std::string_view w = ReadBytes(2);
    std::uint16_t word = static_cast<std::uint16_t>(static_cast<unsigned char>(w[0]) |
                                                    static_cast<unsigned char>(w[1]) << 8);
    if (word == 0xFFFE) {
      // The 16-bit form: a second prefix follows, counting UTF-16 units.
      wide = true;
      length = static_cast<unsigned char>(ReadBytes(1)[0]);
      if (length == 0xFF) {
        const std::string_view w2 = ReadBytes(2);
        word = static_cast<std::uint16_t>(static_cast<unsigned char>(w2[0]) | static_cast<unsigned char>(w2[1]) << 8);
        length = ReadLongLength(word);
      }
    } else {
      length = ReadLongLength(word);
    }
  }
  // The length is widened before doubling: with a 64-bit size_t, 0x80000000 units give 4294967296
  // bytes, where 32-bit arithmetic would give 0.
  const std::size_t bytes = wide ? static_cast<std::size_t>(length) * 2 : length;
  // ReadBytes would refuse this as well, but here the message can name where the string began,
  // prefix included.
  if (bytes > Remaining()) {
    throw Exception("string at byte " + std::to_string(start) + " announces " + std::to_string(bytes) +
                    " bytes, " + std::to_string(Remaining()) + " left");
  }
  return ReadBytes(bytes);
}

std::string ArchiveReader::ReadString() {
  bool wide = false;
  const std::string_view raw = ReadStringBytes(wide);
  if (raw.empty()) return std::string();  // most fields of a record are
  return wide ? text::Utf16LeToUtf8(raw) : text::Cp1252ToUtf8(raw);
}

std::string ArchiveReader::ReadRawString() {
  bool wide = false;
  const std::string_view raw = ReadStringBytes(wide);
  return wide ? text::Utf16LeToUtf8(raw) : std::string(raw);
}

// The 64-bit parameter takes signed and unsigned 32-bit counts alike without changing their value.
void ArchiveReader::CheckCount(std::int64_t count, std::size_t minBytes) const {
  if (count < 0) {
    throw Exception("invalid count " + std::to_string(count) + " at byte " + std::to_string(position_));
  }
  if (minBytes == 0) minBytes = 1;
  // Dividing cannot overflow as count * minBytes could. With 100 bytes left and 8 per element, 12
  // passes and 13 throws.
  if (static_cast<std::uint64_t>(count) > Remaining() / minBytes) {
    throw Exception("count " + std::to_string(count) + " at byte " + std::to_string(position_) + " exceeds the " +
                    std::to_string(Remaining()) + " bytes left");
  }
}

std::size_t ArchiveReader::ReadCount(std::size_t minBytes) {
  const std::int32_t count = ReadInt();
  // The count's own four bytes are consumed by now, so only the bytes after it are weighed, and an
  // error names the position behind it.
  CheckCount(count, minBytes);
  return static_cast<std::size_t>(count);
}

}  // namespace platform::archive
