/*
 * Turns menu settings into the byte stream of a scheme file and back. The stream has no field
 * tags, so the order of the calls and of the table entries is the format, and the writing and
 * reading sides must change together. LoadByName turns a name into a path for ReadFile, which
 * loads the bytes, lets Read decode them and then checks the values; ReadIntoMenu does the same
 * from an archive that is already open. Read decodes into a copy and hands it over at the end,
 * while Write builds the whole stream in memory before it saves.
 */
#include "document/SchemeFile.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <stdexcept>
#include <system_error>

#include "document/MenuModel.h"
#include "document/MenuSettings.h"
#include "document/MenuTreeListener.h"
#include "document/PathNames.h"
#include "document/ProgramFolder.h"
#include "document/QuietMode.h"
#include "document/SettingsFields.h"
#include "document/SettingsHooks.h"
#include "document/SiteToolsSettings.h"
#include "document/StoredValues.h"
#include "platform/archive/Archive.h"
#include "platform/fs/Files.h"
#include "platform/text/Utf8.h"
#include "platform/ui/UiService.h"

using platform::archive::ArchiveReader;
using platform::archive::ArchiveWriter;

namespace SchemeFile {
namespace {

const char kCaption[] = "Tarnwick Studio";

// The mark before a string that Windows-1252 cannot hold: the rest is UTF-8.
// Older readers keep the string's place in the stream and show its bytes.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// One entry of a stream layout: the offset is the key for looking the field up in
// MenuSettingsFields, and the flag picks the string or the integer lookup.
struct Field {
  bool isString;
  std::uint16_t offset;
};
constexpr Field I(std::uint16_t offset) { return {false, offset}; }
constexpr Field S(std::uint16_t offset) { return {true, offset}; }

// Block 1 after the level records, with the constant between 1600 and 1620.
constexpr Field kBlock1Head[] = {I(1600)};
// Follows the constant that WriteBlock1 and ReadBlock1 handle by hand between the two tables.
constexpr Field kBlock1Tail[] = {I(1620), S(1612), I(1616), S(1716), S(1608)};

// Entries stand in stream order, not offset order. Sorting them, inserting one or changing a kind
// would shift what follows in existing files.
constexpr Field kBlock2[] = {
    I(1936), I(1916), I(1924), I(1944), I(1940), I(1956), I(1948), I(1928), I(1976), I(1980), I(1952), S(1960),
    I(1984), I(1988), I(1996), I(1964), I(1992), I(1968), I(1972), I(1932), I(2004), S(2000), I(1920), I(1908),
    I(1912), I(2640), I(2660), I(2680), I(3000), I(2996), S(2988), S(2992), I(2984), I(2976), I(2800), I(2792),
    I(2788), S(2784), I(2780), S(2776), I(2772), I(3032), I(3036), I(3040), I(3140), I(3144), I(3148), I(3320),
    S(3096), I(3100), I(3324), I(2760), I(2764), I(2768), I(3332), I(3336)};

// A lookup gives null when the offset has no field of the wanted kind. Stopping here keeps a wrong
// table entry from putting the stream out of step.
template <class T>
T& Checked(T* field, std::uint16_t offset) {
  if (field == nullptr) throw std::logic_error("scheme file: no field of that kind at " + std::to_string(offset));
  return *field;
}

template <std::size_t N>
void WriteFields(ArchiveWriter& w, const MenuSettings& s, const Field (&fields)[N]) {
  const auto& table = MenuSettingsFields();
  for (const Field& f : fields) {
    if (f.isString) {
      WriteBinaryString(Checked(table.String(s, f.offset), f.offset), w);
    } else {
      WriteBinaryInt(Checked(table.Int(s, f.offset), f.offset), w);
    }
  }
}

template <std::size_t N>
void ReadFields(ArchiveReader& r, MenuSettings& s, const Field (&fields)[N]) {
  const auto& table = MenuSettingsFields();
  for (const Field& f : fields) {
    if (f.isString) {
      ReadBinaryString(r, Checked(table.String(s, f.offset), f.offset));
    } else {
      ReadBinaryInt(r, Checked(table.Int(s, f.offset), f.offset));
    }
  }
}

// Thrown inside Read for a font count beyond the limit.
struct InvalidFontCount {};

// Mirrors WriteBlock1 item by item.
void ReadBlock1(ArchiveReader& r, MenuSettings& s) {
  ReadBinaryInt(r, s.schemeBlockKind);
  for (std::size_t k = 0; k < MenuSettings::kLevelEntries; ++k) {
    ReadBinaryInt(r, s.levelFlagA[k]);
    std::int32_t count = 0;
    ReadBinaryInt(r, count);
    // A count of 100 passes and 101 makes the file invalid. With zero or a negative count the loop
    // below does not run and the list stays empty.
    if (count > kMaxFontNames) throw InvalidFontCount();
    StringList& names = s.fontFaceLists[k];
    // The settings passed in already hold names, and without this the file's names would be added
    // to them.
    names.clear();
    for (std::int32_t i = 0; i < count; ++i) {
      std::string name;
      ReadBinaryString(r, name);
      names.push_back(std::move(name));
    }
    std::int32_t flags = 0;
    ReadBinaryInt(r, flags);
    // Two flags share one integer: 1 sets the first, 2 the second, 3 both. Higher bits are
    // ignored.
    s.levelFlagB[k] = flags & 1;
    s.levelFlagC[k] = (flags >> 1) & 1;
    for (std::size_t j = 0; j < 3; ++j) {
      ReadBinaryString(r, s.colors[k][j]);
      ReadBinaryInt(r, s.levelStyle[k][j]);
    }
    ReadBinaryString(r, s.fontSizes[k]);
    ReadBinaryInt(r, s.levelFlagD[k]);
    ReadBinaryInt(r, s.levelFlagE[k]);
    ReadBinaryString(r, s.bgColors[k]);
  }
  ReadFields(r, s, kBlock1Head);
  // Read to move past the item; its value is not compared with kBlock1Constant.
  std::int32_t constant = 0;
  ReadBinaryInt(r, constant);
  ReadFields(r, s, kBlock1Tail);
}

void ShowError(const std::string& text) {
  platform::ui::MessageBox box;
  box.text = text;
  box.caption = kCaption;
  box.buttons = platform::ui::Buttons::Ok;
  box.icon = platform::ui::Icon::Error;
  box.defaultAnswer = platform::ui::Answer::Ok;
  platform::ui::Show(box);
}

// Used on the reading side. Write looks at its own argument alone, so it can still ask and report
// in quiet mode.
bool Quiet(bool quiet) { return quiet || IsQuietMode(); }

// A scheme name names a file in the scheme folder and nothing else.
bool IsPlainName(const std::string& name) {
  // The length 3 puts the NUL into the searched set; a plain literal would end before it.
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("\\/\0", 3)) == std::string::npos;
}

}  // namespace

