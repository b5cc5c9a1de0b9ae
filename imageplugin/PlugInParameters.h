// The binary interface between the designer and the image plug-in: the fixed
// parameter block and the rectangle array. Both sides compile this layout; it
// must never change.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imageplugin {

// A Windows COLORREF: 0x00BBGGRR.
using ColorRef = std::uint32_t;

// The NUL takes one of these bytes, so a field holds at most 1023 bytes of text; SetField in the
// test helpers cuts longer text there. The size is a multiple of four, which keeps the integer
// after a text field aligned. Changing it moves nearly every offset below.
constexpr std::size_t kTextField = 1024;

// Text fields hold code-page bytes, NUL-terminated within the field. All
// fields are 4-byte aligned, so the layout has no padding.
struct PlugInParameters {
  char barImagePath[kTextField];
  std::int32_t supersampling;
  // Flags are full 32-bit integers. A one-byte bool here would bring in padding or move the
  // colours that follow.
  std::int32_t transparent;
  ColorRef backgroundColour;
  ColorRef textColour;
  char fontFace[kTextField];
  std::int32_t fontSize;
  std::int32_t trueColour;
  std::int32_t bold;
  std::int32_t italic;
  char beginImage[kTextField];
  char itemImage[kTextField];
  char endImage[kTextField];
  char separatorImage[kTextField];
  // The order is top, bottom, left, right, unlike the item rectangles, which go left, top, right,
  // bottom. All four have the same type, so a mix-up between them compiles.
  std::int32_t paddingTop;
  std::int32_t paddingBottom;
  std::int32_t paddingLeft;
  std::int32_t paddingRight;
  std::int32_t verticalAlign;
  std::int32_t horizontalAlign;
  std::int32_t leadingMargin;
  std::int32_t trailingMargin;
  std::int32_t horizontal;
  std::int32_t imageSpacing;
  std::int32_t fixedItemHeight;
  std::int32_t itemHeight;
  // Its four bytes must stay: without them codePage would move from 6228 to 6224, and everything
  // after it would shift too.
  std::int32_t unused;  // validated, never read
  std::int32_t codePage;
  char markerImage[kTextField];
  std::int32_t minMargins;
  std::int32_t marginLeft;
  std::int32_t marginRight;
  std::int32_t layoutKind;
  char outputFolder[kTextField];
  char imagePrefix[kTextField];
  char beginHoverImage[kTextField];
  char endHoverImage[kTextField];
  char itemHoverImage[kTextField];
  // The right-hand picture comes before the left-hand one. Both are arrays of the same size, so
  // swapping them would leave the block's size as it is, and only the offset checks would notice.
  char separatorRightHoverImage[kTextField];
  char separatorLeftHoverImage[kTextField];
  // ColorRef is as wide as the integers around it, so a colour can stand among them without a gap.
  ColorRef hoverTextColour;
  // These three stand in the same order as the first three arguments of SaveFormattedImgAsPngFn.
  std::int32_t hueShift;
  std::int32_t saturationDelta;
  std::int32_t lightnessDelta;
  std::int32_t stretchToWidth;
  std::int32_t barWidth;
};

