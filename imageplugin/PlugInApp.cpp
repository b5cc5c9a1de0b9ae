/*
 * Keeps a copy of the caller's parameter block, brings it into range, collects the menu items with
 * their measured texts and hands everything to the composer. Init comes first and drops earlier
 * items, AddString adds items, AddImage attaches file names to items already added, and Run
 * composes. The block's code page, font and supersampling feed every text measurement, so they are
 * settled in Init before the first item. The adding steps report refusals as false, while Run
 * throws.
 */
#include "imageplugin/PlugInApp.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "imageplugin/ImageFiles.h"
#include "imageplugin/MenuComposer.h"
#include "platform/graphics/ImageFile.h"
#include "platform/text/CodePage.h"

namespace imageplugin {
namespace {

constexpr float kUnboundedWidth = 20000;
constexpr std::size_t kMaxTextUnits = 1024;  // UTF-16 units with the terminating NUL

// strncpy writes no NUL when the text fills the space it is given, so the last byte is set
// separately.
void CopyField(char (&field)[kTextField], const char* text) {
  std::strncpy(field, text, kTextField - 1);
  field[kTextField - 1] = '\0';
}

// Every text field ends inside itself, whatever the caller sent.
void TerminateFields(PlugInParameters& b) {
  for (char* f : {b.barImagePath, b.fontFace, b.beginImage, b.itemImage, b.endImage, b.separatorImage, b.markerImage,
                  b.outputFolder, b.imagePrefix, b.beginHoverImage, b.endHoverImage, b.itemHoverImage,
                  b.separatorRightHoverImage, b.separatorLeftHoverImage}) {
    f[kTextField - 1] = '\0';
  }
}

unsigned CodePageOf(int codePage) { return codePage == 0 ? platform::text::kDefaultCodePage : static_cast<unsigned>(codePage); }

// The face name as the font system spells it.
std::string FaceOf(const PlugInParameters& block) {
  const std::string bytes = Field(block.fontFace);
  const auto wide = platform::text::ToUtf16(bytes, CodePageOf(block.codePage));
  return wide ? platform::text::Utf16ToUtf8(*wide) : bytes;
}

// The size is in drawing pixels: 12 at supersampling 2 gives 24. Supersampling must therefore be
// in range before a font is checked.
Font BlockFont(const PlugInParameters& block) {
  Font f;
  f.family = FaceOf(block);
  f.pixelSize = static_cast<double>(block.fontSize) * block.supersampling;
  f.bold = block.bold != 0;
  f.italic = block.italic != 0;
  return f;
}

// Sums are formed in 64 bits and clamped here, so 2147483647 + 1 stays 2147483647 instead of
// overflowing.
std::int32_t Saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

std::string Field(const char (&field)[kTextField]) { return std::string(field, ::strnlen(field, kTextField)); }

// Each failed check changes one thing in the block and asks again. For an unknown face where Arial
// exists only in italic, the checks see the face, Arial, then regular, bold and italic: five
// calls. The attempt limit ends the loop when Arial itself is missing, which would otherwise
// repeat for ever. On failure the block keeps the last face and style tried.
bool CreateBlockFont(PlugInParameters& block, const FontChecker& check) {
  static constexpr int kStyles[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  FontStatus status = check(BlockFont(block));
  int nextStyle = 0;
  for (int attempt = 0; status != FontStatus::Ok && attempt < 11; ++attempt) {
    if (status == FontStatus::FamilyNotFound) {
      CopyField(block.fontFace, "Arial");
    } else if (status == FontStatus::StyleNotFound && nextStyle < 4) {
      block.bold = kStyles[nextStyle][0];
      block.italic = kStyles[nextStyle][1];
      ++nextStyle;
    } else {
      return false;
    }
    status = check(BlockFont(block));
  }
  return status == FontStatus::Ok;
}

bool ValidateParameters(PlugInParameters& b, const FontChecker& check) {
  if (b.supersampling != 1 && b.supersampling != 2) b.supersampling = 2;
  if (b.fontSize < 0) b.fontSize = 12;
  for (std::int32_t* padding : {&b.paddingTop, &b.paddingBottom, &b.paddingLeft, &b.paddingRight}) {
    if (*padding < 0) *padding = 0;
  }
  if (b.verticalAlign < 0 || b.verticalAlign > 2) b.verticalAlign = 1;
  if (b.horizontalAlign < 0 || b.horizontalAlign > 2) b.horizontalAlign = 1;

  if (b.fontFace[0] == '\0') CopyField(b.fontFace, "Arial");

  if (b.imageSpacing < 0) b.imageSpacing = 0;
  if (b.itemHeight <= 0) b.itemHeight = 20;
  if (b.unused < 0) b.unused = 2;
  if (b.layoutKind < 0 || b.layoutKind > 2) b.layoutKind = 0;

  // Uses the alignments and paddings already limited above. The padding on the aligned side moves
  // to the other side, keeping the total: left 4 and right 5 become 0 and 9 for horizontalAlign 0.
  if (b.horizontal) {
    if (b.verticalAlign == 1) b.paddingTop = b.paddingBottom = 0;
    if (b.horizontalAlign == 0) {
      b.paddingRight = Saturate(std::int64_t{b.paddingRight} + b.paddingLeft);
      b.paddingLeft = 0;
    } else if (b.horizontalAlign == 2) {
      b.paddingLeft = Saturate(std::int64_t{b.paddingLeft} + b.paddingRight);
      b.paddingRight = 0;
    }
  } else if (b.fixedItemHeight) {
    b.paddingTop = b.paddingBottom = 0;
  }

  if (!CreateBlockFont(b, check)) return false;

  if (b.saturationDelta < -255 || b.saturationDelta > 255) b.saturationDelta = 0;
  if (b.lightnessDelta < -255 || b.lightnessDelta > 255) b.lightnessDelta = 0;

  // Makes room for the marker: a picture 10 wide with spacing 3 adds 10 + 2 * 3 = 16 to the left
  // margin. This adds to the stored value, so validating the same block twice would widen the
  // margin twice.
  if (!b.horizontal && b.horizontalAlign == 1 && b.minMargins) {
    try {
      const int w = platform::graphics::LoadImage(Field(b.markerImage)).width();
      if (w > 0) b.marginLeft = Saturate(std::int64_t{b.marginLeft} + w + 2 * std::int64_t{b.imageSpacing});
    } catch (const platform::graphics::Error&) {
      return false;
    }
  }
  return true;
}

// The limit counts the NUL: 1,023 units pass, 1,024 do not. `utf8` is written only on success.
bool ConvertItemText(const std::string& bytes, int codePage, std::string& utf8) {
  if (codePage < 0) return false;
  const std::optional<std::u16string> wide = platform::text::ToUtf16(bytes, CodePageOf(codePage));
  if (!wide || wide->size() + 1 > kMaxTextUnits) return false;
  utf8 = platform::text::Utf16ToUtf8(*wide);
  return true;
}

// An item that asks for a style replaces bold and italic together: an italic, non-bold item in a
// bold block becomes italic only. An item without flags keeps the block's style.
Font ItemFont(const PlugInParameters& block, const PlugInMenuItem& item) {
  Font f = BlockFont(block);
  if ((item.bold && !block.bold) || (item.italic && !block.italic) || item.underline) {
    f.bold = item.bold;
    f.italic = item.italic;
    f.underline = item.underline;
  }
  return f;
}

// At supersampling 2 a width of 120 is laid out at 240, and a measured 180 comes back as 90.
TextBounds MeasureText(const TextRenderer& text, const std::string& utf8, const Font& font, float layoutWidth,
                       int supersampling) {
  const float s = static_cast<float>(supersampling);
  const platform::graphics::TextSize size = text.Measure(utf8, font, layoutWidth > 0 ? layoutWidth * s : 0);
  return {0, 0, size.width / s, size.height / s};
}

PlugInApp::PlugInApp() : check_(platform::graphics::CheckFont) { Reset(); }
PlugInApp::~PlugInApp() = default;

// The font checker and the text engine survive a reset. References from parameters() do not, as
// the block is replaced.
void PlugInApp::Reset() {
  block_ = std::make_unique<PlugInParameters>();
  std::memset(block_.get(), 0, sizeof(PlugInParameters));
  initialised_ = false;
  items_.clear();
  checked_.clear();
  rects_ = nullptr;
  rectInts_ = 0;
}

// Underline is not part of the key, so fonts differing only in that share one answer.
FontStatus PlugInApp::Check(const Font& font) {
  const auto key = std::make_tuple(font.family, font.pixelSize, font.bold, font.italic);
  const auto it = checked_.find(key);
  if (it != checked_.end()) return it->second;
  return checked_.emplace(key, check_(font)).first->second;
}

void PlugInApp::ReleaseText() { text_.reset(); }

const TextRenderer& PlugInApp::Text() {
  if (!text_) text_ = std::make_unique<TextRenderer>();
  return *text_;
}

// `block` must not be the one from parameters(), which Reset frees before the copy. The array
// behind `rects` is kept by pointer and must live until Run is done.
bool PlugInApp::Init(const PlugInParameters& block, int* rects, int rectInts) {
  Reset();
  std::memcpy(block_.get(), &block, sizeof(PlugInParameters));
  TerminateFields(*block_);
  rects_ = rects;
  rectInts_ = rectInts;
  initialised_ = true;
  return ValidateParameters(*block_, check_);
}

bool PlugInApp::AddString(const char* text, int id, int hasMarker, int fixedWidth, int bold, int italic,
                          int underline, int textColour, int hasTextColour) {
  if (!initialised_ || text == nullptr) return false;
  PlugInMenuItem item;
  item.id = id;
  item.hasMarker = hasMarker != 0;
  item.text = text;
  item.bold = bold != 0;
  item.italic = italic != 0;
  item.underline = underline != 0;
  item.textColour = static_cast<ColorRef>(textColour);
  item.hasTextColour = hasTextColour != 0;
  if (!ConvertItemText(item.text, block_->codePage, item.utf8)) return false;
  if (Check(BlockFont(*block_)) != FontStatus::Ok) return false;
  // Measured with the font that draws it, so an item of its own style wraps
  // and fits as drawn.
  const Font font = ItemFont(*block_, item);
  if (Check(font) != FontStatus::Ok) return false;
  item.textBounds = MeasureText(Text(), item.utf8, font, fixedWidth > 0 ? static_cast<float>(fixedWidth) : kUnboundedWidth,
                                block_->supersampling);
  // A fixed width only widens: 120 replaces a smaller measured width, while a text that measures
  // wider keeps its own.
  if (fixedWidth > 0 && static_cast<float>(fixedWidth) > item.textBounds.width) {
    item.textBounds.width = static_cast<float>(fixedWidth);
  }
  items_.push_back(std::move(item));
  return true;
}

// Only the name is stored, so a missing file goes unnoticed here.
bool PlugInApp::AddImage(int kind, const char* file, int id) {
  if (file == nullptr) return false;
  const auto it = std::find_if(items_.begin(), items_.end(), [&](const PlugInMenuItem& i) { return i.id == id; });
  if (it == items_.end()) return false;
  (kind != 0 ? it->leadingImages : it->trailingImages).emplace_back(file);
  return true;
}

void PlugInApp::Run() {
  if (!initialised_) throw platform::graphics::Error("not initialised");
  if (rects_ == nullptr && rectInts_ != 0) throw platform::graphics::Error("no rectangle array");
  ImageCache images;
  // The composer changes the block and the text bounds in place, so a second Run without Init
  // would start from the changed values.
  ComposeMenuImages(*block_, items_, rects_, rectInts_, Text(), images);
}

}  // namespace imageplugin