void WriteBinaryInt(std::int32_t value, ArchiveWriter& archive) { archive.WriteInt(value); }

// The length counts the mark but not the closing NUL. "é" is stored as length 1 and the byte E9;
// "Ж" is not in Windows-1252 and becomes length 5, EF BB BF D0 96.
void WriteBinaryString(const std::string& value, ArchiveWriter& archive) {
  const std::optional<std::string> narrow = platform::text::Utf8ToCp1252(value);
  // A Windows-1252 text that happens to begin with the mark's bytes is
  // marked too, or it would read back as something else.
  const bool marked = !narrow || narrow->compare(0, kUtf8Mark.size(), kUtf8Mark) == 0;
  const std::string bytes = marked ? std::string(kUtf8Mark) + platform::text::RepairUtf8(value) : *narrow;
  archive.WriteUInt(static_cast<std::uint32_t>(bytes.size()));
  archive.WriteBytes(bytes);
  archive.WriteZeros(1);
}

void ReadBinaryInt(ArchiveReader& archive, std::int32_t& value) { value = archive.ReadInt(); }

void ReadBinaryString(ArchiveReader& archive, std::string& value) {
  const std::uint32_t length = archive.ReadUInt();
  // The archive is left just behind the length, so the next read starts there.
  if (length >= kMaxStringLength) {
    value.clear();
    return;
  }
  // The extra byte is the closing NUL, which must be consumed for the next item to start in the
  // right place. The limit above keeps the sum from overflowing.
  const std::string_view bytes = archive.ReadBytes(length + 1);
  // With length 5 and the bytes "ab\0cd\0" the text is "ab", though all six bytes are consumed. If
  // no NUL turns up, the length still bounds the text.
  const std::string_view text = bytes.substr(0, std::min(bytes.find('\0'), static_cast<std::size_t>(length)));
  value = text.compare(0, kUtf8Mark.size(), kUtf8Mark) == 0 ? platform::text::RepairUtf8(text.substr(kUtf8Mark.size()))
                                                             : platform::text::Cp1252ToUtf8(text);
}

