/*
 * Reaches the members of two settings records by byte offset in a reference layout, without the
 * C++ records having that layout in memory. A Builder takes the members in ascending offset,
 * derives kind and size from the member's type, and stores a field description and its accessor
 * functions under the same index. Build checks the total size and fills an index with one entry
 * per 4-byte word. A lookup goes from offset to word to field, compares the kind and then runs the
 * accessor on the caller's record. Both tables are built on first use and stay constant.
 */
#include "document/SettingsFields.h"

#include <array>
#include <cstddef>
#include <set>
#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace {

// A member seen as its elements: arrays, nested ones too, are flattened row by
// row; anything else is one element.
template <class T>
struct Flat {
  using Element = T;
  static constexpr std::size_t kCount = 1;
  // The index is ignored, so the recursion through nested arrays ends here. An innermost array
  // passes i % 1, which is 0.
  static Element& At(T& value, std::size_t) { return value; }
  static const Element& At(const T& value, std::size_t) { return value; }
};

// Peels off one array level per instantiation until the element type is no longer a std::array.
// The element number splits into a row and a rest: with 4 rows of 3, element 7 is row 7 / 3 = 2,
// column 7 % 3 = 1.
template <class T, std::size_t N>
struct Flat<std::array<T, N>> {
  using Inner = Flat<T>;
  using Element = typename Inner::Element;
  // The product runs over all nesting levels, so 4 rows of 3 count as 12. Add uses it as the
  // number of fields to create.
  static constexpr std::size_t kCount = N * Inner::kCount;
  // Nothing is range checked here; i must be below kCount, which holds for the indexes that Add
  // stores.
  static Element& At(std::array<T, N>& value, std::size_t i) {
    return Inner::At(value[i / Inner::kCount], i % Inner::kCount);
  }
  static const Element& At(const std::array<T, N>& value, std::size_t i) {
    return Inner::At(value[i / Inner::kCount], i % Inner::kCount);
  }
};

// Left without a definition, so that anything but a pointer to member fails to compile.
template <class Pointer>
struct MemberOf;

template <class Record, class T>
struct MemberOf<T Record::*> {
  using Type = T;
};

// P is the member pointer itself, not its type. Each member thus gets its own instantiation, and
// the accessors below need no state to know which member they serve.
template <auto P>
using FlatMember = Flat<typename MemberOf<decltype(P)>::Type>;

// Turns a member known at compile time into an ordinary function of record and index. Because the
// member is a template argument, the function's address fits a plain function pointer that can be
// kept in a table beside those of other members.
template <class Record, auto P>
typename FlatMember<P>::Element* Get(Record& record, int index) {
  // A plain member carries index -1, which is mapped to 0 before the cast; cast directly, it would
  // become the largest std::size_t value.
  return &FlatMember<P>::At(record.*P, index < 0 ? 0 : static_cast<std::size_t>(index));
}

// Twin of Get for a const record, needed because the element pointer has to be const as well.
template <class Record, auto P>
const typename FlatMember<P>::Element* GetConst(const Record& record, int index) {
  return &FlatMember<P>::At(record.*P, index < 0 ? 0 : static_cast<std::size_t>(index));
}

}  // namespace

// Collects the fields member by member in ascending offset and refuses a gap,
// an overlap, a member given twice or a table short of the record's size, so
// that a slip in the declarations below fails at the first use of the table.
template <class Record>
class FieldTable<Record>::Builder {
 public:
  // The expected total is stored first but compared only in Build, once the last member has been
  // added.
  explicit Builder(std::uint32_t recordSize) { table_.recordSize_ = recordSize; }

