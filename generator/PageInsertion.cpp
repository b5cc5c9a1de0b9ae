#include "generator/PageInsertion.h"

#include <algorithm>
#include <array>
#include <climits>

#include "document/MenuModel.h"
#include "document/QuietMode.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "generator/MenuBackEnd.h"
#include "generator/OutputCreator.h"
#include "generator/OutputPlace.h"
#include "platform/fs/Files.h"
#include "platform/text/NoCase.h"

namespace {

// Reflected polynomial 0xEDB88320; built at compile time, so there is no
// first use to race on.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// A template page is read whole at every run: a larger file (a film that a
// menu someone sent names as its template) is refused rather than held in
// memory.
constexpr std::uint64_t kMaxTemplateBytes = 64u << 20;

// A template file that a document names is read only when it is a web page:
// a file of another kind (a shell profile, a key) never reaches the site.
bool ReadTemplatePage(const std::string& path, std::string& bytes) {
  return ReadFileBytes(path, bytes, kMaxTemplateBytes) && OutputPlace::IsHtmlPage(path, bytes);
}


bool IsTagBlank(char c) { return c == '\t' || c == ' ' || c == '\n' || c == '\f' || c == '\r'; }

// The match of "<" + tag: its first and last character, or false.
bool MatchTag(std::string_view text, std::string_view tag, int start, std::size_t& first, std::size_t& last) {
  const std::string pattern = "<" + std::string(tag);
  std::size_t matched = 0;
  for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < text.size(); ++i) {
    const char c = text[i];
    if (IsTagBlank(c)) continue;
    if (platform::text::FoldAscii(c) == platform::text::FoldAscii(pattern[matched])) {
      if (matched == 0) first = i;
      if (++matched == pattern.size()) {
        last = i;
        return true;
      }
    } else {
      // The mismatching character is not tried as a new start.
      matched = 0;
    }
  }
  return false;
}

int ToIndex(std::size_t position) {
  return position > static_cast<std::size_t>(INT_MAX) ? -1 : static_cast<int>(position);
}

// The run of the template starting at `from` and ending before `to`; empty
// when `to` is not after `from`.
std::string_view Slice(std::string_view text, std::size_t from, std::size_t to) {
  from = std::min(from, text.size());
  to = std::min(to, text.size());
  return to > from ? text.substr(from, to - from) : std::string_view();
}

constexpr char kNoBodyTagError[] =
    "Error: Cannot insert menu into the template file. The template file should contain a <body> tag.";

// A head tag and the body's end tag, or a body tag where no head is.
bool HasTagsForInsertion(std::string_view t) {
  return FindTagEnd(t, "head", 0) < 0 ? FindTagStart(t, "body", 0) >= 0 : FindTagStart(t, "/body", 0) >= 0;
}

// AutoImportTemplate without its log line: false, with the fields unchanged
// and the reason told, when the file cannot be read or lacks the marker.
bool Reimport(const std::string& shortId, const std::string& templateFile, const std::string& markerText,
              std::int32_t& insertionPoint, std::string& templateText, std::int32_t& templateCrc,
              std::string& reason) {
  std::string text;
  if (!ReadFileBytes(templateFile, text, kMaxTemplateBytes)) {
    reason = "Could not open file " + templateFile;
    return false;
  }
  if (!OutputPlace::IsHtmlPage(templateFile, text)) {
    reason = "The file " + templateFile + " is not an HTML page";
    return false;
  }
  text = platform::fs::FromCrLf(text);
  RemoveMenuCodeBlocks(shortId, text);
  // An empty marker text marks no place; taking it as found would put the
  // menu at the very start of the page.
  const std::size_t at = markerText.empty() ? std::string::npos : text.find(markerText);
  if (at == std::string::npos || ToIndex(at + markerText.size()) < 0) {
    reason = "Could not find text marking the insertion point: " + markerText;
    return false;
  }
  std::uint32_t crc = 0;
  ComputeTextCrc32(text, crc);
  insertionPoint = ToIndex(at + markerText.size());
  templateCrc = static_cast<std::int32_t>(crc);
  templateText = std::move(text);
  return true;
}

// How the page's line ends are written. The stored template is the template
// file read as text (CR LF read as LF); when it still is that file, the page
// is made from the file's own bytes, so every line end outside the menu's
// block stays as the file has it. Otherwise the page takes the kind of line
// end the file mostly uses, and a template without a file CR LF.
struct TemplateBytes {
  std::string raw;  // the file's bytes when `exact`
  bool exact = false;
  bool crlf = true;
};