void WriteBlock1(ArchiveWriter& w, const MenuSettings& s) {
  WriteBinaryInt(s.schemeBlockKind, w);
  for (std::size_t k = 0; k < MenuSettings::kLevelEntries; ++k) {
    WriteBinaryInt(s.levelFlagA[k], w);
    // Readers refuse a level with more names, so the rest are not written.
    const std::size_t count = std::min(s.fontFaceLists[k].size(), static_cast<std::size_t>(kMaxFontNames));
    WriteBinaryInt(static_cast<std::int32_t>(count), w);
    for (std::size_t i = 0; i < count; ++i) WriteBinaryString(s.fontFaceLists[k][i], w);
    // Any non-zero flag is stored as its bit, so a 5 reads back as 1.
    WriteBinaryInt((s.levelFlagB[k] != 0 ? 1 : 0) | (s.levelFlagC[k] != 0 ? 2 : 0), w);
    for (std::size_t j = 0; j < 3; ++j) {
      WriteBinaryString(s.colors[k][j], w);
      WriteBinaryInt(s.levelStyle[k][j], w);
    }
    WriteBinaryString(s.fontSizes[k], w);
    WriteBinaryInt(s.levelFlagD[k], w);
    WriteBinaryInt(s.levelFlagE[k], w);
    WriteBinaryString(s.bgColors[k], w);
  }
  WriteFields(w, s, kBlock1Head);
  WriteBinaryInt(kBlock1Constant, w);
  WriteFields(w, s, kBlock1Tail);
}

void WriteBlock2(ArchiveWriter& w, const MenuSettings& s) { WriteFields(w, s, kBlock2); }

bool Write(bool quiet, const MenuSettings& settings, const SiteToolsSettings& /*siteTools*/, const std::string& path) {
  std::error_code ec;
  // This overload does not throw; when the check itself fails it returns false and no question is
  // asked.
  if (!quiet && std::filesystem::exists(path, ec)) {
    platform::ui::MessageBox box;
    box.text = "File " + path + " arleady exists.\nDo you want to replace this file?";
    box.caption = kCaption;
    box.buttons = platform::ui::Buttons::YesNo;
    box.icon = platform::ui::Icon::Warning;
    box.defaultAnswer = platform::ui::Answer::No;
    if (platform::ui::Show(box) != platform::ui::Answer::Yes) return false;
  }
  ArchiveWriter w;
  WriteBlock1(w, settings);
  // The same number has just been written as the first word, which is how Read knows whether block
  // 2 follows.
  if (settings.schemeBlockKind == 2) WriteBlock2(w, settings);
  try {
    platform::fs::SaveOwnFileAtomic(path, w.bytes());
    return true;
  } catch (const platform::fs::Error&) {
    if (!quiet) ShowError("Error: could not create " + path);
    return false;
  }
}