  // Adds the member `P` whose first element starts at `offset`. `otherSize` is
  // what a member of kind Other takes in the reference layout.
  template <auto P>
  void Add(std::uint32_t offset, const char* name, std::uint32_t otherSize = 0) {
    using F = FlatMember<P>;
    using Element = typename F::Element;
    // The element type differs from the member type only when at least one array level was
    // removed. An array of length one therefore still counts as an array and gets index 0, not -1.
    constexpr bool kArray = !std::is_same_v<Element, typename MemberOf<decltype(P)>::Type>;

    // Only the accessor pair for the element's own kind is filled in below. Find compares the kind
    // before an accessor is called, so the pairs left alone are not reached.
    Access access;
    FieldKind kind = FieldKind::Other;
    // Counts per element, and matters only for kind Other: the three branches below overwrite it.
    // A member of another type added without a size keeps 0 and is refused by the check that
    // follows.
    std::uint32_t size = otherSize;
    if constexpr (std::is_same_v<Element, std::int32_t>) {
      kind = FieldKind::Int;
      // Sizes are those of the reference layout, not sizeof. A std::string, for instance, counts
      // as 4 here whatever it takes in this program.
      size = 4;
      access.integer = &Get<Record, P>;
      access.constInteger = &GetConst<Record, P>;
    } else if constexpr (std::is_same_v<Element, std::string>) {
      kind = FieldKind::String;
      size = 4;
      access.string = &Get<Record, P>;
      access.constString = &GetConst<Record, P>;
    } else if constexpr (std::is_same_v<Element, StringList>) {
      kind = FieldKind::StringList;
      size = 28;
      access.list = &Get<Record, P>;
      access.constList = &GetConst<Record, P>;
    }
    // The name is inserted only when offset and size have passed, since || stops at the first true
    // operand. Example: levelFlagA covers 0 to 80 with twenty 4-byte elements; were it one element
    // shorter, next_ would be 76 and fontFaceLists would be refused with "at 80, expected 76".
    // When the two offsets in the message agree, the cause is a zero size or a repeated name.
    if (offset != next_ || size == 0 || !names_.insert(name).second) {
      throw std::logic_error("field table: " + std::string(name) + " at " + std::to_string(offset) + ", expected " +
                             std::to_string(next_));
    }
    // An array's elements share name and accessors and differ in offset and index. treeImages, 24
    // bytes from 1788, yields six fields at 1788, 1792 and so on to 1808, with indexes 0 to 5.
    for (std::size_t i = 0; i < F::kCount; ++i) {
      table_.fields_.push_back(FieldInfo{next_, size, kind, name, kArray ? static_cast<int>(i) : -1});
      // Must grow in step with fields_, because the lookups use one position for both vectors.
      table_.access_.push_back(access);
      next_ += size;
    }
  }

  // Call it once, after the last Add: it moves the table out and leaves the builder spent.
  FieldTable Build() {
    // Add catches a gap only when another member follows, so members left out at the end show up
    // here alone.
    if (next_ != table_.recordSize_) {
      throw std::logic_error("field table ends at " + std::to_string(next_) + ", expected " +
                             std::to_string(table_.recordSize_));
    }
    // One entry for each 4-byte word, 847 for a record of 3388 bytes; -1 means that no field
    // starts there.
    table_.byWord_.assign(table_.recordSize_ / 4, -1);
    for (std::size_t i = 0; i < table_.fields_.size(); ++i) {
      // Only the word in which a field starts is marked. A 28-byte field at 1724 sets word 431 and
      // leaves 432 to 437 at -1, so an offset into its middle finds nothing. Sizes have to be
      // multiples of four, or later fields would start at offsets that At refuses.
      table_.byWord_[table_.fields_[i].offset / 4] = static_cast<int>(i);
    }
    // A member is not moved implicitly on return; without std::move the whole table would be
    // copied.
    return std::move(table_);
  }

 private:
  FieldTable table_;
  // End of the fields added so far, and so the only offset the next member may start at.
  std::uint32_t next_ = 0;
  // The views do not own their characters. The names come from the macros below as string
  // literals, which outlive the builder.
  std::set<std::string_view> names_;
};

// Returns null for an offset that is unaligned, past the end or inside a wider field. The pointer
// leads into the table's own vector and is good for as long as the table lives.
template <class Record>
const FieldInfo* FieldTable<Record>::At(std::uint32_t offset) const {
  // Has to come before the index is read: it keeps offset / 4 within byWord_.
  if (offset % 4 != 0 || offset >= recordSize_) return nullptr;
  const int at = byWord_[offset / 4];
  return at < 0 ? nullptr : &fields_[static_cast<std::size_t>(at)];
}