// Fourteen text fields of 1024 bytes make 14336, and thirty-two four-byte fields add 128, which
// gives 14464. A compiler setting that added padding would fail here instead of producing a block
// the other side misreads.
static_assert(sizeof(PlugInParameters) == 14464, "parameter block size");
// The size alone would not reveal two fields of equal width changing places, so each field's
// offset is pinned as well. A new field needs its own line here, and it breaks the size check
// above.
static_assert(offsetof(PlugInParameters, barImagePath) == 0);
static_assert(offsetof(PlugInParameters, supersampling) == 1024);
static_assert(offsetof(PlugInParameters, transparent) == 1028);
static_assert(offsetof(PlugInParameters, backgroundColour) == 1032);
static_assert(offsetof(PlugInParameters, textColour) == 1036);
static_assert(offsetof(PlugInParameters, fontFace) == 1040);
// A text field pushes its successor on by 1024: fontFace starts at 1040, so fontSize starts at
// 2064.
static_assert(offsetof(PlugInParameters, fontSize) == 2064);
static_assert(offsetof(PlugInParameters, trueColour) == 2068);
static_assert(offsetof(PlugInParameters, bold) == 2072);
static_assert(offsetof(PlugInParameters, italic) == 2076);
static_assert(offsetof(PlugInParameters, beginImage) == 2080);
static_assert(offsetof(PlugInParameters, itemImage) == 3104);
static_assert(offsetof(PlugInParameters, endImage) == 4128);
static_assert(offsetof(PlugInParameters, separatorImage) == 5152);
// Four pictures in a row lie between italic and the paddings: 2080 + 4 * 1024 = 6176.
static_assert(offsetof(PlugInParameters, paddingTop) == 6176);
static_assert(offsetof(PlugInParameters, paddingBottom) == 6180);
static_assert(offsetof(PlugInParameters, paddingLeft) == 6184);
static_assert(offsetof(PlugInParameters, paddingRight) == 6188);
static_assert(offsetof(PlugInParameters, verticalAlign) == 6192);
static_assert(offsetof(PlugInParameters, horizontalAlign) == 6196);
static_assert(offsetof(PlugInParameters, leadingMargin) == 6200);
static_assert(offsetof(PlugInParameters, trailingMargin) == 6204);
static_assert(offsetof(PlugInParameters, horizontal) == 6208);
static_assert(offsetof(PlugInParameters, imageSpacing) == 6212);
static_assert(offsetof(PlugInParameters, fixedItemHeight) == 6216);
static_assert(offsetof(PlugInParameters, itemHeight) == 6220);
static_assert(offsetof(PlugInParameters, unused) == 6224);
static_assert(offsetof(PlugInParameters, codePage) == 6228);
// Fourteen four-byte fields run from paddingTop to codePage: 6176 + 56 = 6232.
static_assert(offsetof(PlugInParameters, markerImage) == 6232);
static_assert(offsetof(PlugInParameters, minMargins) == 7256);
static_assert(offsetof(PlugInParameters, marginLeft) == 7260);
static_assert(offsetof(PlugInParameters, marginRight) == 7264);
static_assert(offsetof(PlugInParameters, layoutKind) == 7268);
static_assert(offsetof(PlugInParameters, outputFolder) == 7272);
static_assert(offsetof(PlugInParameters, imagePrefix) == 8296);
static_assert(offsetof(PlugInParameters, beginHoverImage) == 9320);
static_assert(offsetof(PlugInParameters, endHoverImage) == 10344);
static_assert(offsetof(PlugInParameters, itemHoverImage) == 11368);
static_assert(offsetof(PlugInParameters, separatorRightHoverImage) == 12392);
static_assert(offsetof(PlugInParameters, separatorLeftHoverImage) == 13416);
// Seven text fields in a row begin at outputFolder: 7272 + 7 * 1024 = 14440.
static_assert(offsetof(PlugInParameters, hoverTextColour) == 14440);
static_assert(offsetof(PlugInParameters, hueShift) == 14444);
static_assert(offsetof(PlugInParameters, saturationDelta) == 14448);
static_assert(offsetof(PlugInParameters, lightnessDelta) == 14452);
static_assert(offsetof(PlugInParameters, stretchToWidth) == 14456);
// The last field ends at 14460 + 4 = 14464, exactly the block's size, so no padding trails it.
static_assert(offsetof(PlugInParameters, barWidth) == 14460);

// PlugInItemRects: an int array owned by the caller, four per item in list
// order (left, top, right, bottom of the item in the final bar picture).

// The library's exports, looked up by these names; each returns 1 for
// success and 0 for failure.
using InitPlugInFn = int (*)(const PlugInParameters* block, int* rects, int rectInts);
using AddPlugInStringFn = int (*)(const char* text, int id, int hasMarker, int fixedWidth, int bold, int italic,
                                  int underline, int textColour, int hasTextColour);
using AddMenuItemImageFn = int (*)(int kind, const char* file, int id);
using RunPlugInFn = int (*)();
using GetImgSizeFn = int (*)(const char* file, int* width, int* height);
using SaveFormattedImgAsPngFn = int (*)(int hueShift, int saturationDelta, int lightnessDelta, int trueColour,
                                        int transparent, ColorRef colour, const char* srcFile, const char* dstFile);
using CleanUpPlugInFn = int (*)();

}  // namespace imageplugin
