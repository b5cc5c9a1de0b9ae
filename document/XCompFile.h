// The single-file container of menu files: the magic "XCOMPFILE" with a NUL,
// a 32-bit entry count, then the entries one after another, each its size
// (name length + data length + 8), its name length (with the NUL), the bare
// file name with its NUL and the file's bytes. All integers are 32-bit
// little-endian; there is no directory, entries are found by walking sizes.
//
// Every operation reports success as a boolean and never throws. Readers
// check every size and name against the file before they use it: an entry
// whose sizes do not fit, or whose name is not a plain file name, is refused,
// so extraction never writes outside the destination folder nor beyond the
// data that is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform::archive {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform::archive

namespace XCompFile {

// Longest entry name accepted on reading, NUL included.
constexpr std::uint32_t kMaxNameLength = 4096;

// Creates (or truncates) the file and writes an empty container.
bool Create(const std::string& path);
// True when the file begins with the exact magic.
bool CheckHeader(const std::string& path);
bool GetCount(const std::string& path, std::uint32_t& count);
// Appends the source file as a new entry named by the part of its path after
// the last '\' or '/'. The count is updated last; on failure the container
// is restored to its former length.
bool Append(const std::string& container, const std::string& source);
bool GetEntryName(const std::string& container, std::uint32_t index, std::string& name);
// Writes entry `index` to a file of its name in `folder`.
bool ExtractEntry(const std::string& container, std::uint32_t index, const std::string& folder);
// Extracts every entry in one pass. An entry with a refused name fails but the
// others are still extracted; a broken chain of sizes ends the walk. True only
// when every entry was extracted. When a file could not be created or written
// in `folder` (a full disk, not a damaged container), `writeError`, when
// given, receives the system's reason.
bool ExtractAll(const std::string& container, const std::string& folder, std::error_code* writeError = nullptr);

// An entry of a container held in memory: its name (up to its first NUL) and
// its data, which lies inside the container's bytes.
struct EntryView {
  std::string name;
  std::string_view data;
};

// True when the bytes of a container held in memory begin with the exact
// magic.
bool IsContainer(std::string_view bytes);
// The entry count of a container held in memory; false when the bytes are too
// short to hold one.
bool EntryCount(std::string_view bytes, std::uint32_t& count);
// The entries of a container held in memory, in their order, each checked as
// ExtractAll checks it before it writes anything: false when the chain of
// sizes is broken or an entry's name is not a plain file name (empty, "." or
// "..", or holding a separator). Nothing is copied.
bool ReadEntries(std::string_view bytes, std::vector<EntryView>& entries);

// The same readers over a container held in memory, for checking them
// without a disk (the fuzz target): entry `index` as GetEntryName and
// ExtractEntry find it, and every entry as ExtractAll walks them, each
// handed to `take` with its name and bytes instead of being written.
bool ReadEntry(std::string_view container, std::uint32_t index, std::string& name, std::string& data);
bool ReadAll(std::string_view container,
             const std::function<void(const std::string& name, std::string_view data)>& take);

// A container built in memory, into the bytes of an archive writer: the
// header with the entry count, then each entry, whose data is given at once
// or appended by the caller between BeginEntry and EndEntry (so that a large
// archive is written into the container's bytes directly, never copied);
// what a file had after its last entry may follow. Sizes are 32-bit: the
// caller refuses a container larger than it may be before it is used.
void BeginContainer(platform::archive::ArchiveWriter& out, std::uint32_t count);
void AddEntry(platform::archive::ArchiveWriter& out, std::string_view name, std::string_view data);
// Where the entry begins, for EndEntry.
std::size_t BeginEntry(platform::archive::ArchiveWriter& out, std::string_view name);
void EndEntry(platform::archive::ArchiveWriter& out, std::size_t entryStart);

// Copies the whole file into the archive's bytes, `chunk` bytes at a time.
bool CopyFileToArchive(const std::string& source, std::size_t chunk, platform::archive::ArchiveWriter& archive);
// Replaces `destination` with what remains in the archive; `writeError` as
// for ExtractAll.
bool CopyArchiveToFile(platform::archive::ArchiveReader& archive, std::size_t chunk, const std::string& destination,
                       std::error_code* writeError = nullptr);

}  // namespace XCompFile
