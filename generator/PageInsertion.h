// Placing a menu's code into a template page: the marker comments around
// each menu's block, the forgiving head and body tag search, the automatic
// re-import of the template file, and the CRC-32 that tells when that file
// has changed since its import.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class MenuModel;

// "<!--" + markerId + "START-->" and "<!--" + markerId + "END-->", markerId
// being "QUANDOR-TWS-<n>-CODE-" for the menu numbered n on the page.
std::string MenuCodeMarkerId(int objectNumber);
// "TWS-<n>": the short id the block remover works with.
std::string MenuCodeShortId(int objectNumber);

// The CRC-32 of zlib and IEEE 802.3. False, with `crc` untouched, for a null
// buffer or a length of 0.
bool ComputeCrc32(const void* data, std::size_t length, std::uint32_t& crc);
// False for an empty text.
bool ComputeTextCrc32(std::string_view text, std::uint32_t& crc);
// The CRC of the template file read as text (CR LF read as LF); false when
// it cannot be read, is empty or is larger than a template may be (64 MiB).
bool ComputeFileCrc32(const std::string& path, std::uint32_t& crc);

// Finds "<" + `tag` from `start` on, ignoring case and skipping tab, blank,
// CR, LF and FF in the text. A mismatch starts the pattern over at the next
// character, and the end of the name is not tested ("<header" is a "head").
// The index of the match's first character, or -1.
int FindTagStart(std::string_view text, std::string_view tag, int start);
// The index just after the first ">" at or after the match's last character;
// -1 without a match or without such a ">".
int FindTagEnd(std::string_view text, std::string_view tag, int start);

// Removes every block of the menu with `shortId` ("TWS-<n>") from `text`,
// start marker through end marker; every other byte stays. A start marker
// without an end marker after it is left alone.
void RemoveMenuCodeBlocks(const std::string& shortId, std::string& text);

namespace OutputCreator {

// Re-reads the template from `templateFile`, removes this menu's earlier
// blocks and finds `markerText` (case-sensitive, first occurrence): the
// insertion point goes just after it, and text and CRC become those of the
// cleaned file. False, logged, with the three fields unchanged, when the file
// cannot be read or the marker text is empty or not in it.
bool AutoImportTemplate(const std::string& shortId, const std::string& templateFile, const std::string& markerText,
                        std::int32_t& insertionPoint, std::string& templateText, std::int32_t& templateCrc);

// Whether InsertIntoTemplate could place the menu as things stand: the
// template it would use (re-imported as it would be) has the tags it needs,
// and the page can be written. False, logged as the insertion logs it. Asked
// before the menu's files are made, so that a run that cannot place its menu
// leaves none of its pictures and scripts behind.
bool CheckTemplateInsertion(const std::string& pagePath, const MenuModel& model);

// Writes the model's template page to `pagePath` with the head code after the
// head start tag (or in a new head before the body tag) and the body code
// between the markers made from `markerId` at the insertion point. The point
// is kept between the end of that head (or the body tag) and the end of the
// template. The page keeps the template file's line ends: its very bytes
// outside the inserted code while the stored template is still that file,
// else the kind of line end the file mostly uses; a template without a file
// is written with CR LF. False, logged, when the template lacks the tags it
// needs, the replacement of an existing page is refused, or the page cannot
// be written; the file at `pagePath` is then as it was.
bool InsertIntoTemplate(bool preview, const std::string& pagePath, const std::string& headCode,
                        const std::string& bodyCode, const std::string& markerId, MenuModel& model);

}  // namespace OutputCreator
