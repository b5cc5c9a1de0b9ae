// The archive forms of the two settings records. Each block is a sequence of
// fields named by their offset in the records' reference layout and reached
// through the field tables; the tables below list them in stored order.
// Blocks carry a version, and a block of an older version ends after the last
// group that version knew, so fields it lacks keep what they held.

#include <cctype>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "document/MenuSettings.h"
#include "document/SettingsFields.h"
#include "document/SiteToolsSettings.h"
#include "platform/archive/Archive.h"

using platform::archive::ArchiveReader;
using platform::archive::ArchiveWriter;

namespace {

// WriteFields and ReadFields each switch over these, and the two cases of an op must handle the
// same bytes: the archive holds no tags, so one value too many or too few shifts everything after
// it.
enum class Op : std::uint8_t {
  Int,
  String,
  Raw,          // a string of bytes that are no text of ours, kept as they are
  List,         // a list of strings
  Pairs,        // a list of string pairs
  StringIf,     // a string stored only while the int at `guard` is not 0, else stored empty
  Empty,        // an empty string, skipped on reading
  Extra,        // the caller's sixteen values
  Joined,       // the strings at 2396 and 2400 as one
  FormList,     // the search form elements
  ResultList,   // the search result elements
  Constant,     // the int in `guard`, skipped on reading
};

// What `guard` holds depends on the op: the offset of the deciding int for StringIf, the value
// itself for Constant, and 0 where it has no use.
struct Field {
  Op op;
  std::uint16_t offset;
  std::uint16_t guard;
};

constexpr Field I(std::uint16_t offset) { return {Op::Int, offset, 0}; }
constexpr Field S(std::uint16_t offset) { return {Op::String, offset, 0}; }
constexpr Field R(std::uint16_t offset) { return {Op::Raw, offset, 0}; }
constexpr Field L(std::uint16_t offset) { return {Op::List, offset, 0}; }
constexpr Field P(std::uint16_t offset) { return {Op::Pairs, offset, 0}; }
constexpr Field SIf(std::uint16_t offset, std::uint16_t guard) { return {Op::StringIf, offset, guard}; }
constexpr Field kEmpty{Op::Empty, 0, 0};
constexpr Field kExtra{Op::Extra, 0, 0};
// The offsets here and in the next two entries only document the place; the code for these ops
// names the members directly.
constexpr Field kJoined{Op::Joined, 2396, 2400};
constexpr Field kFormList{Op::FormList, 2824, 0};
constexpr Field kResultList{Op::ResultList, 2932, 0};
constexpr Field Constant(std::uint16_t value) { return {Op::Constant, 0, value}; }

// The fields are the half-open range from begin to end, pointing into one of the static tables.
struct Group {
  std::int32_t version;  // the first block version holding the group
  const Field* begin;
  const Field* end;
};

// N is deduced from the table, so a group's end follows when its table changes.
template <std::size_t N>
constexpr Group MakeGroup(std::int32_t version, const Field (&fields)[N]) {
  return Group{version, fields, fields + N};
}

// ---- site tools block ------------------------------------------------------------

constexpr std::int32_t kSiteToolsVersion = 30010;
const char kMarker[] = "...WOM...";

// After the marker string and an int 0.
constexpr Field kMarkedBlock[] = {I(320), S(176), I(180), I(184), I(196), I(128), I(200), I(204), I(208)};
// The order inside a table is the stored format. A field added to or moved within an existing
// group would make blocks already stored under that version read out of step; a new field needs a
// new group and a higher block version.
constexpr Field kSite30000[] = {I(132)};
constexpr Field kSite30002[] = {I(192), I(124)};
constexpr Field kSite30003[] = {I(240), I(304), I(308), S(168)};
constexpr Field kSite30004[] = {S(172), I(244), L(260), I(288), I(248), I(292), S(256), I(296)};
constexpr Field kSite30005[] = {I(312)};
constexpr Field kSite30006[] = {I(188), I(252), S(300)};
constexpr Field kSite30007[] = {I(324)};
// 200 is also in the marked block. When both are present this one is read later, so its value is
// the one that stays.
constexpr Field kSite30008[] = {I(200)};
// The guard 372 is stored after the string it decides on, so it can act only while writing;
// reading takes whatever string is there.
constexpr Field kSite30009[] = {S(332), S(336), S(340), SIf(344, 372), I(348), S(352), S(356),
                                I(360), I(364), S(368), I(372),      I(376), I(380)};
constexpr Field kSite30010[] = {S(412)};
// Stored from 30001 on, after every numbered group.
constexpr Field kSiteOutput[] = {I(216), I(220), I(224), I(228), I(232), I(236), I(212), L(92), S(4), P(136)};
// Stored always, last.
constexpr Field kSiteTail[] = {L(8), L(36), L(64), I(120), I(128)};

// Must stay in ascending order, because Deserialize stops at the first group newer than the block.
// There is no group 30001: that version brought kSiteOutput, which follows the groups and is
// tested for separately. A block of 30005, for example, yields the groups up to 30005, then
// kSiteOutput and the tail.
const Group kSiteGroups[] = {
    MakeGroup(30000, kSite30000), MakeGroup(30002, kSite30002), MakeGroup(30003, kSite30003),
    MakeGroup(30004, kSite30004), MakeGroup(30005, kSite30005), MakeGroup(30006, kSite30006),
    MakeGroup(30007, kSite30007), MakeGroup(30008, kSite30008), MakeGroup(30009, kSite30009),
    MakeGroup(30010, kSite30010),
};

// ---- menu settings block -------------------------------------------------------------

constexpr std::int32_t kMenuVersion = 323;
// Together with the limit below, which is itself excluded, this bounds the versions whose groups
// are read: 300 to 999.
constexpr std::int32_t kMenuFirstGroupVersion = 300;
constexpr std::int32_t kMenuVersionLimit = 1000;
constexpr std::size_t kZeroBlock = 32;

// These come before the version word, so reading them cannot depend on it. Their number and order
// have to stay the same for blocks of every version.
constexpr Field kMenuFixed[] = {
    I(1856), I(1860), I(1864), I(1916), I(1924), I(1936), I(1940), I(1944), I(1948), I(1956), I(2224), I(2232),
    I(2228), I(2504), kEmpty,  S(2524), S(2528), S(1608), S(1624), I(1632), I(1636), I(1600), S(1604), I(1652),
    I(1656), I(1660), I(1708), I(1712), S(1716), I(1664), I(1680), S(1688), S(1692), I(1700), S(1704), L(1724),
    I(1720), S(1788), S(1812), S(1792), S(1816), S(1796), S(1820), S(1800), S(1824), S(1804), S(1828), S(1808),
    I(1832), I(1840), I(1836), I(1844), S(1848), S(1852), I(1928), I(2236), I(2240), I(1640), I(2268), I(2272),
    I(2276), I(2280), I(2284), I(2288), I(2292), I(2296), I(2300), I(2304), I(2308), I(2312)};
// Stored after the zero block and the version, whatever the version.
constexpr Field kMenuAlways[] = {S(1752)};

constexpr Field kMenu300[] = {S(1960)};
constexpr Field kMenu301[] = {I(2244), I(2252), I(1648), I(1772), I(1976), I(1980), I(1628), I(1952), I(2248)};
constexpr Field kMenu302[] = {I(2500), I(2496), I(1776)};
// The guard of 2556 is the int at 2684, which is not stored until group 314, so a reader at this
// point cannot know it. The sixteen values at the end belong to the caller and not to the record.
constexpr Field kMenu303[] = {I(2540), S(2544), S(2548), S(2552), SIf(2556, 2684), S(2560), I(1992),
                              S(2316), S(2320), P(2564), S(2532), I(1676),         I(1780), I(1984),
                              I(1988), I(1996), I(2508), I(1964), I(1784),         kExtra};
constexpr Field kMenu304[] = {S(2488), S(2492), I(1968), S(2536)};
constexpr Field kMenu305[] = {I(1972), I(1668), I(1932), S(1612), I(1616), I(1672), S(1696)};
constexpr Field kMenu306[] = {I(1620), S(2616), I(2620), S(2624), I(2256), S(2260), S(2264), I(2324),
                              S(2332), I(2344), I(2348), I(2352), I(2356), I(2360), I(2364), I(2368),
                              I(3152), I(3156), I(3160), I(3164), I(2392), kJoined, S(2404), S(2408),
                              I(2412), I(2416), I(2420), I(2424), P(2428), I(2336), S(2340), I(2456)};
constexpr Field kMenu307[] = {I(3168), P(2460)};
constexpr Field kMenu308[] = {S(2000), I(2004)};
constexpr Field kMenu309[] = {I(1868), I(2008), I(2012), I(2016), I(2020), I(2024), I(2032), I(2036), I(2044),
                              I(2040), I(2048), I(2052), I(2056), I(2060), I(2064), I(2068), I(2072), I(2076),
                              I(2088), I(2096), I(2028), I(2080), I(2084), I(2092), I(2640), S(1756), S(1760),
                              S(1764), I(1768), I(2512), I(2516), S(2520), I(2328), S(1872), S(1876), I(1880),
                              I(1884), S(1888), I(1920)};
constexpr Field kMenu310[] = {I(1892), I(1896), S(1900), S(1904), I(1908), I(1912), I(2104), I(2108), S(2112),
                              I(2116), I(2120), S(2124), S(2128), I(2132), I(2136), S(2140), I(2144), I(2148),
                              S(2152), S(2156), I(2160), S(2164), I(2168), I(2172), I(2188), S(2192), I(2196),
                              S(2200), I(2204), S(2208), I(2212), I(2216), I(2220), I(2100), I(2176), I(2180),
                              I(2184)};
constexpr Field kMenu311[] = {I(2628), S(2636), I(2632)};
constexpr Field kMenu312[] = {I(2648), I(2652), S(2656), I(2660)};
constexpr Field kMenu313[] = {S(2668)};
constexpr Field kMenu314[] = {I(2672), I(2676), I(2680), I(2684)};
// The template page (2708) is kept as its file's bytes, in whatever encoding
// the page has, so that the page around the menu comes out as it went in.
constexpr Field kMenu315[] = {I(2692), I(2696), S(2700), S(2704), R(2708), I(2716), S(2724), I(2732),
                              I(2756), I(2760), I(2764), I(2768), I(2772), S(2776), I(2780), S(2784),
                              I(2788), I(2792), I(2796), I(2800), I(2804), I(2808), S(2812)};
constexpr Field kMenu316[] = {I(2816)};
constexpr Field kMenu317[] = {S(2820)};
constexpr Field kMenu318[] = {I(2720), S(2728), I(2736), S(2712), kFormList};
constexpr Field kMenu319[] = {kResultList, S(2960)};
constexpr Field kMenu320[] = {I(2964)};
constexpr Field kMenu321[] = {I(2968)};
constexpr Field kMenu322[] = {I(2972), I(2976)};

// Ascending for the same reason as the site tools groups. The last group is 322 while blocks are
// written as 323, so a block of either version holds the same groups; Deserialize still tells them
// apart by its result.
const Group kMenuGroups[] = {
    MakeGroup(300, kMenu300), MakeGroup(301, kMenu301), MakeGroup(302, kMenu302), MakeGroup(303, kMenu303),
    MakeGroup(304, kMenu304), MakeGroup(305, kMenu305), MakeGroup(306, kMenu306), MakeGroup(307, kMenu307),
    MakeGroup(308, kMenu308), MakeGroup(309, kMenu309), MakeGroup(310, kMenu310), MakeGroup(311, kMenu311),
    MakeGroup(312, kMenu312), MakeGroup(313, kMenu313), MakeGroup(314, kMenu314), MakeGroup(315, kMenu315),
    MakeGroup(316, kMenu316), MakeGroup(317, kMenu317), MakeGroup(318, kMenu318), MakeGroup(319, kMenu319),
    MakeGroup(320, kMenu320), MakeGroup(321, kMenu321), MakeGroup(322, kMenu322),
};

// The newer settings of the extension archive: fields the settings block
// lacks, from offset 2980 on.
constexpr Field kMenuNewer[] = {
    Constant(1), S(2980), I(2984), S(2988), S(2992), I(2996), I(3000), I(3032), I(3036), I(3040), I(3044),
    I(3048),     I(3092), S(3096), I(3100), I(3104), S(3108), S(3112), S(3116), I(3140), I(3144), I(3148),
    I(3192),     I(3204), S(3196), I(3208), I(3212), I(3216), S(3304), I(3308), I(3312), I(3316), I(3320),
    I(3324),     I(3332), I(3336), I(3364), Constant(4), Constant(0), I(3360), I(3328)};

// ---- the fields of a record -------------------------------------------------------

// The pair lists are not addressable by offset; these are the ones stored.
template <class Record>
auto& PairsAt(Record& r, std::uint16_t offset) {
  // Writing passes a const record and reading a mutable one, and Record is deduced accordingly.
  // Without remove_const a const SiteToolsSettings would fall into the menu branch, whose members
  // it does not have.
  if constexpr (std::is_same_v<std::remove_const_t<Record>, SiteToolsSettings>) {
    if (offset == 136) return r.field136;
  } else {
    if (offset == 2428) return r.searchTexts;
    if (offset == 2460) return r.field2460;
    if (offset == 2564) return r.field2564;
  }
  throw std::logic_error("settings archive: no pair list at " + std::to_string(offset));
}

// The argument serves only to pick the overload, which lets the accessors below work on either
// record.
const FieldTable<MenuSettings>& TableOf(const MenuSettings&) { return MenuSettingsFields(); }
const FieldTable<SiteToolsSettings>& TableOf(const SiteToolsSettings&) { return SiteToolsSettingsFields(); }

// A missing field is a slip in the tables above, never a property of a file.
template <class T>
T& Checked(T* field, std::uint16_t offset) {
  if (field == nullptr) throw std::logic_error("settings archive: no field of that kind at " + std::to_string(offset));
  return *field;
}

// This and the next two accessors return a const reference for a const record and a mutable one
// otherwise, so the same lookup serves writing and reading. An offset that the table does not know
// under that kind throws and yields no reference.
template <class Record>
auto& IntAt(Record& r, std::uint16_t offset) {
  return Checked(TableOf(r).Int(r, offset), offset);
}
template <class Record>
auto& StringAt(Record& r, std::uint16_t offset) {
  return Checked(TableOf(r).String(r, offset), offset);
}
template <class Record>
auto& ListAt(Record& r, std::uint16_t offset) {
  return Checked(TableOf(r).List(r, offset), offset);
}

void WriteList(ArchiveWriter& w, const StringList& list) {
  w.WriteInt(static_cast<std::int32_t>(list.size()));
  for (const std::string& s : list) w.WriteString(s);
}

// Takes the count separately because in the oldest site tools blocks it has already been read as
// the version word. The count must have been checked before, since memory is reserved for it at
// once.
void ReadList(ArchiveReader& r, StringList& list, std::size_t count) {
  list.clear();
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) list.push_back(r.ReadString());
}