// Gives the position shared by fields_ and access_, or -1. A field of another kind is treated like
// a missing one, which keeps a caller from running an accessor that was not set for it.
template <class Record>
int FieldTable<Record>::Find(std::uint32_t offset, FieldKind kind) const {
  const FieldInfo* field = At(offset);
  // The field pointer comes from fields_, so subtracting the start of the vector yields its
  // position.
  return field != nullptr && field->kind == kind ? static_cast<int>(field - fields_.data()) : -1;
}

// The result points into the caller's record, not into the table, so writing through it changes
// the record and it must not outlive that record. Null means that no Int field starts at the
// offset.
template <class Record>
std::int32_t* FieldTable<Record>::Int(Record& record, std::uint32_t offset) const {
  const int at = Find(offset, FieldKind::Int);
  return at < 0 ? nullptr : access_[at].integer(record, fields_[at].index);
}

// Chosen by overload resolution for a const record; it goes through the const accessor, so the
// value can be read but not changed.
template <class Record>
const std::int32_t* FieldTable<Record>::Int(const Record& record, std::uint32_t offset) const {
  const int at = Find(offset, FieldKind::Int);
  return at < 0 ? nullptr : access_[at].constInteger(record, fields_[at].index);
}

// Same path as Int, but only for fields of kind String. Int and String both take 4 bytes in the
// reference layout, so the kind, not the size, tells them apart.
template <class Record>
std::string* FieldTable<Record>::String(Record& record, std::uint32_t offset) const {
  const int at = Find(offset, FieldKind::String);
  return at < 0 ? nullptr : access_[at].string(record, fields_[at].index);
}

template <class Record>
const std::string* FieldTable<Record>::String(const Record& record, std::uint32_t offset) const {
  const int at = Find(offset, FieldKind::String);
  return at < 0 ? nullptr : access_[at].constString(record, fields_[at].index);
}

// The offset must be that of the list's first byte; one within its 28 bytes gives null.
template <class Record>
StringList* FieldTable<Record>::List(Record& record, std::uint32_t offset) const {
  const int at = Find(offset, FieldKind::StringList);
  return at < 0 ? nullptr : access_[at].list(record, fields_[at].index);
}

template <class Record>
const StringList* FieldTable<Record>::List(const Record& record, std::uint32_t offset) const {
  const int at = Find(offset, FieldKind::StringList);
  return at < 0 ? nullptr : access_[at].constList(record, fields_[at].index);
}

// The member functions are defined in this source file, so other translation units rely on these
// instantiations when linking. They stand after the definitions, because only members already
// defined are instantiated. A further record type needs its own line.
template class FieldTable<MenuSettings>;
template class FieldTable<SiteToolsSettings>;

// One line a member: its offset in the reference layout, then its name. Array
// members expand to one field per element.
#define FIELD(offset, member) builder.Add<&Record::member>(offset, #member)
// Both macros expect a local type Record and a local builder where they are used. Stringizing the
// member makes the field's name follow the member's, and the size is counted once per element.
#define OTHER(offset, member, size) builder.Add<&Record::member>(offset, #member, size)

