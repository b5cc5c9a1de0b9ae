/*
 * Writes and reads a container of named entries, held either in a file on disk or in memory.
 * Reading takes the count, then follows entry sizes, to one index through SeekEntry or over the
 * whole chain through WalkAll, before the data is copied out. DoReadEntries repeats the same
 * checks directly on bytes, while the other memory readers wrap the bytes in a stream and share
 * the file code. Operations that can fail on files or allocation run under NoThrow, which turns an
 * exception into false. No state outlives a call, except what the caller's archive writer or
 * reader holds.
 */
#include "document/XCompFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/archive/Archive.h"
#include "platform/fs/Files.h"

namespace XCompFile {
namespace {

constexpr char kMagic[10] = {'X', 'C', 'O', 'M', 'P', 'F', 'I', 'L', 'E', '\0'};
// The count follows the ten bytes of magic and takes four, so an empty container is exactly 14
// bytes long.
constexpr std::uint64_t kCountOffset = 10;
constexpr std::uint64_t kFirstEntry = 14;
// Entry size and name length.
constexpr std::uint64_t kEntryHeader = 8;
// The least an entry takes: its header and a name of one NUL.
constexpr std::uint64_t kMinEntry = kEntryHeader + 1;
constexpr std::size_t kEntryChunk = 1024;

// The result of fclose is dropped here, so code that has written to a file ends with Close() to
// learn of a late failure. An empty File does not reach this call.
struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

File Open(const std::string& path, const char* mode) { return File(std::fopen(path.c_str(), mode)); }

// Keeps the first reason a file could not be written, for callers that tell
// a full disk from a damaged container.
void NoteWriteError(std::error_code* error) {
  // EIO stands in when errno is 0, because an error_code of value 0 would read as success. Callers
  // clear errno just before the operation, so that an older value is not reported.
  if (error != nullptr && !*error) *error = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

// Closes a file that was written to; false when the last writes failed.
bool Close(File& file, std::error_code* writeError = nullptr) {
  // Ownership is given up first, so the deleter cannot close the stream a second time.
  std::FILE* f = file.release();
  if (f == nullptr) return false;
  // The error flag has to be read before fclose ends the stream. Both results count: buffered
  // bytes may reach the disk only during fclose, and an earlier failed write does not make fclose
  // fail.
  const bool ok = std::ferror(f) == 0;
  errno = 0;
  const bool closed = std::fclose(f) == 0;
  if (!closed) NoteWriteError(writeError);
  return closed && ok;
}

bool Seek(std::FILE* f, std::uint64_t offset) {
  return offset <= static_cast<std::uint64_t>(INT64_MAX) && std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
}

// Leaves the position at the end of the file. DoAppend relies on that to write there; whoever
// wants to read must seek first.
bool Size(std::FILE* f, std::uint64_t& size) {
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(f);
  if (end < 0) return false;
  size = static_cast<std::uint64_t>(end);
  return true;
}

bool ReadU32(std::FILE* f, std::uint32_t& value) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  // Built byte by byte, so the host's byte order does not matter: 2C 01 00 00 gives 44 + 1 * 256 =
  // 300. Widening before the shift keeps the top byte out of a signed int's sign bit.
  value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
          static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  return true;
}

bool WriteU32(std::FILE* f, std::uint32_t value) {
  const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
  return std::fwrite(b, 1, 4, f) == 4;
}

bool ReadCount(std::FILE* f, std::uint32_t& count) {
  count = 0;
  return Seek(f, kCountOffset) && ReadU32(f, count);
}

// Copies `count` bytes from the source's position to the destination's; a
// source that ends early is a failure, not a shorter copy.
bool CopyData(std::FILE* source, std::uint64_t count, std::size_t chunk, std::FILE* destination,
              std::error_code* writeError = nullptr) {
  std::vector<char> buffer(chunk);
  while (count > 0) {
    // For 2500 bytes and a chunk of 1024 the reads are 1024, 1024 and 452, so nothing past the
    // requested range is consumed.
    const std::size_t want = count < chunk ? static_cast<std::size_t>(count) : chunk;
    const std::size_t got = std::fread(buffer.data(), 1, want, source);
    // Cleared after the read, so that a reason noted below comes from the write.
    errno = 0;
    if (got > 0 && std::fwrite(buffer.data(), 1, got, destination) != got) {
      NoteWriteError(writeError);
      return false;
    }
    count -= got;
    if (got < want) break;
  }
  // Bytes copied before a failure are already in the destination. Extract removes the file and
  // DoAppend cuts the container back.
  return count == 0 && std::ferror(source) == 0;
}

// The part of a path after its last '\' or '/'.
std::string BareName(const std::string& path) {
  // Both separators count on every platform, so "a/b\c.txt" gives "c.txt".
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name that can only name a file directly inside the destination folder,
// and never the container itself.
bool IsSafeName(const std::string& name, const std::string& container) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("\\/") != std::string::npos) return false;
  // Extracting into the container's own folder under its own name would truncate the file being
  // read.
  return name != BareName(container);
}

struct Entry {
  std::uint64_t start = 0;
  std::uint32_t size = 0;
  std::uint32_t nameLength = 0;
  std::string name;