TemplateBytes ReadTemplateBytes(const MenuSettings& s, std::string_view text) {
  TemplateBytes bytes;
  std::string raw;
  if (s.templateFile.empty() || !ReadTemplatePage(s.templateFile, raw)) return bytes;
  std::size_t lf = 0;
  std::size_t crlf = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\n') continue;
    ++lf;
    if (i > 0 && raw[i - 1] == '\r') ++crlf;
  }
  bytes.crlf = lf == 0 || crlf * 2 >= lf;
  // An auto-imported template is the file without this menu's old blocks.
  if (s.autoImportTemplate != 0) RemoveMenuCodeBlocks(MenuCodeShortId(s.objectNumber), raw);
  if (platform::fs::FromCrLf(raw) == text) {
    bytes.raw = std::move(raw);
    bytes.exact = true;
  }
  return bytes;
}

// Where the character at `index` of the text that `raw` reads as stands in
// `raw`: a CR LF pair is one line feed of the text, never split.
std::size_t RawOffset(std::string_view raw, std::size_t index) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < index && at < raw.size(); ++i) {
    at += raw[at] == '\r' && at + 1 < raw.size() && raw[at + 1] == '\n' ? 2 : 1;
  }
  return at;
}

void WarnWhenTemplateChanged(const MenuSettings& s) {
  std::uint32_t crc = 0;
  if (!ComputeFileCrc32(s.templateFile, crc)) return;
  // The stored CRC is a signed field holding the same 32 bits.
  if (crc == static_cast<std::uint32_t>(s.templateCrc)) return;
  WriteGenerationLog("Warning: The template file " + s.templateFile +
                     " has been changed since the last time it was imported. Generating output using old version "
                     "of the template file... (You will need to re-import the template in the Template window to "
                     "use the new version.)");
}

}  // namespace

std::string MenuCodeMarkerId(int objectNumber) { return "QUANDOR-TWS-" + std::to_string(objectNumber) + "-CODE-"; }

std::string MenuCodeShortId(int objectNumber) { return "TWS-" + std::to_string(objectNumber); }

bool ComputeCrc32(const void* data, std::size_t length, std::uint32_t& crc) {
  if (data == nullptr || length == 0) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) c = kCrcTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  crc = c ^ 0xFFFFFFFFu;
  return true;
}

bool ComputeTextCrc32(std::string_view text, std::uint32_t& crc) { return ComputeCrc32(text.data(), text.size(), crc); }

bool ComputeFileCrc32(const std::string& path, std::uint32_t& crc) {
  if (path.empty()) return false;
  std::string text;
  if (!ReadFileBytes(path, text, kMaxTemplateBytes)) return false;
  return ComputeTextCrc32(platform::fs::FromCrLf(text), crc);
}

int FindTagStart(std::string_view text, std::string_view tag, int start) {
  std::size_t first = 0;
  std::size_t last = 0;
  return MatchTag(text, tag, start, first, last) ? ToIndex(first) : -1;
}

int FindTagEnd(std::string_view text, std::string_view tag, int start) {
  std::size_t first = 0;
  std::size_t last = 0;
  if (!MatchTag(text, tag, start, first, last)) return -1;
  const std::size_t close = text.find('>', last);
  return close == std::string_view::npos ? -1 : ToIndex(close + 1);
}

void RemoveMenuCodeBlocks(const std::string& shortId, std::string& text) {
  const std::string startMarker = "<!--QUANDOR-" + shortId + "-CODE-START-->";
  std::string endMarker = startMarker;
  endMarker.replace(endMarker.find("START"), 5, "END");
  // One pass that copies what stays: erasing each block in place would move
  // the rest of the page once per block, and a page may hold any number.
  std::string kept;
  std::size_t from = 0;  // the first byte of `text` not yet copied or cut
  bool cut = false;
  for (;;) {
    std::size_t start = std::string::npos;
    std::size_t keep = kept.size();  // what of `kept` stays when a block starts in it
    if (cut) {
      // The bytes joined at a cut may complete a start marker that began in
      // the kept bytes; nothing earlier than its length before the cut can.
      const std::size_t tail = std::min(kept.size(), startMarker.size() - 1);
      const std::string joint = kept.substr(kept.size() - tail) + text.substr(from, startMarker.size() - 1);
      const std::size_t at = joint.find(startMarker);
      if (at != std::string::npos && at < tail) {
        keep = kept.size() - tail + at;
        start = from;  // the marker's rest holds no '<', so no end marker starts in it
      }
    }
    if (start == std::string::npos) start = text.find(startMarker, from);
    const std::size_t end = start == std::string::npos ? std::string::npos : text.find(endMarker, start);
    if (end == std::string::npos) break;
    if (keep < kept.size()) {
      kept.resize(keep);
    } else {
      kept.append(text, from, start - from);
    }
    from = end + endMarker.size();
    cut = true;
  }
  if (!cut) return;
  kept.append(text, from, std::string::npos);
  text = std::move(kept);
}