// The count is read before the list is cleared, so a refused count leaves the old list in place.
// The 1 is the least an element can take, the length byte of an empty string; a pair of strings
// takes 2.
void ReadList(ArchiveReader& r, StringList& list) { ReadList(r, list, r.ReadCount(1)); }

void WritePairs(ArchiveWriter& w, const StringPairList& list) {
  w.WriteInt(static_cast<std::int32_t>(list.size()));
  for (const StringPair& p : list) {
    w.WriteString(p.first);
    w.WriteString(p.second);
  }
}

void ReadPairs(ArchiveReader& r, StringPairList& list) {
  const std::size_t count = r.ReadCount(2);
  list.clear();
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Read into a variable first, because the order in which function arguments are evaluated is
    // not fixed: with both reads inside the call, the second string could be taken before the
    // first.
    std::string first = r.ReadString();
    list.emplace_back(std::move(first), r.ReadString());
  }
}

// The strings at 2396 and 2400 travel as one: "first;second", with a blank
// standing for an empty second.
void WriteJoined(ArchiveWriter& w, const MenuSettings& s) {
  // The blank is needed because ReadJoined takes nothing after the semicolon to mean "same as the
  // first". "a b" with an empty second is stored as "a b; " and comes back empty once the blank is
  // stripped. The first string must hold no semicolon, since the split is made at the first one
  // found.
  w.WriteString(s.field2396 + ";" + (s.field2400.empty() ? std::string(" ") : s.field2400));
}