  // With the name "a.txt" and 3 bytes of data, nameLength is 6 and size is 17. An entry at 14 then
  // has its data at 28, and the next entry starts at 31.
  std::uint64_t DataStart() const { return start + kEntryHeader + nameLength; }
  // Cannot wrap below zero once ReadEntry has accepted the entry, so call it only after that.
  std::uint64_t DataLength() const { return size - kEntryHeader - nameLength; }
};

// Reads and checks the entry header at `start`: its sizes must fit together
// and within the file, and its name must be readable.
bool ReadEntry(std::FILE* f, std::uint64_t start, std::uint64_t fileSize, Entry& entry) {
  entry.start = start;
  // Testing start first keeps the unsigned subtraction from wrapping. At least 9 bytes remain
  // afterwards, so room below is at least 1.
  if (start > fileSize || fileSize - start < kMinEntry) return false;
  if (!Seek(f, start) || !ReadU32(f, entry.size) || !ReadU32(f, entry.nameLength)) return false;
  const std::uint64_t room = fileSize - start - kEntryHeader;
  // Checked before the name buffer is allocated, so a damaged length cannot ask for more than
  // kMaxNameLength bytes.
  if (entry.nameLength == 0 || entry.nameLength > kMaxNameLength || entry.nameLength > room) return false;
  // The lower bound also makes size at least 9, so a walk that adds it to the offset always moves
  // forward.
  if (entry.size < kEntryHeader + entry.nameLength || entry.size > fileSize - start) return false;
  std::string raw(entry.nameLength, '\0');
  // The two integers just read leave the stream at the name, so no seek is needed.
  if (std::fread(raw.data(), 1, raw.size(), f) != raw.size()) return false;
  // nameLength keeps the stored length even when the name is cut short, since the data starts
  // after all the stored name bytes.
  entry.name.assign(raw.c_str());  // the name ends at its first NUL
  return true;
}

// Walks the chain of sizes to entry `index`; false when an entry before it
// cannot be read or is damaged.
bool SeekEntry(std::FILE* f, std::uint32_t index, std::uint64_t fileSize, Entry& entry) {
  std::uint32_t count = 0;
  // A count that reads as negative holds no entry, as for ExtractAll.
  if (!ReadCount(f, count) || static_cast<std::int32_t>(count) < 1 || index >= count) return false;
  std::uint64_t offset = kFirstEntry;
  // Needs no end test: index is below count, so the loop returns at the match or at the first bad
  // entry. For index 1 after a 17-byte entry it reads at 14, then at 31.
  for (std::uint32_t i = 0;; ++i) {
    if (!ReadEntry(f, offset, fileSize, entry)) return false;
    if (i == index) return true;
    offset += entry.size;
  }
}

// Writes the entry's data to its file in `folder`; a failed copy leaves no
// file behind.
bool Extract(std::FILE* f, const Entry& entry, const std::string& container, const std::string& folder,
             std::error_code* writeError) {
  // Refused before anything is opened, so an existing file in the folder is not touched.
  if (!IsSafeName(entry.name, container)) return false;
  const std::filesystem::path target = std::filesystem::path(folder) / entry.name;
  errno = 0;
  File out = Open(target.string(), "wb");
  if (!out) {
    NoteWriteError(writeError);
    return false;
  }
  bool ok = Seek(f, entry.DataStart()) && CopyData(f, entry.DataLength(), kEntryChunk, out.get(), writeError);
  // Close stands on the left so that it runs even after a failed copy. It also has to come before
  // the removal, since Windows does not normally delete a file that is still open.
  ok = Close(out, writeError) && ok;
  if (!ok) {
    // With an error_code the removal does not throw, and the result stays false whether or not it
    // succeeds.
    std::error_code ec;
    std::filesystem::remove(target, ec);
  }
  return ok;
}

bool DoCreate(const std::string& path) {
  File f = Open(path, "wb");
  if (!f) return false;
  // Magic and a zero count make up the whole 14 bytes; an existing file was already emptied by the
  // open.
  const bool ok = std::fwrite(kMagic, 1, sizeof kMagic, f.get()) == sizeof kMagic && WriteU32(f.get(), 0);
  return Close(f) && ok;
}

bool DoCheckHeader(const std::string& path) {
  File f = Open(path, "rb");
  if (!f) return false;
  char head[sizeof kMagic];
  // The length test comes first, so a file shorter than the magic is refused without comparing
  // unset bytes. The count and entries are not looked at.
  return std::fread(head, 1, sizeof head, f.get()) == sizeof head && std::memcmp(head, kMagic, sizeof head) == 0;
}

bool DoGetCount(const std::string& path, std::uint32_t& count) {
  File f = Open(path, "rb");
  return f && ReadCount(f.get(), count);
}

bool DoAppend(const std::string& container, const std::string& source) {
  // "r+b" keeps the contents and fails when the container does not exist, where "wb" would empty
  // it.
  File out = Open(container, "r+b");
  if (!out) return false;
  std::uint64_t end = 0;
  // The old length serves twice: the position now stands there for the writes below, and a failure
  // cuts the file back to it.
  if (!Size(out.get(), end)) return false;
  File in = Open(source, "rb");
  if (!in) return false;
  std::uint64_t length = 0;
  // Size left the source at its end, so it must be rewound before copying.
  if (!Size(in.get(), length) || !Seek(in.get(), 0)) return false;

  const std::string name = BareName(source);
  const std::uint64_t nameLength = name.size() + 1;
  // Added up in 64 bits, so the comparison below sees the true sum and not one that has wrapped.
  const std::uint64_t entrySize = nameLength + length + kEntryHeader;
  // Sizes are 32-bit: a file too large for them is refused, not cut.
  if (entrySize > UINT32_MAX) return false;

  // The entry goes out first and is flushed before the count is touched, so a write error shows up
  // while the old count still describes the file. The flush also allows the switch from writing to
  // reading on this stream.
  bool ok = WriteU32(out.get(), static_cast<std::uint32_t>(entrySize)) &&
            WriteU32(out.get(), static_cast<std::uint32_t>(nameLength)) &&
            std::fwrite(name.c_str(), 1, nameLength, out.get()) == nameLength &&
            CopyData(in.get(), length, kEntryChunk, out.get()) && std::fflush(out.get()) == 0;
  std::uint32_t count = 0;
  // ReadCount leaves the position behind the count, and a stream needs repositioning between a
  // read and a write, hence the second seek. The limit keeps count + 1 from wrapping to 0.
  ok = ok && ReadCount(out.get(), count) && count < UINT32_MAX && Seek(out.get(), kCountOffset) &&
       WriteU32(out.get(), count + 1);
  ok = Close(out) && ok;
  if (!ok) {
    // Bytes left behind the last counted entry would be taken for the next
    // entry's start by a later append.
    std::error_code ec;
    std::filesystem::resize_file(container, end, ec);
  }
  return ok;
}

bool DoGetEntryName(const std::string& container, std::uint32_t index, std::string& name) {
  File f = Open(container, "rb");
  std::uint64_t size = 0;
  Entry entry;
  if (!f || !Size(f.get(), size) || !SeekEntry(f.get(), index, size, entry)) return false;
  // Assigned only after the walk succeeded, so the caller's string is unchanged on failure.
  name = entry.name;
  return true;
}

bool DoExtractEntry(const std::string& container, std::uint32_t index, const std::string& folder) {
  File f = Open(container, "rb");
  std::uint64_t size = 0;
  Entry entry;
  if (!f || !Size(f.get(), size) || !SeekEntry(f.get(), index, size, entry)) return false;
  return Extract(f.get(), entry, container, folder, nullptr);
}

// Walks every entry of the open container in one pass, handing each to
// `take`; false when an entry failed there or the chain of sizes broke.
template <class Take>
bool WalkAll(std::FILE* f, Take&& take) {
  std::uint64_t size = 0;
  std::uint32_t count = 0;
  if (!Size(f, size) || !ReadCount(f, count)) return false;
  // An empty container is a success here, with nothing to hand out, while SeekEntry fails on it
  // because no index can match.
  if (static_cast<std::int32_t>(count) < 1) return true;
  // Every entry takes at least kMinEntry bytes, so a count the file cannot
  // hold is refused before any work.
  if (size < kFirstEntry || count > (size - kFirstEntry) / kMinEntry) return false;
  bool ok = true;
  std::uint64_t offset = kFirstEntry;
  for (std::uint32_t i = 0; i < count; ++i) {
    Entry entry;
    // A bad header ends the walk, because the next offset depends on this size. ReadEntry seeks to
    // an absolute offset, so take may leave the stream anywhere.
    if (!ReadEntry(f, offset, size, entry)) return false;
    // take stands on the left so that later entries are still handed over after one has failed.
    ok = take(entry) && ok;
    offset += entry.size;
  }
  return ok;
}

bool DoExtractAll(const std::string& container, const std::string& folder, std::error_code* writeError) {
  File f = Open(container, "rb");
  return f && WalkAll(f.get(),
                      [&](const Entry& entry) { return Extract(f.get(), entry, container, folder, writeError); });
}

// The entry's bytes, for the readers over memory; checked as Extract checks.
bool ReadData(std::FILE* f, const Entry& entry, std::string& data) {
  // There is no container file to collide with, and the empty name passed instead matches nothing,
  // since empty entry names were refused before.
  if (!IsSafeName(entry.name, std::string())) return false;
  // DataLength was checked against the stream's size in ReadEntry, which bounds this allocation.
  data.assign(static_cast<std::size_t>(entry.DataLength()), '\0');
  return Seek(f, entry.DataStart()) && std::fread(data.data(), 1, data.size(), f) == data.size();
}

bool DoReadEntry(std::string_view container, std::uint32_t index, std::string& name, std::string& data) {
  // A stream over the bytes lets memory go through the same Size, SeekEntry and ReadEntry as a
  // file.
  const auto f = platform::fs::OpenMemoryStream(container);
  std::uint64_t size = 0;
  Entry entry;
  // data may already have been resized when this fails, so use it only after true; name is set
  // last.
  if (!f || !Size(f.get(), size) || !SeekEntry(f.get(), index, size, entry) || !ReadData(f.get(), entry, data)) {
    return false;
  }
  name = entry.name;
  return true;
}

bool DoReadAll(std::string_view container,
               const std::function<void(const std::string& name, std::string_view data)>& take) {
  const auto f = platform::fs::OpenMemoryStream(container);
  return f && WalkAll(f.get(), [&](const Entry& entry) {
           // Lives for one round only: take must copy what it wants to keep, as the view it
           // receives ends with this string.
           std::string data;
           if (!ReadData(f.get(), entry, data)) return false;
           take(entry.name, data);
           return true;
         });
}

bool DoCopyFileToArchive(const std::string& source, std::size_t chunk, platform::archive::ArchiveWriter& archive) {
  File in = Open(source, "rb");
  // A chunk of 0 has to be refused, since got < chunk could not become true and the loop would not
  // end.
  if (!in || chunk == 0) return false;
  std::vector<char> buffer(chunk);
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, chunk, in.get());
    archive.WriteBytes(std::string_view(buffer.data(), got));
    // A short read is the only way out. A 2048-byte file with a chunk of 1024 therefore takes
    // three reads, the last one empty.
    if (got < chunk) break;
  }
  // Tells the end of the file from a read error, as both give a short read. After a failure the
  // archive still holds the bytes written so far.
  return std::ferror(in.get()) == 0;
}