namespace OutputCreator {

bool AutoImportTemplate(const std::string& shortId, const std::string& templateFile, const std::string& markerText,
                        std::int32_t& insertionPoint, std::string& templateText, std::int32_t& templateCrc) {
  std::string reason;
  if (!Reimport(shortId, templateFile, markerText, insertionPoint, templateText, templateCrc, reason)) {
    WriteGenerationLog("Error: Could not auto-import template. Reason: " + reason);
    return false;
  }
  return true;
}

bool CheckTemplateInsertion(const std::string& pagePath, const MenuModel& model) {
  const MenuSettings& s = model.settings;
  std::string text = s.templateText;
  if (s.autoImportTemplate != 0 && !s.templateFile.empty()) {
    std::int32_t point = s.insertionPoint;
    std::int32_t crc = s.templateCrc;
    std::string reason;
    Reimport(MenuCodeShortId(s.objectNumber), s.templateFile, s.insertionMarkerText, point, text, crc, reason);
  }
  if (!HasTagsForInsertion(text)) {
    WriteGenerationLog(kNoBodyTagError);
    return false;
  }
  try {
    platform::fs::CheckReplaceable(platform::fs::ToNative(pagePath));
  } catch (const platform::fs::Error&) {
    WriteGenerationLog("Error: could not create " + pagePath);
    return false;
  }
  return true;
}

bool InsertIntoTemplate(bool preview, const std::string& pagePath, const std::string& headCode,
                        const std::string& bodyCode, const std::string& markerId, MenuModel& model) {
  MenuSettings& s = model.settings;
  if (s.autoImportTemplate != 0 && !s.templateFile.empty()) {
    // On failure the stored template serves; the failure is in the log.
    AutoImportTemplate(MenuCodeShortId(s.objectNumber), s.templateFile, s.insertionMarkerText, s.insertionPoint,
                       s.templateText, s.templateCrc);
  } else {
    WarnWhenTemplateChanged(s);
  }

  if (!IsQuietMode() && s.outputDirEmpty == 0 && !preview && !MayReplaceFile(pagePath)) {
    WriteGenerationLog("Error: could not create " + pagePath);
    return false;
  }

  const std::string start = markerId.empty() ? std::string() : "<!--" + markerId + "START-->";
  const std::string end = markerId.empty() ? std::string() : "<!--" + markerId + "END-->";
  const std::string_view t = s.templateText;
  const int h = FindTagEnd(t, "head", 0);
  const int b = FindTagStart(t, "body", 0);
  const int e = FindTagStart(t, "/body", 0);
  if (h < 0 ? b < 0 : e < 0) {
    // Nothing is written, and the run must not report this as done.
    WriteGenerationLog(kNoBodyTagError);
    return false;
  }

  // The menu goes no earlier than the end of the head (or the body tag where
  // a head is made) and no later than the end of the template; outside those
  // bounds the template's text would be written twice or read past its end.
  const std::size_t lowest = static_cast<std::size_t>(h < 0 ? b : h);
  const std::size_t p =
      std::clamp(static_cast<std::size_t>(std::max(s.insertionPoint, 0)), lowest, t.size());
  const std::string head = h < 0 ? "<head>\n" + headCode + "</head>\n" : headCode;
  const TemplateBytes bytes = ReadTemplateBytes(s, t);
  auto lineEnds = [&](std::string_view text) { return bytes.crlf ? platform::fs::ToCrLf(text) : std::string(text); };
  std::string page;
  if (bytes.exact) {
    const std::string_view raw = bytes.raw;
    const std::size_t rawLowest = RawOffset(raw, lowest);
    const std::size_t rawP = RawOffset(raw, p);
    page.reserve(raw.size() + head.size() + bodyCode.size() * 2 + start.size() + end.size());
    page += raw.substr(0, rawLowest);
    page += lineEnds(head);
    page += raw.substr(rawLowest, rawP - rawLowest);
    page += start;
    page += lineEnds(bodyCode);
    page += end;
    page += raw.substr(rawP);
  } else {
    page.reserve(t.size() + head.size() + bodyCode.size() + start.size() + end.size());
    page += Slice(t, 0, lowest);
    page += head;
    page += Slice(t, lowest, p);
    page += start;
    page += bodyCode;
    page += end;
    page += Slice(t, p, t.size());
    page = lineEnds(page);
  }

  if (!WriteFileBytes(pagePath, page)) {
    WriteGenerationLog("Error: could not create " + pagePath);
    return false;
  }
  return true;
}

}  // namespace OutputCreator
