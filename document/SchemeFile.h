// Scheme files (.kvs): the look of a menu, as a flat stream of the menu
// settings fields a skin carries. Block 1 holds the first word (the number of
// blocks: 2 when block 2 follows), the twenty per-level records and a short
// tail; block 2 the layout, effects and skin fields. Integers are 32-bit
// little-endian; a string is its 32-bit length, its bytes and a NUL. Text
// is stored in Windows-1252 when that code page holds it, else as UTF-8
// behind the bytes EF BB BF.
//
// Scheme files live in the program folder's "Schemes" folder as <name>.kvs;
// they are found there whatever the case of the folder and file names.
//
// Messages go through platform::ui with the caption "Tarnwick Studio", unless
// the operation's quiet flag is set (and, for reading, unless the program is in
// quiet mode).
#pragma once

#include <cstdint>
#include <string>

class MenuModel;
class MenuTreeListener;
struct MenuSettings;
struct SiteToolsSettings;

namespace platform::archive {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform::archive

namespace SchemeFile {

// The most font names a level record may hold.
constexpr std::int32_t kMaxFontNames = 100;
// Strings of this length or more are not read: the field is emptied.
constexpr std::uint32_t kMaxStringLength = 0x100000;
// The fourth item of block 1's tail, written always and skipped on reading.
constexpr std::int32_t kBlock1Constant = 1002;

// Writes block 1, and block 2 when `settings.schemeBlockKind` is 2, replacing
// the file at `path` through a temporary file. Unless quiet, asks before
// replacing an existing file and reports a failure. False when the answer was
// not Yes or the file could not be written.
bool Write(bool quiet, const MenuSettings& settings, const SiteToolsSettings& siteTools, const std::string& path);

// Reads block 1 and, when its first word is 2, block 2. A level with more than
// kMaxFontNames names or bytes that end before the blocks they announce (an
// empty or truncated file) make the file invalid: the records are left as
// they were, "Error: Invalid file format" is shown unless quiet, `failure`
// (when given) says why, and the result is false. The values are taken as
// the file holds them: callers that hand them on check them
// (Document::CheckStoredValues), as ReadFile and ReadIntoMenu do.
bool Read(platform::archive::ArchiveReader& archive, MenuSettings& settings, SiteToolsSettings& siteTools, bool quiet,
          std::string* failure = nullptr);
// Read of the file at `path`; "Error: could not open <path>" and false when it
// cannot be read. A value that is not of its option's kind is refused and
// reported naming the file, and the option keeps its default.
bool ReadFile(bool quiet, const std::string& path, MenuSettings& settings, SiteToolsSettings& siteTools);
// Reads the scheme `name` (GetPath) into the model's settings, then normalises
// them and tells `listener` whatever the outcome. False at once without a
// model; false for a name that is not a plain file name.
bool LoadByName(bool quiet, const std::string& name, MenuModel* model, MenuTreeListener* listener);
// Read into the model's settings, quietly; `source` names the scheme in the
// report of refused values.
bool ReadIntoMenu(platform::archive::ArchiveReader& archive, MenuModel& model,
                  const std::string& source = "scheme file");
// <folder>/Schemes/<name>.kvs, of the user's folder, the program folder or the
// executable's folder, the first that has it (FindProgramFile).
std::string GetPath(const std::string& name);
// Where a scheme of that name is saved: the schemes folder of the program
// folder, or of the user's own folder when the program folder cannot be
// written (made when missing).
std::string GetWritePath(const std::string& name);

void WriteBinaryInt(std::int32_t value, platform::archive::ArchiveWriter& archive);
void WriteBinaryString(const std::string& value, platform::archive::ArchiveWriter& archive);
void ReadBinaryInt(platform::archive::ArchiveReader& archive, std::int32_t& value);
// A length of kMaxStringLength or more empties the field and reads nothing
// more; otherwise the text is kept up to its first NUL.
void ReadBinaryString(platform::archive::ArchiveReader& archive, std::string& value);

void WriteBlock1(platform::archive::ArchiveWriter& archive, const MenuSettings& settings);
void WriteBlock2(platform::archive::ArchiveWriter& archive, const MenuSettings& settings);

}  // namespace SchemeFile