// Three outcomes: without a semicolon both strings end up empty, "x;" gives "x" twice, and "x;
// y;z" gives "x" and "y;z".
void ReadJoined(ArchiveReader& r, MenuSettings& s) {
  const std::string joined = r.ReadString();
  s.field2396.clear();
  s.field2400.clear();
  const std::size_t semicolon = joined.find(';');
  if (semicolon == std::string::npos) return;
  s.field2396 = joined.substr(0, semicolon);
  s.field2400 = joined.substr(semicolon + 1);
  if (s.field2400.empty()) {
    s.field2400 = s.field2396;
  } else {
    // Strips all leading white space and not just the blank added in writing, so a second string
    // that began with white space comes back without it. The cast matters because isspace is
    // undefined for negative char values.
    std::size_t blank = 0;
    while (blank < s.field2400.size() && std::isspace(static_cast<unsigned char>(s.field2400[blank]))) ++blank;
    s.field2400.erase(0, blank);
  }
}

// Context of one block: the sixteen values of the menu settings block.
struct Extra {
  // WriteFields looks at `in` and ReadFields at `out`; either may be null. Neither is owned, and
  // both need to last only for the call.
  const MenuSettings::ExtraValues* in = nullptr;
  MenuSettings::ExtraValues* out = nullptr;
};