bool DoCopyArchiveToFile(platform::archive::ArchiveReader& archive, std::size_t chunk, const std::string& destination,
                         std::error_code* writeError) {
  // With a chunk of 0 each round would take nothing and the archive would not reach its end.
  if (chunk == 0) return false;
  std::error_code ec;
  // A failed removal, such as for a missing file, is ignored; the open below decides.
  std::filesystem::remove(destination, ec);
  errno = 0;
  File out = Open(destination, "wb");
  if (!out) {
    NoteWriteError(writeError);
    return false;
  }
  bool ok = true;
  while (ok && !archive.AtEnd()) {
    // Limited to what is left, so the last round does not ask the reader for more than it has.
    const std::size_t n = archive.Remaining() < chunk ? archive.Remaining() : chunk;
    const std::string_view bytes = archive.ReadBytes(n);
    errno = 0;
    ok = std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
    if (!ok) NoteWriteError(writeError);
  }
  return Close(out, writeError) && ok;
}

std::uint32_t U32At(std::string_view bytes, std::uint64_t at) {
  // Reads unchecked, so the caller must ensure that four bytes exist at the offset. Going through
  // unsigned char prevents sign extension, which could turn a byte of FF into FFFFFFFF.
  const auto b = [&](std::uint64_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

// The same checks as ReadEntry and Extract, on bytes in memory.
bool DoReadEntries(std::string_view bytes, std::vector<EntryView>& entries) {
  // On failure the list may hold the entries before the bad one, so use it only when the result is
  // true.
  entries.clear();
  const std::uint64_t size = bytes.size();
  if (size < kFirstEntry) return false;
  const std::uint32_t count = U32At(bytes, kCountOffset);
  if (static_cast<std::int32_t>(count) < 1) return true;
  if (count > (size - kFirstEntry) / kMinEntry) return false;
  // Follows the capacity check, so a damaged count cannot reserve more than the bytes could hold.
  entries.reserve(count);
  std::uint64_t start = kFirstEntry;
  for (std::uint32_t i = 0; i < count; ++i) {
    // At least 9 bytes must remain, which covers both U32At reads below.
    if (start > size || size - start < kMinEntry) return false;
    const std::uint32_t entrySize = U32At(bytes, start);
    const std::uint32_t nameLength = U32At(bytes, start + 4);
    const std::uint64_t room = size - start - kEntryHeader;
    if (nameLength == 0 || nameLength > kMaxNameLength || nameLength > room) return false;
    if (entrySize < kEntryHeader + nameLength || entrySize > size - start) return false;
    const std::string_view raw = bytes.substr(start + kEntryHeader, nameLength);
    EntryView entry;
    // When no NUL is found, substr takes the whole stored name.
    entry.name.assign(raw.substr(0, raw.find('\0')));  // the name ends at its first NUL
    // One refused name fails the whole call, whereas WalkAll goes on to the next entry.
    if (entry.name.empty() || entry.name == "." || entry.name == ".." ||
        entry.name.find_first_of("\\/") != std::string::npos) {
      return false;
    }
    // Only a view, so the caller must keep the container's bytes alive as long as the entries; the
    // name is a copy.
    entry.data = bytes.substr(start + kEntryHeader + nameLength, entrySize - kEntryHeader - nameLength);
    entries.push_back(std::move(entry));
    start += entrySize;
  }
  return true;
}

// Runs an operation so that nothing escapes it.
template <class F>
bool NoThrow(F&& f) {
  // Covers failed allocations, filesystem errors and whatever a caller's callback throws; all of
  // them look like an ordinary false.
  try {
    return f();
  } catch (...) {
    return false;
  }
}

}  // namespace

bool Create(const std::string& path) {
  return NoThrow([&] { return DoCreate(path); });
}
bool CheckHeader(const std::string& path) {
  return NoThrow([&] { return DoCheckHeader(path); });
}
bool GetCount(const std::string& path, std::uint32_t& count) {
  return NoThrow([&] { return DoGetCount(path, count); });
}
bool Append(const std::string& container, const std::string& source) {
  return NoThrow([&] { return DoAppend(container, source); });
}
bool GetEntryName(const std::string& container, std::uint32_t index, std::string& name) {
  return NoThrow([&] { return DoGetEntryName(container, index, name); });
}
bool ExtractEntry(const std::string& container, std::uint32_t index, const std::string& folder) {
  return NoThrow([&] { return DoExtractEntry(container, index, folder); });
}
bool ExtractAll(const std::string& container, const std::string& folder, std::error_code* writeError) {
  return NoThrow([&] { return DoExtractAll(container, folder, writeError); });
}
// substr shortens its range on a short input, which then simply compares unequal.
bool IsContainer(std::string_view bytes) { return bytes.substr(0, sizeof kMagic) == std::string_view(kMagic, sizeof kMagic); }

bool EntryCount(std::string_view bytes, std::uint32_t& count) {
  // Fourteen bytes are needed for the count at offsets 10 to 13. The value is passed on raw,
  // although the readers take one above INT32_MAX as no entries.
  if (bytes.size() < kFirstEntry) return false;
  count = U32At(bytes, kCountOffset);
  return true;
}

bool ReadEntries(std::string_view bytes, std::vector<EntryView>& entries) {
  return NoThrow([&] { return DoReadEntries(bytes, entries); });
}

void BeginContainer(platform::archive::ArchiveWriter& out, std::uint32_t count) {
  out.WriteBytes(std::string_view(kMagic, sizeof kMagic));
  // Written once and not adjusted later, so the caller must know the number of entries beforehand
  // and add exactly that many.
  out.WriteUInt(count);
}

std::size_t BeginEntry(platform::archive::ArchiveWriter& out, std::string_view name) {
  const std::size_t start = out.size();
  out.WriteUInt(0);  // the entry's size, set by EndEntry
  // The stored length includes the NUL written below, so "a.txt" is recorded as 6.
  out.WriteUInt(static_cast<std::uint32_t>(name.size() + 1));
  out.WriteBytes(name);
  out.WriteZeros(1);
  return start;
}

void EndEntry(platform::archive::ArchiveWriter& out, std::size_t entryStart) {
  // Everything written since BeginEntry counts, header included: a start of 14 and an end of 31
  // give 17. Close one entry before beginning the next, or the first size would cover both.
  out.PatchUInt(entryStart, static_cast<std::uint32_t>(out.size() - entryStart));
}

void AddEntry(platform::archive::ArchiveWriter& out, std::string_view name, std::string_view data) {
  const std::size_t start = BeginEntry(out, name);
  out.WriteBytes(data);
  EndEntry(out, start);
}

bool ReadEntry(std::string_view container, std::uint32_t index, std::string& name, std::string& data) {
  return NoThrow([&] { return DoReadEntry(container, index, name, data); });
}
bool ReadAll(std::string_view container,
             const std::function<void(const std::string& name, std::string_view data)>& take) {
  // If take throws, the walk stops there and the result is false, but entries already handed over
  // are not taken back.
  return NoThrow([&] { return DoReadAll(container, take); });
}
bool CopyFileToArchive(const std::string& source, std::size_t chunk, platform::archive::ArchiveWriter& archive) {
  return NoThrow([&] { return DoCopyFileToArchive(source, chunk, archive); });
}
bool CopyArchiveToFile(platform::archive::ArchiveReader& archive, std::size_t chunk, const std::string& destination,
                       std::error_code* writeError) {
  return NoThrow([&] { return DoCopyArchiveToFile(archive, chunk, destination, writeError); });
}

}  // namespace XCompFile