// The function-local static is built by the first call, and initialization is thread-safe. If the
// builder throws, the static stays uninitialized and the next call tries again.
const FieldTable<MenuSettings>& MenuSettingsFields() {
  static const FieldTable<MenuSettings> table = [] {
    using Record = MenuSettings;
    // Must equal the end of the last member: 3372 + 16 = 3388.
    FieldTable<Record>::Builder builder(3388);
    // The checks compare offsets, sizes and names; they do not know which member belongs at which
    // offset. For neighbours of equal size the pairing rests on these lines alone.
    FIELD(0, levelFlagA);
    FIELD(80, fontFaceLists);
    FIELD(640, levelFlagB);
    FIELD(720, levelFlagC);
    // The 240 bytes up to 1040 make 60 fields of 4 bytes, whatever way the array is nested.
    FIELD(800, colors);
    FIELD(1040, levelStyle);
    FIELD(1280, fontSizes);
    FIELD(1360, levelFlagD);
    FIELD(1440, bgColors);
    FIELD(1520, levelFlagE);
    FIELD(1600, field1600);
    FIELD(1604, field1604);
    FIELD(1608, field1608);
    FIELD(1612, treeVisitedLinkColor);
    FIELD(1616, visitedLinkColorOn);
    FIELD(1620, topUnderlineLinks);
    FIELD(1624, field1624);
    FIELD(1628, field1628);
    FIELD(1632, field1632);
    FIELD(1636, field1636);
    FIELD(1640, field1640);
    FIELD(1644, field1644);
    FIELD(1648, field1648);
    FIELD(1652, generateFrameset);
    FIELD(1656, field1656);
    FIELD(1660, field1660);
    FIELD(1664, field1664);
    FIELD(1668, treeClickFolderToggles);
    FIELD(1672, field1672);
    FIELD(1676, treeRememberExpanded);
    FIELD(1680, field1680);
    FIELD(1684, field1684);
    FIELD(1688, field1688);
    FIELD(1692, field1692);
    FIELD(1696, field1696);
    FIELD(1700, field1700);
    FIELD(1704, field1704);
    FIELD(1708, field1708);
    FIELD(1712, field1712);
    FIELD(1716, treeLevelOffset);
    FIELD(1720, schemeBlockKind);
    // A 28-byte step fits one StringList as well as seven 4-byte elements. The member's declared
    // type decides which, and the offset check accepts both.
    FIELD(1724, indexPageNames);
    FIELD(1752, imageFolderHtml);
    FIELD(1756, scriptFolderHtml);
    FIELD(1760, imageFolderUpload);
    FIELD(1764, scriptFolderUpload);
    FIELD(1768, includeKind);
    FIELD(1772, field1772);
    FIELD(1776, field1776);
    FIELD(1780, treeHideAboveLevel);
    FIELD(1784, field1784);
    FIELD(1788, treeImages);
    // Five elements of 4 bytes: 1812 + 20 = 1832.
    FIELD(1812, treeImageOverrides);
    FIELD(1832, field1832);
    FIELD(1836, field1836);
    FIELD(1840, field1840);
    FIELD(1844, field1844);
    FIELD(1848, outputFileName);
    FIELD(1852, pageTitle);
    FIELD(1856, field1856);
    FIELD(1860, field1860);
    FIELD(1864, field1864);
    FIELD(1868, field1868);
    FIELD(1872, field1872);
    FIELD(1876, field1876);
    FIELD(1880, field1880);
    FIELD(1884, field1884);
    FIELD(1888, field1888);
    FIELD(1892, field1892);
    FIELD(1896, field1896);
    FIELD(1900, expandAllText);
    FIELD(1904, collapseAllText);
    FIELD(1908, popupFitWidth);
    FIELD(1912, fadeTime);
    FIELD(1916, popupBorderSize);
    FIELD(1920, popupOpacity);
    FIELD(1924, popupItemSeparators);
    FIELD(1928, topFullWidth);
    FIELD(1932, topTextAlignment);
    FIELD(1936, popupMenuWidth);
    FIELD(1940, itemPadding);
    FIELD(1944, orientation);
    FIELD(1948, smallArrows);
    FIELD(1952, arrowVariant);
    FIELD(1956, openingEvent);
    FIELD(1960, popupBorderColor);
    FIELD(1964, topVerticalPadding);
    FIELD(1968, field1968);
    FIELD(1972, popupCloseDelay);
    FIELD(1976, closingEvent);
    FIELD(1980, topItemSpacing);
    FIELD(1984, topItemSeparators);
    FIELD(1988, topShowArrows);
    FIELD(1992, topNoInheritedBorder);
    FIELD(1996, popupsInMenuFrame);
    FIELD(2000, skinName);
    FIELD(2004, hasBitmapScheme);
    FIELD(2008, field2008);
    FIELD(2012, field2012);
    FIELD(2016, field2016);
    FIELD(2020, field2020);
    FIELD(2024, field2024);
    FIELD(2028, field2028);
    FIELD(2032, field2032);
    FIELD(2036, field2036);
    FIELD(2040, field2040);
    FIELD(2044, field2044);
    FIELD(2048, field2048);
    FIELD(2052, field2052);
    FIELD(2056, field2056);
    FIELD(2060, field2060);
    FIELD(2064, field2064);
    FIELD(2068, field2068);
    FIELD(2072, field2072);
    FIELD(2076, field2076);
    FIELD(2080, field2080);
    FIELD(2084, field2084);
    FIELD(2088, field2088);
    FIELD(2092, field2092);
    FIELD(2096, field2096);
    FIELD(2100, field2100);
    FIELD(2104, field2104);
    FIELD(2108, field2108);
    FIELD(2112, field2112);
    FIELD(2116, field2116);
    FIELD(2120, field2120);
    FIELD(2124, field2124);
    FIELD(2128, field2128);
    FIELD(2132, field2132);
    FIELD(2136, field2136);
    FIELD(2140, field2140);
    FIELD(2144, field2144);
    FIELD(2148, field2148);
    FIELD(2152, field2152);
    FIELD(2156, field2156);
    FIELD(2160, field2160);
    FIELD(2164, field2164);
    FIELD(2168, field2168);
    FIELD(2172, field2172);
    FIELD(2176, field2176);
    FIELD(2180, field2180);
    FIELD(2184, field2184);
    FIELD(2188, field2188);
    FIELD(2192, field2192);
    FIELD(2196, field2196);
    FIELD(2200, field2200);
    FIELD(2204, field2204);
    FIELD(2208, field2208);
    FIELD(2212, field2212);
    FIELD(2216, field2216);
    FIELD(2220, field2220);
    FIELD(2224, field2224);
    FIELD(2228, field2228);
    FIELD(2232, field2232);
    FIELD(2236, field2236);
    FIELD(2240, field2240);
    FIELD(2244, field2244);
    FIELD(2248, field2248);
    FIELD(2252, field2252);
    FIELD(2256, field2256);
    FIELD(2260, xslStylesheet);
    FIELD(2264, field2264);
    FIELD(2268, field2268);
    FIELD(2272, field2272);
    FIELD(2276, field2276);
    FIELD(2280, field2280);
    FIELD(2284, field2284);
    FIELD(2288, field2288);
    FIELD(2292, field2292);
    FIELD(2296, field2296);
    FIELD(2300, field2300);
    FIELD(2304, field2304);
    FIELD(2308, field2308);
    FIELD(2312, field2312);
    FIELD(2316, field2316);
    FIELD(2320, field2320);
    FIELD(2324, field2324);
    FIELD(2328, field2328);
    FIELD(2332, field2332);
    FIELD(2336, field2336);
    FIELD(2340, field2340);
    FIELD(2344, field2344);
    FIELD(2348, field2348);
    FIELD(2352, field2352);
    FIELD(2356, field2356);
    FIELD(2360, field2360);
    FIELD(2364, field2364);
    FIELD(2368, field2368);
    FIELD(2372, field2372);
    FIELD(2376, field2376);
    FIELD(2380, field2380);
    FIELD(2384, field2384);
    FIELD(2388, field2388);
    FIELD(2392, field2392);
    FIELD(2396, field2396);
    FIELD(2400, field2400);
    FIELD(2404, field2404);
    FIELD(2408, field2408);
    FIELD(2412, field2412);
    FIELD(2416, field2416);
    FIELD(2420, field2420);
    FIELD(2424, field2424);
    // The size is spelled out because Add cannot derive it for a type outside its three known
    // kinds. 2428 + 28 gives 2456, the offset of the next line.
    OTHER(2428, searchTexts, 28);
    FIELD(2456, field2456);
    OTHER(2460, field2460, 28);
    FIELD(2488, field2488);
    FIELD(2492, field2492);
    FIELD(2496, field2496);
    FIELD(2500, field2500);
    FIELD(2504, expandDirection);
    FIELD(2508, field2508);
    FIELD(2512, field2512);
    FIELD(2516, field2516);
    FIELD(2520, field2520);
    FIELD(2524, field2524);
    FIELD(2528, field2528);
    FIELD(2532, popupFrame);
    FIELD(2536, field2536);
    FIELD(2540, outputDirEmpty);
    FIELD(2544, field2544);
    FIELD(2548, outputDir);
    FIELD(2552, field2552);
    FIELD(2556, field2556);
    FIELD(2560, field2560);
    OTHER(2564, field2564, 28);
    FIELD(2592, field2592);
    FIELD(2596, field2596);
    FIELD(2616, field2616);
    FIELD(2620, field2620);
    FIELD(2624, field2624);
    FIELD(2628, treeCollapseSiblings);
    FIELD(2632, field2632);
    FIELD(2636, field2636);
    FIELD(2640, popupTextAlignment);
    FIELD(2644, field2644);
    FIELD(2648, objectNumber);
    FIELD(2652, treeSyncWithUrl);
    FIELD(2656, synchronizeText);
    FIELD(2660, topGenerationMethod);
    FIELD(2664, field2664);
    FIELD(2668, field2668);
    FIELD(2672, field2672);
    FIELD(2676, popupScrollbar);
    FIELD(2680, popupBitmapBackground);
    FIELD(2684, field2684);
    FIELD(2688, field2688);
    FIELD(2692, multipleObjects);
    FIELD(2696, optimizeScript);
    FIELD(2700, topFrame);
    FIELD(2704, targetFrame);
    FIELD(2708, templateText);
    FIELD(2712, field2712);
    FIELD(2716, insertionPoint);
    FIELD(2720, field2720);
    FIELD(2724, templateFile);
    FIELD(2728, field2728);
    FIELD(2732, templateCrc);
    FIELD(2736, field2736);
    FIELD(2740, topFontFace);
    FIELD(2744, topFontStyle);
    FIELD(2748, popupFontFace);
    FIELD(2752, popupFontStyle);
    FIELD(2756, field2756);
    FIELD(2760, reverseExpand);
    FIELD(2764, topPopupOffsetX);
    FIELD(2768, topPopupOffsetY);
    FIELD(2772, shadowSize);
    FIELD(2776, shadowColor);
    FIELD(2780, glowSize);
    FIELD(2784, glowColor);
    FIELD(2788, shadowOn);
    FIELD(2792, glowOn);
    FIELD(2796, separateScript);
    FIELD(2800, arrowStyle);
    FIELD(2804, topFixedWidthOn);
    FIELD(2808, topFixedWidth);
    FIELD(2812, field2812);
    FIELD(2816, field2816);
    FIELD(2820, field2820);
    OTHER(2824, searchFormElements, 28);
    // Ten elements of 4 bytes, ending at 2892 where the next member begins.
    FIELD(2852, levelFontFaces);
    FIELD(2892, field2892);
    OTHER(2932, searchResultTemplate, 28);
    FIELD(2960, field2960);
    FIELD(2964, scriptLanguage);
    FIELD(2968, field2968);
    FIELD(2972, field2972);
    FIELD(2976, topOpacity);
    FIELD(2980, menuBarWidth);
    FIELD(2984, popupUnderlineLinks);
    FIELD(2988, extraBgColors);
    FIELD(2992, extraHighlightColors);
    FIELD(2996, boldOnHover);
    FIELD(3000, colorShift);
    FIELD(3004, field3004);
    FIELD(3032, saturationShift);
    FIELD(3036, luminanceShift);
    FIELD(3040, antiAlias);
    FIELD(3044, keepOnTopWhenScrolling);
    FIELD(3048, topMargin);
    OTHER(3052, searchResultsPage, 28);
    FIELD(3080, field3080);
    FIELD(3084, field3084);
    FIELD(3088, field3088);
    FIELD(3092, forceKeepOnTop);
    FIELD(3096, topBorderColor);
    FIELD(3100, topBorderSize);
    FIELD(3104, iconColumnWidth);
    FIELD(3108, hoverSound);
    FIELD(3112, clickSound);
    FIELD(3116, popupOpenSound);
    FIELD(3120, field3120);
    FIELD(3124, field3124);
    FIELD(3128, field3128);
    FIELD(3132, logFileName);
    FIELD(3136, field3136);
    FIELD(3140, scrollOutTime);
    FIELD(3144, transitionSteps);
    FIELD(3148, onlyTopPopups);
    FIELD(3152, field3152);
    FIELD(3156, field3156);
    FIELD(3160, field3160);
    FIELD(3164, field3164);
    FIELD(3168, field3168);
    FIELD(3172, field3172);
    FIELD(3176, field3176);
    FIELD(3180, field3180);
    FIELD(3184, field3184);
    FIELD(3188, field3188);
    FIELD(3192, field3192);
    FIELD(3196, insertionMarkerText);
    FIELD(3200, field3200);
    FIELD(3204, autoImportTemplate);
    FIELD(3208, scrollDelay);
    FIELD(3212, scrollStep);
    FIELD(3216, trackPath);
    FIELD(3220, field3220);
    // Expands to twenty fields, the last at 3300. Changing the array's length would make the next
    // line fail, as it expects 3304.
    FIELD(3224, levelStrings);
    FIELD(3304, relativePathPrefix);
    FIELD(3308, openDelay);
    FIELD(3312, spacerHeight);
    FIELD(3316, highlightDummyItems);
    FIELD(3320, popupShowArrows);
    FIELD(3324, verticalNoPopups);
    FIELD(3328, treeFolderImageSet);
    FIELD(3332, popupOffsetX);
    FIELD(3336, popupOffsetY);
    FIELD(3340, field3340);
    FIELD(3344, field3344);
    FIELD(3348, field3348);
    FIELD(3352, field3352);
    FIELD(3356, field3356);
    FIELD(3360, noscriptLinks);
    FIELD(3364, field3364);
    FIELD(3368, field3368);
    // Ends the record at 3388. A member added after it needs a larger size passed to the builder
    // above.
    OTHER(3372, field3372, 16);
    return builder.Build();
  }();
  return table;
}