// Writes the fields in table order and leaves the record unchanged. Nothing marks where a field or
// group begins, so the reader has to walk the same tables.
template <class Record>
void WriteFields(ArchiveWriter& w, const Record& r, const Field* begin, const Field* end, const Extra& extra = {}) {
  for (const Field* f = begin; f != end; ++f) {
    switch (f->op) {
      case Op::Int: w.WriteInt(IntAt(r, f->offset)); break;
      case Op::String: w.WriteString(StringAt(r, f->offset)); break;
      case Op::Raw: w.WriteRawString(StringAt(r, f->offset)); break;
      case Op::List: WriteList(w, ListAt(r, f->offset)); break;
      case Op::Pairs: WritePairs(w, PairsAt(r, f->offset)); break;
      case Op::StringIf: w.WriteString(IntAt(r, f->guard) != 0 ? StringAt(r, f->offset) : std::string()); break;
      case Op::Empty: w.WriteString(std::string()); break;
      case Op::Constant: w.WriteInt(f->guard); break;
      case Op::Extra:
        // Without caller values sixteen zeros are written, which keeps the length of the group the
        // same in either case.
        for (int i = 0; i < 16; ++i) w.WriteInt(extra.in != nullptr ? (*extra.in)[static_cast<std::size_t>(i)] : 0);
        break;
      case Op::Joined:
      case Op::FormList:
      case Op::ResultList:
        // SiteToolsSettings has none of these members, so the branch must be dropped at compile
        // time for it. These three ops therefore belong in menu tables only.
        if constexpr (std::is_same_v<Record, MenuSettings>) {
          if (f->op == Op::Joined) WriteJoined(w, r);
          if (f->op == Op::FormList) WriteFormElements(r.searchFormElements, w);
          if (f->op == Op::ResultList) WriteResultElements(r.searchResultTemplate, w);
        }
        break;
    }
  }
}