bool Read(ArchiveReader& archive, MenuSettings& settings, SiteToolsSettings& /*siteTools*/, bool quiet,
          std::string* failure) {
  // Read into a copy, so that an invalid file changes nothing.
  MenuSettings scratch = settings;
  // Asked before reading starts, because after a failed read the position no longer tells an empty
  // file from a short one.
  const bool empty = archive.AtEnd();
  const auto refuse = [&](const char* why) {
    if (!Quiet(quiet)) ShowError("Error: Invalid file format");
    if (failure != nullptr) *failure = why;
    return false;
  };
  try {
    ReadBlock1(archive, scratch);
    // For another first word the block 2 fields keep the values the caller's settings had.
    if (scratch.schemeBlockKind == 2) ReadFields(archive, scratch, kBlock2);
  } catch (const InvalidFontCount&) {
    return refuse("a level names more than 100 fonts");
  } catch (const ArchiveReader::Exception&) {
    // A file cut short (the head of a scheme, an interrupted copy) would give a
    // skin that looks like the defaults; it is refused instead.
    return refuse(empty ? "the file is empty" : "the file is cut short");
  }
  // Reached once the announced blocks have been read in full. Bytes left over after them are not
  // looked at.
  settings = std::move(scratch);
  return true;
}

bool ReadFile(bool quiet, const std::string& path, MenuSettings& settings, SiteToolsSettings& siteTools) {
  std::string bytes;
  if (!platform::fs::ReadFile(platform::fs::ResolveNoCase(path), bytes)) {
    if (!Quiet(quiet)) ShowError("Error: could not open " + path);
    return false;
  }
  ArchiveReader archive(bytes);
  if (!Read(archive, settings, siteTools, quiet)) return false;
  // Runs after the settings have been replaced, so it works on the file's values and not on the
  // previous ones.
  Document::CheckStoredValues(settings, path, Quiet(quiet));
  return true;
}

bool LoadByName(bool quiet, const std::string& name, MenuModel* model, MenuTreeListener* listener) {
  if (model == nullptr) return false;
  bool ok = false;
  // Tested before the name is joined to the folder: "..", "a/b" or an empty name is refused
  // without opening a file.
  if (IsPlainName(name)) {
    ok = ReadFile(quiet, GetPath(name), model->settings, model->siteTools);
  } else if (!Quiet(quiet)) {
    ShowError("Error: could not open " + GetPath(name));
  }
  // Comes before the listener is told, so that it finds normalised settings. Both steps also run
  // after a failed load.
  NormalizeMenuSettings(*model);
  if (listener != nullptr) listener->SettingsReloaded();
  return ok;
}

bool ReadIntoMenu(ArchiveReader& archive, MenuModel& model, const std::string& source) {
  // The fixed true suppresses the message box, so the caller learns of an invalid stream from the
  // result alone.
  if (!Read(archive, model.settings, model.siteTools, true)) return false;
  Document::CheckStoredValues(model.settings, source, true);
  return true;
}

// The extension is added here, so callers pass the bare name: "Blue" is looked for as Blue.kvs in
// the schemes folder.
std::string GetPath(const std::string& name) {
  return FindProgramFile(JoinPath(SchemesFolderName(), name + ".kvs", PathSeparator::Slash));
}

// Unlike GetPath this does not search for an existing file, so the two can give different paths
// for one name.
std::string GetWritePath(const std::string& name) {
  const std::filesystem::path folder = platform::fs::ResolveNoCaseForWrite(
      platform::fs::ToNative(JoinPath(GetWritableProgramFolder(), SchemesFolderName(), PathSeparator::Slash)));
  // The user's own folder starts empty.
  std::error_code ec;
  // A failure does not throw and is not reported; the path is returned whether or not the folder
  // could be made.
  std::filesystem::create_directories(folder, ec);
  return JoinPath(folder.string(), name + ".kvs", PathSeparator::Slash);
}

}  // namespace SchemeFile