// Built separately from the menu table, on its own first call, so a slip in one set of
// declarations does not stop the other from being used.
const FieldTable<SiteToolsSettings>& SiteToolsSettingsFields() {
  static const FieldTable<SiteToolsSettings> table = [] {
    using Record = SiteToolsSettings;
    // The last member starts at 616 and takes 4 bytes, which gives 620, or 155 words in the index.
    FieldTable<Record>::Builder builder(620);
    FIELD(0, field0);
    FIELD(4, siteOutputDir);
    FIELD(8, field8);
    FIELD(36, field36);
    FIELD(64, field64);
    FIELD(92, field92);
    FIELD(120, field120);
    FIELD(124, field124);
    FIELD(128, importKeepDuplicates);
    FIELD(132, importSortItems);
    // Takes 136 to 164 in the layout. If its type is none of the three known kinds, At still
    // describes the field, while Int, String and List return null for it.
    OTHER(136, field136, 28);
    FIELD(164, field164);
    FIELD(168, sitemapXmlFile);
    FIELD(172, sitemapXsltFile);
    FIELD(176, field176);
    FIELD(180, field180);
    FIELD(184, field184);
    FIELD(188, field188);
    FIELD(192, field192);
    FIELD(196, field196);
    FIELD(200, field200);
    FIELD(204, field204);
    FIELD(208, field208);
    FIELD(212, field212);
    FIELD(216, field216);
    FIELD(220, field220);
    FIELD(224, field224);
    FIELD(228, field228);
    FIELD(232, field232);
    FIELD(236, field236);
    FIELD(240, field240);
    FIELD(244, field244);
    FIELD(248, field248);
    FIELD(252, field252);
    FIELD(256, pageExtensions);
    FIELD(260, field260);
    FIELD(288, field288);
    FIELD(292, field292);
    FIELD(296, field296);
    FIELD(300, field300);
    FIELD(304, field304);
    FIELD(308, field308);
    FIELD(312, field312);
    FIELD(316, field316);
    FIELD(320, archiveKind);
    FIELD(324, field324);
    FIELD(328, field328);
    FIELD(332, field332);
    FIELD(336, field336);
    FIELD(340, field340);
    FIELD(344, field344);
    FIELD(348, field348);
    FIELD(352, field352);
    FIELD(356, field356);
    FIELD(360, field360);
    FIELD(364, field364);
    FIELD(368, field368);
    FIELD(372, field372);
    FIELD(376, field376);
    FIELD(380, field380);
    // Covers 28 bytes, up to 412, whereas extraExtensions after it covers only 4. The offsets have
    // to follow the declared types, not the similarity of the names.
    FIELD(384, siteIndexPageNames);
    FIELD(412, extraExtensions);
    FIELD(416, field416);
    FIELD(444, field444);
    FIELD(472, field472);
    FIELD(500, sessionParameterNames);
    FIELD(528, field528);
    FIELD(532, field532);
    FIELD(560, field560);
    FIELD(588, field588);
    FIELD(616, field616);
    return builder.Build();
  }();
  // The same object on each call, so callers may keep the reference and the FieldInfo pointers
  // obtained from it.
  return table;
}

#undef FIELD
#undef OTHER