// The counterpart of WriteFields, storing each value as soon as it is read. If the archive throws
// midway, the fields read so far keep their new values and the rest their old ones.
template <class Record>
void ReadFields(ArchiveReader& r, Record& rec, const Field* begin, const Field* end, const Extra& extra = {}) {
  for (const Field* f = begin; f != end; ++f) {
    switch (f->op) {
      case Op::Int: IntAt(rec, f->offset) = r.ReadInt(); break;
      case Op::String:
      // A string left out by its guard was stored empty, so it replaces the old value with an
      // empty one and does not leave it alone.
      case Op::StringIf: StringAt(rec, f->offset) = r.ReadString(); break;
      case Op::Raw: StringAt(rec, f->offset) = r.ReadRawString(); break;
      case Op::List: ReadList(r, ListAt(rec, f->offset)); break;
      case Op::Pairs: ReadPairs(r, PairsAt(rec, f->offset)); break;
      case Op::Empty: r.ReadString(); break;
      // The stored value is not compared with the table, so another number there is accepted as
      // well.
      case Op::Constant: r.ReadInt(); break;
      case Op::Extra:
        for (int i = 0; i < 16; ++i) {
          // Read even when nobody wants the values, to reach the next field.
          const std::int32_t v = r.ReadInt();
          if (extra.out != nullptr) (*extra.out)[static_cast<std::size_t>(i)] = v;
        }
        break;
      case Op::Joined:
      case Op::FormList:
      case Op::ResultList:
        if constexpr (std::is_same_v<Record, MenuSettings>) {
          if (f->op == Op::Joined) ReadJoined(r, rec);
          if (f->op == Op::FormList) ReadFormElements(r, rec.searchFormElements);
          if (f->op == Op::ResultList) ReadResultElements(r, rec.searchResultTemplate);
        }
        break;
    }
  }
}

// For whole tables outside the groups. No Extra is passed on, so kExtra belongs only in tables
// that go through the range form.
template <class Record, std::size_t N>
void WriteFields(ArchiveWriter& w, const Record& rec, const Field (&fields)[N]) {
  WriteFields(w, rec, fields, fields + N);
}
template <class Record, std::size_t N>
void ReadFields(ArchiveReader& r, Record& rec, const Field (&fields)[N]) {
  ReadFields(r, rec, fields, fields + N);
}

}  // namespace

// ---- SiteToolsSettings ------------------------------------------------------------

void SiteToolsSettings::Serialize(ArchiveWriter& archive) const {
  // Other kinds are not stored at all: a record of kind 4 is written without the marker and comes
  // back as kind 0.
  if (archiveKind >= 1 && archiveKind <= 3) {
    archive.WriteString(kMarker);
    archive.WriteInt(0);
    WriteFields(archive, *this, kMarkedBlock);
  }
  archive.WriteString(field0);
  archive.WriteInt(kSiteToolsVersion);
  for (const Group& g : kSiteGroups) WriteFields(archive, *this, g.begin, g.end);
  WriteFields(archive, *this, kSiteOutput);
  WriteFields(archive, *this, kSiteTail);
}

// The first string decides the form: either it is the marker, with the marked block and then
// field0 behind it, or it is field0 itself. In the second case only archiveKind is reset; the
// other fields of the marked block are left to the groups and the tail, or keep their values.
void SiteToolsSettings::Deserialize(ArchiveReader& archive) {
  std::string first = archive.ReadString();
  if (first == kMarker) {
    archive.ReadInt();
    ReadFields(archive, *this, kMarkedBlock);
    field0 = archive.ReadString();
  } else {
    field0 = std::move(first);
    archiveKind = 0;
  }

  const std::int32_t version = archive.ReadInt();
  if (version < 30000) {
    // Blocks older than the version word start their tail right here: the
    // word is the count of the first list.
    archive.CheckCount(version, 1);
    // The cast relies on CheckCount having thrown for a negative number, which would otherwise
    // turn into a huge size.
    ReadList(archive, field8, static_cast<std::size_t>(version));
    // Skips the first tail entry, the list at 8, which the line above has just read.
    ReadFields(archive, *this, std::begin(kSiteTail) + 1, std::end(kSiteTail));
    return;
  }
  // A version above the newest group never breaks out, so such a block is read as a current one.
  for (const Group& g : kSiteGroups) {
    if (version < g.version) break;
    ReadFields(archive, *this, g.begin, g.end);
  }
  // A block of 30000 goes from its single group straight to the tail.
  if (version >= 30001) ReadFields(archive, *this, kSiteOutput);
  ReadFields(archive, *this, kSiteTail);
}

// ---- MenuSettings --------------------------------------------------------------------

void MenuSettings::Serialize(ArchiveWriter& archive, const ExtraValues* extra) const {
  // The level entries come first, interleaved level by level, and have neither a count nor a
  // version; Deserialize must repeat this sequence exactly.
  for (std::size_t k = 0; k < kLevelEntries; ++k) {
    archive.WriteInt(levelFlagA[k]);
    WriteList(archive, fontFaceLists[k]);
    archive.WriteInt(levelFlagB[k]);
    archive.WriteInt(levelFlagC[k]);
    for (std::int32_t v : levelStyle[k]) archive.WriteInt(v);
    for (const std::string& c : colors[k]) archive.WriteString(c);
    archive.WriteInt(levelFlagD[k]);
    archive.WriteString(fontSizes[k]);
    archive.WriteString(bgColors[k]);
    archive.WriteInt(levelFlagE[k]);
  }
  WriteFields(archive, *this, kMenuFixed);
  archive.WriteZeros(kZeroBlock);
  archive.WriteInt(kMenuVersion);
  WriteFields(archive, *this, kMenuAlways);
  // Given to every group, though only the one holding kExtra uses it.
  const Extra context{extra, nullptr};
  for (const Group& g : kMenuGroups) WriteFields(archive, *this, g.begin, g.end, context);
}

// Returns 9 for a block of version 323 or later and 5 for an older one. The result says nothing
// about the groups: version 1000 gives 9 although none of them is read.
int MenuSettings::Deserialize(ArchiveReader& archive, ExtraValues* extra) {
  for (std::size_t k = 0; k < kLevelEntries; ++k) {
    levelFlagA[k] = archive.ReadInt();
    ReadList(archive, fontFaceLists[k]);
    levelFlagB[k] = archive.ReadInt();
    levelFlagC[k] = archive.ReadInt();
    for (std::int32_t& v : levelStyle[k]) v = archive.ReadInt();
    for (std::string& c : colors[k]) c = archive.ReadString();
    levelFlagD[k] = archive.ReadInt();
    fontSizes[k] = archive.ReadString();
    bgColors[k] = archive.ReadString();
    levelFlagE[k] = archive.ReadInt();
  }
  ReadFields(archive, *this, kMenuFixed);
  // Saving marks the settings as holding both scheme blocks; a menu read back
  // starts from one, as a new one does.
  if (schemeBlockKind == 2 || schemeBlockKind == 9) schemeBlockKind = 1;
  archive.Skip(kZeroBlock);
  const std::int32_t version = archive.ReadInt();
  ReadFields(archive, *this, kMenuAlways);
  const int result = version >= kMenuVersion ? 9 : 5;
  // For these versions the archive is left right after kMenuAlways, and the group fields keep what
  // they held.
  if (version < kMenuFirstGroupVersion || version >= kMenuVersionLimit) return result;

  const Extra context{nullptr, extra};
  for (const Group& g : kMenuGroups) {
    if (version < g.version) break;
    ReadFields(archive, *this, g.begin, g.end, context);
    // Tied to group 309, which carries the alignment. A block that ends before it leaves the
    // record's own value unchecked.
    if (g.version == 309 && (popupTextAlignment < 100 || popupTextAlignment > 102)) popupTextAlignment = 100;
  }
  return result;
}

// This block has no version word, so its table must match the stored data field for field. The
// constants in it hold their places but never reach the record.
void MenuSettings::SerializeNewer(ArchiveWriter& archive) const { WriteFields(archive, *this, kMenuNewer); }

void MenuSettings::DeserializeNewer(ArchiveReader& archive) { ReadFields(archive, *this, kMenuNewer); }
